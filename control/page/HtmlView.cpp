// The HTML view: the page document is transformed with the page or offline-table stylesheet and put
// into the body of the browser's base page; the dialog switches between online and offline with it.
#include "control/LumivexCtrl.h"
#include "control/MenuVocabulary.h"
#include "control/translation/NamedStrings.h"

#include <cwctype>

#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComVariant.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowMessages.h"
#include "platform/win/WindowStyles.h"

namespace {

// Both prefixes below are exactly 14 characters long. IsOnlineAccess takes this many characters
// from each, so a prefix of another length would need its own count.
constexpr size_t kOfflineNamePrefixLength = 14;
constexpr const wchar_t* kOfflineNamePrefixes[] = {L"OfflineWindow_", L"OfflineDialog_"};
// DisplayNodeDocument asks for this id first, which spares the walk over the whole page when the
// element is there.
constexpr const wchar_t* kFirstValueElementId = L"500000";
constexpr LONG kApplicationOfflineTable = 10;
// For these two application ids IsOnlineAccess changes the dialog type itself, without a question
// to the user or a DTM message.
constexpr LONG kApplicationSilentSwitchA = 8;
constexpr LONG kApplicationSilentSwitchB = 12;
constexpr ULONG kQuestionYesNo = 0x24;
constexpr LONG kAnswerYes = 6;
constexpr ULONG kDiscardEveryCachedChange = 0x400;

// The length check keeps the index within the text; a text equal to the prefix matches.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

// Case-sensitive, and true at any position, so a path matches its branch and everything below it.
bool Contains(const CComBSTR& text, const wchar_t* part) { return text.View().find(part) != std::wstring_view::npos; }

}  // namespace

template <class T>
bool CHtmlView<T>::IsBrowserAttached() const
{
    return static_cast<bool>(m_spWebBrowser);
}

// The order matters: IsOnlineAccess sets m_bOnlineNode and may drop the held stylesheet, and the
// transform inside DisplayNodeDocument depends on both.
template <class T>
HRESULT CHtmlView<T>::InitHtmlViewFromNode(IXMLDOMNode* page)
{
    RETURN_HR_IF(E_INVALIDARG, page == nullptr);
    CComBSTR text;
    RETURN_IF_FAILED(page->get_xml(&text));
    m_bstrPageText = text;
    IsOnlineAccess(page);
    return DisplayNodeDocument(m_bstrPageText);
}

// Starts from online and lets either the name or the access entry turn the page offline; neither
// turns it back. A page named "offlinedialog_Setup" is therefore offline whatever its access says.
template <class T>
void CHtmlView<T>::IsOnlineAccess(IXMLDOMNode* page)
{
    m_bOnlineNode = true;
    CComBSTR name;
    bool found = false;
    if (SUCCEEDED(GetOptionalXMLNodeBSTR(&name, &found, page, CComBSTR(MenuVocabulary::kName))) && found) {
        for (const wchar_t* prefix : kOfflineNamePrefixes) {
            if (StartsWithNoCase(name.View(), std::wstring_view(prefix, kOfflineNamePrefixLength)))
                m_bOnlineNode = false;
        }
    }
    CComBSTR access;
    found = false;
    if (SUCCEEDED(GetOptionalXMLNodeBSTR(&access, &found, page, CComBSTR(MenuVocabulary::kAccess))) && found) {
        // Makes "offline" and "Offline" match as well.
        access.ToUpper();
        if (access == L"OFFLINE")
            m_bOnlineNode = false;
    }
    // For other applications only the flag is set here, and the dialog type is left alone.
    const LONG application = Control().GetApplicationId();
    if (application != kApplicationSilentSwitchA && application != kApplicationSilentSwitchB)
        return;
    if (Control().GetDialogType() == VQFDT_DLG_OFFLINE && m_bOnlineNode) {
        Control().SetDialogType(VQFDT_DLG_ONLINE);
        // LoadPageAndStylesheet has a branch that loads a stylesheet only when none is held;
        // without this reset it would go on using the one chosen for the other mode.
        m_spStyleSheet = nullptr;
    } else if (Control().GetDialogType() == VQFDT_DLG_ONLINE && !m_bOnlineNode) {
        Control().SetDialogType(VQFDT_DLG_OFFLINE);
        m_spStyleSheet = nullptr;
    }
}

