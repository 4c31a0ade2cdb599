// The group display pipeline: a menu of the held document becomes the page the user works with, and the
// shown page is left again.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFDTDisplayObject.h"
#include "FDT_Toolkit/interfaces/IvqFdtHostedControl.h"
#include "FDT_Toolkit/values/FdtText.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinUser.h"

namespace {

// The GUI type of a menu that CheckForMenuDisplay keeps as it is, even when it holds a single
// sub-menu.
constexpr const wchar_t* kMenuDisplayPage = L"Page";

// Null when the node is null, has no owner document (a document node has none) or its document
// lacks IXMLDOMDocument2. StopDisplayGroupObject then falls back to a plain query on its root
// node.
CComPtr<IXMLDOMDocument2> OwnerDocumentOf(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMDocument> owner;
    if (node == nullptr || FAILED(node->get_ownerDocument(&owner)) || !owner)
        return nullptr;
    CComQIPtr<IXMLDOMDocument2> document(owner);
    return CComPtr<IXMLDOMDocument2>(document);
}

}  // namespace

// Works in a fixed order: find the menu, swap a mere wrapper for its sub-menu, record the shown id
// and path, build the page and put it into the browser, and only then run PRE_EDIT actions and
// fill in values. The id and path come before the page because the HTML view reads the path while
// it transforms.
template <class T>
HRESULT CGroupDisplay<T>::DisplayNewGroup(ULONG groupId)
{
    // Every way out before the page is built lets the next tree selection through again; the holds of
    // the tree (view not ready, an operation pending) are decided before this is called.
    struct ShowingPageReset {
        T& control;
        bool armed = true;
        ~ShowingPageReset()
        {
            if (armed)
                control.SetShowingPage(false);
        }
    } resetOnEarlyReturn{Control()};

    RETURN_HR_IF(E_NOINTERFACE, !Control().MenuDocument());
    CComPtr<IXMLDOMNode> top;
    // The top menu is tried first and the edit display only when there is none; a document with
    // neither answers E_POINTER.
    RETURN_IF_FAILED(Control().MenuDocument()->selectSingleNode(CComBSTR(MenuVocabulary::kTopMenu), &top));
    if (!top)
        RETURN_IF_FAILED(Control().MenuDocument()->selectSingleNode(CComBSTR(MenuVocabulary::kTopEditDisplay), &top));
    RETURN_HR_IF(E_POINTER, !top);

    CComPtr<IXMLDOMNode> node;
    // An unknown id leaves the shown group, its path and the value ranges untouched, since they
    // are changed only further down.
    if (FAILED(Control().FindNodeByID(top, groupId, &node)) || !node)
        return S_FALSE;
    // CheckForMenuDisplay writes this id only when it replaces the menu. If group 7 merely wraps
    // sub-menu 12, shownId becomes 12; otherwise it stays 7.
    ULONG shownId = groupId;
    CComPtr<IXMLDOMNode> subMenu;
    const bool replaced = CheckForMenuDisplay(node, &shownId, &subMenu) == S_OK && subMenu;

    Control().ClearValueRanges();
    // Read before SetShownGroupId overwrites it below.
    const LONG previousGroup = ShownGroupId();
    Control().SetShownNodePath(nullptr);

    // The timed call ends only when another group comes up. Both ids are compared because the last
    // display may have stored the sub-menu's id: with 7 wrapping 12, showing 7 again finds 12
    // stored, which equals shownId, so the call goes on.
    if (previousGroup != static_cast<LONG>(groupId) && previousGroup != static_cast<LONG>(shownId))
        Control().EndTimedMethodCall(Control().m_hWnd);

    IXMLDOMNode* shownNode = replaced ? static_cast<IXMLDOMNode*>(subMenu) : static_cast<IXMLDOMNode*>(node);
    SetShownGroupId(static_cast<LONG>(replaced ? shownId : groupId));
    CComBSTR shownPath;
    GetXMLNodeXPath(shownNode, &shownPath);
    // Must be set before InitHtmlViewFromNode, whose LoadPageAndStylesheet picks the stylesheet
    // and the online or offline mode from this path.
    Control().SetShownNodePath(shownPath);
    CComPtr<IXMLDOMNode> page;
    const HRESULT prepared = Control().PrepareMenuNodeForDisplay(shownNode, &page);

    // A page that could not be made or shown leaves the old body as it was: nothing binds to it.
    if (FAILED(prepared) || !page || FAILED(Control().InitHtmlViewFromNode(page))) {
        // Back to "none", so that neither the id nor the path names a page that is not there. The
        // guard is still armed and clears the showing flag on return.
        SetShownGroupId(-1);
        Control().SetShownNodePath(nullptr);
        return S_FALSE;
    }
    Control().InitParMapFromNode(page);
    Control().InitializeGroupControls(page);

    // From here on a failing action or update keeps the flag set.
    resetOnEarlyReturn.armed = false;
    // The actions run once until SetPreEditDone(false) is called. They get the stored id, which is
    // the sub-menu's after a replacement. A failure returns before the flag is set, so the next
    // display tries them again.
    if (Control().NodeHasAction(page, CComBSTR(MenuVocabulary::kPreEditActions)) && !m_bPreEditDone) {
        RETURN_IF_FAILED(Control().ExecuteAction(static_cast<ULONG>(ShownGroupId()), LUMIVEX_ACTION_PRE_EDIT));
        m_bPreEditDone = true;
    }
    RETURN_IF_FAILED(Control().UpdateDisplayParameter(page, true));
    // Once PRE_EDIT actions have run, the document's values are not put over the page here.
    if (!m_bPreEditDone)
        Control().DisplayDocumentValues(page, groupId, false);
    Control().EnableParamDisplays(Control().AreDisplaysEnabled() ? TRUE : FALSE);
    // With an operation still pending the showing flag outlives this method, because the guard is
    // already disarmed.
    if (!Control().IsOperationPending())
        Control().SetShowingPage(false);
    Control().RemarkCachedEdits();
    Control().CallDeviceTextsOnBrowserControls();
    // Focus comes after EnableParamDisplays because Windows does not give the keyboard focus to a
    // disabled window.
    if (Control().SavedFocus())
        ::SetFocus(Control().SavedFocus());
    return S_OK;
}

