/*
 * Writes windows as indented text, each with its own line followed by its content and its
 * children. DumpWindowTree starts at one window and DumpThreadWindows at the top-level windows of
 * the calling thread; both go through DumpWindow, which calls itself for the children.
 * DescribeWindowStyle turns style bits into names, clearing them from a working copy as it goes,
 * and shows what remains in hex.
 */
#include "WindowDump.h"

#include <cwchar>
#include <utility>
#include <vector>

#include "CommonControls.h"
#include "WindowClassRegistry.h"
#include "WindowInternals.h"

namespace {

using StyleName = std::pair<DWORD, const wchar_t*>;

// Table order is output order. These bits lie in the upper half of the style and are looked up
// without regard to the class.
const std::vector<StyleName> WINDOW_STYLES = {
    {WS_POPUP, L"WS_POPUP"},     {WS_CHILD, L"WS_CHILD"},         {WS_VISIBLE, L"WS_VISIBLE"},
    {WS_DISABLED, L"WS_DISABLED"}, {WS_CLIPSIBLINGS, L"WS_CLIPSIBLINGS"}, {WS_CLIPCHILDREN, L"WS_CLIPCHILDREN"},
    {WS_BORDER, L"WS_BORDER"},   {WS_DLGFRAME, L"WS_DLGFRAME"},   {WS_VSCROLL, L"WS_VSCROLL"},
    {WS_HSCROLL, L"WS_HSCROLL"}, {WS_SYSMENU, L"WS_SYSMENU"},     {WS_THICKFRAME, L"WS_THICKFRAME"},
    {WS_GROUP, L"WS_GROUP"},     {WS_TABSTOP, L"WS_TABSTOP"}};

const std::vector<StyleName> EXTENDED_STYLES = {
    {WS_EX_DLGMODALFRAME, L"WS_EX_DLGMODALFRAME"}, {WS_EX_NOPARENTNOTIFY, L"WS_EX_NOPARENTNOTIFY"},
    {WS_EX_TOPMOST, L"WS_EX_TOPMOST"},             {WS_EX_TRANSPARENT, L"WS_EX_TRANSPARENT"},
    {WS_EX_TOOLWINDOW, L"WS_EX_TOOLWINDOW"},       {WS_EX_CLIENTEDGE, L"WS_EX_CLIENTEDGE"},
    {WS_EX_CONTROLPARENT, L"WS_EX_CONTROLPARENT"}, {WS_EX_STATICEDGE, L"WS_EX_STATICEDGE"}};

const std::vector<StyleName> DIALOG_STYLES = {
    {DS_3DLOOK, L"DS_3DLOOK"}, {DS_SETFONT, L"DS_SETFONT"}, {DS_MODALFRAME, L"DS_MODALFRAME"},
    {DS_CONTROL, L"DS_CONTROL"}, {DS_CENTER, L"DS_CENTER"}};

const std::vector<StyleName> EDIT_STYLES = {
    {ES_CENTER, L"ES_CENTER"}, {ES_RIGHT, L"ES_RIGHT"}, {ES_MULTILINE, L"ES_MULTILINE"},
    {ES_UPPERCASE, L"ES_UPPERCASE"}, {ES_LOWERCASE, L"ES_LOWERCASE"}, {ES_PASSWORD, L"ES_PASSWORD"},
    {ES_AUTOVSCROLL, L"ES_AUTOVSCROLL"}, {ES_AUTOHSCROLL, L"ES_AUTOHSCROLL"}, {ES_READONLY, L"ES_READONLY"},
    {ES_WANTRETURN, L"ES_WANTRETURN"}, {ES_NUMBER, L"ES_NUMBER"}};

const std::vector<StyleName> LISTBOX_STYLES = {
    {LBS_NOTIFY, L"LBS_NOTIFY"}, {LBS_SORT, L"LBS_SORT"}, {LBS_MULTIPLESEL, L"LBS_MULTIPLESEL"},
    {LBS_HASSTRINGS, L"LBS_HASSTRINGS"}, {LBS_EXTENDEDSEL, L"LBS_EXTENDEDSEL"}};

const std::vector<StyleName> TREE_STYLES = {
    {TVS_HASBUTTONS, L"TVS_HASBUTTONS"}, {TVS_HASLINES, L"TVS_HASLINES"}, {TVS_LINESATROOT, L"TVS_LINESATROOT"},
    {TVS_EDITLABELS, L"TVS_EDITLABELS"}, {TVS_DISABLEDRAGDROP, L"TVS_DISABLEDRAGDROP"},
    {TVS_SHOWSELALWAYS, L"TVS_SHOWSELALWAYS"}};

const std::vector<StyleName> TOOLBAR_STYLES = {
    {CCS_NORESIZE, L"CCS_NORESIZE"}, {CCS_NOPARENTALIGN, L"CCS_NOPARENTALIGN"}, {CCS_ADJUSTABLE, L"CCS_ADJUSTABLE"},
    {CCS_NODIVIDER, L"CCS_NODIVIDER"}, {TBSTYLE_TOOLTIPS, L"TBSTYLE_TOOLTIPS"}, {TBSTYLE_WRAPABLE, L"TBSTYLE_WRAPABLE"},
    {TBSTYLE_FLAT, L"TBSTYLE_FLAT"}, {TBSTYLE_LIST, L"TBSTYLE_LIST"}};

std::wstring Hex(DWORD value)
{
    // Room for 0x, eight digits and the terminator, 11 characters in all.
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%X", static_cast<unsigned>(value));
    return text;
}

// Appends the name of each table entry found in left and clears its bits there, so the caller sees
// in left what is still unnamed. An entry of several bits counts only when all of them are set. A
// zero entry would match anything, hence the test for 0.
void AppendNames(std::wstring& out, DWORD& left, const std::vector<StyleName>& names)
{
    for (const auto& [bit, name] : names) {
        if ((left & bit) == bit && bit != 0) {
            if (!out.empty())
                out += L'|';
            out += name;
            left &= ~bit;
        }
    }
}

void AppendName(std::wstring& out, const wchar_t* name)
{
    if (!out.empty())
        out += L'|';
    out += name;
}

// The lower 16 style bits depend on the class, so the class name picks the table. Bits handled
// here are cleared from low; those of a class without a branch stay and end up in the hex rest.
void AppendClassStyle(std::wstring& out, DWORD& low, const std::wstring& className)
{
    if (ClassNameEquals(className, WC_BUTTON)) {
        static const wchar_t* const TYPES[] = {L"BS_PUSHBUTTON", L"BS_DEFPUSHBUTTON", L"BS_CHECKBOX", L"BS_AUTOCHECKBOX",
                                               L"BS_RADIOBUTTON", L"BS_3STATE", L"BS_AUTO3STATE", L"BS_GROUPBOX",
                                               L"BS_USERBUTTON", L"BS_AUTORADIOBUTTON", L"BS_PUSHBOX", L"BS_OWNERDRAW"};
        // The button type is a number, not a set of flags: 9 is BS_AUTORADIOBUTTON, though its
        // bits are those of types 8 and 1. So 0x4009 gives BS_AUTORADIOBUTTON and leaves 0x4000.
        const DWORD type = low & BS_TYPEMASK;
        if (type < 12)
            AppendName(out, TYPES[type]);
        low &= ~BS_TYPEMASK;
    } else if (ClassNameEquals(className, WC_EDIT)) {
        AppendNames(out, low, EDIT_STYLES);
    } else if (ClassNameEquals(className, WC_STATIC)) {
        if ((low & SS_TYPEMASK) == SS_CENTER)
            AppendName(out, L"SS_CENTER");
        else if ((low & SS_TYPEMASK) == SS_RIGHT)
            AppendName(out, L"SS_RIGHT");
        else if ((low & SS_TYPEMASK) == SS_ICON)
            AppendName(out, L"SS_ICON");
        else if ((low & SS_TYPEMASK) == SS_BITMAP)
            AppendName(out, L"SS_BITMAP");
        low &= ~SS_TYPEMASK;
        if (low & SS_NOTIFY) {
            AppendName(out, L"SS_NOTIFY");
            low &= ~SS_NOTIFY;
        }
    } else if (ClassNameEquals(className, WC_COMBOBOX)) {
        static const wchar_t* const TYPES[] = {L"", L"CBS_SIMPLE", L"CBS_DROPDOWN", L"CBS_DROPDOWNLIST"};
        // Type 3 is a drop-down list, not simple and drop-down together, so the value indexes the
        // names; 0 has none.
        if (low & CBS_TYPEMASK)
            AppendName(out, TYPES[low & CBS_TYPEMASK]);
        low &= ~CBS_TYPEMASK;
        const std::vector<StyleName> flags = {{CBS_AUTOHSCROLL, L"CBS_AUTOHSCROLL"}, {CBS_SORT, L"CBS_SORT"},
                                              {CBS_HASSTRINGS, L"CBS_HASSTRINGS"}};
        AppendNames(out, low, flags);
    } else if (ClassNameEquals(className, WC_LISTBOX)) {
        AppendNames(out, low, LISTBOX_STYLES);
    } else if (ClassNameEquals(className, WC_TREEVIEW)) {
        AppendNames(out, low, TREE_STYLES);
    } else if (ClassNameEquals(className, TOOLBARCLASSNAME)) {
        AppendNames(out, low, TOOLBAR_STYLES);
    } else if (ClassNameEquals(className, WC_DIALOG)) {
        AppendNames(out, low, DIALOG_STYLES);
    }
}

// Escapes quotes, backslashes, line breaks and tabs, so a text of several lines still takes one
// line of the dump and its closing quote can be told from a quote inside it.
std::wstring Quoted(const std::wstring& text)
{
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\')
            out += L'\\';
        if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else if (c == L'\t')
            out += L"\\t";
        else
            out += c;
    }
    return out + L"\"";
}

