/*
 * Builds a simulated device in two halves that have to agree: a menu document and the parameters
 * behind it. Both pages of the document, online and offline, are made from one string of value
 * items, so the two branches cannot drift apart. A parameter's id is 1000 plus the value_object of
 * its item, or 1000 plus the variable ID for the bar's member. ValueDevice puts the finished
 * document into the model it returns, so a test connects that model and nothing else. Whoever
 * changes an item's value or number here must change its parameter too.
 */
#pragma once
// A small device for the value tests: an online page and its offline copy with every kind of value
// element the page stylesheets make, and the parameters behind them. The document carries the data
// set's values, as the DTM writes them.
#include "ParamsFixture.h"

// Menu ids of the device.
constexpr ULONG kOnlinePage = 50;
// The document text writes this menu as ID 60 below the offline menu 200000, so looking for 60
// after intake finds nothing: 60 + 200000 = 200060. The online page keeps its 50.
constexpr ULONG kOfflinePage = 200060;  // as document intake renumbers the offline branch

// The entities decode to the parameters' texts: &#10; is the line break of 1005, and the value of
// item 8 becomes x'y"<b>z as in 1008, which also equals its second enumerator's value. The
// password item carries stars instead of the parameter's text. In the bar the variable ID (19) and
// the value_object (9) differ on purpose.
inline const wchar_t* kValuePageItems =
    L"<ITEM><VALUE value=\"1.5\" value_object=\"1\" validity=\"true\">"
    L"<VARIABLE ID=\"1\" name=\"level\" label=\"Level\" type=\"FLOAT\" handling=\"ReadWrite\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"1\" value_object=\"2\" validity=\"true\">"
    L"<VARIABLE ID=\"2\" name=\"direction\" label=\"Direction\" type=\"ENUMERATED\" handling=\"ReadWrite\">"
    L"<ENUMERATOR value=\"0\" description=\"Rising\" help=\"Opens\"/>"
    L"<ENUMERATOR value=\"1\" description=\"Falling\" help=\"Closes\"/></VARIABLE></VALUE></ITEM>"
    L"<ITEM><BITVALUE value=\"2\" validity=\"true\">"
    L"<VARIABLE ID=\"3\" name=\"alarms\" label=\"Alarms\" type=\"BITENUMERATED\" handling=\"ReadWrite\">"
    L"<BITENUMERATOR value=\"1\" description=\"Low\"/><BITENUMERATOR value=\"2\" description=\"High\" help=\"High alarm\"/>"
    L"</VARIABLE></BITVALUE></ITEM>"
    L"<ITEM><VALUE value=\"****\" value_object=\"4\" validity=\"true\">"
    L"<VARIABLE ID=\"4\" name=\"code\" label=\"Code\" type=\"PASSWORD\" handling=\"ReadWrite\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"line one&#10;line two\" value_object=\"5\" validity=\"true\">"
    L"<VARIABLE ID=\"5\" name=\"notes\" label=\"Notes\" type=\"ASCII\" style=\"MULTILINE 40 5\" handling=\"ReadWrite\"/>"
    L"</VALUE></ITEM>"
    L"<ITEM><VALUE value=\"3\" value_object=\"6\" validity=\"true\">"
    L"<VARIABLE ID=\"6\" name=\"flow\" label=\"Flow\" type=\"FLOAT\" class=\"DYNAMIC\" handling=\"Read\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"7\" value_object=\"7\" validity=\"true\">"
    L"<VARIABLE ID=\"7\" name=\"local\" label=\"Local\" type=\"INTEGER\" handling=\"ReadWrite\"/></VALUE></ITEM>"
    L"<ITEM><VALUE value=\"x&apos;y&quot;&lt;b&gt;z\" value_object=\"8\" validity=\"true\">"
    L"<VARIABLE ID=\"8\" name=\"mode\" label=\"Mode\" type=\"INDEX\" handling=\"ReadWrite\">"
    L"<ENUMERATOR value=\"plain\" description=\"Plain\" help=\"Plain mode\"/>"
    L"<ENUMERATOR value=\"x&apos;y&quot;&lt;b&gt;z\" description=\"Odd\" help=\"Odd mode\"/></VARIABLE></VALUE></ITEM>"
    L"<ITEM><GUI_ELEMENT ID=\"70\" guitype=\"BarVal\" label=\"Bar\" validity=\"true\"><ITEM>"
    L"<VALUE value=\"12.5\" value_object=\"9\" validity=\"true\"><VARIABLE ID=\"19\" name=\"bar\" label=\"Bar\" "
    L"type=\"FLOAT\" handling=\"ReadWrite\"/></VALUE></ITEM></GUI_ELEMENT></ITEM>";

