// The module as a host meets it: loaded from its file, registered, asked for its class factory.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/ILumivex.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveX2.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "FDT_Toolkit/interfaces/IvqFdtTranslationService.h"
#include "control/module/LumivexClassIds.h"
#include "peers/frame/ModuleLoader.h"
#include "platform/atl/MemoryStream.h"
#include "platform/atl/OleControlInterfaces.h"
#include "platform/browser/MsHtml.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"
#include "platform/registry/RegistryStore.h"

namespace {

// Loads the module from its file and tests it from outside, through its entry points, its class
// factory and the interfaces of the controls it creates. The fixture empties the registry store,
// loads the module and hands out factories and controls, while small helpers read the store back
// as text. The tests cover registration and removal, the unload count, late-bound calls, the
// answers given to a browser and the persistence of the extent. The store is shared by the
// process, so it is cleared both before and after each test.
std::wstring ModuleFile()
{
    char resolved[4096];
    return Utf8ToWide(realpath(LUMIVEX_MODULE_FILE, resolved) ? resolved : LUMIVEX_MODULE_FILE);
}

std::wstring Text(const std::wstring& path, const std::wstring& name = L"")
{
    RegistryStore::Value value;
    if (!RegistryStore::Global().ReadValue(path, name, &value))
        return L"<none>";
    // The text ends at the first null character, so the stored data has to include its terminator.
    return std::wstring(reinterpret_cast<const wchar_t*>(value.data.data()));
}

bool Exists(const std::wstring& path) { return RegistryStore::Global().KeyExists(path); }

class ModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegistryStore::Global().Clear();
        std::string error;
        ASSERT_EQ(S_OK, LoadComModule(ModuleFile(), &module, &error)) << error;
        // Checked once here, so that the tests can call these entry points without testing them
        // for null.
        ASSERT_TRUE(module->registerServer && module->unregisterServer && module->canUnloadNow);
    }
    void TearDown() override { RegistryStore::Global().Clear(); }

    // A failure is recorded with EXPECT because gtest's ASSERT macros need a function that returns
    // void. The caller then receives a null pointer and has to check it.
    CComPtr<IClassFactory> Factory()
    {
        CComPtr<IClassFactory> factory;
        EXPECT_EQ(S_OK, module->getClassObject(CLSID_LumivexCtrl, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        return factory;
    }
    // The interface type decides both the id asked of the factory and the type of the returned
    // pointer.
    template <class I>
    CComPtr<I> NewControl()
    {
        CComPtr<I> control;
        EXPECT_EQ(S_OK, Factory()->CreateInstance(nullptr, __uuidof(I), reinterpret_cast<void**>(&control)));
        return control;
    }

    // Set by LoadComModule and not released here; the fixture only borrows it.
    const ComModule* module = nullptr;
};

TEST_F(ModuleTest, RegistrationWritesAndRemovesTheScriptAndTheTypeLibrary)
{
    // An unrelated class is planted first, so that the removal below can be seen to spare the
    // CLSID key and its other children.
    RegistryStore::Global().CreateKey(L"HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}");
    ASSERT_EQ(S_OK, module->registerServer());
    const std::wstring classKey = L"HKEY_CLASSES_ROOT\\CLSID\\" + GuidToString(CLSID_LumivexCtrl);
    const std::wstring root = L"HKEY_CLASSES_ROOT\\";
    struct Entry {
        std::wstring key;
        std::wstring name;
        std::wstring text;
    };
    const Entry entries[] = {
        {root + L"VarnhelLumivex.LumivexCtrl.1", L"", L"VARNHEL Lumivex Ctrl"},
        {root + L"VarnhelLumivex.LumivexCtrl.1\\CLSID", L"", GuidToString(CLSID_LumivexCtrl)},
        {root + L"VarnhelLumivex.LumivexCtrl", L"", L"VARNHEL Lumivex Ctrl"},
        {root + L"VarnhelLumivex.LumivexCtrl\\CLSID", L"", GuidToString(CLSID_LumivexCtrl)},
        {root + L"VarnhelLumivex.LumivexCtrl\\CurVer", L"", L"VarnhelLumivex.LumivexCtrl.1"},
        {classKey, L"", L"VARNHEL Lumivex Ctrl"},
        {classKey + L"\\ProgID", L"", L"VarnhelLumivex.LumivexCtrl.1"},
        {classKey + L"\\VersionIndependentProgID", L"", L"VarnhelLumivex.LumivexCtrl"},
        {classKey + L"\\InprocServer32", L"", ModuleFile()},
        {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {classKey + L"\\ToolboxBitmap32", L"", ModuleFile() + L", 103"},
        {classKey + L"\\MiscStatus", L"", L"0"},
        {classKey + L"\\MiscStatus\\1", L"", L"131473"},
        {classKey + L"\\Version", L"", L"1.0"},
        {classKey + L"\\TypeLib", L"", GuidToString(LIBID_VarnhelLumivexLib)},
        {root + L"TypeLib\\" + GuidToString(LIBID_VarnhelLumivexLib) + L"\\1.0", L"", L"VarnhelLumivex 1.0 Typbibliothek"},
        {root + L"TypeLib\\" + GuidToString(LIBID_VarnhelLumivexLib) + L"\\1.0\\409\\win32", L"", ModuleFile()},
        {root + L"Interface\\" + GuidToString(__uuidof(ILumivex)), L"", L"ILumivex"},
    };
    for (const Entry& entry : entries)
        EXPECT_EQ(entry.text, Text(entry.key, entry.name)) << std::string(entry.key.begin(), entry.key.end());
    // These keys count by their presence alone, so no text is compared.
    for (const wchar_t* empty : {L"\\Programmable", L"\\Control", L"\\Insertable"})
        EXPECT_TRUE(Exists(classKey + empty));
    EXPECT_FALSE(Exists(root + L"Component Categories"));
    EXPECT_FALSE(Exists(classKey + L"\\Implemented Categories"));

    // Removal has to take the control's own keys and leave the shared parent: CLSID and the
    // planted class stay, while the control's class, both program ids, the type library and the
    // interface go.
    ASSERT_EQ(S_OK, module->unregisterServer());
    EXPECT_TRUE(Exists(root + L"CLSID"));
    EXPECT_TRUE(Exists(root + L"CLSID\\{00000000-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(Exists(classKey));
    EXPECT_FALSE(Exists(root + L"VarnhelLumivex.LumivexCtrl.1"));
    EXPECT_FALSE(Exists(root + L"VarnhelLumivex.LumivexCtrl"));
    EXPECT_FALSE(Exists(root + L"TypeLib\\" + GuidToString(LIBID_VarnhelLumivexLib)));
    EXPECT_FALSE(Exists(root + L"Interface\\" + GuidToString(__uuidof(ILumivex))));
}

TEST_F(ModuleTest, ClassFactoryCreatesTheControlAndRefusesTheRest)
{
    // One pointer takes the result of each refused request, so the single null check after them
    // covers them all.
    CComPtr<IUnknown> none;
    // This class id has a name in the shared header, but the module's factory does not serve it.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              module->getClassObject(CLSID_LumivexDTM, IID_IClassFactory, reinterpret_cast<void**>(&none)));
    EXPECT_EQ(E_POINTER, module->getClassObject(CLSID_LumivexCtrl, IID_IClassFactory, nullptr));
    CComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    // Aggregation is refused whatever the outer object is, so the factory itself stands in for
    // one.
    CComPtr<IUnknown> outer(static_cast<IUnknown*>(factory));
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&none)));
    EXPECT_EQ(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&none)));
    EXPECT_FALSE(none);

    // Two pointers to the factory are held at this point and the module may still be unloaded:
    // references to the factory do not count, only living controls and server locks do.
    EXPECT_EQ(S_OK, module->canUnloadNow());
    CComPtr<ILumivex> control = NewControl<ILumivex>();
    ASSERT_TRUE(control);
    EXPECT_EQ(S_FALSE, module->canUnloadNow());
    // One identity whichever interface is asked first.
    CComQIPtr<IvqFdtActiveX2> toolkit(control);
    CComQIPtr<IDocHostUIHandler> handler(control);
    ASSERT_TRUE(toolkit && handler);
    // IsEqualObject compares the IUnknown pointers of both sides, which is COM's test for the same
    // object. The raw interface pointers may well differ.
    EXPECT_TRUE(toolkit.IsEqualObject(control));
    EXPECT_TRUE(handler.IsEqualObject(control));
    for (REFIID riid : {__uuidof(IOleObject), __uuidof(IOleInPlaceObject), __uuidof(IOleInPlaceActiveObject),
                        __uuidof(IOleControl), __uuidof(IPersistStreamInit)}) {
        // Declared inside the loop, so each reference is gone before the unload check that
        // follows.
        CComPtr<IUnknown> answered;
        EXPECT_EQ(S_OK, control->QueryInterface(riid, reinterpret_cast<void**>(&answered)));
        EXPECT_TRUE(answered.IsEqualObject(control));
    }
    // The translation service is the DTM's: none before the DTM is known.
    CComPtr<IUnknown> translation;
    EXPECT_EQ(E_NOINTERFACE, control->QueryInterface(__uuidof(IvqFdtTranslationService),
                                                     reinterpret_cast<void**>(&translation)));
    // All three pointers refer to one control, and the module stays in use until the last of them
    // is released.
    control = nullptr;
    toolkit = nullptr;
    handler = nullptr;
    EXPECT_EQ(S_OK, module->canUnloadNow());

    // A lock has to hold the module even though no control exists any more.
    factory->LockServer(TRUE);
    EXPECT_EQ(S_FALSE, module->canUnloadNow());
    factory->LockServer(FALSE);
    EXPECT_EQ(S_OK, module->canUnloadNow());
}

