#pragma once
// The values a simulated device keeps between starts: each parameter's data-set and device value, in a
// file beside the device file. The file is written whole under a temporary name and then renamed over
// the old one, so an interrupted write leaves the values of the last complete one.
#include <string>

#include "DeviceModel.h"
#include "platform/com/HResult.h"

class KeptValuesFile {
public:
    // The file's name in the device folder.
    static constexpr const char* kFileName = "kept-values.xml";

    // Takes the kept values into the model's parameters of the same id: S_OK, S_FALSE when there is no
    // file, E_INVALIDARG with error() when the file cannot be read. A value that no longer fits its
    // parameter's type (the device file changed) is left as the device file gives it.
    HRESULT Read(const std::string& path, DeviceModel* model);
    // Writes every parameter's data-set and device value.
    HRESULT Write(const std::string& path, const DeviceModel& model);
    const std::string& error() const { return m_error; }

private:
    std::string m_error;
};
