#pragma once
// A control with the DTM simulator of a sample device, the browser on the base page and the control's
// class registered under its name; the device's German localisation document replaced by the test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/LumivexCtrl.h"
#include "control/module/LumivexClassIds.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/browser/BrowserStandIn.h"
#include "platform/com/ComVariant.h"
#include "resources/LumivexResources.h"

namespace translation_test {

constexpr const wchar_t* kModulePath = L"/opt/lumivex/translation-test.so";
constexpr LCID kGerman = 0x407;

inline std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return std::string(root ? root : LUMIVEX_TEST_SOURCE_DIR) + "/" + relative;
}

// The control's class under a user type name (the registry's headers stay apart from the window headers).
void RegisterClassName(const std::wstring& name);
void UnregisterClass();

class TranslationControl : public CLumivexCtrl {
public:
    static CComPtr<TranslationControl> Make() { return CComPtr<TranslationControl>(new TranslationControl()); }

    HRESULT StopDisplayGroup(ULONG id) override
    {
        calls.push_back(L"StopDisplayGroup " + std::to_wstring(static_cast<LONG>(id)));
        return CLumivexCtrl::StopDisplayGroup(id);
    }
    HRESULT DisplayNewGroup(ULONG id) override
    {
        calls.push_back(L"DisplayNewGroup " + std::to_wstring(static_cast<LONG>(id)));
        return CLumivexCtrl::DisplayNewGroup(id);
    }
    HRESULT SetStatusbarFlag(ULONG item, LONG value) override
    {
        calls.push_back(L"SetStatusbarFlag " + std::to_wstring(item) + L" " + std::to_wstring(value));
        return CLumivexCtrl::SetStatusbarFlag(item, value);
    }

    void SetApplication(LONG id) { m_lApplicationId = id; }
    void Attach(IWebBrowser2* browser) { UseWebBrowser(browser); }
    void UseDtm(IvqFdtDataSet* dtm) { m_spDataSet = dtm; }

    std::vector<std::wstring> calls;
};

// Replaces the device's German document and makes German the simulator's language.
inline void UseGerman(DtmSimulator* simulator, const std::string& document)
{
    DeviceModel model = simulator->Device();
    model.localizations[kGerman] = document;
    ASSERT_EQ(S_OK, simulator->LoadDevice(std::move(model))) << simulator->LoadError();
    simulator->SetLanguage(kGerman);
}

}  // namespace translation_test
