/*
 * Supplies the device, the files and the opened control that the translation tests share. SetUp
 * loads the device into the simulated DTM and prepares a host window and an empty folder, but
 * leaves the control closed. A test calls Open first, because the dialog items exist only once the
 * frame's activation hook has created the dialog. After that, languages and the resource folder
 * reach the control through the DTM, and the calls it makes back are read from the DTM's record.
 */
#pragma once
// The translated test control opened through the frame stand-in against the DTM simulator, on a device
// with enumerated, bit-enumerated and unit parameters and a German localisation document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "TestTranslatedControl.h"
#include "peers/controls/ParamGroupDisplayControl.h"
#include "peers/controls/PeerControlClasses.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/frame/FdtFrame.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"

constexpr ULONG kSwitchId = 2001;     // enumeration 0;Off 1;On
constexpr ULONG kAlarmsId = 2002;     // bit enumeration 0;None 1;Alarm 2;Warning 4;Info
constexpr ULONG kFlagsId = 2003;      // bit enumeration with shared bits, a text inside another and bit 31
constexpr ULONG kLengthId = 2004;     // unit from parameter 2005
constexpr ULONG kLengthUnitId = 2005; // enumeration 0;mm 1;inch
constexpr ULONG kPressureId = 2006;   // unit "bar"
constexpr ULONG kCountId = 2007;      // no unit

// One value fills all four stores, so a read gives the same result whichever store it asks.
// Without the last two arguments the parameter is a plain one; the device below passes kind 1 with
// enumerations and kind 2 with bit enumerations.
inline SimParameter TranslatedParam(ULONG id, const wchar_t* name, VARTYPE type, CComVariant value, LONG enumKind = 0,
                                    std::vector<std::wstring> entries = {})
{
    SimParameter parameter;
    parameter.id = id;
    parameter.name = name;
    parameter.type = type;
    parameter.dataSetValue = parameter.deviceValue = parameter.onlineValue = parameter.storedValue = value;
    parameter.status = 0x11;
    parameter.enumKind = enumKind;
    parameter.enumEntries = std::move(entries);
    return parameter;
}

// The gaps matter to the tests: item 2 has no tooltip, the apply button is found by name only, and
// 3014 has a text that must not be asked for.
inline const char* kGermanLocalization = R"(<localization>
  <ActiveXList>
    <ActiveX classname="Test Translated Ctrl">
      <Control resId="1"><Text>OK-de</Text><Tooltip>Schließen und übernehmen</Tooltip></Control>
      <Control resId="2"><Text>Abbrechen</Text></Control>
      <Control name="VQFDT_BUTTON_ID_APPLY"><Text>Übernehmen</Text><Tooltip>Änderungen schreiben</Tooltip></Control>
      <Control resId="3014"><Text>Kopf</Text></Control>
      <Control resId="3020"><Text>logo.bmp</Text><Tooltip>Firmenzeichen</Tooltip></Control>
    </ActiveX>
  </ActiveXList>
</localization>)";

// Gives item 1 a tooltip but no text, so a freshly opened control shows "Close and keep" while its
// button still reads "OK".
inline const char* kEnglishLocalization = R"(<localization>
  <ActiveXList>
    <ActiveX classname="Test Translated Ctrl">
      <Control resId="1"><Tooltip>Close and keep</Tooltip></Control>
    </ActiveX>
  </ActiveXList>
</localization>)";

inline DeviceModel TranslatedDevice()
{
    DeviceModel device;
    device.name = L"Translated test device";
    device.parameters.push_back(TranslatedParam(996, L"Tag", VT_BSTR, CComVariant(L"TAG-1")));
    device.parameters.push_back(TranslatedParam(kSwitchId, L"Switch", VT_UI4, CComVariant(1u), 1, {L"0;Off", L"1;On"}));
    // The value 5 is 1 + 4, so Alarm and Info are set and Warning is not.
    device.parameters.push_back(TranslatedParam(kAlarmsId, L"Alarms", VT_UI4, CComVariant(5u), 2,
                                                {L"0;None", L"1;Alarm", L"2;Warning", L"4;Info"}));
    // The value 3 is 1 + 2, so Both shares its bits with Info and High. "Info" is also the start
    // of "Info text", which a plain search for the shorter text would find too.
    device.parameters.push_back(TranslatedParam(kFlagsId, L"Flags", VT_UI4, CComVariant(0u), 2,
                                                {L"0;Off", L"1;Info", L"2;High", L"3;Both", L"8;Info text",
                                                 L"x80000000;Top"}));
    SimParameter length = TranslatedParam(kLengthId, L"Length", VT_R4, CComVariant(2.5f));
    // The unit is the current text of another parameter: 2005 holds 1, which its entries name
    // "inch".
    length.unitParameter = kLengthUnitId;
    device.parameters.push_back(length);
    device.parameters.push_back(TranslatedParam(kLengthUnitId, L"LengthUnit", VT_UI4, CComVariant(1u), 1,
                                                {L"0;mm", L"1;inch"}));
    SimParameter pressure = TranslatedParam(kPressureId, L"Pressure", VT_R4, CComVariant(1.5f));
    pressure.unit = L"bar";
    device.parameters.push_back(pressure);
    device.parameters.push_back(TranslatedParam(kCountId, L"Count", VT_UI4, CComVariant(3u)));
    // The keys are Windows language ids, 0x407 for German and 0x409 for US English; a test passes
    // the same number to SetLanguage.
    device.localizations[0x407] = kGermanLocalization;
    device.localizations[0x409] = kEnglishLocalization;
    SimFunction parameterize;
    // Open asks the frame for this same function id, 5.
    parameterize.functionId = 5;
    parameterize.name = L"Parameterize";
    parameterize.applicationId = L"fdtOfflineParameterize";
    parameterize.standard = true;
    device.functions.push_back(parameterize);
    return device;
}

