#pragma once
// Sets a device's parameters as a user does: opens the control on a parameterize function, shows the
// page that holds each named parameter, types the value into its field (or picks it in its list), waits
// for the control's validation and presses OK. What the DTM and the control answered is printed.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com/ComTypes.h"

struct ParameterAssignment {
    std::string parameter;  // the variable's name, label or id
    std::string value;      // as typed; an enumeration's text or number
};

struct SetOptions {
    std::string deviceFolder;
    std::vector<ParameterAssignment> assignments;
    std::optional<LONG> functionId;  // none: the device's offline parameterize function
    std::string moduleFile;
    DWORD pageTimeoutMs = 10000;
};

class ParameterSetter {
public:
    ParameterSetter(SetOptions options, std::ostream& out, std::ostream& progress)
        : m_options(std::move(options)), m_out(out), m_progress(progress)
    {
    }

    // true when every value was accepted and applied; false with Error() saying why.
    bool Run();
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& message);
    bool Fail(const std::string& step, HRESULT hr);
    bool SetValues(class FdtFrame& frame, struct HWND__* host, class DtmSimulator& dtm);

    SetOptions m_options;
    std::ostream& m_out;
    std::ostream& m_progress;
    std::string m_error;
};

// "NAME=VALUE" split at its first '='; false when there is none or the name is empty.
bool ParseAssignment(const std::string& text, ParameterAssignment* assignment);