// Collects the OBJECT elements of the page, finds the menu node they belong to and hands both to
// StopDisplayGroupObject, one element at a time. The cyclic update is stopped after that walk.
template <class T>
HRESULT CGroupDisplay<T>::StopDisplayGroup(ULONG groupId)
{
    RETURN_HR_IF(E_NOINTERFACE, !Control().PageDocument());
    CComPtr<IHTMLElementCollection> all;
    Control().PageDocument()->get_all(&all);
    if (!all)
        return S_OK;
    CComPtr<IDispatch> objectsDispatch;
    all->tags(CComVariant(L"OBJECT"), &objectsDispatch);
    CComQIPtr<IHTMLElementCollection> objects(objectsDispatch);
    if (!objects)
        return S_OK;

    CComPtr<IXMLDOMNode> groupNode;
    // The page being left may come from a document that has since been replaced. If the id is not
    // under the current tree root, the previous document's text is parsed again and searched; if
    // it is not there either, the method fails before it touches an object.
    if (FAILED(Control().FindNodeByID(Control().TreeRootNode(), groupId, &groupNode)) || !groupNode) {
        groupNode = nullptr;
        CComPtr<IXMLDOMDocument2> previous;
        RETURN_IF_FAILED(Control().LoadDocumentText(Control().PreviousDocumentText(), &previous));
        CComPtr<IXMLDOMNode> previousTop;
        RETURN_IF_FAILED(previous->selectSingleNode(CComBSTR(MenuVocabulary::kTopMenu), &previousTop));
        RETURN_HR_IF(E_FAIL, !previousTop);
        RETURN_IF_FAILED(Control().FindNodeByID(previousTop, groupId, &groupNode));
        RETURN_HR_IF(E_FAIL, !groupNode);
    }

    LONG count = 0;
    objects->get_length(&count);
    // Lets StopDisplayGroupObject keep one index for the whole walk. Nothing returns between here
    // and the reset below; an early exit added in between would have to clear the flag and the
    // index too.
    m_bLeavingPage = true;
    for (LONG index = 0; index < count; ++index) {
        CComPtr<IDispatch> item;
        objects->item(CComVariant(static_cast<int>(index)), CComVariant(0), &item);
        CComQIPtr<IHTMLElement> element(item);
        if (element)
            StopDisplayGroupObject(element, groupNode);
    }
    m_bLeavingPage = false;
    // Index and document are dropped together, since the held document is what tells whether the
    // index still fits.
    m_leavingIndex.Forget();
    m_spLeavingDocument.Release();
    return Control().StopDynamicUpdate();
}

