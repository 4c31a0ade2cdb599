#include "HtmlDocument.h"

#include <algorithm>

#include <libxml/xpath.h>

#include "HtmlElement.h"
#include "HtmlElementCollection.h"
#include "platform/com/ComCreate.h"

namespace {

constexpr std::string_view kClassIdPrefix = "clsid:";

}  // namespace

CComPtr<CHtmlDocument> CHtmlDocument::Create(std::string_view html, const std::wstring& url)
{
    htmlDocPtr tree = html_nodes::ParseDocument(html);
    if (!tree)
        return nullptr;
    CComPtr<CHtmlDocument> document = MakeComObject<CHtmlDocument>();
    if (!document) {
        // Until m_tree is set below, nobody else frees the tree; afterwards the destructor does.
        xmlFreeDoc(tree);
        return nullptr;
    }
    document->m_tree = tree;
    document->m_url = url;
    document->HostControls(xmlDocGetRootElement(tree));
    return document;
}

CHtmlDocument::~CHtmlDocument()
{
    // Wrappers hold the document, so none is left; the controls go before the tree.
    m_controls.clear();
    // Detached nodes are no longer reached from the tree, so they are freed one by one. This comes
    // before xmlFreeDoc, because freeing a node still looks at its document's dictionary.
    for (xmlNodePtr detached : m_detached)
        xmlFreeNode(detached);
    if (m_tree)
        xmlFreeDoc(m_tree);
}

HRESULT CHtmlDocument::get_all(IHTMLElementCollection** all)
{
    RETURN_HR_IF(E_POINTER, all == nullptr);
    CComPtr<CHtmlElementCollection> collection = MakeComObject<CHtmlElementCollection>(this, nullptr,
                                                                                       CHtmlElementCollection::Filter{});
    RETURN_HR_IF(E_OUTOFMEMORY, !collection);
    *all = collection.Detach();
    return S_OK;
}

HRESULT CHtmlDocument::get_body(IHTMLElement** body)
{
    RETURN_HR_IF(E_POINTER, body == nullptr);
    *body = nullptr;
    xmlNodePtr node = html_nodes::FindBody(m_tree);
    if (node)
        *body = ElementFor(node).Detach();
    // A document without a body is no failure: the answer is S_OK with a null element, so callers
    // must test the pointer. getElementById and get_documentElement do the same.
    return S_OK;
}

