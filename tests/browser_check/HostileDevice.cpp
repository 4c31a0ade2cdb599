#include "HostileDevice.h"

#include <fstream>

namespace {

// Breakouts for every context a text can land in: element content, quoted and unquoted attributes,
// script strings, addresses, raw-text elements, entities taken as markup, line separators in scripts.
const char* const kTemplates[] = {
    "<script>CALL</script>",
    "\"><img src=x onerror=CALL>",
    "' onmouseover='CALL' x='",
    "javascript:CALL",
    "');CALL;//",
    "\xE2\x80\xA8" "CALL//\xE2\x80\xA9",
    "</textarea></title></style><svg onload=CALL>",
    "&lt;img src=x onerror=CALL&gt;",
    "\" autofocus onfocus=\"CALL",
    "<![CDATA[<img src=x onerror=CALL>]]>",
};

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

class PayloadList {
public:
    // A new payload for a place; answers it escaped for an XML attribute or text.
    std::string Add(const std::string& where, bool shown = true)
    {
        HostilePayload payload;
        payload.number = static_cast<int>(m_payloads.size()) + 1;
        payload.where = where;
        payload.shown = shown;
        std::string text = kTemplates[m_payloads.size() % (sizeof(kTemplates) / sizeof(kTemplates[0]))];
        const std::string call = payload.Call();
        for (size_t at = text.find("CALL"); at != std::string::npos; at = text.find("CALL", at + call.size()))
            text.replace(at, 4, call);
        payload.text = "PAYLOAD" + std::to_string(payload.number) + " " + text;
        m_payloads.push_back(payload);
        return Escaped(payload.text);
    }
    std::vector<HostilePayload> Take() { return std::move(m_payloads); }

private:
    std::vector<HostilePayload> m_payloads;
};

}  // namespace

