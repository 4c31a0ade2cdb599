// The page stylesheets over page documents from outside: the page and offline-table stylesheets, the
// value-free copy and the menu-to-group stylesheet, as the control runs them. The first byte picks the
// stylesheet; the rest is the page document.
#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "FDT_Toolkit/values/HTMLResourceText.h"
#include "FDT_Toolkit/values/XMLDocumentText.h"
#include "control/LumivexConstants.h"
#include "resources/LumivexResources.h"

namespace {

const WORD kStylesheets[] = {LUMIVEX_RESOURCE_PAGE_STYLESHEET, LUMIVEX_RESOURCE_OFFLINE_TABLE_STYLESHEET,
                             LUMIVEX_RESOURCE_VALUE_FREE_COPY, LUMIVEX_RESOURCE_MENU_TO_GROUP};
constexpr size_t kStylesheetCount = sizeof(kStylesheets) / sizeof(kStylesheets[0]);

// Parsed once: the control keeps its stylesheet document too.
IXMLDOMDocument2* Stylesheet(size_t index)
{
    static CComPtr<IXMLDOMDocument2> parsed[kStylesheetCount];
    if (!parsed[index]) {
        CComBSTR text;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if (SUCCEEDED(GetHTMLResourceText(kStylesheets[index], &text, LumivexResourceModule())))
            ParseXMLText(text, &parsed[index], &loaded);
    }
    return parsed[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce([] {
        for (size_t i = 0; i < kStylesheetCount; ++i)
            Stylesheet(i);
    });
    FuzzRun run;
    FuzzInput input(data, size);
    IXMLDOMDocument2* stylesheet = Stylesheet(input.Byte() % kStylesheetCount);
    if (!stylesheet)
        __builtin_trap();  // the module's own stylesheet must parse
    CComBSTR text(Utf8ToWide(input.Rest()).c_str());
    CComPtr<IXMLDOMDocument2> page;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(ParseXMLText(text, &page, &loaded)) || !loaded || !page)
        return 0;
    CComBSTR html;
    page->transformNode(stylesheet, &html);
    return 0;
}