// Replaces the body's content within one lasting browser document, removes table headings that
// stand over no values, marks the browser's windows for keyboard navigation and translates the
// elements. It needs an attached browser.
template <class T>
HRESULT CHtmlView<T>::DisplayNodeDocument(BSTR pageText)
{
    RETURN_HR_IF(E_UNEXPECTED, !m_spWebBrowser);
    // Fetched on first use and then kept, since later pages change only the body of the same
    // document.
    if (!m_spHTMLDocument) {
        CComPtr<IDispatch> document;
        RETURN_IF_FAILED(m_spWebBrowser->get_Document(&document));
        CComQIPtr<IHTMLDocument2> html(document);
        RETURN_HR_IF(E_NOINTERFACE, !html);
        m_spHTMLDocument = html;
    }
    CComPtr<IHTMLElement> body;
    RETURN_IF_FAILED(m_spHTMLDocument->get_body(&body));
    RETURN_HR_IF(S_FALSE, !body);
    // The transform's UTF-8 text goes to the browser's HTML parser as it is.
    std::string html;
    // The transform finishes before the body is written, so when it fails the shown body stays as
    // it was.
    RETURN_IF_FAILED(TransformXMLDocumentToUtf8(pageText, &html));
    PutInnerHtmlUtf8(body, html);

    // The offline table's headings go only when the page shows no value at all: the first variable may
    // be hidden while later ones are shown.
    CComQIPtr<IHTMLDocument3> document3(m_spHTMLDocument);
    CComPtr<IHTMLElementCollection> all;
    m_spHTMLDocument->get_all(&all);
    if (document3 && all) {
        bool holdsValue = false;
        CComPtr<IHTMLElement> first;
        document3->getElementById(CComBSTR(kFirstValueElementId), &first);
        holdsValue = static_cast<bool>(first);
        LONG count = 0;
        all->get_length(&count);
        // Runs only if the direct lookup found nothing, and stops at the first element that counts
        // as a value.
        for (LONG index = 0; !holdsValue && index < count; ++index) {
            CComPtr<IDispatch> item;
            all->item(CComVariant(static_cast<int>(index)), CComVariant(), &item);
            CComQIPtr<IHTMLElement> element(item);
            CComBSTR id;
            if (!element || FAILED(element->get_id(&id)) || id.IsEmpty())
                continue;
            CComVariant number(id);
            // The lower bound is included and the upper one is not. Ids that are words, such as
            // "header", fail the conversion and do not count as values.
            holdsValue = SUCCEEDED(number.ChangeType(VT_UI4)) && number.ulVal >= LUMIVEX_DISPLAY_ID_BASE &&
                         number.ulVal < LUMIVEX_LOCAL_VARIABLE_BASE * 2;
        }
        if (!holdsValue) {
            CComPtr<IDispatch> headings;
            all->tags(CComVariant(L"th"), &headings);
            CComQIPtr<IHTMLElementCollection> headingList(headings);
            LONG headingCount = 0;
            if (headingList)
                headingList->get_length(&headingCount);
            // Goes from last to first because the browser's collection is live. With three
            // headings, a forward loop would remove index 0, find the former third at index 1 and
            // leave the second standing.
            for (LONG index = headingCount - 1; index >= 0; --index) {
                CComPtr<IDispatch> item;
                headingList->item(CComVariant(static_cast<int>(index)), CComVariant(), &item);
                CComQIPtr<IHTMLDOMNode> heading(item);
                if (heading) {
                    CComPtr<IHTMLDOMNode> removed;
                    // VARIANT_TRUE takes the heading's children out with it.
                    heading->removeNode(VARIANT_TRUE, &removed);
                }
            }
        }
    }
    // Done once the new body is in place, so that child windows the page has by then are included.
    CComQIPtr<IOleWindow> browserWindow(m_spWebBrowser);
    HWND window = nullptr;
    if (browserWindow && SUCCEEDED(browserWindow->GetWindow(&window)))
        FixKB92905Bug(window);
    return Control().TranslateHtmlElements();
}