std::vector<HostilePayload> WriteHostileDevice(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    PayloadList p;
    std::string menu;
    menu += "<MENU ID=\"0\" name=\"MenuDisplay\" label=\"" + p.Add("menu: root MENU label", false) + "\" validity=\"true\">\n";
    menu += " <ITEM><MENU ID=\"100000\" name=\"Online\" label=\"" + p.Add("menu: Online MENU label") +
            "\" validity=\"true\">\n";
    menu += "  <ITEM><MENU ID=\"100\" name=\"process\" label=\"" + p.Add("menu: page label") + "\" help=\"" +
            p.Add("menu: page help") + "\" guitype=\"PAGE\" validity=\"true\">\n";
    menu += "   <ITEM><VALUE value_object=\"28\" validity=\"true\" value=\"1.5\"><VARIABLE ID=\"28\" name=\"pressure\" label=\"" +
            p.Add("menu: VARIABLE label") + "\" type=\"FLOAT\" handling=\"ReadWrite\" unit=\"" + p.Add("menu: VARIABLE unit") +
            "\" help=\"" + p.Add("menu: VARIABLE help") + "\"/></VALUE></ITEM>\n";
    menu += "   <ITEM><VALUE value_object=\"30\" validity=\"true\" value=\"0\"><VARIABLE ID=\"30\" name=\"alarms\" label=\"Alarms\" "
            "type=\"BITENUMERATED\" handling=\"Read\"><BITENUMERATOR value=\"1\" description=\"" +
            p.Add("menu: BITENUMERATOR description", false) + "\" help=\"" + p.Add("menu: BITENUMERATOR help", false) +
            "\"/><BITENUMERATOR value=\"2\" description=\"Low\"/></VARIABLE></VALUE></ITEM>\n";
    menu += "   <ITEM><METHOD ID=\"77\" name=\"zero\" label=\"" + p.Add("menu: METHOD label") + "\" help=\"" +
            p.Add("menu: METHOD help") + "\" validity=\"true\"/></ITEM>\n";
    menu += "   <ITEM><STRING value=\"" + p.Add("menu: STRING value") + "\" help=\"" + p.Add("menu: STRING help") +
            "\"/></ITEM>\n";
    menu += "   <ITEM><VALUE value_object=\"29\" validity=\"true\" value=\"0\"><VARIABLE ID=\"29\" name=\"unit\" label=\"Unit\" "
            "type=\"ENUMERATED\" handling=\"ReadWrite\"><ENUMERATOR value=\"0\" description=\"" +
            p.Add("menu: ENUMERATOR description") + "\" help=\"" + p.Add("menu: ENUMERATOR help") +
            "\"/><ENUMERATOR value=\"" + p.Add("menu: ENUMERATOR value") + "\" description=\"odd\"/></VARIABLE></VALUE></ITEM>\n";
    menu += "   <ITEM><VALUE value_object=\"31\" validity=\"true\" value=\"" + p.Add("menu: ASCII value") +
            "\"><VARIABLE ID=\"31\" name=\"tag\" label=\"Tag\" type=\"ASCII\" handling=\"ReadWrite\"/></VALUE></ITEM>\n";
    menu += "   <ITEM><IMAGE name=\"device\" label=\"" + p.Add("menu: IMAGE label", false) + "\" path=\"" +
            p.Add("menu: IMAGE path", false) + "\"/></ITEM>\n";
    menu += "   <ITEM><IMAGE name=\"picture\" path=\"\"/></ITEM>\n";
    menu += "  </MENU></ITEM>\n";
    menu += "  <ITEM><EDIT_DISPLAY ID=\"120\" name=\"range_edit\" label=\"" + p.Add("menu: EDIT_DISPLAY label") +
            "\" help=\"" + p.Add("menu: EDIT_DISPLAY help") + "\" validity=\"true\"><ITEM><VALUE value_object=\"40\" "
            "validity=\"true\" value=\"100\"><VARIABLE ID=\"40\" name=\"upper_range\" label=\"Upper range\" type=\"FLOAT\" "
            "handling=\"ReadWrite\" unit=\"bar\"/></VALUE></ITEM></EDIT_DISPLAY></ITEM>\n";
    menu += " </MENU></ITEM>\n";
    menu += "</MENU>\n";

    std::string device = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    device += "<Device name=\"" + p.Add("device: Device name", false) + "\" displayFlag=\"true\">\n";
    device += " <Parameter id=\"1028\" name=\"" + p.Add("device: Parameter name", false) +
              "\" type=\"VT_R4\" handling=\"0x200\" dataSet=\"1.5\" unit=\"" + p.Add("device: Parameter unit", false) +
              "\" help=\"" + p.Add("device: Parameter help", false) + "\"/>\n";
    device += " <Parameter id=\"1029\" name=\"Unit\" type=\"VT_UI2\" handling=\"0x100\" dataSet=\"0\"><Enum kind=\"1\"><Entry>0;" +
              p.Add("device: Enum entry text", false) + "</Entry><Entry>1;psi</Entry></Enum></Parameter>\n";
    device += " <Parameter id=\"1030\" name=\"Alarms\" type=\"VT_UI1\" handling=\"0x200\" dataSet=\"0\"/>\n";
    device += " <Parameter id=\"1031\" name=\"Tag\" type=\"VT_BSTR\" handling=\"0x100\" dataSet=\"" +
              p.Add("device: BSTR data-set value", false) + "\"/>\n";
    device += " <Parameter id=\"1040\" name=\"Upper range\" type=\"VT_R4\" handling=\"0x100\" dataSet=\"100\"/>\n";
    device += " <Image name=\"picture\" path=\"" + p.Add("device: Image path", false) + "\"/>\n";
    device += " <MenuDocument file=\"menu.xml\"/>\n";
    device += " <Localization language=\"0x409\"><localization><ToolkitMessages><Message id=\"4001\">" +
              p.Add("device: localization message", false) + "</Message></ToolkitMessages><StringList><MethodExecutingMessage>" +
              p.Add("device: localization string", false) + "</MethodExecutingMessage></StringList></localization></Localization>\n";
    device += " <Function id=\"1\" standard=\"true\" name=\"" + p.Add("device: Function name", false) +
              "\" applicationId=\"fdtOnlineParameterize\"/>\n";
    device += "</Device>\n";

    std::ofstream(folder / "menu.xml", std::ios::binary) << menu;
    std::ofstream(folder / "device.xml", std::ios::binary) << device;
    return p.Take();
}
