#include <cwchar>

#include "FDT_Toolkit/values/XMLDocumentText.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"
#include "platform/com/Locale.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinUser.h"

namespace {

const CComBSTR kSelectionLanguage(L"SelectionLanguage");
const CComVariant kXPath(L"XPath");

// Case-sensitive comparison in the user default locale. Identical texts are equal under any collation,
// which spares the collating comparison of large documents that did not change.
bool SameText(BSTR left, BSTR right)
{
    const UINT leftLength = SysStringLen(left);
    if (leftLength == SysStringLen(right) &&
        (leftLength == 0 || std::wmemcmp(left, right, leftLength) == 0))
        return true;
    return VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

}  // namespace

bool ValueRangeValuesEqual(const VARIANT& left, const VARIANT& right)
{
    if (left.vt == VT_NULL && right.vt == VT_NULL)
        return true;
    if (left.vt != right.vt)
        return false;
    return VarCmp(&left, &right, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ;
}

namespace {

// A path that selects an element only below the deepest nesting the control takes.
CComBSTR TooDeepPath()
{
    std::wstring path;
    for (UINT level = 0; level <= LUMIVEX_MAX_MENU_DEPTH; ++level)
        path += L"/*";
    return CComBSTR(path.c_str());
}

}  // namespace

template <class T>
HRESULT CDocumentIntake<T>::CheckDocumentLimits(IXMLDOMDocument2* document)
{
    RETURN_IF_FAILED(document->setProperty(kSelectionLanguage, kXPath));
    static const CComBSTR tooDeep = TooDeepPath();
    CComPtr<IXMLDOMNode> deep;
    if (SUCCEEDED(document->selectSingleNode(tooDeep, &deep)) && deep) {
        Control().OnError(L"The menu document nests deeper than the %u elements the control takes.",
                          LUMIVEX_MAX_MENU_DEPTH);
        return E_INVALIDARG;
    }
    CComBSTR tooLong;
    RETURN_IF_FAILED(FormatFdtBSTR(&tooLong, L"(//@*|//text())[string-length(.) > %u]", LUMIVEX_MAX_MENU_TEXT_CHARACTERS));
    CComPtr<IXMLDOMNode> longText;
    if (SUCCEEDED(document->selectSingleNode(tooLong, &longText)) && longText) {
        Control().OnError(L"A text of the menu document is longer than the %u characters the control takes.",
                          LUMIVEX_MAX_MENU_TEXT_CHARACTERS);
        return E_INVALIDARG;
    }
    return S_OK;
}

template <class T>
HRESULT CDocumentIntake<T>::LoadHeldDocument(BSTR text)
{
    // Refused before it is parsed, so that a huge text costs no more than itself.
    if (SysStringLen(text) > LUMIVEX_MAX_MENU_DOCUMENT_CHARACTERS) {
        Control().OnError(L"The menu document has %u characters; the control takes at most %u.", SysStringLen(text),
                          LUMIVEX_MAX_MENU_DOCUMENT_CHARACTERS);
        return E_INVALIDARG;
    }
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    RETURN_IF_FAILED(Control().LoadXMLDocument(text, &document, &loaded, true));
    // The loader answers a text that is not well-formed or not valid with success and loaded false;
    // the caller must learn that the text was refused.
    RETURN_HR_IF(E_FAIL, !loaded);
    RETURN_HR_IF(E_NOINTERFACE, !document);
    RETURN_IF_FAILED(CheckDocumentLimits(document));
    m_menuIndex.Forget();
    m_spMenuDocument = document;
    return S_OK;
}

template <class T>
HRESULT CDocumentIntake<T>::ReadHeldDocumentText(BSTR* text)
{
    RETURN_HR_IF(E_POINTER, !m_spMenuDocument);
    return m_spMenuDocument->get_xml(text);
}

template <class T>
HRESULT CDocumentIntake<T>::HoldDisplayDocument(BSTR text)
{
    m_bstrMenuDocument.Empty();
    m_menuIndex.Forget();
    m_spMenuDocument.Release();
    Control().m_hTreeRoot = nullptr;

    RETURN_IF_FAILED(LoadHeldDocument(text));

    // The held document speaks XPath before it is renumbered: the renumbering's query is one that the
    // old pattern language cannot say (see MarkOfflineMenus). The switch changes no text.
    const HRESULT hr = m_spMenuDocument->setProperty(kSelectionLanguage, kXPath);
    // A failing renumbering leaves the menus already moved; the document is held all the same.
    MarkOfflineMenus();
    // A tree root of the document before is the new document's root menu from now on, as after a new
    // document: the old one is released, and its node would send the page's lookups into a document
    // nobody holds. Without a tree yet there is no root until the tree is built.
    if (Control().TreeRootNode()) {
        CComPtr<IXMLDOMNode> root;
        Control().SelectRootMenu(m_spMenuDocument, &root);
        Control().SetTreeRootNode(root);
    }
    m_bstrMenuDocument.Empty();
    ReadHeldDocumentText(&m_bstrMenuDocument);

    if (Control().GetApplicationId() == LUMIVEX_FUNCTION_MENU_DISPLAY) {
        Control().ShowPageOnly();
        Control().DisplayOptions();
    }
    if (Control().IsBrowserAttached()) {
        Control().SaveFocus();
        Control().RunTreeSelectionHandler();
    }
    return hr;
}

template <class T>
HRESULT CDocumentIntake<T>::SetNewDocument(BSTR text)
{
    m_menuIndex.Forget();
    m_spMenuDocument.Release();
    Control().m_hTreeRoot = nullptr;

    RETURN_IF_FAILED(LoadHeldDocument(text));

    const HRESULT hr = m_spMenuDocument->setProperty(kSelectionLanguage, kXPath);
    MarkOfflineMenus();
    // The root menu is the new document's even when the tree is kept or the text did not change: the
    // old document is gone.
    CComPtr<IXMLDOMNode> root;
    if (SUCCEEDED(Control().SelectRootMenu(m_spMenuDocument, &root)))
        Control().SetTreeRootNode(root);
    CComBSTR newText;
    ReadHeldDocumentText(&newText);

    if (SameText(newText, m_bstrMenuDocument) && !Control().ForcesRedisplay() && ValueRangesUnchanged())
        return S_FALSE;

    m_bstrPreviousDocument = std::move(m_bstrMenuDocument);
    m_bstrMenuDocument = std::move(newText);
    if (!Control().KeepsTree())
        BuildTree(Control().TreeWindow());
    return hr;
}

template <class T>
HRESULT CDocumentIntake<T>::MarkOfflineMenus()
{
    if (!m_spMenuDocument)
        return S_OK;
    // The renumbering edits the held document: its lookups are made again afterwards.
    m_menuIndex.Forget();
    CComPtr<IXMLDOMDocument> document;
    RETURN_HR_IF(E_NOINTERFACE, FAILED(m_spMenuDocument->QueryInterface(&document)) || !document);

    CComPtr<IXMLDOMNode> offline;
    CComBSTR offlineQuery;
    RETURN_IF_FAILED(FormatFdtBSTR(&offlineQuery, MenuVocabulary::kOfflineBranch, LUMIVEX_MENU_ID_OFFLINE));
    document->selectSingleNode(offlineQuery, &offline);
    if (!offline)
        return S_OK;

    // Every MENU below an ITEM of the branch, in document order (see MenuVocabulary.h for the axis).
    CComPtr<IXMLDOMNodeList> menus;
    RETURN_IF_FAILED(offline->selectNodes(CComBSTR(MenuVocabulary::kMenusBelowItems), &menus));
    if (!menus)
        return S_OK;
    LONG count = 0;
    RETURN_IF_FAILED(menus->get_length(&count));

    const CComBSTR idQuery(MenuVocabulary::kId);
    const CComBSTR accessQuery(MenuVocabulary::kAccess);
    const CComBSTR accessName(L"access");
    const CComVariant offlineAccess(L"offline");
    HRESULT hr = S_OK;
    for (LONG i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> menu;
        RETURN_IF_FAILED(menus->get_item(i, &menu));
        ULONG id = 0;
        RETURN_IF_FAILED(hr = GetXMLNodeULong(&id, menu, idQuery));
        if (id >= LUMIVEX_OFFLINE_COPY_LIMIT)
            continue;
        RETURN_IF_FAILED(hr = SetXMLNodeTypedValue(menu, idQuery, CComVariant(id + LUMIVEX_OFFLINE_COPY_OFFSET)));
        if (XMLNodeExists(menu, accessQuery))
            hr = SetXMLNodeTypedValue(menu, accessQuery, offlineAccess);
        else
            hr = AddXMLAttribute(menu, document, accessName, offlineAccess);
        RETURN_IF_FAILED(hr);
    }
    return hr;
}

template <class T>
bool CDocumentIntake<T>::ValueRangesUnchanged()
{
    if (Control().GetDialogType() != VQFDT_DLG_OFFLINE)
        return true;
    CComPtr<IvqFdtEddServices> services;
    // Without the DTM's services no new ranges can be read, so none can be known to have changed.
    if (FAILED(Control().GetEddServices(&services)))
        return true;
    for (const auto& [parameterId, stored] : Control().ValueRanges()) {
        CComVariant value;
        CComVariant minimum;
        CComVariant maximum;
        CComVariant defaultValue;
        services->GetValueRange(Control().m_bstrInvokeId, CComVariant(parameterId), &value, &minimum, &maximum,
                                &defaultValue);
        if (!ValueRangeValuesEqual(minimum, stored.minimum) || !ValueRangeValuesEqual(maximum, stored.maximum) ||
            !ValueRangeValuesEqual(defaultValue, stored.defaultValue))
            return false;
    }
    return true;
}

template <class T>
bool CDocumentIntake<T>::NodeIsDifferent(IXMLDOMNode* node)
{
    if (node == nullptr)
        return false;
    CComPtr<IXMLDOMDocument2> previous;
    if (FAILED(Control().LoadDocumentText(m_bstrPreviousDocument, &previous)))
        return false;
    CComPtr<IXMLDOMNode> oldNode;
    previous->selectSingleNode(m_bstrShownNodePath, &oldNode);

    CComBSTR stylesheet;
    if (FAILED(GetHTMLResourceText(LUMIVEX_RESOURCE_VALUE_FREE_COPY, &stylesheet, Control().ResourceModule())))
        return false;
    if (!oldNode)
        return false;

    CComBSTR oldText;
    CComBSTR newText;
    if (FAILED(oldNode->get_xml(&oldText)) || FAILED(node->get_xml(&newText)))
        return false;
    CComBSTR oldValueFree;
    CComBSTR newValueFree;
    if (FAILED(TransformXMLText(oldText, stylesheet, &oldValueFree)) || !oldValueFree ||
        FAILED(TransformXMLText(newText, stylesheet, &newValueFree)) || !newValueFree)
        return false;
    return !SameText(oldValueFree, newValueFree);
}

template <class T>
void CDocumentIntake<T>::BuildTree(HWND tree)
{
    if (!m_spMenuDocument)
        return;
    Control().InitTreeFromDocument(m_spMenuDocument);
    Control().m_hTreeRoot = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));