// Appends one window and everything below it. A handle with no window object adds nothing, so a
// stale root gives an empty dump.
void DumpWindow(std::wstring& out, HWND hwnd, const std::wstring& indent)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return;
    const std::wstring className = window->windowClass ? window->windowClass->name : std::wstring();
    out += indent + className;
    // Only a child window has its id shown. The cast to int makes it signed: 0xFFFFFFFF is written
    // as #-1.
    if (window->style & WS_CHILD)
        out += L" #" + std::to_wstring(static_cast<long long>(static_cast<int>(window->id)));
    out += L" " + Quoted(window->text);
    const std::wstring style = DescribeWindowStyle(hwnd);
    if (!style.empty())
        out += L" " + style;
    out += (window->style & WS_DISABLED) ? L" disabled" : L" enabled";
    // Tells the window's own bit: a child of a hidden parent can still read visible.
    out += (window->style & WS_VISIBLE) ? L" visible" : L" hidden";
    if (GetFocus() == hwnd)
        out += L" focus";
    if (window->data) {
        const std::wstring attributes = window->data->DumpAttributes();
        if (!attributes.empty())
            out += L" " + attributes;
    }
    out += L"\n";
    if (window->data)
        window->data->DumpContent(out, indent + L"  ");
    // Children get the same indent as the content lines above, two spaces deeper than their
    // parent.
    for (HWND child : window->children)
        DumpWindow(out, child, indent + L"  ");
}

}  // namespace

