#pragma once
// Translation of the user interface's dialog into the language the DTM asks for: texts, pictures and
// tooltips of the dialog items from the DTM's localisation document, parameter help texts as tooltips, and
// hosted controls that translate themselves told the language instead. One tooltip window per dialog item.
// The control class derives from it beside the toolkit stack and answers IvqFdtTranslationEvent with it.
//
// What it calls on the final class T (the toolkit stack supplies most of it):
//   static const SVqFdtTranslationMapEntry* GetTranslationMap()   the dialog items to translate, ended by id 0
//   static const CLSID& GetObjectCLSID()                           the class whose user type name keys the texts
//   HWND DialogWindow()                                            the dialog window, null while there is none
//   GetDlgControl, GetParamMap, GetParamCount, GetDataSet, GetResourcePath, ResetLastGroupControl,
//   TranslateParamDisplay, QueryInterface
#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <string_view>

#include "SParamEntry.h"
#include "VqFdtResourceNames.h"
#include "FDT_Toolkit/interfaces/IvqFdtDataSet.h"
#include "FDT_Toolkit/interfaces/IvqFdtParamInfo.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationEvent.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "platform/atl/Window.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/TaskMemory.h"
#include "platform/registry/OleRegistry.h"
#include "platform/win/CommonControls.h"
#include "platform/win/ControlMessages.h"
#include "platform/win/Gdi.h"
#include "platform/win/WindowResources.h"
#include "platform/win/WindowStyles.h"
#include "platform/win/WinUser.h"

// One dialog item of the control's translation map: its resource id and its name in the localisation
// document.
struct SVqFdtTranslationMapEntry {
    UINT nResourceId;
    const wchar_t* pszName;
};

template <class T>
class CvqFDT_ActiveXTranslationImpl : public IvqFdtTranslationEvent {
public:
    static constexpr int kTooltipWidth = 300;
    static constexpr int kClassNameRoom = 100;

    CvqFDT_ActiveXTranslationImpl() = default;
    virtual ~CvqFDT_ActiveXTranslationImpl();
    CvqFDT_ActiveXTranslationImpl(const CvqFDT_ActiveXTranslationImpl&) = delete;
    CvqFDT_ActiveXTranslationImpl& operator=(const CvqFDT_ActiveXTranslationImpl&) = delete;

    // IvqFdtTranslationEvent: 0 releases the tooltips.
    HRESULT OnLanguageChanged(LONG language) override;

    HRESULT UpdateParameterControls();
    HRESULT TranslateControl(UINT id, BSTR controlPath);
    HRESULT SetTooltip(UINT id, const wchar_t* text);
    HRESULT DeleteTooltip(UINT id);
    HWND GetTooltipWindow(HWND control) const;
    HRESULT ReleaseTooltips();
    HRESULT GetFullUserTypeName(BSTR* name);
    // The interface-map function of IvqFdtTranslationService: the DTM's service, handed out for the control.
    static HRESULT GetTransPtrFunc(void* object, REFIID riid, void** service);

    // Localisation paths of the dialog items; the class name is put in as text, never read as a format.
    static std::wstring ControlPathById(BSTR className, UINT id);
    static std::wstring ControlPathByName(BSTR className, const wchar_t* name);

protected:
    T& Control() { return static_cast<T&>(*this); }
    HWND DialogItem(UINT id);
    // The text the service has for the path; false when it has none or answers with the path itself.
    static bool IsClassName(std::wstring_view className, std::wstring_view expected);
    static bool LookupText(IvqFdtTranslationService* service, const std::wstring& path, CComBSTR& text);
    HRESULT SetItemBitmap(HWND item, BSTR fileName);

private:
    // Control window -> its tooltip window.
    std::map<HWND, HWND> m_mapTooltips;
    // Static item -> the bitmap this class set into it (it owns them).
    std::map<HWND, HBITMAP> m_mapBitmaps;
};

template <class T>
CvqFDT_ActiveXTranslationImpl<T>::~CvqFDT_ActiveXTranslationImpl()
{
    for (const auto& [control, tooltip] : m_mapTooltips) {
        if (::IsWindow(tooltip))
            ::DestroyWindow(tooltip);
    }
    for (const auto& [item, bitmap] : m_mapBitmaps) {
        if (::IsWindow(item) && reinterpret_cast<HBITMAP>(::SendMessage(item, STM_GETIMAGE, IMAGE_BITMAP, 0)) == bitmap)
            ::SendMessage(item, STM_SETIMAGE, IMAGE_BITMAP, 0);
        ::DeleteObject(bitmap);
    }
}

template <class T>
HWND CvqFDT_ActiveXTranslationImpl<T>::DialogItem(UINT id)
{
    HWND dialog = Control().DialogWindow();
    return dialog != nullptr && id != 0 ? ::GetDlgItem(dialog, static_cast<int>(id)) : nullptr;
}

