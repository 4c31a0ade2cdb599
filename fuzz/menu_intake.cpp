// The menu document from outside through the control's intake: held, validated, built into the tree in
// the control's own dialog, every tree item selected there (its notification shows the page), the
// document sent again as the DTM's message, then the control released. Input: the menu document.
#include <cstdio>
#include <cstdlib>

#include "ControlRig.h"
#include "FuzzGlobals.h"
#include "FuzzInput.h"

namespace {

constexpr size_t kItemsShown = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce(&ControlRig::SetUpProcess);
    FuzzRun run;
    FuzzInput input(data, size);
    DeviceModel device = ControlRig::SampleDevice();
    device.menuDocument = Utf8ToWide(input.Rest());
    const CComBSTR again(device.menuDocument.c_str());
    ControlRig rig(run);
    if (!rig.Open(std::move(device)))
        return 0;
    // LUMIVEX_FUZZ_TRACE=1 shows what an input reached: the tree items and each page's size.
    static const bool trace = std::getenv("LUMIVEX_FUZZ_TRACE") != nullptr;
    const std::vector<HTREEITEM> items = rig.TreeItems(kItemsShown);
    if (trace)
        std::fprintf(stderr, "tree items: %zu\n", items.size());
    for (HTREEITEM item : items) {
        rig.Select(item);
        const std::wstring body = rig.PageBody();
        if (trace)
            std::fprintf(stderr, "  page: %zu characters\n", body.size());
    }
    // The same document once more, as the DTM's document messages bring it.
    rig.Control()->SetNewDocument(again);
    run.Settle(2);
    rig.Close();
    return 0;
}