    if (m_bstrShownNodePath.IsEmpty()) {
        ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Control().m_hTreeRoot));
        return;
    }
    CComPtr<IXMLDOMNode> node;
    m_spMenuDocument->selectSingleNode(m_bstrShownNodePath, &node);
    if (!node)
        return;
    ULONG groupId = 0;
    if (FAILED(GetXMLNodeULong(&groupId, node, CComBSTR(MenuVocabulary::kId))))
        return;
    Control().SaveFocus();

    const bool menuDisplay = Control().GetApplicationId() == LUMIVEX_FUNCTION_MENU_DISPLAY;
    if (!menuDisplay && Control().RunTreeSelectionHandler())
        return;

    if (NodeIsDifferent(node) || Control().ForcesRedisplay() || Control().GetDialogType() == VQFDT_DLG_OFFLINE) {
        if (menuDisplay && Control().RunTreeSelectionHandler())
            return;
        Control().SetForceRedisplay(false);
        Control().SetPreEditDone(false);
        Control().SetReadDevice(!Control().ValuesShownPosted());
        Control().StopDisplayGroup(groupId);
        Control().DisplayNewGroup(groupId);
    } else {
        Control().DisplayDocumentValues(node, groupId, true);
        Control().RegisterDynamicVariables(node);
    }
    Control().SetValuesShownPosted(false);
}

template class CDocumentIntake<CLumivexCtrl>;
