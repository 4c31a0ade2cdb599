#pragma once
// Reads a device file (XML, examples/README-device-format.md) into a DeviceModel. Files that the
// device file names (menu, localization) are read relative to its folder and never outside it.
#include <string>

#include "DeviceModel.h"
#include "platform/com/HResult.h"

class DeviceFileLoader {
public:
    // S_OK; STG_E_FILENOTFOUND when a file is missing; E_INVALIDARG with error() for bad content.
    HRESULT LoadFile(const std::string& path, DeviceModel* model);
    HRESULT LoadText(const std::string& text, const std::string& folder, DeviceModel* model);
    const std::string& error() const { return m_error; }

private:
    HRESULT Fail(HRESULT hr, const std::string& error);
    std::string m_error;
};
