/*
 * Reads and changes the attributes of one element in the libxml2 tree, and gives its name and
 * text. Names arrive as BSTRs and are looked up in UTF-8 through FindAttribute; attributes are
 * added and removed through the shared node_ops functions, not by editing the tree here. An
 * attribute that is not there yields S_FALSE, which is a success code, so callers must look at the
 * result itself.
 */
#include "DomElement.h"

#include "DomDocument.h"
#include "DomNodeOperations.h"
#include "LibxmlSupport.h"

namespace msxml {

HRESULT DomElement::get_text(BSTR* text)
{
    // An element without an owning document is read as if white space were not preserved.
    const DomDocument* owner = OwnerOf(LibNode());
    return node_ops::TrimmedText(LibNode(), owner != nullptr && owner->PreservesWhiteSpace(), text);
}

HRESULT DomElement::get_tagName(BSTR* name)
{
    return get_nodeName(name);
}

HRESULT DomElement::getAttribute(BSTR name, VARIANT* value)
{
    RETURN_HR_IF(E_INVALIDARG, value == nullptr);
    VariantInit(value);
    xmlAttrPtr attribute = node_ops::FindAttribute(LibNode(), Utf8(name));
    if (attribute == nullptr) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    value->vt = VT_BSTR;
    return NewBstr(NodeText(reinterpret_cast<xmlNodePtr>(attribute)), &value->bstrVal);
}

// The value is converted and the name checked before anything is touched, so bad input leaves the
// element as it was.
HRESULT DomElement::setAttribute(BSTR name, VARIANT value)
{
    std::string text;
    RETURN_IF_FAILED(node_ops::VariantToNodeText(value, &text));
    std::string qualifiedName = Utf8(name);
    RETURN_HR_IF(E_FAIL, qualifiedName.empty() || xmlValidateName(XmlText(qualifiedName), 0) != 0);
    // An existing attribute keeps its node and only gets a new value, so objects already held for
    // it stay attached: setting id from "1" to "2" shows through them too.
    if (xmlAttrPtr existing = node_ops::FindAttribute(LibNode(), qualifiedName)) {
        CComPtr<IXMLDOMNode> attribute;
        RETURN_IF_FAILED(WrapNode(reinterpret_cast<xmlNodePtr>(existing), &attribute));
        return attribute->put_nodeValue(CComVariant(std::wstring_view(Utf8ToWide(text))));
    }
    xmlAttrPtr created = xmlNewDocProp(LibNode()->doc, XmlText(qualifiedName), XmlText(text));
    RETURN_HR_IF(E_OUTOFMEMORY, created == nullptr);
    CComPtr<IXMLDOMNode> replaced;
    return node_ops::SetAttributeNode(LibNode(), created, &replaced);
}

HRESULT DomElement::removeAttribute(BSTR name)
{
    xmlAttrPtr attribute = node_ops::FindAttribute(LibNode(), Utf8(name));
    if (attribute == nullptr)
        return S_FALSE;
    CComPtr<IXMLDOMNode> removed;
    return node_ops::RemoveAttributeNode(LibNode(), attribute, &removed);
}

HRESULT DomElement::getAttributeNode(BSTR name, IXMLDOMAttribute** attribute)
{
    RETURN_HR_IF(E_INVALIDARG, attribute == nullptr);
    *attribute = nullptr;
    xmlAttrPtr found = node_ops::FindAttribute(LibNode(), Utf8(name));
    if (found == nullptr)
        return S_FALSE;
    return WrapNodeAs(reinterpret_cast<xmlNodePtr>(found), attribute);
}

HRESULT DomElement::setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced)
{
    if (replaced)
        *replaced = nullptr;
    xmlNodePtr node = LibNodeOf(attribute);
    // The node type must be known before the cast to xmlAttrPtr below.
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || node->type != XML_ATTRIBUTE_NODE);
    CComPtr<IXMLDOMNode> old;
    RETURN_IF_FAILED(node_ops::SetAttributeNode(LibNode(), reinterpret_cast<xmlAttrPtr>(node), &old));
    // When no attribute was replaced, old is empty, replaced stays null and the call still answers
    // S_OK.
    if (replaced && old)
        return old->QueryInterface(replaced);
    return S_OK;
}

HRESULT DomElement::removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed)
{
    if (removed)
        *removed = nullptr;
    xmlNodePtr node = LibNodeOf(attribute);
    // The parent test refuses an attribute of another element, even one with the same name, as
    // well as a detached one.
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || node->type != XML_ATTRIBUTE_NODE || node->parent != LibNode());
    CComPtr<IXMLDOMNode> old;
    RETURN_IF_FAILED(node_ops::RemoveAttributeNode(LibNode(), reinterpret_cast<xmlAttrPtr>(node), &old));
    if (removed && old)
        return old->QueryInterface(removed);
    return S_OK;
}

HRESULT DomElement::getElementsByTagName(BSTR name, IXMLDOMNodeList** elements)
{
    return node_ops::ElementsByTagName(LibNode(), name, elements);
}

}  // namespace msxml