// For a display object, runs the EXIT actions of the members of its graph or chart and then calls
// Stop. An element without that interface, or whose Stop does not report done, is asked to release
// its control instead.
template <class T>
HRESULT CGroupDisplay<T>::StopDisplayGroupObject(IHTMLElement* element, IXMLDOMNode* groupNode)
{
    RETURN_HR_IF(E_POINTER, element == nullptr || groupNode == nullptr);
    CComBSTR idText;
    element->get_id(&idText);
    CComVariant id(idText);
    // An id that is not an unsigned number counts as 0; the element still reaches Stop or
    // ReleaseControl.
    const ULONG itemId = SUCCEEDED(id.ChangeType(VT_UI4)) ? id.ulVal : 0;

    // The control is stopped or released whatever its members' EXIT actions answer: a control left
    // running would stay bound to a page that is gone. The first failure is the answer.
    HRESULT firstFailure = S_OK;
    // Records the first failure and tells whether this step succeeded. If one EXIT action answers
    // E_FAIL and a later one E_POINTER, the method answers E_FAIL.
    auto keep = [&firstFailure](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(firstFailure))
            firstFailure = hr;
        return SUCCEEDED(hr);
    };
    VARIANT_BOOL done = VARIANT_FALSE;
    CComQIPtr<IvqFDTDisplayObject> display(element);
    if (display) {
        IXMLDOMNode* root = Control().TreeRootNode() ? Control().TreeRootNode() : groupNode;
        // Tried in this order, and the loop ends at the first kind with an owner, so an id found
        // as a graph is not looked up as a chart.
        const struct {
            const wchar_t* owner;
            const wchar_t* all;
            const wchar_t* members;
        } kinds[] = {{MenuVocabulary::kGraphById, MenuVocabulary::kAllGraphs, MenuVocabulary::kGraphMembers},
                     {MenuVocabulary::kChartById, MenuVocabulary::kAllCharts, MenuVocabulary::kChartMembers}};
        // In the held document the owner comes from its index (the first in document order, as the query
        // gives it); elsewhere the query runs.
        const bool held = CMenuDocumentIndex::IsNodeOf(root, Control().MenuDocument());
        for (const auto& kind : kinds) {
            CComPtr<IXMLDOMNode> owner;
            if (held) {
                if (!keep(Control().MenuDocumentIndex().FindFirstElementById(Control().MenuDocument(), kind.owner,
                                                                              kind.all, itemId, &owner)))
                    break;
            } else if (CComPtr<IXMLDOMDocument2> document = m_bLeavingPage ? OwnerDocumentOf(root) : nullptr;
                       document) {
                // The query searches the node's whole document: one index answers for every object of the page.
                if (!m_spLeavingDocument.IsEqualObject(document)) {
                    // An index built for another document would answer with that document's nodes.
                    m_leavingIndex.Forget();
                    m_spLeavingDocument = document;
                }
                if (!keep(m_leavingIndex.FindFirstElementById(document, kind.owner, kind.all, itemId, &owner)))
                    break;
            } else {
                // Unsigned, as the page's walk found the object: an id above 2^31 is no negative number.
                CComBSTR query;
                // Also the way for a call outside StopDisplayGroup's walk, after which nothing
                // would forget a cached index.
                if (!keep(FormatFdtBSTR(&query, kind.owner, itemId)) || !keep(root->selectSingleNode(query, &owner)))
                    break;
            }
            if (!owner)
                continue;
            CComPtr<IXMLDOMNodeList> members;
            // A failure is recorded but does not leave the method: the list stays null, the loop
            // is skipped and Stop is still called.
            keep(owner->selectNodes(CComBSTR(kind.members), &members));
            CComPtr<IXMLDOMNode> member;
            while (members && members->nextNode(&member) == S_OK && member) {
                ULONG memberId = 0;
                if (Control().NodeHasAction(member, CComBSTR(MenuVocabulary::kExitActions)) &&
                    SUCCEEDED(GetXMLNodeULong(&memberId, member, CComBSTR(MenuVocabulary::kId))))
{
                    keep(Control().ExecuteAction(memberId, LUMIVEX_ACTION_EXIT));
                    m_leavingIndex.Forget();
                }
                // CComPtr's address operator expects an empty pointer; without this the next
                // nextNode would overwrite a reference that is still held.
                member = nullptr;
            }
            break;
        }
        display->Stop(&done);
    }
    if (!done) {
        if (CComQIPtr<IvqFdtHostedControl> hosted(element); hosted) {
            VARIANT_BOOL released = VARIANT_FALSE;
            hosted->ReleaseControl(&released);
        }
    }
    return firstFailure;
}

