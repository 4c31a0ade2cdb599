/*
 * Holds compile-time pairs of lookup key and English fallback, which callers pass to the
 * translation code so that a message exists even without a translation service.
 */
#pragma once
// The control's own texts that the DTM's localisation document may translate: the key under
// "localization/StringList" and the built-in English text used when it has none.
struct SNamedString {
    // Looked up as "localization/StringList/" plus the key. The key of kRuntimeError is also
    // compared with the Identification attribute of the page's h3 elements, so renaming it affects
    // both.
    const wchar_t* key;
    const wchar_t* text;
};

namespace NamedStrings {

inline constexpr SNamedString kOffline2Online{
    L"Offline2Online",
    L"The dialog switches to Online Mode, but there are un-applied changes for Offline-Data. \nDo you want to apply "
    L"the changes? \n(if you select 'No' the changes will be lost)"};
inline constexpr SNamedString kOnline2Offline{
    L"Online2Offline",
    L"The dialog switches to Offline Mode, but there are un-applied changes for Online-Data. \nDo you want to apply "
    L"the changes? \n(if you select 'No' the changes will be lost)"};
inline constexpr SNamedString kApplyChanges{L"Applychanges", L"Apply Changes?"};
inline constexpr SNamedString kOptionSupport{L"OptionSupport", L"This implementation supports only up to 7 Options"};
// The "&#10;" sequences are plain characters in this string, unlike the "\n" above; only an HTML
// or XML parser turns them into line breaks.
inline constexpr SNamedString kInvalidValueForMenuDisplay{
    L"InvalidValueForMenuDisplay",
    L"Page contains invalid value(s)! Option executing may result in unexpected parameter values!&#10;&#10; Execute "
    L"selected option anyway?"};
// Carries two %s placeholders, and a translation replaces the whole text, placeholders included.
inline constexpr SNamedString kInvalidValueForVariable{L"InvalidValueForVariable",
                                                       L"Variable: %s(%s) has an invalid value! No Apply possible!"};
inline constexpr SNamedString kInvalidValue{L"InvalidValue", L"Invalid Value: "};
// Same wording as the name of state kAction, but translated under a different path, so the two
// change independently.
inline constexpr SNamedString kActionExecutingMessage{L"ActionExecutingMessage", L"Action execution running"};
inline constexpr SNamedString kMethodExecutingMessage{L"MethodExecutingMessage", L"Method execution running"};
inline constexpr SNamedString kRuntimeError{L"RuntimeError", L"Runtime error: Menu can not be shown"};

}  // namespace NamedStrings