// Walks the window tree from the given window down and sets WS_EX_CONTROLPARENT on the windows
// that have children. The dialog manager looks inside a child window for the next tab stop only
// when it carries this style, so fields nested in the browser would otherwise be out of reach of
// the Tab key.
template <class T>
void CHtmlView<T>::FixKB92905Bug(HWND window)
{
    if (window == nullptr)
        return;
    HWND child = ::GetWindow(window, GW_CHILD);
    // A window without children is left as it is, which also ends the recursion.
    if (child == nullptr)
        return;
    const LONG style = ::GetWindowLong(window, GWL_EXSTYLE);
    // Written only when the bit is missing, and the other extended styles are kept.
    if ((style & WS_EX_CONTROLPARENT) == 0)
        ::SetWindowLong(window, GWL_EXSTYLE, style | static_cast<LONG>(WS_EX_CONTROLPARENT));
    for (; child; child = ::GetWindow(child, GW_HWNDNEXT))
        FixKB92905Bug(child);
}

// The result is null until the transform delivers it; the caller frees the string. Loading the
// page can also switch the dialog between online and offline, as LoadPageAndStylesheet describes.
template <class T>
HRESULT CHtmlView<T>::TransformXMLDocumentToHTML(BSTR pageText, BSTR* html)
{
    RETURN_HR_IF(E_POINTER, html == nullptr);
    *html = nullptr;
    CComPtr<IXMLDOMDocument2> page;
    RETURN_IF_FAILED(LoadPageAndStylesheet(pageText, &page));
    return page->transformNode(m_spStyleSheet, html);
}

template <class T>
HRESULT CHtmlView<T>::TransformXMLDocumentToUtf8(BSTR pageText, std::string* html)
{
    RETURN_HR_IF(E_POINTER, html == nullptr);
    html->clear();
    CComPtr<IXMLDOMDocument2> page;
    // Has to come first, because it also sets the m_spStyleSheet that the transform uses. The text
    // was cleared before, so a page that does not load leaves it empty.
    RETURN_IF_FAILED(LoadPageAndStylesheet(pageText, &page));
    return TransformNodeToUtf8(page, m_spStyleSheet, html);
}