template <class T>
std::wstring CvqFDT_ActiveXTranslationImpl<T>::ControlPathById(BSTR className, UINT id)
{
    return L"localization/ActiveXList/ActiveX[@classname=\"" + CComBSTR(className).Str() +
           L"\"]/Control[@resId = \"" + std::to_wstring(id) + L"\"]";
}

template <class T>
std::wstring CvqFDT_ActiveXTranslationImpl<T>::ControlPathByName(BSTR className, const wchar_t* name)
{
    return L"localization/ActiveXList/ActiveX[@classname=\"" + CComBSTR(className).Str() +
           L"\"]/Control[@name = \"" + std::wstring(name ? name : L"") + L"\"]";
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::OnLanguageChanged(LONG language)
{
    if (language == 0)
        return ReleaseTooltips();
    CComPtr<IvqFdtTranslationService> service;
    if (FAILED(Control().QueryInterface(__uuidof(IvqFdtTranslationService), reinterpret_cast<void**>(&service))) ||
        !service)
        return S_OK;
    UpdateParameterControls();
    CComBSTR className;
    HRESULT hr = GetFullUserTypeName(&className);
    RETURN_IF_FAILED(hr);

    for (const SVqFdtTranslationMapEntry* entry = T::GetTranslationMap(); entry && entry->nResourceId != 0; ++entry) {
        const UINT id = entry->nResourceId;
        CComPtr<IvqFdtTranslationEvent> translating;
        if (SUCCEEDED(Control().GetDlgControl(static_cast<int>(id), __uuidof(IvqFdtTranslationEvent),
                                              reinterpret_cast<void**>(&translating))) &&
            translating) {
            hr = translating->OnLanguageChanged(language);
            continue;
        }
        for (const std::wstring& path : {ControlPathById(className, id), ControlPathByName(className, entry->pszName)}) {
            CComBSTR query(path);
            VARIANT_BOOL exists = VARIANT_FALSE;
            hr = service->NodeExists(query, &exists);
            if (SUCCEEDED(hr) && exists) {
                hr = TranslateControl(id, query);
                break;
            }
        }
    }
    return hr;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::UpdateParameterControls()
{
    CComPtr<IvqFdtParamInfo> info;
    IvqFdtDataSet* dtm = Control().GetDataSet();
    if (dtm == nullptr || FAILED(dtm->QueryInterface(&info)) || !info)
        return E_POINTER;
    // Every group display gets the language again on the next pass.
    Control().ResetLastGroupControl();
    const SParamEntry* map = Control().GetParamMap();
    for (ULONG i = 0; map && map[i].pszName != nullptr; ++i) {
        const ULONG id = map[i].ulParamId;
        const INT controlId = map[i].nControlId;
        CComVariant help;
        if (SUCCEEDED(info->GetInfo(CComVariant(id), CComVariant(VQFDT_INFO_HELP), &help)) && help.vt == VT_BSTR &&
            controlId != 0)
            SetTooltip(static_cast<UINT>(controlId), help.bstrVal);
        Control().TranslateParamDisplay(i);
    }
    return S_OK;
}

template <class T>
bool CvqFDT_ActiveXTranslationImpl<T>::IsClassName(std::wstring_view className, std::wstring_view expected)
{
    return std::equal(className.begin(), className.end(), expected.begin(), expected.end(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

template <class T>
bool CvqFDT_ActiveXTranslationImpl<T>::LookupText(IvqFdtTranslationService* service, const std::wstring& path,
                                                  CComBSTR& text)
{
    CComBSTR query(path);
    VARIANT_BOOL found = VARIANT_FALSE;
    CComBSTR answer;
    if (FAILED(service->GetText(query, &answer, &found)) || !found)
        return false;
    // A service that echoes the key has no text for it.
    if (answer.View() == query.View())
        return false;
    text = std::move(answer);
    return true;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::TranslateControl(UINT id, BSTR controlPath)
{
    CComPtr<IvqFdtTranslationService> service;
    if (FAILED(Control().QueryInterface(__uuidof(IvqFdtTranslationService), reinterpret_cast<void**>(&service))) ||
        !service)
        return S_OK;
    const std::wstring path = CComBSTR(controlPath).Str();
    CComBSTR text;
    if (LookupText(service, path + L"/Text", text) && text.View() != path) {
        HWND item = DialogItem(id);
        wchar_t className[kClassNameRoom] = {};
        const bool isStatic = item != nullptr && ::GetClassName(item, className, kClassNameRoom) > 0 &&
                              IsClassName(className, L"Static");
        if (isStatic && (static_cast<DWORD>(::GetWindowLong(item, GWL_STYLE)) & SS_TYPEMASK) == SS_BITMAP)
            RETURN_IF_FAILED(SetItemBitmap(item, text));
        else if (item != nullptr)
            ::SetWindowText(item, text);
    }
    CComBSTR tooltip;
    if (LookupText(service, path + L"/Tooltip", tooltip) && tooltip.View() != path)
        SetTooltip(id, tooltip);
    return S_OK;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::SetItemBitmap(HWND item, BSTR fileName)
{
    // The name comes from the DTM's document: it may only name a file of the resource folder.
    RETURN_HR_IF(E_ACCESSDENIED, !IsNameInsideResourceFolder(CComBSTR(fileName).View()));
    CComBSTR folder;
    RETURN_IF_FAILED(Control().GetResourcePath(&folder));
    const std::wstring file = folder.Str() + CComBSTR(fileName).Str();
    auto bitmap = static_cast<HBITMAP>(::LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    RETURN_HR_IF(E_FAIL, bitmap == nullptr);
    const auto previous =
        reinterpret_cast<HBITMAP>(::SendMessage(item, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    // The static only shows a bitmap: the one it showed before is freed here.
    if (previous != nullptr && previous != bitmap)
        ::DeleteObject(previous);
    m_mapBitmaps[item] = bitmap;
    return S_OK;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::SetTooltip(UINT id, const wchar_t* text)
{
    HWND control = DialogItem(id);
    // Entries shown in a page have no window of their own to hang a tooltip on.
    if (control == nullptr)
        return S_OK;
    TOOLINFO tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = control;
    tool.uId = 0;
    tool.hinst = AtlGetResourceInstance();
    std::wstring tip(text ? text : L"");
    tool.lpszText = tip.data();
    ::GetClientRect(control, &tool.rect);

    if (HWND existing = GetTooltipWindow(control)) {
        ::SendMessage(existing, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        return S_OK;
    }
    HWND tooltip = ::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr,
                                    AtlGetResourceInstance(), nullptr);
    RETURN_HR_IF(E_FAIL, tooltip == nullptr);
    ::SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_mapTooltips[control] = tooltip;
    ::SendMessage(tooltip, TTM_SETMAXTIPWIDTH, 0, kTooltipWidth);
    ::SendMessage(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return S_OK;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::DeleteTooltip(UINT id)
{
    HWND control = DialogItem(id);
    const auto found = m_mapTooltips.find(control);
    if (control == nullptr || found == m_mapTooltips.end())
        return S_OK;
    TOOLINFO tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = control;
    tool.uId = 0;
    ::SendMessage(found->second, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::DestroyWindow(found->second);
    m_mapTooltips.erase(found);
    return S_OK;
}

template <class T>
HWND CvqFDT_ActiveXTranslationImpl<T>::GetTooltipWindow(HWND control) const
{
    const auto found = m_mapTooltips.find(control);
    return found == m_mapTooltips.end() ? nullptr : found->second;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::ReleaseTooltips()
{
    const SParamEntry* map = Control().GetParamMap();
    for (ULONG i = 0; map && map[i].pszName != nullptr; ++i) {
        if (map[i].nControlId != 0)
            DeleteTooltip(static_cast<UINT>(map[i].nControlId));
    }
    for (const SVqFdtTranslationMapEntry* entry = T::GetTranslationMap(); entry && entry->nResourceId != 0; ++entry)
        DeleteTooltip(entry->nResourceId);
    return S_OK;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::GetFullUserTypeName(BSTR* name)
{
    RETURN_HR_IF(E_POINTER, name == nullptr);
    *name = nullptr;
    wchar_t* userType = nullptr;
    RETURN_IF_FAILED(OleRegGetUserType(T::GetObjectCLSID(), USERCLASSTYPE_FULL, &userType));
    if (userType == nullptr)
        return S_FALSE;
    CComBSTR copy(userType);
    CoTaskMemFree(userType);
    *name = copy.Detach();
    return S_OK;
}

template <class T>
HRESULT CvqFDT_ActiveXTranslationImpl<T>::GetTransPtrFunc(void* object, REFIID riid, void** service)
{
    RETURN_HR_IF(E_INVALIDARG, service == nullptr);
    *service = nullptr;
    RETURN_HR_IF(E_NOINTERFACE, !IsEqualIID(riid, __uuidof(IvqFdtTranslationService)));
    T* control = static_cast<T*>(object);
    IvqFdtDataSet* dtm = control ? control->GetDataSet() : nullptr;
    RETURN_HR_IF(E_NOINTERFACE, dtm == nullptr);
    CComPtr<IvqFdtTranslationService> answered;
    if (FAILED(dtm->QueryInterface(&answered)) || !answered)
        return E_NOINTERFACE;
    *service = answered.Detach();
    return S_OK;
}