TEST_F(ModuleTest, FrameFindsTheModuleThroughTheRegistry)
{
    FdtFrame::ControlFactory factory;
    // Nothing is registered yet, since SetUp loads the module without registering it.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, ModuleFactoryForClass(CLSID_LumivexCtrl, &factory));
    ASSERT_EQ(S_OK, module->registerServer());
    ASSERT_EQ(S_OK, ModuleFactoryForClass(CLSID_LumivexCtrl, &factory));
    CComPtr<ILumivex> control;
    ASSERT_EQ(S_OK, factory(__uuidof(ILumivex), reinterpret_cast<void**>(&control)));
    EXPECT_TRUE(control);

    // The class is registered here but its file does not exist, which must give a different error
    // from a class that is not registered at all.
    RegistryStore::Value missing{1, {}};
    const std::wstring file = L"/nonexistent/module.so";
    const BYTE* bytes = reinterpret_cast<const BYTE*>(file.c_str());
    missing.data.assign(bytes, bytes + (file.size() + 1) * sizeof(wchar_t));
    // The server path is the only thing written for this class, and it is enough for the lookup to
    // get as far as loading.
    RegistryStore::Global().WriteValue(L"HKEY_CLASSES_ROOT\\CLSID\\" + GuidToString(CLSID_LumivexDTM) +
                                           L"\\InprocServer32", L"", missing);
    EXPECT_EQ(LUMIVEX_E_MODULE_NOT_FOUND, ModuleFactoryForClass(CLSID_LumivexDTM, &factory));
}