HRESULT CHtmlDocument::get_readyState(BSTR* state)
{
    // Create parses the whole text before it hands the document out, so there is no loading state
    // to report.
    RETURN_HR_IF(E_POINTER, state == nullptr);
    *state = SysAllocString(L"complete");
    return *state ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHtmlDocument::get_URL(BSTR* url)
{
    RETURN_HR_IF(E_POINTER, url == nullptr);
    *url = SysAllocStringLen(m_url.data(), static_cast<UINT>(m_url.size()));
    return *url ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHtmlDocument::get_title(BSTR* title)
{
    RETURN_HR_IF(E_POINTER, title == nullptr);
    std::vector<xmlNodePtr> elements;
    html_nodes::CollectElements(reinterpret_cast<xmlNodePtr>(m_tree), true, &elements);
    for (xmlNodePtr element : elements) {
        // The first title in the collected order wins; without one the answer is an empty string
        // and not an error.
        if (html_nodes::NameIs(element, "title"))
            return HandOutText(html_nodes::TextContent(element), title);
    }
    return HandOutText("", title);
}

HRESULT CHtmlDocument::getElementById(BSTR id, IHTMLElement** element)
{
    RETURN_HR_IF(E_POINTER, element == nullptr);
    *element = nullptr;
    xmlNodePtr node = FindById(WideToUtf8(id));
    if (node)
        *element = ElementFor(node).Detach();
    return S_OK;
}

HRESULT CHtmlDocument::getElementsByTagName(BSTR tagName, IHTMLElementCollection** elements)
{
    RETURN_HR_IF(E_POINTER, elements == nullptr);
    CHtmlElementCollection::Filter filter;
    // Lowered so that "DIV" and "div" ask for the same elements.
    filter.tag = html_nodes::Lower(WideToUtf8(tagName));
    CComPtr<CHtmlElementCollection> collection = MakeComObject<CHtmlElementCollection>(this, nullptr, filter);
    RETURN_HR_IF(E_OUTOFMEMORY, !collection);
    *elements = collection.Detach();
    return S_OK;
}

HRESULT CHtmlDocument::get_documentElement(IHTMLElement** root)
{
    RETURN_HR_IF(E_POINTER, root == nullptr);
    *root = nullptr;
    if (xmlNodePtr node = xmlDocGetRootElement(m_tree))
        *root = ElementFor(node).Detach();
    return S_OK;
}

HRESULT CHtmlDocument::SetUIHandler(IDocHostUIHandler* handler)
{
    m_uiHandler = handler;
    return S_OK;
}

// Gives one wrapper for each node: a second request finds the first object in m_wrappers, until
// ForgetWrapper or ForgetSubtree drops the entry. Nodes that are not elements, and a failed
// allocation, give null.
CComPtr<CHtmlElement> CHtmlDocument::ElementFor(xmlNodePtr node)
{
    if (!html_nodes::IsElement(node))
        return nullptr;
    if (auto found = m_wrappers.find(node); found != m_wrappers.end())
        return CComPtr<CHtmlElement>(found->second);
    CComPtr<CHtmlElement> element = MakeComObject<CHtmlElement>(this, node);
    if (element)
        m_wrappers.emplace(node, element);
    return element;
}

void CHtmlDocument::ForgetWrapper(xmlNodePtr node)
{
    // The entry goes first, so that FreeSubtree below does not call Detach on this same wrapper.
    m_wrappers.erase(node);
    // A removed subtree lives only as long as the wrapper of its top.
    if (auto detached = std::find(m_detached.begin(), m_detached.end(), node); detached != m_detached.end()) {
        // Taken off the list before it is freed, or the destructor would free it a second time.
        m_detached.erase(detached);
        FreeSubtree(node);
    }
}

HRESULT CHtmlDocument::ReplaceChildren(xmlNodePtr element, std::string_view html)
{
    RETURN_HR_IF(E_FAIL, element == nullptr);
    xmlNodePtr child = element->children;
    while (child) {
        // Read before the child is freed, as its link goes with it.
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        FreeSubtree(child);
        child = next;
    }
    const HRESULT hr = InsertFragment(element, nullptr, html);
    // Needed even when the insertion failed, because the old children are gone by then.
    StructureChanged();
    return hr;
}

HRESULT CHtmlDocument::ReplaceChildrenByText(xmlNodePtr element, std::string_view text)
{
    RETURN_HR_IF(E_FAIL, element == nullptr);
    xmlNodePtr child = element->children;
    while (child) {
        xmlNodePtr next = child->next;
        xmlUnlinkNode(child);
        FreeSubtree(child);
        child = next;
    }
    // libxml2 wants a text that ends in a null, which a string_view does not promise.
    const std::string content(text);
    // Empty text leaves the element without children instead of adding an empty text node.
    if (!content.empty())
        xmlAddChild(element, xmlNewDocText(m_tree, reinterpret_cast<const xmlChar*>(content.c_str())));
    StructureChanged();
    return S_OK;
}

HRESULT CHtmlDocument::ReplaceElement(xmlNodePtr element, std::string_view html)
{
    RETURN_HR_IF(E_FAIL, element == nullptr || element->parent == nullptr);
    // The old element marks the place and so goes last: with siblings A, X, C and a fragment P, Q
    // the list becomes A, P, Q, X, C and then A, P, Q, C. X is removed even if the insertion
    // failed, and the caller's pointer to it is dead afterwards.
    const HRESULT hr = InsertFragment(element->parent, element, html);
    xmlUnlinkNode(element);
    FreeSubtree(element);
    StructureChanged();
    return hr;
}

void CHtmlDocument::RemoveNode(xmlNodePtr node, bool deep)
{
    if (!node || !node->parent)
        return;
    if (!deep) {
        // The children take the node's place.
        xmlNodePtr child = node->children;
        while (child) {
            xmlNodePtr next = child->next;
            xmlUnlinkNode(child);
            xmlAddPrevSibling(node, child);
            child = next;
        }
    }
    if (deep)
        UnindexSubtree(node);
    else
        UnindexElement(node);
    xmlUnlinkNode(node);
    if (m_wrappers.count(node))
        m_detached.push_back(node);
    else
        FreeSubtree(node);
    if (m_focused && (m_focused == node || !m_focused->parent))
        m_focused = nullptr;
    StructureChanged();
}

IUnknown* CHtmlDocument::HostedControl(xmlNodePtr node) const
{
    auto found = m_controls.find(node);
    // The pointer is lent: no reference is added, and it holds only while the entry is in
    // m_controls. Null means that the element hosts no control.
    return found == m_controls.end() ? nullptr : static_cast<IUnknown*>(found->second);
}

xmlNodePtr CHtmlDocument::FindById(const std::string& id)
{
    if (!m_indexCurrent)
        RebuildIndex();
    auto found = m_idIndex.find(id);
    if (found == m_idIndex.end() || found->second.empty())
        return nullptr;
    xmlNodePtr first = found->second.front();
    for (xmlNodePtr other : found->second) {
        if (other != first && xmlXPathCmpNodes(other, first) == 1)
            first = other;
    }
    return first;
}

void CHtmlDocument::StructureChanged()
{
    ++m_structureVersion;
}

bool CHtmlDocument::InTree(xmlNodePtr node) const
{
    while (node && node->parent)
        node = node->parent;
    return node == reinterpret_cast<xmlNodePtr>(m_tree);
}

void CHtmlDocument::IndexElement(xmlNodePtr element)
{
    std::string id;
    if (!m_indexCurrent || !html_nodes::IsElement(element) || !html_nodes::AttributeText(element, "id", &id) ||
        !InTree(element))
        return;
    std::vector<xmlNodePtr>& holders = m_idIndex[id];
    if (std::find(holders.begin(), holders.end(), element) == holders.end())
        holders.push_back(element);
}

void CHtmlDocument::UnindexElement(xmlNodePtr element)
{
    std::string id;
    if (!m_indexCurrent || !html_nodes::IsElement(element) || !html_nodes::AttributeText(element, "id", &id))
        return;
    auto found = m_idIndex.find(id);
    if (found == m_idIndex.end())
        return;
    std::vector<xmlNodePtr>& holders = found->second;
    holders.erase(std::remove(holders.begin(), holders.end(), element), holders.end());
    if (holders.empty())
        m_idIndex.erase(found);
}

void CHtmlDocument::IndexSubtree(xmlNodePtr root)
{
    if (!m_indexCurrent || !root)
        return;
    std::vector<xmlNodePtr> elements{root};
    html_nodes::CollectElements(root, true, &elements);
    for (xmlNodePtr element : elements)
        IndexElement(element);
}

void CHtmlDocument::UnindexSubtree(xmlNodePtr root)
{
    if (!m_indexCurrent || !root)
        return;
    std::vector<xmlNodePtr> elements{root};
    html_nodes::CollectElements(root, true, &elements);
    for (xmlNodePtr element : elements)
        UnindexElement(element);
}

void CHtmlDocument::ForgetSubtree(xmlNodePtr root)
{
    std::vector<xmlNodePtr> nodes{root};
    html_nodes::CollectElements(root, true, &nodes);
    for (xmlNodePtr node : nodes) {
        UnindexElement(node);
        if (auto found = m_wrappers.find(node); found != m_wrappers.end()) {
            found->second->Detach();
            m_wrappers.erase(found);
        }
        m_controls.erase(node);
        if (m_focused == node)
            m_focused = nullptr;
    }
}

void CHtmlDocument::FreeSubtree(xmlNodePtr root)
{
    // Must come first, since it walks the nodes that the next call frees. The root has to be
    // unlinked already, as xmlFreeNode does not take it out of its parent's list.
    ForgetSubtree(root);
    xmlFreeNode(root);
}

void CHtmlDocument::HostControls(xmlNodePtr root)
{
    if (!root)
        return;
    // The root is tested apart from its descendants, because an inserted fragment may itself be an
    // OBJECT.
    if (html_nodes::NameIs(root, "object"))
        HostControl(root);
    std::vector<xmlNodePtr> elements;
    html_nodes::CollectElements(root, true, &elements);
    for (xmlNodePtr element : elements) {
        if (html_nodes::NameIs(element, "object"))
            HostControl(element);
    }
}

void CHtmlDocument::HostControl(xmlNodePtr element)
{
    const std::string classId = html_nodes::AttributeTextOr(element, "classid");
    // The prefix has 6 characters and is compared without regard to case. A value of just "clsid:"
    // is turned away here; for longer ones the text from position 6 on is read as the class id.
    if (classId.size() <= kClassIdPrefix.size() ||
        !html_nodes::EqualNoCase(std::string_view(classId).substr(0, kClassIdPrefix.size()), kClassIdPrefix))
        return;
    CLSID clsid{};
    if (!GuidFromString(Utf8ToWide(classId.substr(kClassIdPrefix.size())), &clsid))
        return;
    CComPtr<IUnknown> control;
    // A class that is not registered leaves an empty OBJECT, as the browser shows it.
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&control))) && control)
        m_controls[element] = control;
}

