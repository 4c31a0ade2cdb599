// The simulator's display-object store, translation service and functions document.
#include "DtmCallScope.h"
#include "DtmSimulator.h"
#include "SimVariant.h"
#include "platform/com/SafeArray.h"

namespace {

// Keys are texts and stand beside values of the same count.
bool ReadKeysAndValues(const VARIANT& keys, const VARIANT& values, std::vector<std::wstring>* keyTexts,
                       std::vector<CComVariant>* valueList)
{
    // The keys go through a local list first because they arrive as variants and must each be
    // proved to be text; the values are read straight into the caller's vector. That vector may
    // therefore already be filled when false is returned, so callers hand in locals and touch the
    // store only after true.
    std::vector<CComVariant> keyList;
    if (!dtmsim::ReadVariantArray(keys, &keyList) || !dtmsim::ReadVariantArray(values, valueList) || keyList.size() != valueList->size())
        return false;
    keyTexts->clear();
    for (const CComVariant& key : keyList) {
        // One key of another type refuses the whole call. Nothing is converted, so a numeric key 5
        // is not taken as the text "5".
        if (key.vt != VT_BSTR)
            return false;
        keyTexts->push_back(dtmsim::ValueText(key));
    }
    return true;
}

// An empty text is no name, and neither is a null BSTR, since SysStringLen answers 0 for null. A
// by-reference text (VT_BYREF set) fails the type test as well.
bool IsName(const VARIANT& name) { return name.vt == VT_BSTR && SysStringLen(name.bstrVal) > 0; }

// Makes a text fit for an attribute value in double quotes, as FunctionsDocument writes them; a
// single quote passes unchanged. Each input character is looked at once, so the ampersands that
// the replacements bring in are not escaped again.
std::wstring EscapeAttribute(const std::wstring& text)
{
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// The pointer leads into the map itself. It stays valid while other lists come and go, but not
// after Remove of this name; registering the name again changes the contents behind it.
const DisplayObjectList* DtmSimulator::DisplayList(const std::wstring& name) const
{
    auto found = m_store.find(name);
    return found == m_store.end() ? nullptr : &found->second;
}

// The names come in the map's sorted order, not in the order of registration.
std::vector<std::wstring> DtmSimulator::DisplayListNames() const
{
    std::vector<std::wstring> names;
    for (const auto& [name, list] : m_store)
        names.push_back(name);
    return names;
}

// --- IvqFdtDisplayObjectStore ---------------------------------------------------------------

HRESULT DtmSimulator::Register(VARIANT name, VARIANT parent, VARIANT keys, VARIANT values, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDisplayObjectStore::Register",
                       {Argument(name), Argument(parent), Argument(keys), Argument(values)});
    // The store methods share this order: the result is set to false first, an early answer from
    // the scope ends the call before the arguments are looked at, and only then is the store used.
    // Each later return that does not set the result thus reports false.
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    // Built aside and stored only when every argument has passed, so a refused registration leaves
    // an earlier list of the same name as it was.
    DisplayObjectList list;
    if (!IsName(name) || (parent.vt != VT_EMPTY && parent.vt != VT_BSTR) ||
        !ReadKeysAndValues(keys, values, &list.keys, &list.values))
        return scope.Finish(E_INVALIDARG);
    // The name is kept in the list as well as being its map key. References start empty, so
    // registering a name again also drops those given by SetParameters.
    list.name = dtmsim::ValueText(name);
    list.parent = parent;
    // A list registered again under its name replaces the earlier one (key-point lists are).
    m_store[list.name] = std::move(list);
    SetOk(ok, true);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::Remove(VARIANT name, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDisplayObjectStore::Remove", {Argument(name)});
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    if (!IsName(name))
        return scope.Finish(E_INVALIDARG);
    // The erase count is 0 or 1, so an unknown name answers S_OK with ok false. Entries in
    // m_deferredMembers for that name stay.
    SetOk(ok, m_store.erase(dtmsim::ValueText(name)) != 0);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::Exists(VARIANT name, VARIANT_BOOL* exists, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDisplayObjectStore::Exists", {Argument(name)});
    SetOk(exists, false);
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(exists, ok))
        return *early;
    if (!IsName(name))
        return scope.Finish(E_INVALIDARG);
    // Two separate answers: exists tells whether the list is there, ok that the question was
    // answered. An unknown name gives exists false and ok true.
    SetOk(exists, m_store.count(dtmsim::ValueText(name)) != 0);
    SetOk(ok, true);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::SetParameters(VARIANT name, VARIANT references, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDisplayObjectStore::SetParameters", {Argument(name), Argument(references)});
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    if (!IsName(name))
        return scope.Finish(E_INVALIDARG);
    auto found = m_store.find(dtmsim::ValueText(name));
    // An unknown list is no call error: S_OK with ok false. This comes before the references are
    // read, so bad references for an unknown name are not refused.
    if (found == m_store.end())
        return scope.Finish(S_OK);
    std::vector<CComVariant> list;
    // VT_EMPTY skips the reading and leaves the list empty, which clears the references below.
    if (references.vt != VT_EMPTY && !dtmsim::ReadVariantArray(references, &list))
        return scope.Finish(E_INVALIDARG);
    // A point that the list could not give stays an empty reference.
    for (const CComVariant& reference : list) {
        // All entries are checked before any is stored. For example VT_UI4, VT_EMPTY, VT_I4 is
        // refused at the third entry, and the earlier references remain in place.
        if (reference.vt != VT_UI4 && reference.vt != VT_BSTR && reference.vt != VT_EMPTY)
            return scope.Finish(E_INVALIDARG);
    }
    found->second.references = std::move(list);
    SetOk(ok, true);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::AddProperties(VARIANT name, VARIANT keys, VARIANT values, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDisplayObjectStore::AddProperties",
                       {Argument(name), Argument(keys), Argument(values)});
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    std::vector<std::wstring> keyTexts;
    std::vector<CComVariant> valueList;
    // Here the arrays are checked before the lookup, so malformed ones give E_INVALIDARG even when
    // the list does not exist, unlike in SetParameters.
    if (!IsName(name) || !ReadKeysAndValues(keys, values, &keyTexts, &valueList))
        return scope.Finish(E_INVALIDARG);
    auto found = m_store.find(dtmsim::ValueText(name));
    if (found == m_store.end())
        return scope.Finish(S_OK);
    for (size_t i = 0; i < keyTexts.size(); ++i) {
        // Key and value are appended together to keep both vectors the same length, index matching
        // index. A key already in the list is added a second time, not overwritten.
        found->second.keys.push_back(keyTexts[i]);
        found->second.values.push_back(valueList[i]);
    }
    SetOk(ok, true);
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::DeferMember(VARIANT objectName, VARIANT memberName, VARIANT_BOOL* ok)
{
    DtmCallScope scope(*this, "IvqFdtDisplayObjectStore::DeferMember", {Argument(objectName), Argument(memberName)});
    SetOk(ok, false);
    if (auto early = scope.EarlyAnswer(ok, ok))
        return *early;
    if (!IsName(objectName) || !IsName(memberName))
        return scope.Finish(E_INVALIDARG);
    // The pair is only noted, in call order and with repeats. The object need not be registered in
    // m_store.
    m_deferredMembers.emplace_back(dtmsim::ValueText(objectName), dtmsim::ValueText(memberName));
    SetOk(ok, true);
    return scope.Finish(S_OK);
}

// --- IvqFdtTranslationService ---------------------------------------------------------------

HRESULT DtmSimulator::GetText(BSTR xpath, BSTR* text, VARIANT_BOOL* found)
{
    DtmCallScope scope(*this, "IvqFdtTranslationService::GetText", {Argument(xpath)});
    // Both outputs are written directly below, so a null one is refused first, even when the scope
    // holds a replacing answer.
    if (text == nullptr || found == nullptr)
        return scope.Finish(E_POINTER);
    *text = nullptr;
    *found = VARIANT_FALSE;
    if (scope.Replaces())
        return scope.Replace(text, found);
    std::wstring answer;
    const HRESULT hr = m_localizations.Lookup(m_language, dtmsim::ValueText(Argument(xpath)), &answer);
    if (FAILED(hr))
        return scope.Finish(hr);
    // A success code other than S_OK means the text was not found: the call still answers S_OK,
    // with text null and found false. Failures of the lookup were passed on above.
    if (hr == S_OK) {
        *text = SysAllocString(answer.c_str());
        *found = VARIANT_TRUE;
    }
    return scope.Finish(S_OK);
}

HRESULT DtmSimulator::NodeExists(BSTR xpath, VARIANT_BOOL* exists)
{
    DtmCallScope scope(*this, "IvqFdtTranslationService::NodeExists", {Argument(xpath)});
    SetOk(exists, false);
    if (auto early = scope.EarlyAnswer(exists, exists))
        return *early;
    std::wstring answer;
    // The same lookup in the current language as GetText, so both agree on whether a node is
    // there; the text itself is dropped.
    const HRESULT hr = m_localizations.Lookup(m_language, dtmsim::ValueText(Argument(xpath)), &answer);
    if (FAILED(hr))
        return scope.Finish(hr);
    *exists = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
    return scope.Finish(S_OK);
}

// --- IDtm -----------------------------------------------------------------------------------

std::wstring DtmSimulator::FunctionsDocument() const
{
    // A document that the device brings is answered unchanged, and the function list is then
    // ignored.
    if (!m_device.functionsDocument.empty())
        return m_device.functionsDocument;
    // Written with the names and prefixes the user interface queries: StandardFunction and
    // Function unprefixed under the default namespace, functionId, fdt:name, appId:ApplicationId.
    std::wstring standard;
    // Two strings, because the schema groups the functions under separate parents. Device order is
    // kept inside each group: standard A, other B, standard C gives A, C in the first and B in the
    // second.
    std::wstring specific;
    for (const SimFunction& function : m_device.functions) {
        std::wstring element = function.standard ? L"StandardFunction" : L"Function";
        std::wstring text = L"<" + element + L" functionId=\"" + std::to_wstring(function.functionId) +
                            L"\" fdt:name=\"" + EscapeAttribute(function.name) + L"\"";
        // Without an application id the element is closed at once; otherwise it holds one child
        // and needs its own closing tag.
        if (function.applicationId.empty()) {
            text += L"/>";
        } else {
            text += L"><appId:ApplicationId applicationId=\"" + EscapeAttribute(function.applicationId) + L"\"/></" +
                    element + L">";
        }
        (function.standard ? standard : specific) += text;
    }
    // The fdt and appId prefixes used in the elements above must be declared on this root, or the
    // document would not parse. With no functions, both groups are still written, empty.
    return L"<?xml version=\"1.0\"?>"
           L"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\""
           L" xmlns:appId=\"x-schema:FDTApplicationIdSchema.xml\">"
           L"<DtmFunctions><StandardFunctions>" +
           standard + L"</StandardFunctions><Functions>" + specific + L"</Functions></DtmFunctions></FDT>";
}

HRESULT DtmSimulator::GetFunctions(BSTR operationPhase, BSTR* functions)
{
    // The operation phase is recorded with the call but does not affect the answer.
    DtmCallScope scope(*this, "IDtm::GetFunctions", {Argument(operationPhase)});
    ClearText(functions);
    if (auto early = scope.EarlyAnswer(functions))
        return *early;
    *functions = SysAllocString(FunctionsDocument().c_str());
    return scope.Finish(S_OK);
}