TEST_F(ModuleTest, DispatchAnswersTheTypeLibrarysMethods)
{
    CComPtr<IDispatch> dispatch = NewControl<IDispatch>();
    ASSERT_TRUE(dispatch);
    struct Name {
        const wchar_t* name;
        HRESULT answer;
        DISPID id;
    };
    // The second name is in lower case on purpose: names are matched without regard to case. An
    // unknown name has to set the id to -1 as well as return the error.
    const Name names[] = {{L"SetDisplay", S_OK, 1}, {L"calleventhandler", S_OK, 2}, {L"Apply", DISP_E_UNKNOWNNAME, -1}};
    for (const Name& entry : names) {
        // Starts at 0, which none of the rows expects, so an id that was left unwritten is
        // noticed.
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(entry.name);
        EXPECT_EQ(entry.answer, dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id));
        EXPECT_EQ(entry.id, id);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // An existing method is refused for its argument count, while id 3 is refused as a member; the
    // two calls differ only in the id.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, dispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, dispatch->Invoke(3, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    // The interface id parameter of Invoke is reserved and must be the null GUID, so even a valid
    // interface id is refused.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              dispatch->Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));

    // CallEventHandler(id, event): arguments in reverse order; a text that is no number is refused.
    CComVariant arguments[2];
    arguments[0] = L"Click";
    arguments[1] = L"not a number";
    DISPPARAMS call{arguments, nullptr, 2, 0};
    // Receives the position of the bad argument in the reversed array. The id is the first
    // parameter and therefore the last element, so 99 must become 1.
    UINT wrong = 99;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, dispatch->Invoke(2, GUID_NULL, 0, DISPATCH_METHOD, &call, nullptr, nullptr, &wrong));
    EXPECT_EQ(1u, wrong);
}

