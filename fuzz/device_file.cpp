// Device files from outside: read into the simulator's model, loaded, and the device's own answers asked
// for (parameters, texts, functions). Input: the device file; its menu and localization files are
// looked for in an empty folder.
#include <filesystem>

#include "FuzzGlobals.h"
#include "FuzzInput.h"
#include "peers/dtm/DeviceFileLoader.h"
#include "peers/dtm/DtmSimulator.h"

namespace {

constexpr size_t kParametersAsked = 32;

const std::string& EmptyFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "lumivex-fuzz-device";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGlobals::SetUpOnce([] { EmptyFolder(); });
    FuzzRun run;
    FuzzInput input(data, size);
    DeviceFileLoader loader;
    DeviceModel model;
    if (FAILED(loader.LoadText(std::string(input.Rest()), EmptyFolder(), &model)))
        return 0;
    CComPtr<DtmSimulator> dtm = MakeComObject<DtmSimulator>();
    if (FAILED(dtm->LoadDevice(std::move(model))))
        return 0;
    size_t asked = 0;
    for (const SimParameter& parameter : dtm->Device().parameters) {
        if (++asked > kParametersAsked)
            break;
        const CComVariant id(static_cast<ULONG>(parameter.id));
        CComVariant value;
        dtm->GetValue(id, &value);
        CComVariant range[4];
        dtm->GetValueRange(nullptr, id, &range[0], &range[1], &range[2], &range[3]);
        ULONG status = 0;
        dtm->CheckValue(id, value, &status);
        CComVariant kind(0x200000);
        CComVariant answer;
        dtm->GetInfo(id, kind, &answer);
    }
    BSTR functions = nullptr;
    dtm->GetFunctions(nullptr, &functions);
    SysFreeString(functions);
    return 0;
}