// On S_OK the caller owns a reference to the sub-menu. Only one level is unwrapped: 7 around 12
// around 15 gives 12.
template <class T>
HRESULT CGroupDisplay<T>::CheckForMenuDisplay(IXMLDOMNode* node, ULONG* id, IXMLDOMNode** shown)
{
    RETURN_HR_IF(E_INVALIDARG, node == nullptr || id == nullptr || shown == nullptr);
    if (Control().GetApplicationId() != LUMIVEX_FUNCTION_MENU_DISPLAY)
        return S_FALSE;
    CComBSTR guiType;
    bool found = false;
    RETURN_IF_FAILED(GetOptionalXMLNodeBSTR(&guiType, &found, node, CComBSTR(MenuVocabulary::kGuiType)));
    if (found && guiType == kMenuDisplayPage)
        return S_FALSE;
    CComPtr<IXMLDOMNodeList> subMenus;
    RETURN_IF_FAILED(node->selectNodes(CComBSTR(MenuVocabulary::kChildMenus), &subMenus));
    LONG count = 0;
    // No sub-menu means the menu has its own content, and two or more mean that it groups them; in
    // both cases the menu itself is shown.
    if (!subMenus || FAILED(subMenus->get_length(&count)) || count != 1)
        return S_FALSE;
    CComPtr<IXMLDOMNode> subMenu;
    RETURN_IF_FAILED(subMenus->get_item(0, &subMenu));
    RETURN_HR_IF(S_FALSE, !subMenu);
    ULONG subId = 0;
    // Read into a local first, so that id and node change together or not at all. The caller
    // relies on this to keep its own id after a failure.
    RETURN_IF_FAILED(GetXMLNodeULong(&subId, subMenu, CComBSTR(MenuVocabulary::kOwnId)));
    *id = subId;
    *shown = subMenu.Detach();
    return S_OK;
}

// The member bodies stand in this source file, so other files can link to them only through this
// instantiation.
template class CGroupDisplay<CLumivexCtrl>;