// More than a load: it chooses stylesheet and mode, may ask the user about unsaved changes, may
// switch the dialog type and tell the DTM, and then parses the page. The caller receives a
// reference to the parsed page; the stylesheet stays in the member.
template <class T>
HRESULT CHtmlView<T>::LoadPageAndStylesheet(BSTR pageText, IXMLDOMDocument2** loadedPage)
{
    const LONG application = Control().GetApplicationId();
    UINT stylesheet = 0;
    if (application == LUMIVEX_FUNCTION_MENU_DISPLAY || application == LUMIVEX_FUNCTION_MAIN_OPERATION) {
        // Starts from the current type, so outside menu display an online page whose path lies in
        // neither branch causes no switch.
        LONG mode = Control().GetDialogType();
        if (Contains(Control().ShownNodePath(), MenuVocabulary::kOfflineBranchPath) || !m_bOnlineNode) {
            mode = VQFDT_DLG_OFFLINE;
            // The bus configuration is matched by its exact path: it counts as offline but keeps
            // the page stylesheet, while other offline pages get the table.
            stylesheet = Control().ShownNodePath() == MenuVocabulary::kBusConfigurationPath
                             ? LUMIVEX_RESOURCE_PAGE_STYLESHEET
                             : LUMIVEX_RESOURCE_OFFLINE_TABLE_STYLESHEET;
        } else {
            stylesheet = LUMIVEX_RESOURCE_PAGE_STYLESHEET;
            if (Contains(Control().ShownNodePath(), MenuVocabulary::kOnlineBranchPath))
                mode = VQFDT_DLG_ONLINE;
        }
        // Menu display overrides the choice above: the page's own name and access entry decide the
        // mode, and its path plays no part.
        if (application == LUMIVEX_FUNCTION_MENU_DISPLAY) {
            stylesheet = LUMIVEX_RESOURCE_PAGE_STYLESHEET;
            mode = m_bOnlineNode ? VQFDT_DLG_ONLINE : VQFDT_DLG_OFFLINE;
        }
        CComBSTR stylesheetText;
        RETURN_IF_FAILED(GetHTMLResourceText(stylesheet, &stylesheetText, Control().ResourceModule()));
        if (mode != Control().GetDialogType()) {
            const bool goingOnline = mode == VQFDT_DLG_ONLINE;
            // Going online needs the count at 0 and going offline needs it above 0. From 0, an
            // online page makes it 1 and the next offline page brings it back to 0. A dialog that
            // was online without a switch made here is thus not sent offline, and the enter and
            // leave messages stay paired.
            if (goingOnline ? m_nOnlineSwitches == 0 : m_nOnlineSwitches > 0) {
                // Unsaved changes are settled before SetDialogType, so Apply still runs under the
                // type in which they were made.
                if (Control().IsDirty()) {
                    CComBSTR question;
                    CComBSTR caption;
                    const SNamedString& asked =
                        goingOnline ? NamedStrings::kOffline2Online : NamedStrings::kOnline2Offline;
                    Control().GetTranslatedString(asked.key, asked.text, &question);
                    Control().GetTranslatedString(NamedStrings::kApplyChanges.key, NamedStrings::kApplyChanges.text,
                                                  &caption);
                    // Any answer other than yes discards the changes.
                    if (Control().UserMessageBox(question, caption, kQuestionYesNo) == kAnswerYes) {
                        Control().Apply();
                    } else {
                        // Names the type being left: going online removes the changes cached
                        // offline, and the reverse.
                        Control().RemoveOutdatedCachedChanges(goingOnline ? VQFDT_DLG_OFFLINE : VQFDT_DLG_ONLINE,
                                                    kDiscardEveryCachedChange);
                        Control().SetDirty(FALSE);
                    }
                }
                Control().SetDialogType(mode);
                Control().SendDtmMessage(goingOnline ? LUMIVEX_DTMMSG_ENTER_ONLINE : LUMIVEX_DTMMSG_LEAVE_ONLINE,
                                         CComVariant());
                m_nOnlineSwitches += goingOnline ? 1 : -1;
            }
        }
        CComPtr<IXMLDOMDocument2> loaded;
        RETURN_IF_FAILED(Control().LoadDocumentText(stylesheetText, &loaded));
        // This branch loads the stylesheet afresh for each page, because the choice may differ
        // from the last one. The member is replaced only after a successful load, so a failure
        // keeps the old sheet.
        m_spStyleSheet = loaded;
    } else if (!m_spStyleSheet) {
        // Other applications choose once and reuse the sheet until IsOnlineAccess drops it.
        stylesheet = (application == kApplicationOfflineTable || !m_bOnlineNode)
                         ? LUMIVEX_RESOURCE_OFFLINE_TABLE_STYLESHEET
                         : LUMIVEX_RESOURCE_PAGE_STYLESHEET;
        CComBSTR stylesheetText;
        RETURN_IF_FAILED(GetHTMLResourceText(stylesheet, &stylesheetText, Control().ResourceModule()));
        CComPtr<IXMLDOMDocument2> loaded;
        RETURN_IF_FAILED(Control().LoadDocumentText(stylesheetText, &loaded));
        m_spStyleSheet = loaded;
    }
    RETURN_HR_IF(E_NOINTERFACE, !m_spStyleSheet);
    CComPtr<IXMLDOMDocument2> page;
    RETURN_IF_FAILED(Control().LoadDocumentText(pageText, &page));
    RETURN_HR_IF(E_NOINTERFACE, !page);
    *loadedPage = page.Detach();
    return S_OK;
}

// Needed for linking, since the template's member bodies are defined in this source file.
template class CHtmlView<CLumivexCtrl>;