// A .bmp file of the given size: the headers are what the loader reads.
inline void WriteBitmapFile(const std::filesystem::path& path, int width, int height)
{
    // The bytes not named here start as zero, so only the header fields with another value need a
    // put.
    unsigned char bytes[54] = {'B', 'M'};
    // Writes the low byte first, as the format wants: put(18, 16, 4) stores 16, 0, 0, 0. The count
    // must not exceed 4, the width of the value.
    const auto put = [&bytes](size_t at, unsigned value, size_t count) {
        for (size_t i = 0; i < count; ++i)
            bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    // The file size and the pixel offset are both 54, the two headers alone: no pixel data
    // follows.
    put(2, sizeof(bytes), 4);
    put(10, sizeof(bytes), 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(width), 4);
    put(22, static_cast<unsigned>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

class TranslatedFixture : public ::testing::Test {
protected:
    static constexpr const wchar_t* kInvokeId = L"ui-1";

    static void SetUpTestSuite()
    {
        SetApartmentClock(std::make_shared<VirtualClock>());
        RegisterPeerControlClasses();
        CTestTranslatedControl::RegisterDialog();
    }

    void SetUp() override
    {
        // Registered for each test and not once per suite, because a test may unregister the class
        // itself.
        RegisterTestTranslatedClass();
        m_apartment = Apartment::Current();
        ASSERT_EQ(m_dtm->LoadDevice(TranslatedDevice()), S_OK) << m_dtm->LoadError();
        m_host = ::CreateWindowEx(0, L"Static", L"container", WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(m_host, nullptr);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per process: others may run the same test on this machine at the same time.
        m_folder = std::filesystem::temp_directory_path() /
                   (std::string("lumivex-translation-") + std::to_string(::getpid()) + "-" + test->test_suite_name() +
                    "-" + test->name());
        // A folder left by an earlier process with the same id would otherwise bring its pictures
        // along, and a test that needs the bitmap to be missing would find one.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "resources");
    }

    void TearDown() override
    {
        // A test that never called Open has no window to destroy. The dialog goes before its host
        // window.
        if (m_control->m_hWnd)
            m_control->DestroyWindow();
        for (const std::wstring& invokeId : m_dtm->RegisteredInvokeIds())
            m_dtm->Unregister(CComBSTR(invokeId));
        // Work still queued runs here, while the host window and the class registration exist.
        m_apartment->PumpPending();
        ::DestroyWindow(m_host);
        UnregisterTestTranslatedClass();
        std::filesystem::remove_all(m_folder);
    }

    // Create, activate, container and Init, as a frame opens a user interface.
    void Open()
    {
        // The frame calls this while it opens the user interface; the window result becomes the
        // HRESULT it expects.
        m_frame.SetActivationHook([this](IUnknown*) { return m_control->Create(m_host) ? S_OK : E_FAIL; });
        VARIANT_BOOL initialised = VARIANT_FALSE;
        // Hands the frame the fixture's own control instead of a new one, so the tests look at the
        // very object that was opened.
        auto factory = [this](REFIID riid, void** object) { return m_control->QueryInterface(riid, object); };
        ASSERT_EQ(m_frame.OpenUserInterface(factory, static_cast<IDtm*>(m_dtm.p), kInvokeId, 5, L"", &initialised),
                  S_OK);
        ASSERT_EQ(initialised, VARIANT_TRUE);
    }

    // The resource folder (with its trailing separator) goes to the control as the DTM sends it.
    std::filesystem::path ResourceFolder() const { return m_folder / "resources"; }
    // Needs Open first, since the message is addressed by the invoke id given there.
    void SendResourceFolder()
    {
        const std::wstring folder = ResourceFolder().wstring() + L"/";
        ASSERT_EQ(m_dtm->SendMessageToControl(kInvokeId, VQFDT_MSG_RESOURCE_PATH, CComVariant(folder.c_str())), S_OK);
    }

    HWND Item(int id) { return ::GetDlgItem(m_control->m_hWnd, id); }
    std::wstring ItemText(int id)
    {
        // The zeroed buffer leaves an empty text if nothing is written; up to 255 characters fit.
        wchar_t text[256] = {};
        ::GetWindowText(Item(id), text, 256);
        return text;
    }
    CTestTranslatedControl::Base& Toolkit() { return *m_control; }
    CTestTranslatedControl::Translation& Translation() { return *m_control; }
    CComPtr<ParamGroupDisplayControl> Header()
    {
        // Stays null if the dialog gives no such control, and the answer is then an empty pointer.
        CComPtr<IUnknown> unknown;
        m_control->GetDlgControl(CTestTranslatedControl::kHeaderId, IID_IUnknown, reinterpret_cast<void**>(&unknown));
        return unknown ? ParamGroupDisplayControl::FromUnknown(unknown) : CComPtr<ParamGroupDisplayControl>();
    }
    // Texts come in the order of the calls, so a test can check the sequence as well as the
    // content.
    std::vector<std::wstring> CallTexts(const std::string& method, size_t argument = 0) const
    {
        std::vector<std::wstring> texts;
        for (const DtmCall& call : m_dtm->CallsTo(method))
            texts.push_back(call.ArgumentText(argument));
        return texts;
    }

    // Members are destroyed in reverse order: the frame goes before the control, the control
    // before the DTM, and the apartment last.
    std::shared_ptr<Apartment> m_apartment;
    CComPtr<DtmSimulator> m_dtm = MakeComObject<DtmSimulator>();
    CComPtr<CTestTranslatedControl> m_control = CTestTranslatedControl::Make();
    FdtFrame m_frame;
    HWND m_host = nullptr;
    std::filesystem::path m_folder;
};