// Joins names with |, window styles first, then class styles, then one hex number for the rest;
// extended styles follow after a space. An edit control with style 0x50010080 gives
// WS_CHILD|WS_VISIBLE|WS_TABSTOP|ES_AUTOHSCROLL. An unknown handle gives an empty string.
std::wstring DescribeWindowStyle(HWND hwnd)
{
    auto window = FindWindowObject(hwnd);
    if (!window)
        return {};
    std::wstring out;
    DWORD high = window->style & 0xFFFF0000u;
    DWORD low = window->style & 0x0000FFFFu;
    const std::wstring className = window->windowClass ? window->windowClass->name : std::wstring();
    // WS_GROUP and WS_TABSTOP share their bits with a frame window's minimise and maximise boxes.
    AppendNames(out, high, WINDOW_STYLES);
    AppendClassStyle(out, low, className);
    if (high | low)
        AppendName(out, Hex(high | low).c_str());
    DWORD extended = window->exStyle;
    std::wstring extendedNames;
    AppendNames(extendedNames, extended, EXTENDED_STYLES);
    if (extended)
        AppendName(extendedNames, Hex(extended).c_str());
    if (!extendedNames.empty())
        out += (out.empty() ? L"" : L" ") + extendedNames;
    return out;
}

std::wstring DumpWindowTree(HWND root)
{
    std::wstring out;
    DumpWindow(out, root, L"");
    return out;
}

std::wstring DumpThreadWindows()
{
    std::wstring out;
    // Trees follow each other with no separator; a window line without indent starts the next one.
    for (HWND hwnd : WindowTable::Instance().TopLevelWindowsOfThisThread())
        DumpWindow(out, hwnd, L"");
    return out;
}
