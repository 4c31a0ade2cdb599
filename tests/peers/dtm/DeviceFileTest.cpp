/*
 * Loads XML device descriptions into a DeviceModel and checks the result, the refusal of bad
 * content, the model's lookup by parameter id and the variant conversions. Loader tests look at
 * three things together: the return code, the loader's error text and the model that was passed
 * in. The index tests change the parameter list behind the model's back between two lookups. The
 * SimVariant tests need neither a loader nor a model and fix the limits of what counts as a value
 * of a type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "DeviceFileLoader.h"
#include "SimVariant.h"
#include "SimulatorFixture.h"

namespace {

TEST(DeviceFile, TheSampleDeviceLoadsWithEveryKindOfEntry)
{
    DeviceFileLoader loader;
    DeviceModel model;
    ASSERT_EQ(loader.LoadFile(SampleDevicePath(), &model), S_OK) << loader.error();

    EXPECT_EQ(model.name, L"PT-100 pressure transmitter");
    EXPECT_TRUE(model.displayFlag);
    const SimParameter* pressure = model.FindParameter(1028);
    ASSERT_NE(pressure, nullptr);
    EXPECT_EQ(pressure->type, VT_R4);
    EXPECT_EQ(pressure->dataSetValue.vt, VT_R4);
    // The sample holds 1.5 in the data set and 1.75 in the device, so a loader that mixed up the
    // two sources would be noticed in the lines below.
    EXPECT_FLOAT_EQ(pressure->dataSetValue.fltVal, 1.5f);
    EXPECT_FLOAT_EQ(pressure->deviceValue.fltVal, 1.75f);
    EXPECT_FLOAT_EQ(pressure->onlineValue.fltVal, 1.75f);  // the kept online value starts as the device's
    EXPECT_FLOAT_EQ(pressure->storedValue.fltVal, 1.5f);
    EXPECT_FLOAT_EQ(pressure->maximum.fltVal, 100.0f);
    EXPECT_EQ(pressure->handling, 0x201u);  // an online parameter of the device
    EXPECT_EQ(pressure->unit, L"bar");

    const SimParameter* alarms = model.FindParameter(1030);
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->enumKind, 2);
    EXPECT_EQ(alarms->enumEntries.size(), 3u);
    EXPECT_EQ(alarms->deviceValue.bVal, 2);
    EXPECT_EQ(model.FindParameter(1031)->dataSetValue.vt, VT_BSTR);
    EXPECT_NE(model.FindParameter(400001), nullptr);

    // An absent key makes at() throw, which fails the test; operator[] would quietly add an empty
    // entry instead.
    EXPECT_EQ(model.itemInfo.at(3014).vt, VT_UI4);
    // A run is looked up by item number and code together. The pair 29 and 0x1000A below is marked
    // as failing, and DtmAnswersTest expects E_FAIL from ExecuteActions for the same pair.
    const SimRun* method = model.FindRun(77, 0x10000);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->durationMs, 2000u);
    EXPECT_TRUE(model.FindRun(29, 0x1000A)->fails);
    EXPECT_NE(model.FindRun(120, 0x1001D), nullptr);
    EXPECT_EQ(model.images.at(L"device"), L"pictures/pt100.png");
    EXPECT_EQ(model.localizations.size(), 2u);
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // that the document starts with this text.
    EXPECT_EQ(model.menuDocument.rfind(L"<MENU ID=\"0\" name=\"MenuDisplay", 0), 0u);
    EXPECT_EQ(model.functions.size(), 4u);
}

TEST(DeviceFile, BadContentIsRefusedWithAReason)
{
    struct Case {
        const char* text;
        HRESULT expected;
    };
    // The numeric rows lie outside their types: 300 is above the 255 of VT_UI1, 1e300 fits a
    // double but not VT_R4, 1e400 does not even fit a double, and 0xFFFFFFFFFFFFFFFF is above the
    // signed maximum of VT_I8. File names that climb out of the directory or are absolute give
    // E_INVALIDARG, while a plain name without a file gives STG_E_FILENOTFOUND. The last two rows
    // are well formed but set a parameter to a value it cannot take, or set one that was not
    // declared.
    const Case cases[] = {
        {"<Device", E_INVALIDARG},
        {"<Dev/>", E_INVALIDARG},
        {"<Device><Gadget/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='x'/></Device>", E_INVALIDARG},
        {"<Device><Parameter name='no id'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_UI1' dataSet='300'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_R4' dataSet='abc'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_WHATEVER'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='0x4003'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_R4' dataSet='1e300'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_R8' max='1e400'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_R8' min='nan'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_I8' dataSet='0xFFFFFFFFFFFFFFFF'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_R8' dataSet='0x-10'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001'/><Parameter id='1001'/></Device>", E_INVALIDARG},
        {"<Device><MenuDocument file='../secret.xml'/></Device>", E_INVALIDARG},
        {"<Device><MenuDocument file='/etc/passwd'/></Device>", E_INVALIDARG},
        {"<Device><MenuDocument file='missing.xml'/></Device>", STG_E_FILENOTFOUND},
        {"<Device><MenuDocument/></Device>", E_INVALIDARG},
        {"<Device><Actions item='1' code='SOMETIMES'/></Device>", E_INVALIDARG},
        {"<Device><Parameter id='1001' type='VT_UI1'/><Method item='1'><Set parameter='1001' value='x'/></Method></Device>",
         E_INVALIDARG},
        {"<Device><Method item='1'><Set parameter='1002' value='1'/></Method></Device>", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        // A new loader for each row keeps an error text of an earlier row from satisfying the
        // check below.
        DeviceFileLoader loader;
        DeviceModel model;
        // The name set beforehand shows that a refused load leaves the caller's model as it was,
        // with no half-read content in it.
        model.name = L"untouched";
        EXPECT_EQ(loader.LoadText(c.text, "/tmp", &model), c.expected) << c.text;
        EXPECT_FALSE(loader.error().empty()) << c.text;
        EXPECT_EQ(model.name, L"untouched") << c.text;
    }
}

TEST(DeviceFile, InlineDocumentsAndDefaultsAreTaken)
{
    DeviceFileLoader loader;
    DeviceModel model;
    ASSERT_EQ(loader.LoadText("<Device><Parameter id='1001' type='VT_I2' dataSet='-3'/>"
                              "<MenuDocument><MENU ID='0'/></MenuDocument>"
                              "<FunctionsDocument><FDT/></FunctionsDocument></Device>",
                              ".", &model),
              S_OK)
        << loader.error();
    // The text gives only a data set value: the status falls back to 0x11, and the device and
    // stored values both follow the -3.
    const SimParameter* parameter = model.FindParameter(1001);
    EXPECT_EQ(parameter->status, 0x11u);
    EXPECT_EQ(parameter->deviceValue.iVal, -3);
    EXPECT_EQ(parameter->storedValue.iVal, -3);
    // The inner element is written out anew, not copied: ID='0' comes back with double quotes, and
    // the enclosing MenuDocument tag is left out.
    EXPECT_EQ(model.menuDocument, L"<MENU ID=\"0\"/>");
    EXPECT_EQ(model.functionsDocument, L"<FDT/>");
}

// The parameter index follows what is done to the list: the first entry of an id is found, also after
// appending, inserting or erasing entries, or after an entry's id changed.
TEST(DeviceModelIndex, FindsTheFirstEntryOfAnIdWhateverTheListWentThrough)
{
    auto parameter = [](ULONG id, const wchar_t* name) {
        SimParameter made;
        made.id = id;
        made.name = name;
        return made;
    };
    struct Case {
        const char* change;
        std::function<void(std::vector<SimParameter>&)> apply;
        ULONG id;
        const wchar_t* found;  // null: not found
    };
    // Each row starts from the ids 1, 2, 3 with the names a, b, c. Erasing the second entry moves
    // id 3 from position 2 to position 1, so a remembered position would be wrong. In the last row
    // id 3 becomes 8 and an entry 5 is appended, and 8 must still lead to c. Where an id occurs
    // twice, the entry nearer the front wins, even if it was inserted later.
    const Case cases[] = {
        {"appended", [&](auto& list) { list.push_back(parameter(4, L"d")); }, 4, L"d"},
        {"appended twice, first kept", [&](auto& list) { list.push_back(parameter(2, L"again")); }, 2, L"b"},
        {"inserted in front", [&](auto& list) { list.insert(list.begin(), parameter(9, L"front")); }, 9, L"front"},
        {"inserted in front with a known id", [&](auto& list) { list.insert(list.begin(), parameter(3, L"new")); }, 3,
         L"new"},
        {"erased", [&](auto& list) { list.erase(list.begin() + 1); }, 2, nullptr},
        {"erased, the others still found", [&](auto& list) { list.erase(list.begin() + 1); }, 3, L"c"},
        {"renumbered away", [&](auto& list) { list[0].id = 7; }, 1, nullptr},
        {"renumbered and appended", [&](auto& list) { list[2].id = 8; list.push_back(parameter(5, L"e")); }, 8, L"c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        DeviceModel model;
        for (const SimParameter& made : {parameter(1, L"a"), parameter(2, L"b"), parameter(3, L"c")})
            model.parameters.push_back(made);
        ASSERT_NE(model.FindParameter(1), nullptr);  // the index is made before the change
        // The change goes straight to the vector without a call on the model, so FindParameter
        // itself has to notice that its index is out of date.
        c.apply(model.parameters);
        const SimParameter* found = model.FindParameter(c.id);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name, c.found);
        }
    }
}

TEST(SimVariant, ConversionsKeepTypesAndRanges)
{
    EXPECT_EQ(dtmsim::ToULong(CComVariant(static_cast<int>(1028))), 1028u);
    // A negative number gives no value instead of wrapping round to 4294967295.
    EXPECT_EQ(dtmsim::ToULong(CComVariant(static_cast<int>(-1))), std::nullopt);
    EXPECT_EQ(dtmsim::ToULong(CComVariant(L"0x10")), 16u);
    EXPECT_FALSE(dtmsim::ConvertTo(CComVariant(L"256"), VT_UI1));
    // A text with a zero fraction still counts as a whole number, so 12.0 gives 12; 12.5 below is
    // refused and not rounded.
    EXPECT_EQ(dtmsim::ConvertTo(CComVariant(L"12.0"), VT_I4)->lVal, 12);
    EXPECT_FALSE(dtmsim::ConvertTo(CComVariant(L"12.5"), VT_I4));
    EXPECT_EQ(dtmsim::ConvertTo(CComVariant(L"true"), VT_BOOL)->boolVal, VARIANT_TRUE);
    EXPECT_TRUE(dtmsim::SameValue(CComVariant(1.5f), CComVariant(1.5f)));
    // Both hold 1.5, but one is VT_R4 and the other VT_R8: SameValue compares the type as well as
    // the number.
    EXPECT_FALSE(dtmsim::SameValue(CComVariant(1.5f), CComVariant(1.5)));
    EXPECT_EQ(dtmsim::Describe(CComVariant(1028u)), L"VT_UI4 1028");
    EXPECT_EQ(dtmsim::Describe(VariantArray({CComVariant(L"a"), CComVariant(2)})), L"VT_ARRAY|VT_VARIANT [VT_BSTR \"a\", VT_I4 2]");
}

TEST(SimVariant, NumbersBeyondTheirTypeAreNoValues)
{
    // A float ends near 3.4e38, so 1e300 and -1e39 give no value instead of an infinity, while
    // 3e38 still fits.
    EXPECT_FALSE(dtmsim::ConvertTo(CComVariant(1e300), VT_R4));
    EXPECT_FALSE(dtmsim::ConvertTo(CComVariant(L"-1e39"), VT_R4));
    EXPECT_FLOAT_EQ(dtmsim::ConvertTo(CComVariant(3e38), VT_R4)->fltVal, 3e38f);
    EXPECT_FALSE(dtmsim::FromText(L"1e400", VT_R8));
    EXPECT_FALSE(dtmsim::FromText(L"inf", VT_R8));
    // A hexadecimal text above the signed range is not read as a negative number.
    EXPECT_EQ(dtmsim::ToInteger(CComVariant(L"0xFFFFFFFFFFFFFFFF")), std::nullopt);
    // This is the largest signed 64-bit number and must still be accepted.
    EXPECT_EQ(dtmsim::ToInteger(CComVariant(L"0x7FFFFFFFFFFFFFFF")), std::numeric_limits<LONGLONG>::max());
    // A sign after the prefix is refused, even with a blank in between.
    EXPECT_EQ(dtmsim::ToInteger(CComVariant(L"0x -1")), std::nullopt);
}

TEST(SimVariant, AnArrayByReferenceIsDescribedWithoutBeingRead)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 1);
    // A plain VARIANT has no destructor that clears it, so the array stays the test's own and is
    // destroyed once, at the end. Describe names the type and puts a question mark in place of the
    // elements.
    VARIANT byReference;
    byReference.vt = VT_ARRAY | VT_BYREF | VT_I4;
    byReference.pparray = &array;
    EXPECT_EQ(dtmsim::Describe(byReference), L"VT_ARRAY|VT_BYREF|VT_I4 ?");
    SafeArrayDestroy(array);
}

}  // namespace
