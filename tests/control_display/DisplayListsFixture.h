/*
 * Gives list tests a control whose DTM is a simulator, and turns what the simulator's store holds
 * into texts that are easy to compare. SetUp loads an empty device model and hands the simulator
 * straight to the control, without initializing it. A test makes its input with Node, runs the
 * control's list code and reads the store back through Entries, References and Parent, which show
 * their variants with Shown. AnswerFalse and FailStore must be called before the code under test,
 * while ClearStore and StoreEarlierList set the starting state and then empty the call log.
 */
#pragma once
// The control with the DTM simulator as its DTM object, and what a test of the display-object lists reads
// back: the lists the simulator's store keeps, shown as "key=value" texts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FDT_Toolkit/values/XMLNodeValues.h"
#include "control/LumivexCtrl.h"
#include "peers/dtm/DtmSimulator.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentClock.h"
#include "platform/apartment/VirtualClock.h"
#include "platform/com/ComCreate.h"
#include "platform/com/ComObject.h"
#include "platform/com/Locale.h"
#include "platform/com/SafeArray.h"

using Texts = std::vector<std::wstring>;

// Keeps the control's own list code and steps in only where that code would perform actions.
class ListsTestControl : public CLumivexCtrl {
public:
    static CComPtr<ListsTestControl> Make() { return CComPtr<ListsTestControl>(new ListsTestControl()); }
    // Sets the data set directly instead of going through ActiveX_Initialize, so no tree window is
    // needed.
    void UseDtm(IvqFdtDataSet* dtm) { m_spDataSet = dtm; }
    // The actions area's answer to a member's INIT actions; by default the members have none.
    HRESULT PerformAction(IXMLDOMNode* node, ULONG actionCode) override
    {
        // With no function set, the control's own PerformAction runs. A test that sets one decides
        // per action code, for example S_FALSE for LUMIVEX_ACTION_INIT to refuse a member.
        return performAction ? performAction(node, actionCode) : CLumivexCtrl::PerformAction(node, actionCode);
    }
    std::function<HRESULT(IXMLDOMNode*, ULONG)> performAction;
    HRESULT ExecuteAction(ULONG itemId, ULONG actionCode) override
    {
        // The action is only noted, not run, as a pair of item id and action code in call order.
        executedActions.emplace_back(itemId, actionCode);
        return S_OK;
    }
    std::vector<std::pair<ULONG, ULONG>> executedActions;
};

// std::to_wstring writes six decimals, which are cut back here: 2.5 goes from "2.500000" to "2.5",
// and 100 from "100.000000" over "100." to "100". The point stops the search, so the zeros of 100
// itself stay.
inline std::wstring NumberText(double number)
{
    std::wstring text = std::to_wstring(number);
    text.erase(text.find_last_not_of(L'0') + 1);
    if (!text.empty() && text.back() == L'.')
        text.pop_back();
    return text;
}

// Numbers carry their variant type, so UI4 7, I4 7 and the text "7" stay distinct in a comparison.
// Texts have no prefix, and a null BSTR shows like an empty one.
inline std::wstring Shown(const VARIANT& value)
{
    // Arrays are shown element by element through recursion: a UI4 1021 followed by the floats 0
    // and 100 gives "[UI4 1021, R4 0, R4 100]".
    if (value.vt == (VT_ARRAY | VT_VARIANT)) {
        LONG lower = 0;
        // Starting below the lower bound makes the loop run zero times if the bounds cannot be
        // read, which gives "[]".
        LONG upper = -1;
        SafeArrayGetLBound(value.parray, 1, &lower);
        SafeArrayGetUBound(value.parray, 1, &upper);
        std::wstring text = L"[";
        for (LONG i = lower; i <= upper; ++i) {
            CComVariant element;
            SafeArrayGetElement(value.parray, &i, &element);
            text += (i == lower ? L"" : L", ") + Shown(element);
        }
        return text + L"]";
    }
    switch (value.vt) {
    case VT_EMPTY: return L"(empty)";
    case VT_BSTR: return value.bstrVal != nullptr ? value.bstrVal : L"";
    case VT_UI4: return L"UI4 " + std::to_wstring(value.ulVal);
    case VT_I4: return L"I4 " + std::to_wstring(value.lVal);
    case VT_BOOL: return value.boolVal ? L"BOOL true" : L"BOOL false";
    case VT_R8: return L"R8 " + NumberText(value.dblVal);
    // The float is widened to double, but six decimals hide the rounding: 0.1f still shows as "R4
    // 0.1".
    case VT_R4: return L"R4 " + NumberText(value.fltVal);
    case VT_I2: return L"I2 " + std::to_wstring(value.iVal);
    default: return L"vt " + std::to_wstring(value.vt);
    }
}

class DisplayListsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        SetApartmentClock(clock);
        apartment = Apartment::Current();
        simulator.Attach(MakeComObject<DtmSimulator>().Detach());
        ASSERT_EQ(simulator->LoadDevice(DeviceModel{}), S_OK);
        control = ListsTestControl::Make();
        control->UseDtm(simulator);
    }
    void TearDown() override
    {
        // The locale outlives the fixture object, so it is put back after each test, whether or
        // not the test changed it.
        SetUserDefaultLCID(LCID_ENGLISH_US);
        SetSystemDefaultLCID(LCID_ENGLISH_US);
        control.Release();
        simulator.Release();
        documents.clear();
        apartment.reset();
        Apartment::EndCurrent();
        SetApartmentClock(nullptr);
    }

    // The user writes numbers with a decimal comma.
    static void UseCommaLocale()
    {
        // Both defaults change, so code that asks for either one sees the comma. TearDown sets
        // them back.
        SetUserDefaultLCID(LCID_GERMAN);
        SetSystemDefaultLCID(LCID_GERMAN);
    }

    // The first node a query selects in a document made of the text, in the page document's own query
    // language.
    CComPtr<IXMLDOMNode> Node(const std::wstring& text, const wchar_t* query)
    {
        CComPtr<IXMLDOMDocument2> document;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, &document));
        if (!document)
            return nullptr;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // loadXML answers S_FALSE for text that does not parse, so comparing with S_OK catches
        // malformed test input here.
        EXPECT_EQ(S_OK, document->loadXML(CComBSTR(text.c_str()), &loaded));
        // The fixture holds the document until TearDown, so a test needs to keep only the node.
        documents.push_back(document);
        CComPtr<IXMLDOMNode> node;
        document->selectSingleNode(CComBSTR(query), &node);
        EXPECT_TRUE(node) << "nothing selects " << std::string(query, query + wcslen(query));
        return node;
    }

    // The store's list as "key=value" texts; {"(none)"} when no list has the name.
    std::vector<std::wstring> Entries(const std::wstring& name) const
    {
        // Keys and values are paired by index, so a list must hold a value for each key. A list
        // that exists without entries gives an empty vector, unlike a missing one.
        const DisplayObjectList* list = simulator->DisplayList(name);
        if (list == nullptr)
            return {L"(none)"};
        std::vector<std::wstring> entries;
        for (size_t i = 0; i < list->keys.size(); ++i)
            entries.push_back(list->keys[i] + L"=" + Shown(list->values[i]));
        return entries;
    }
    std::vector<std::wstring> References(const std::wstring& name) const
    {
        const DisplayObjectList* list = simulator->DisplayList(name);
        if (list == nullptr)
            return {L"(none)"};
        std::vector<std::wstring> references;
        for (const CComVariant& reference : list->references)
            references.push_back(Shown(reference));
        return references;
    }
    std::wstring Parent(const std::wstring& name) const
    {
        const DisplayObjectList* list = simulator->DisplayList(name);
        // "(none)" means there is no such list; a list whose parent is VT_EMPTY shows "(empty)".
        return list == nullptr ? L"(none)" : Shown(list->parent);
    }
    void ClearStore()
    {
        for (const std::wstring& name : simulator->DisplayListNames()) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            simulator->Remove(CComVariant(name.c_str()), &ok);
        }
        // The removals above are store calls themselves, so the log is emptied after them.
        simulator->ClearCalls();
    }
    Texts StoredNames() const { return simulator->DisplayListNames(); }
    // The arguments of every call of one DTM method, shown.
    std::vector<Texts> ArgumentsOf(const std::string& method) const
    {
        // One inner vector per call, so a call without arguments still counts as an empty entry.
        std::vector<Texts> calls;
        for (const DtmCall& call : simulator->CallsTo(method)) {
            Texts arguments;
            for (const CComVariant& argument : call.arguments)
                arguments.push_back(Shown(argument));
            calls.push_back(arguments);
        }
        return calls;
    }
    bool Stored(const std::wstring& name) const { return simulator->DisplayList(name) != nullptr; }
    // The names that one store operation was called with, in order.
    std::vector<std::wstring> NamesGiven(const std::string& operation) const
    {
        std::vector<std::wstring> names;
        // Pass the bare operation, such as "Remove"; the interface name is put in front here. The
        // list's name is the operation's first argument.
        for (const DtmCall& call : simulator->CallsTo("IvqFdtDisplayObjectStore::" + operation))
            names.push_back(call.ArgumentText(0));
        return names;
    }
    // The store answers ok FALSE to one operation, for every name or only for the one given.
    void AnswerFalse(const std::string& operation, const std::wstring& name = L"")
    {
        InjectedAnswer answer;
        answer.ok = false;
        // Without a name no condition is set and the answer holds for every call. The lambda
        // copies the name because it is kept in the simulator after this function returns.
        if (!name.empty())
            answer.when = [name](const DtmCall& call) { return call.ArgumentText(0) == name; };
        simulator->Inject("IvqFdtDisplayObjectStore::" + operation, answer);
    }
    void FailStore(const std::string& operation, HRESULT hr)
    {
        // Here the call itself fails with `hr`, whereas AnswerFalse sets the `ok` flag to FALSE.
        // The control may treat the two differently, so tests cover them separately.
        simulator->Fail("IvqFdtDisplayObjectStore::" + operation, hr);
    }
    // A list registered before, as the previous display of a page left it.
    void StoreEarlierList(const wchar_t* name)
    {
        DisplayObjectList earlier;
        earlier.name = name;
        CComVariant keys;
        CComVariant values;
        // One key and one value, both "old", so a test can tell this list from one the control
        // writes under the same name.
        ASSERT_TRUE(CLumivexCtrl::MakeSingleValueArray(&keys, L"old"));
        ASSERT_TRUE(CLumivexCtrl::MakeSingleValueArray(&values, L"old"));
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(S_OK, simulator->Register(CComVariant(name), CComVariant(), keys, values, &ok));
        ASSERT_TRUE(ok);
        simulator->ClearCalls();
    }

    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    std::shared_ptr<Apartment> apartment;
    CComPtr<DtmSimulator> simulator;
    CComPtr<ListsTestControl> control;
    std::vector<CComPtr<IXMLDOMDocument2>> documents;
};

// For trace and failure messages only: characters from 0x80 up become '?', so different texts can
// turn out the same.
inline std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}