void CHtmlDocument::RebuildIndex()
{
    m_idIndex.clear();
    std::vector<xmlNodePtr> elements;
    html_nodes::CollectElements(reinterpret_cast<xmlNodePtr>(m_tree), true, &elements);
    std::string id;
    for (xmlNodePtr element : elements) {
        if (html_nodes::AttributeText(element, "id", &id))
            m_idIndex[id].push_back(element);
    }
    m_indexCurrent = true;
}

HRESULT CHtmlDocument::InsertFragment(xmlNodePtr parent, xmlNodePtr before, std::string_view html)
{
    if (html.empty())
        return S_OK;
    xmlNodePtr body = nullptr;
    htmlDocPtr fragment = html_nodes::ParseFragment(html, &body, m_tree);
    RETURN_HR_IF(E_FAIL, fragment == nullptr);
    // Both documents share one dictionary (or, as HTML documents here, keep names of their own without
    // one), so the parsed nodes move over as they are.
    const bool shared = fragment->dict == m_tree->dict;
    HRESULT hr = S_OK;
    xmlNodePtr child = body ? body->children : nullptr;
    while (child) {
        xmlNodePtr next = child->next;
        xmlNodePtr moved = child;
        if (shared) {
            xmlUnlinkNode(child);
        } else {
            moved = xmlDocCopyNode(child, m_tree, 1);
            if (!moved) {
                hr = E_OUTOFMEMORY;
                break;
            }
        }
        xmlNodePtr placed = before ? xmlAddPrevSibling(before, moved) : xmlAddChild(parent, moved);
        // libxml2 merges adjacent text into an existing node and frees the one given.
        if (placed == moved) {
            HostControls(moved);
            IndexSubtree(moved);
        }
        child = next;
    }
    xmlFreeDoc(fragment);
    return hr;
}