inline std::wstring ValueMenuDocument()
{
    // The first operand has to be a std::wstring: the items are a plain pointer, and a literal
    // cannot be added to a pointer. Neighbouring literals join before any + runs.
    return std::wstring(L"<MENU ID=\"0\" name=\"MenuDisplay\" label=\"Test device\" validity=\"true\">"
                        L"<ITEM><MENU ID=\"100000\" name=\"Online\" label=\"Online\" validity=\"true\">"
                        L"<ITEM><MENU ID=\"50\" name=\"values\" label=\"Values\" guitype=\"Dialog\" validity=\"true\">") +
           kValuePageItems +
           L"</MENU></ITEM></MENU></ITEM>"
           L"<ITEM><MENU ID=\"200000\" name=\"Offline\" label=\"Offline\" validity=\"true\">"
           L"<ITEM><MENU ID=\"60\" name=\"offline_values\" label=\"Values\" guitype=\"Dialog\" validity=\"true\">" +
           kValuePageItems + L"</MENU></ITEM></MENU></ITEM></MENU>";
}

inline DeviceModel ValueDevice()
{
    DeviceModel device;
    device.name = L"Test device";
    // The first value of a row is the one the document shows, except for the password. The second
    // differs from it (1.5 and 2.5, 7 and 8), so a test can tell which was used; 1019 has none.
    // The lines below reach rows by position, so a new row in the middle shifts them.
    device.parameters = {
        Parameter(1001, VT_R4, CComVariant(1.5f), CComVariant(2.5f)),
        Parameter(1002, VT_UI1, CComVariant(static_cast<BYTE>(1)), CComVariant(static_cast<BYTE>(0))),
        Parameter(1003, VT_UI1, CComVariant(static_cast<BYTE>(2)), CComVariant(static_cast<BYTE>(0))),
        Parameter(1004, VT_BSTR, CComVariant(L"secret"), CComVariant(L"device secret")),
        Parameter(1005, VT_BSTR, CComVariant(L"line one\nline two"), CComVariant(L"device\nnotes")),
        Parameter(1006, VT_R4, CComVariant(3.0f), CComVariant(3.5f)),
        Parameter(1007, VT_I4, CComVariant(7), CComVariant(8), 0x100),
        Parameter(1008, VT_BSTR, CComVariant(L"x'y\"<b>z"), CComVariant(L"plain")),
        Parameter(1009, VT_R4, CComVariant(12.5f), CComVariant(13.5f)),
        // The bar's variable 19 is a member of value object 9.
        Parameter(1019, VT_R4, CComVariant(12.5f), CComVariant(), 0x100),
    };
    // Relies on 1019 being the last row.
    device.parameters.back().valueObject = 9;
    // Position 1 is parameter 1002; its entries repeat the number and description of the item's
    // two enumerators.
    device.parameters[1].enumKind = 1;
    device.parameters[1].enumEntries = {L"0;Rising", L"1;Falling"};
    // Position 7 is parameter 1008, whose enumerator values are texts and not numbers.
    device.parameters[7].enumKind = 0;
    device.menuDocument = ValueMenuDocument();
    SimFunction online;
    online.functionId = 1;
    online.name = L"Online Parameterize";
    online.applicationId = L"fdtOnlineParameterize";
    device.functions = {online};
    return device;
}
