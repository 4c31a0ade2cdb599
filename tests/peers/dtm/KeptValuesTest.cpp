// The simulator keeps its data-set and device values in a file beside the device, read on the next start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DtmSimulator.h"
#include "KeptValuesFile.h"
#include "SimVariant.h"
#include "SimulatorFixture.h"

namespace {

namespace fs = std::filesystem;

// A private copy of the sample device, so that nothing is written into examples/.
class KeptValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("lumivex-kept-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(fs::path(SampleDevicePath()).parent_path(), folder, fs::copy_options::recursive);
        keptFile = (folder / KeptValuesFile::kFileName).string();
    }
    void TearDown() override { fs::remove_all(folder); }

    CComPtr<DtmSimulator> Start()
    {
        CComPtr<DtmSimulator> simulator(new DtmSimulator());
        EXPECT_EQ(simulator->LoadDeviceFile((folder / "device.xml").string()), S_OK) << simulator->LoadError();
        EXPECT_TRUE(SUCCEEDED(simulator->KeepValuesIn(keptFile))) << simulator->LoadError();
        return simulator;
    }

    fs::path folder;
    std::string keptFile;
};

TEST_F(KeptValues, AValueWrittenIsReadOnTheNextStart)
{
    {
        CComPtr<DtmSimulator> first = Start();
        EXPECT_FALSE(fs::exists(keptFile));  // nothing changed yet
        first->SetNotifyDataSetChanges(false);
        ASSERT_EQ(first->SetValue(CComVariant(1028u), CComVariant(42.5f)), S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(first->WriteToDevice(CComVariant(1031u), CComVariant(L"tank 7"), &ok), S_OK);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(first->KeptValuesError().empty()) << first->KeptValuesError();
    }
    EXPECT_FALSE(fs::exists(keptFile + ".new"));

    CComPtr<DtmSimulator> second = Start();
    const SimParameter* pressure = second->Device().FindParameter(1028);
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(pressure->dataSetValue.vt, VT_R4);
    EXPECT_FLOAT_EQ(pressure->dataSetValue.fltVal, 42.5f);
    EXPECT_FLOAT_EQ(pressure->storedValue.fltVal, 42.5f);
    EXPECT_FLOAT_EQ(pressure->deviceValue.fltVal, 1.75f);  // the device kept its own
    const SimParameter* tag = second->Device().FindParameter(1031);
    EXPECT_EQ(dtmsim::ValueText(tag->deviceValue), L"tank 7");
    EXPECT_EQ(dtmsim::ValueText(tag->onlineValue), L"tank 7");
}

TEST_F(KeptValues, TheNextStartsMenuDocumentShowsTheKeptDataSetValues)
{
    {
        CComPtr<DtmSimulator> first = Start();
        first->SetNotifyDataSetChanges(false);
        ASSERT_EQ(first->SetValue(CComVariant(1031u), CComVariant(L"PT-7 <&>")), S_OK);
        ASSERT_EQ(first->SetValue(CComVariant(1032u), CComVariant(2.5f)), S_OK);
    }
    CComPtr<DtmSimulator> second = Start();
    const std::wstring& menu = second->Device().menuDocument;
    // The VALUE of each variable carries the kept text, escaped; a value the device file gave stays.
    EXPECT_NE(menu.find(L"value_object=\"31\" validity=\"true\" value=\"PT-7 &lt;&amp;&gt;\""), std::wstring::npos);
    EXPECT_EQ(menu.find(L"PT-100-01"), std::wstring::npos);
    EXPECT_NE(menu.find(L"value=\"2.5\""), std::wstring::npos);
    EXPECT_NE(menu.find(L"value=\"1.5\">"), std::wstring::npos);  // the pressure's value, unchanged
    EXPECT_EQ(menu.find(L"<?xml"), std::wstring::npos);
}

TEST_F(KeptValues, WithoutKeepingNothingIsWritten)
{
    CComPtr<DtmSimulator> simulator(new DtmSimulator());
    ASSERT_EQ(simulator->LoadDeviceFile((folder / "device.xml").string()), S_OK);
    simulator->SetNotifyDataSetChanges(false);
    ASSERT_EQ(simulator->SetValue(CComVariant(1028u), CComVariant(42.5f)), S_OK);
    EXPECT_FALSE(fs::exists(keptFile));
}

TEST_F(KeptValues, AnInterruptedWriteLeavesTheLastCompleteFile)
{
    {
        CComPtr<DtmSimulator> first = Start();
        first->SetNotifyDataSetChanges(false);
        ASSERT_EQ(first->SetValue(CComVariant(1028u), CComVariant(7.0f)), S_OK);
    }
    // A write that stopped half-way leaves only its temporary file behind.
    std::ofstream(keptFile + ".new") << "<kept-values><parameter id=\"1028\" dataSet=";
    CComPtr<DtmSimulator> second = Start();
    EXPECT_FLOAT_EQ(second->Device().FindParameter(1028)->dataSetValue.fltVal, 7.0f);
}

TEST_F(KeptValues, ForeignOrStaleContentIsHandled)
{
    struct Case {
        const char* content;
        HRESULT expected;
        float pressure;  // data-set value of 1028 afterwards
    };
    const Case cases[] = {
        {"not xml at all", E_INVALIDARG, 1.5f},
        {"<other/>", E_INVALIDARG, 1.5f},
        // An id the device no longer has and a value that does not fit the type are left out.
        {"<kept-values><parameter id=\"999999\" dataSet=\"1\"/><parameter id=\"1028\" dataSet=\"high\"/>"
         "</kept-values>",
         S_OK, 1.5f},
        {"<kept-values><parameter id=\"1028\" dataSet=\"3.25\"/></kept-values>", S_OK, 3.25f},
    };
    for (const Case& c : cases) {
        std::ofstream(keptFile, std::ios::trunc) << c.content;
        CComPtr<DtmSimulator> simulator(new DtmSimulator());
        ASSERT_EQ(simulator->LoadDeviceFile((folder / "device.xml").string()), S_OK);
        EXPECT_EQ(simulator->KeepValuesIn(keptFile), c.expected) << c.content;
        EXPECT_FLOAT_EQ(simulator->Device().FindParameter(1028)->dataSetValue.fltVal, c.pressure) << c.content;
    }
}

}  // namespace