// Each dual interface dispatches its own operations: a late-bound call by dispatch id runs the
// operation of the interface it was made on.
TEST_F(ModuleTest, EachDualInterfaceDispatchesItsOwnOperations)
{
    CComPtr<IUnknown> control = NewControl<IUnknown>();
    ASSERT_TRUE(control);
    struct Case {
        const char* what;
        const IID* iid;
        DISPID id;
        // Kept readable here and reversed just before the call.
        std::vector<CComVariant> arguments;  // in the method's order
        HRESULT answer;
        // The type of the returned value; VT_EMPTY where the method returns none or the call
        // fails.
        VARTYPE result;
    };
    const Case cases[] = {
        {"ILumivex CallEventHandler takes two", &__uuidof(ILumivex), 2, {CComVariant(1L)}, DISP_E_BADPARAMCOUNT,
         VT_EMPTY},
        {"ILumivex has no third", &__uuidof(ILumivex), 3, {}, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
        {"Info GetActiveXInformation", &__uuidof(IvqFdtActiveXInfo), 1, {CComVariant(VQFDT_AXINFO_PARAM_IDS)}, S_OK,
         VT_ARRAY | VT_UI4},
        {"Info SetContainer without one", &__uuidof(IvqFdtActiveXInfo), 3, {CComVariant()}, S_FALSE, VT_EMPTY},
        {"Info has no fourth", &__uuidof(IvqFdtActiveXInfo), 4, {}, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
        {"ActiveX SetOutputString", &__uuidof(IvqFdtActiveX), 2, {CComVariant(L"text")}, E_NOTIMPL, VT_EMPTY},
        {"ActiveX Release", &__uuidof(IvqFdtActiveX), 6, {}, S_OK, VT_BOOL},
        {"ActiveX2 Release", &__uuidof(IvqFdtActiveX2), 6, {}, S_OK, VT_BOOL},
        {"ActiveX message by id", &__uuidof(IvqFdtActiveX2), 8, {CComVariant(0x7FFFFFF0L), CComVariant()}, S_FALSE,
         VT_EMPTY},
        {"ActiveX has no ninth", &__uuidof(IvqFdtActiveX), 9, {}, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IDispatch> dispatch;
        ASSERT_EQ(S_OK, control->QueryInterface(*c.iid, reinterpret_cast<void**>(&dispatch)));
        // Invoke expects the last argument first: for the message case, {0x7FFFFFF0, empty}
        // becomes {empty, 0x7FFFFFF0}.
        std::vector<CComVariant> reversed(c.arguments.rbegin(), c.arguments.rend());
        DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        CComVariant result;
        EXPECT_EQ(c.answer, dispatch->Invoke(c.id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
        // The result starts as VT_EMPTY, so this also shows that a refused call left it untouched.
        EXPECT_EQ(c.result, result.vt);
    }
}

// The dispatch ids written beside the type library are the ones the interfaces answer by name.
TEST_F(ModuleTest, PrivateDispatchIdsBesideTheTypeLibraryAreTheAnswered)
{
    std::ifstream file(std::string(LUMIVEX_TEST_SOURCE_DIR) + "/resources/typelib/PrivateDispatchIds.txt");
    ASSERT_TRUE(file);
    const std::map<std::string, IID> interfaces = {{"IvqFdtActiveX", __uuidof(IvqFdtActiveX)},
                                                   {"IvqFdtActiveX2", __uuidof(IvqFdtActiveX2)},
                                                   {"IvqFdtActiveXInfo", __uuidof(IvqFdtActiveXInfo)}};
    CComPtr<IUnknown> control = NewControl<IUnknown>();
    ASSERT_TRUE(control);
    // Holds the interface named by the latest "interface" line; the method lines after it are
    // checked against that one.
    CComPtr<IDispatch> dispatch;
    int methods = 0;
    std::string line;
    while (std::getline(file, line)) {
        // The words are split at white space. A blank line leaves the keyword empty and is passed
        // over, as is a line with some other keyword.
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "interface") {
            std::string name;
            std::string iid;
            words >> name >> iid;
            ASSERT_EQ(1u, interfaces.count(name)) << name;
            EXPECT_EQ(Utf8ToWide(iid), GuidToString(interfaces.at(name))) << name;
            // The old reference is dropped before the pointer's address is handed out again, since
            // the query would overwrite it without releasing it.
            dispatch.Release();
            ASSERT_EQ(S_OK, control->QueryInterface(interfaces.at(name), reinterpret_cast<void**>(&dispatch)));
        } else if (keyword == "method") {
            // A method line ahead of the first interface line has nothing to be asked of, and ends
            // the test.
            ASSERT_TRUE(dispatch) << line;
            DISPID id = 0;
            std::string signature;
            words >> id >> signature;
            // Only the part before the parenthesis is the name, so "Name(long" gives "Name".
            // Without a parenthesis the whole word is used.
            std::wstring name = Utf8ToWide(signature.substr(0, signature.find('(')));
            LPOLESTR names = name.data();
            // Starts as the unknown id, so an answer that is not filled in cannot pass for a
            // listed one.
            DISPID answered = DISPID_UNKNOWN;
            EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(GUID_NULL, &names, 1, 0, &answered)) << line;
            EXPECT_EQ(id, answered) << line;
            ++methods;
        }
    }
    // A file without any method line would otherwise pass with nothing compared.
    EXPECT_GT(methods, 0);
}

TEST_F(ModuleTest, PagesGetTheControlAsTheirHost)
{
    CComPtr<IDocHostUIHandler> handler = NewControl<IDocHostUIHandler>();
    ASSERT_TRUE(handler);
    DOCHOSTUIINFO info{};
    EXPECT_EQ(S_OK, handler->GetHostInfo(&info));
    EXPECT_EQ(0x205u, info.dwFlags);
    // S_OK tells the browser that the host has dealt with the menu, so it does not show its own.
    EXPECT_EQ(S_OK, handler->ShowContextMenu(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(E_NOTIMPL, handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr));
    LPOLESTR key = nullptr;
    EXPECT_EQ(S_FALSE, handler->GetOptionKeyPath(&key, 0));
    EXPECT_EQ(S_FALSE, handler->FilterDataObject(nullptr, nullptr));
    CComPtr<IDispatch> external;
    // The object that a page's script sees as window.external is the control itself, so scripts
    // can reach its ILumivex methods.
    EXPECT_EQ(S_OK, handler->GetExternal(&external));
    CComQIPtr<ILumivex> lumivex(handler);
    EXPECT_TRUE(external.IsEqualObject(lumivex));

    struct Url {
        const wchar_t* url;
        HRESULT answer;
        std::wstring translated;
    };
    const Url urls[] = {
        {L"private:/CUS/#220", S_OK, L"res://" + ModuleFile() + L"/CUS/#220"},
        {L"private:/209", S_OK, L"res://" + ModuleFile() + L"/209"},
        {L"PRIVATE:/CUS/#220", S_FALSE, L""},
        {L"res://x/209", S_FALSE, L""},
        {L"private:CUS/#220", S_FALSE, L""},
        {L"private:", S_FALSE, L""},
    };
    for (const Url& url : urls) {
        // On success the text belongs to the caller and is freed with CoTaskMemFree, which accepts
        // the null left by a refusal.
        LPWSTR translated = nullptr;
        EXPECT_EQ(url.answer, handler->TranslateUrl(0, const_cast<LPWSTR>(url.url), &translated));
        // A null result is compared as an empty text, which is what the refused rows expect.
        EXPECT_EQ(url.translated, translated ? std::wstring(translated) : std::wstring());
        CoTaskMemFree(translated);
    }
}

TEST_F(ModuleTest, ExtentStartsFromTheDialogAndPersists)
{
    CComPtr<IPersistStreamInit> persist = NewControl<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    EXPECT_EQ(S_OK, persist->InitNew());
    CLSID clsid{};
    persist->GetClassID(&clsid);
    EXPECT_EQ(CLSID_LumivexCtrl, clsid);
    // S_FALSE means unchanged and S_OK means changed. Both are success codes, so a test with
    // SUCCEEDED could not tell them apart.
    EXPECT_EQ(S_FALSE, persist->IsDirty());
    // 461 x 301 dialog units in the dialog's font, in HIMETRIC.
    CComQIPtr<IOleObject> object(persist);
    ASSERT_TRUE(object);
    SIZEL extent{};
    ASSERT_EQ(S_OK, object->GetExtent(DVASPECT_CONTENT, &extent));
    // The numbers agree with base units of 6 by 13 pixels at 96 pixels per inch: 461 * 6 / 4 =
    // 691.5, rounded to 692, and 692 * 2540 / 96 = 18309. For the height, 301 * 13 / 8 gives 489,
    // and 489 * 2540 / 96 = 12938.
    EXPECT_EQ(18309, extent.cx);
    EXPECT_EQ(12938, extent.cy);

    // The stored form is just two 32-bit values, the width and then the height.
    const ULONG saved[2] = {1000, 2000};
    CComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateMemoryStream(reinterpret_cast<const BYTE*>(saved), sizeof(saved), &stream));
    ASSERT_EQ(S_OK, persist->Load(stream));
    ASSERT_EQ(S_OK, object->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(1000, extent.cx);
    EXPECT_EQ(2000, extent.cy);
    CComPtr<IStream> shortStream;
    // Four bytes hold the width but not the height, and loading such a stream has to fail.
    ASSERT_EQ(S_OK, CreateMemoryStream(reinterpret_cast<const BYTE*>(saved), 4, &shortStream));
    EXPECT_EQ(E_FAIL, persist->Load(shortStream));
    // This size differs from the loaded 1000 by 2000, so setting it is a real change and makes the
    // object dirty.
    SIZEL bigger{3000, 4000};
    object->SetExtent(DVASPECT_CONTENT, &bigger);
    EXPECT_EQ(S_OK, persist->IsDirty());
}

}  // namespace
