// DTM messages from outside into ActiveXMessage of a started control: every id the control handles
// (the toolkit's, the control's own, and the worker's edit and delayed-action messages), and any other,
// with hostile VARIANTs (wrong types, odd arrays, nested arrays) and ids of several types; then a tree
// selection, to see the control still shows a page, and the release.
// Input: one message after another, each an id pick, an id type and the data.
#include "ControlRig.h"
#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "FDT_Toolkit/interfaces/DtmMessageIds.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveX.h"

namespace {

const ULONG kHandledIds[] = {VQFDT_MSG_LANGUAGE,       VQFDT_MSG_DATASET_CHANGED,   VQFDT_MSG_ACCESS_STATE,
                             VQFDT_MSG_SCHEMA_PATH,    VQFDT_MSG_ENABLE_DISPLAYS,   VQFDT_MSG_STATUS_CHANGED,
                             VQFDT_MSG_RESOURCE_PATH,  VQFDT_MSG_STORE_TEXT,        VQFDT_MSG_ONLINE_VALUE_CHANGED,
                             VQFDT_MSG_PANE4_STATE,    VQFDT_MSG_PANE5_STATE,       VQFDT_MSG_USER_PANE_VALUE,
                             LUMIVEX_MSG_NEW_DOCUMENT, LUMIVEX_MSG_REPLACE_DOCUMENT, LUMIVEX_MSG_NEW_DOCUMENT_KEEP_TREE,
                             LUMIVEX_MSG_OPERATION_STATE, LUMIVEX_MSG_METHOD_DONE,     LUMIVEX_MSG_ACTION_DONE,
                             LUMIVEX_MSG_DEVICE_VALUE, VQFDT_MSG_PARAM_EDITED,      LUMIVEX_MSG_DELAYED_ACTION};
constexpr size_t kHandledCount = sizeof(kHandledIds) / sizeof(kHandledIds[0]);
constexpr int kMessages = 24;
// Parameters of the sample device, so that addressed messages name real ones too.
const ULONG kKnownParameters[] = {1028, 1029, 1030, 1031, 1040};
// Plain numbers as the worker's messages carry them: page element ids (the parameters less 1000), the
// delayed actions 1 and 2, and the edges.
const LONG kPlainNumbers[] = {28, 29, 30, 31, 32, 40, 1, 2, 3, 0, -1, 0x7FFFFFFF, static_cast<LONG>(0x80000000)};

CComVariant MessageId(FuzzInput& input)
{
    const uint8_t pick = input.Byte();
    const ULONG id = pick < 0xF0 ? kHandledIds[pick % kHandledCount] : input.Number();
    switch (input.Byte() % 4) {
    case 0: return CComVariant(static_cast<int>(id));
    case 1: return CComVariant(std::to_wstring(id).c_str());
    case 2: return input.Variant(1);
    default: return CComVariant(id);
    }
}

// Mostly the shapes the ids expect, an [id, value] pair with a known id or a plain number, else anything.
CComVariant MessageData(FuzzInput& input)
{
    const uint8_t shape = input.Byte();
    if ((shape & 3) != 0)
        return input.Variant(3);
    if ((shape & 4) != 0) {
        const LONG number = kPlainNumbers[input.Byte() % (sizeof(kPlainNumbers) / sizeof(kPlainNumbers[0]))];
        return (shape & 8) != 0 ? CComVariant(static_cast<ULONG>(number)) : CComVariant(static_cast<int>(number));
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 0;
    CComVariant id(kKnownParameters[input.Byte() % (sizeof(kKnownParameters) / sizeof(kKnownParameters[0]))]);
    SafeArrayPutElement(array, &index, &id);
    index = 1;
    CComVariant value = input.Variant(1);
    SafeArrayPutElement(array, &index, &value);
    CComVariant data;
    data.vt = VT_ARRAY | VT_VARIANT;
    data.parray = array;
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce(&ControlRig::SetUpProcess);
    FuzzRun run;
    FuzzInput input(data, size);
    ControlRig rig(run);
    if (!rig.Open(ControlRig::SampleDevice()))
        __builtin_trap();  // the sample device must start
    CComQIPtr<IvqFdtActiveX> control(static_cast<IUnknown*>(static_cast<IvqFdtActiveX*>(rig.Control())));
    if (!control)
        __builtin_trap();
    for (int i = 0; i < kMessages && !input.Empty(); ++i) {
        const CComVariant id = MessageId(input);
        const CComVariant message = MessageData(input);
        control->ActiveXMessage(id, message);
        run.Drain();
    }
    run.Settle(1);
    const std::vector<HTREEITEM> items = rig.TreeItems(4);
    if (!items.empty())
        rig.Select(items.back());
    rig.Close();
    return 0;
}
