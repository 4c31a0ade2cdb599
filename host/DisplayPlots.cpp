/*
 * Replaces the display controls in a page's HTML with inline SVG plots, tables and bit lists, so
 * that the page shows their data without the controls. Draw sorts the DTM's registered object
 * lists into top-level objects and children by parent name, then hands every object tag it finds
 * to DrawObject, which picks a drawing method by class id. Graphs, charts, gauges and grids take
 * their content from those lists; bars, parameter diagrams and bit fields take it from the tag's
 * own parameters. Values come through Value, which prefers what the DTM last told a control over
 * the stored data set, so LearnToldValues has to run before drawing starts. The list pointers kept
 * in the members belong to the DTM and are collected anew by each Draw.
 */
#include "DisplayPlots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "MarkupText.h"
#include "SvgPlot.h"
#include "peers/dtm/DtmSimulator.h"
#include "peers/dtm/SimVariant.h"
#include "platform/com/Bstr.h"

namespace {

// The class ids the page stylesheet writes for the maker's display controls.
constexpr const char* kClassBar = "clsid:88ba09e1-0e6c-4479-b306-f7455600088a";
// DrawObject lower-cases the tag's classid before it compares, so these texts have to stay in
// lower case, prefix included.
constexpr const char* kClassChart = "clsid:8cc341e2-1a0a-4f3e-8ba7-ce7477274c9e";
constexpr const char* kClassGraph = "clsid:4c48935c-6bae-460a-bc3b-9727bde871a3";
constexpr const char* kClassGrid = "clsid:68a8c0ef-4d14-4869-8516-5142559ed40b";
constexpr const char* kClassBitEnumeration = "clsid:40146165-7460-4eb1-ba0c-9a8fc29b3d9a";

// What the DTM tells a control about one value: [VT_UI4 id, value, ...].
constexpr ULONG kDeviceValueRead = 0x10018;
constexpr ULONG kDataSetChanged = 0x2702;
constexpr ULONG kOnlineValueChanged = 0x270E;

// The ids in the page's tags and in a parameter's valueObject are this much lower than the DTM's
// parameter ids: id 42 on the page is parameter 1042. References inside display lists already hold
// the full id and are used without the offset.
constexpr ULONG kParameterOffset = 1000;
// Width in pixels of the SVG plots; DrawObject lets the surrounding block grow 10 px wider than
// this.
constexpr int kPlotWidth = 720;
constexpr int kDefaultHeight = 200;
constexpr int kLeastPlotHeight = 160;
// Colours for series that name no usable colour of their own. SeriesColour takes the length from
// the array, so entries can be added or removed freely, as long as one remains.
constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

// Bytewise lower case for tag names, attribute names and class ids. The cast to unsigned char
// matters: std::tolower is undefined for the negative values that bytes of UTF-8 text have where
// char is signed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The first place at or after from where the needle starts and ends before end.
size_t FindNoCase(const std::string& text, const std::string& lowerNeedle, size_t from, size_t end = std::string::npos)
{
    // The default npos and any end past the text are cut to the text's size, which keeps the
    // indexing in the loop within bounds. The needle is not folded here, so callers must pass it
    // in lower case.
    end = std::min(end, text.size());
    for (size_t at = from; at + lowerNeedle.size() <= end; ++at) {
        size_t i = 0;
        while (i < lowerNeedle.size() &&
               std::tolower(static_cast<unsigned char>(text[at + i])) == static_cast<unsigned char>(lowerNeedle[i]))
            ++i;
        if (i == lowerNeedle.size())
            return at;
    }
    return std::string::npos;
}

// The attributes of a start tag from just after its name; at ends behind the tag's ">".
std::map<std::string, std::string> ReadAttributes(const std::string& html, size_t& at)
{
    // Names are stored in lower case and values with their entities resolved, so lookups must use
    // lower-case names. For example, ID="42" checked> gives id = 42 and checked = empty text, with
    // at just behind the ">".
    std::map<std::string, std::string> attributes;
    while (at < html.size()) {
        while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at])))
            ++at;
        if (at >= html.size())
            break;
        // A slash outside a value ends the tag as ">" does, and the search then skips to the
        // closing ">". If there is none, at stops at the end of the text, so callers can go on
        // searching from it without a check.
        if (html[at] == '>' || html[at] == '/') {
            at = html.find('>', at);
            at = at == std::string::npos ? html.size() : at + 1;
            break;
        }
        const size_t nameStart = at;
        while (at < html.size() && html[at] != '=' && html[at] != '>' && !std::isspace(static_cast<unsigned char>(html[at])))
            ++at;
        const std::string name = Lower(html.substr(nameStart, at - nameStart));
        std::string value;
        if (at < html.size() && html[at] == '=') {
            ++at;
            // A quoted value is read up to its own kind of quote, so it may contain ">", spaces
            // and the other quote. Without a closing quote the value runs to the end of the text.
            if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                const char quote = html[at++];
                const size_t end = html.find(quote, at);
                const size_t stop = end == std::string::npos ? html.size() : end;
                value = html.substr(at, stop - at);
                at = stop == html.size() ? stop : stop + 1;
            } else {
                // An unquoted value ends at a space or ">". A slash belongs to it, as in src=a/b.
                const size_t start = at;
                while (at < html.size() && html[at] != '>' && !std::isspace(static_cast<unsigned char>(html[at])))
                    ++at;
                value = html.substr(start, at - start);
            }
        }
        // The first of several attributes with the same name counts, as in HTML.
        if (!name.empty() && !attributes.count(name))
            attributes[name] = MarkupText::Unescaped(value);
    }
    return attributes;
}

// An absent attribute and an empty one both read as empty text; callers don't tell them apart.
std::string Attribute(const std::map<std::string, std::string>& attributes, const char* name)
{
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::string() : found->second;
}

// Accepts plain decimal digits and nothing else: no sign, no space, no hex. Ten digits at most
// keep strtoull far from overflow, and the check after it rejects what doesn't fit 32 bits:
// 4294967295 passes, 4294967296 gives nullopt.
std::optional<ULONG> UnsignedText(const std::string& text)
{
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<ULONG>(value);
}

// Text of a variant, with empty text for a null pointer, VT_EMPTY and VT_NULL. A BSTR is taken by
// its stored length, so embedded zeros survive, and a null BSTR counts as the empty string.
std::wstring Text(const VARIANT* value)
{
    if (value == nullptr || value->vt == VT_EMPTY || value->vt == VT_NULL)
        return L"";
    if (value->vt == VT_BSTR)
        return value->bstrVal ? std::wstring(value->bstrVal, SysStringLen(value->bstrVal)) : L"";
    return dtmsim::ValueText(*value);
}

// Number of a variant, or nullopt when it has none. Infinity and NaN are turned away here, so that
// axis limits, bar shares and plot points are computed from finite numbers.
std::optional<double> Number(const VARIANT* value)
{
    if (value == nullptr || value->vt == VT_EMPTY || value->vt == VT_NULL)
        return std::nullopt;
    const std::optional<double> number = dtmsim::ToDouble(*value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// A missing entry reads as empty text, which is why the drawing methods test empty() to fall back
// from a label to a name.
std::wstring Entry(const DisplayObjectList& list, const wchar_t* key) { return Text(list.Value(key)); }

std::optional<double> EntryNumber(const DisplayObjectList& list, const wchar_t* key) { return Number(list.Value(key)); }

// A menu label without its accelerator marks, as the pages show labels.
std::wstring Shown(std::wstring label)
{
    label.erase(std::remove(label.begin(), label.end(), L'&'), label.end());
    return label;
}

// Takes plain text and escapes it, so callers must not escape the label first. An empty label
// gives no heading at all rather than an empty line.
std::string Heading(const std::wstring& label)
{
    return label.empty() ? "" : "<div class=\"display-title\" style=\"font-weight:bold;padding:2pt 0\">" + MarkupText::Escaped(label) + "</div>";
}

// The page's height counts when it is a whole number from 160 to 1000; anything else, such as
// "50%" or an absent attribute, falls back to the default. Both get 60 px on top: "300" becomes
// 360, "100" becomes 260.
int HeightOf(const std::string& text)
{
    const std::optional<ULONG> height = UnsignedText(text);
    return height && *height >= kLeastPlotHeight && *height <= 1000 ? static_cast<int>(*height) + 60 : kDefaultHeight + 60;
}

// A written colour that MarkupText::Colour turns into empty text is replaced from the palette by
// the series' position. The palette repeats: with six entries, index 6 gets the first colour
// again.
std::string SeriesColour(const std::wstring& written, size_t index)
{
    const std::string colour = MarkupText::Colour(written);
    return colour.empty() ? kPalette[index % (sizeof(kPalette) / sizeof(kPalette[0]))] : colour;
}

// Two unset limits count as equal, an unset and a set one don't. Numbers are compared exactly, so
// series share a scale when their lists give the very same limits, label and unit.
bool SameAxis(const PlotAxis& a, const PlotAxis& b)
{
    return a.label == b.label && a.unit == b.unit && a.min == b.min && a.max == b.max;
}

// Joins markup, not plain text: the parts have to be escaped by the caller.
std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

// The menu is read once, here. Told values and display lists are read by Draw, so they may change
// between two calls.
DisplayPlots::DisplayPlots(const DtmSimulator& dtm, const std::wstring& menuDocument) : m_dtm(dtm)
{
    IndexMenu(menuDocument);
}

// Notes kind and label of the menu elements by their ID, so that DrawObject can find the menu item
// behind an object tag. A menu that doesn't parse leaves the index empty; displays are then drawn
// without menu labels, and the bar control falls back to a horizontal bar.
void DisplayPlots::IndexMenu(const std::wstring& menuDocument)
{
    const std::string text = WideToUtf8(menuDocument);
    xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "menu.xml", "UTF-8",
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr)
        return;
    // An explicit stack takes the place of recursion, so the depth of the menu doesn't use up the
    // call stack. A document without a root puts a null pointer here, which the check in the loop
    // skips.
    std::vector<xmlNodePtr> open{xmlDocGetRootElement(document)};
    // Reads an attribute as wide text, empty when absent. xmlGetProp returns a copy that the
    // caller owns, so it is freed after the conversion.
    const auto attribute = [](xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        std::wstring text = value ? Utf8ToWide(reinterpret_cast<const char*>(value)) : L"";
        xmlFree(value);
        return text;
    };
    while (!open.empty()) {
        xmlNodePtr node = open.back();
        open.pop_back();
        // Text and comment nodes are pushed along with the elements and dropped here.
        if (node == nullptr || node->type != XML_ELEMENT_NODE)
            continue;
        const std::wstring id = attribute(node, "ID");
        // The first element with an ID in document order wins; later ones with the same ID are
        // ignored, though their children are still visited.
        if (!id.empty() && !m_menuItems.count(id)) {
            const std::wstring element = Utf8ToWide(reinterpret_cast<const char*>(node->name));
            // A GUI_ELEMENT carries its kind in "guitype", other elements in "type". DrawObject
            // compares this kind with names such as YT_Diagram and VertBar.
            m_menuItems[id] = MenuItem{element, attribute(node, element == L"GUI_ELEMENT" ? "guitype" : "type"),
                                       attribute(node, "label")};
        }
        // Children last to first, so that document order decides which element of an ID counts.
        std::vector<xmlNodePtr> children;
        for (xmlNodePtr child = node->children; child; child = child->next)
            children.push_back(child);
        open.insert(open.end(), children.rbegin(), children.rend());
    }
    xmlFreeDoc(document);
}

// Picks up the values the DTM has sent to controls since the last call. The position in the call
// list is kept between calls, so a second Draw handles just the new ones, and a later message for
// the same parameter replaces the earlier value.
void DisplayPlots::LearnToldValues()
{
    const std::vector<ControlCall>& calls = m_dtm.ControlCalls();
    for (; m_controlCallsSeen < calls.size(); ++m_controlCallsSeen) {
        const ControlCall& call = calls[m_controlCallsSeen];
        if (call.operation != "ActiveXMessage" ||
            (call.messageId != kDeviceValueRead && call.messageId != kDataSetChanged && call.messageId != kOnlineValueChanged))
            continue;
        std::vector<CComVariant> pair;
        // Messages that don't unpack into at least an id and a value are passed over; further
        // elements are ignored.
        if (!dtmsim::ReadVariantArray(call.data, &pair) || pair.size() < 2)
            continue;
        if (const std::optional<ULONG> id = dtmsim::ToULong(pair[0]))
            m_told[*id] = pair[1];
    }
}

// Returns the page with the known display objects replaced and everything else copied unchanged.
// The names in registered decide which display lists take part; a name the DTM has no list for is
// skipped.
std::string DisplayPlots::Draw(const std::string& html, const std::vector<std::wstring>& registered)
{
    LearnToldValues();
    // Both collections hold plain pointers to the DTM's lists, so the ones from an earlier call
    // are dropped before anything is looked up.
    m_children.clear();
    m_objectLists.clear();
    for (const std::wstring& name : registered) {
        const DisplayObjectList* list = m_dtm.DisplayList(name);
        if (list == nullptr)
            continue;
        // A list with a text parent is a child, such as a waveform, a source or a point list, and
        // is filed under the parent's name in registration order. A list without one is a graph,
        // chart or grid that a tag can refer to by ID.
        if (list->parent.vt == VT_BSTR)
            m_children[Text(&list->parent)].push_back(list);
        else
            m_objectLists.push_back(list);
    }

    std::string result;
    // Everything before at has already been written to the result or replaced. The text between at
    // and the next object is copied when that object is reached.
    size_t at = 0;
    int index = 0;
    // The bound ensures that a character follows "<object", which the next check reads. The step
    // uses the larger of at and start + 7: after a replaced object the search goes on behind it,
    // and after a skipped tag it moves forward even though at hasn't changed.
    for (size_t start = FindNoCase(html, "<object", at); start != std::string::npos && start + 7 < html.size();
         start = FindNoCase(html, "<object", std::max(at, start + 7))) {
        if (!std::isspace(static_cast<unsigned char>(html[start + 7])) && html[start + 7] != '>')
            continue;  // another tag whose name begins so
        size_t cursor = start + 7;
        ObjectTag object;
        object.attributes = ReadAttributes(html, cursor);
        // Without a closing tag the object reaches to the end of the page. The search for
        // parameters stops at bodyEnd, so parameters of a later object are not counted to this
        // one.
        const size_t close = FindNoCase(html, "</object>", cursor);
        const size_t bodyEnd = close == std::string::npos ? html.size() : close;
        for (size_t param = FindNoCase(html, "<param", cursor, bodyEnd); param != std::string::npos;
             param = FindNoCase(html, "<param", cursor, bodyEnd)) {
            // The cursor moves behind "<param" and ReadAttributes moves it behind that tag, so the
            // next search can't find the same parameter again.
            cursor = param + 6;
            object.params.push_back(ReadAttributes(html, cursor));
        }
        const size_t end = close == std::string::npos ? html.size() : close + 9;
        // The index counts drawn and undrawn objects alike. It goes into the plot id, which
        // therefore differs between two tags with the same object id.
        const std::string drawn = DrawObject(object, index++);
        result.append(html, at, start - at);
        // Empty text from DrawObject means a class it doesn't know; that object keeps its original
        // markup.
        result += drawn.empty() ? html.substr(start, end - start) : drawn;
        at = end;
    }
    result.append(html, at, std::string::npos);
    return result;
}

// There are two kinds of empty result. A foreign class id returns empty text, and Draw leaves the
// tag alone; a known control without data gets a block that says so, which the drawing methods ask
// for by returning an empty body.
std::string DisplayPlots::DrawObject(const ObjectTag& object, int index)
{
    const std::string classId = Lower(Attribute(object.attributes, "classid"));
    const std::string id = Attribute(object.attributes, "id");
    const int height = HeightOf(Attribute(object.attributes, "height"));
    // For the fourth object with id 1042 this is "3-1042"; an id that isn't a number gives "3-0".
    // The leading index alone makes it unique within the page.
    const std::string plotId = std::to_string(index) + "-" + std::to_string(UnsignedText(id).value_or(0));
    // The item stays null when the menu doesn't have this id, so it is checked wherever it is
    // used.
    const auto found = m_menuItems.find(Utf8ToWide(id));
    const MenuItem* item = found == m_menuItems.end() ? nullptr : &found->second;

    std::string kind;
    std::string body;
    if (classId == kClassGraph) {
        kind = "graph";
        if (const DisplayObjectList* graph = ObjectList(id, L"graph"))
            body = DrawGraph(*graph, height, plotId);
    } else if (classId == kClassChart) {
        kind = "chart";
        // One control serves charts and gauges, told apart by the chart's own type entry. Without
        // a registered chart, the tag's parameters are drawn as a diagram if there are any.
        const DisplayObjectList* chart = ObjectList(id, L"chart");
        if (chart && Entry(*chart, L"chart_type") == L"GAUGE") {
            kind = "gauge";
            body = DrawGauge(*chart);
        } else if (chart)
            body = DrawChart(*chart, height, plotId);
        else if (!object.params.empty())
            body = DrawParamTrend(object, item, height, plotId);
    } else if (classId == kClassGrid) {
        kind = "grid";
        if (const DisplayObjectList* grid = ObjectList(id, L"grid"))
            body = DrawGrid(*grid);
    } else if (classId == kClassBar) {
        // This control's look depends on its menu item: a YT_Diagram is drawn over time, the two
        // vertical kinds as a standing bar, and the rest, including a tag without a menu item, as
        // a lying one.
        const std::wstring itemKind = item ? item->kind : L"";
        if (itemKind == L"YT_Diagram") {
            kind = "chart";
            body = DrawParamTrend(object, item, height, plotId);
        } else {
            kind = "bar";
            body = DrawBar(object, item, itemKind == L"VertBar" || itemKind == L"VERTICAL_BAR");
        }
    } else if (classId == kClassBitEnumeration) {
        kind = "bits";
        body = DrawBits(object);
    } else {
        return "";
    }
    if (body.empty()) {
        const std::wstring label = item ? Shown(item->label) : L"";
        body = Heading(label) + "<div class=\"no-data\" style=\"color:#666;font-style:italic\">No data for this display</div>";
    }
    // Inline-block and left-aligned, so that a control the page centres stays centred as a whole; the
    // control's tooltip stays with it.
    const std::string tooltip = Attribute(object.attributes, "title");
    // The body is finished markup and goes in as it is, while id and tooltip come unescaped from
    // ReadAttributes and have to be escaped here.
    return "<div class=\"lumivex-display lumivex-" + kind + "\" data-object=\"" + MarkupText::Escaped(id) + "\"" +
           (tooltip.empty() ? "" : " title=\"" + MarkupText::Escaped(tooltip) + "\"") +
           " style=\"display:inline-block;box-sizing:border-box;" +
           // Bits stand beside their variable's label, the others take the width of the page.
           (kind == "bits" ? std::string("vertical-align:top") : "width:100%;max-width:" + std::to_string(kPlotWidth + 10) + "px") +
           ";text-align:left;padding:2pt 4pt 8pt 4pt\">" + body + "</div>";
}

// The type has to match as well as the ID, so that a chart tag can't be given a grid that happens
// to carry the same ID. The first match in registration order is returned, null if there is none.
const DisplayObjectList* DisplayPlots::ObjectList(const std::string& id, const wchar_t* type) const
{
    const std::wstring wanted = Utf8ToWide(id);
    for (const DisplayObjectList* list : m_objectLists) {
        if (Entry(*list, L"ID") == wanted && Entry(*list, L"type") == type)
            return list;
    }
    return nullptr;
}

// Returns a copy of the pointers, empty for an unknown parent, so callers can loop over the result
// without a check.
std::vector<const DisplayObjectList*> DisplayPlots::Children(const std::wstring& parent) const
{
    const auto found = m_children.find(parent);
    return found == m_children.end() ? std::vector<const DisplayObjectList*>{} : found->second;
}

const SimParameter* DisplayPlots::Parameter(ULONG parameterId) const
{
    return m_dtm.Device().FindParameter(parameterId);
}

// A told value wins over the data set, even if the device knows no such parameter. The result is
// nullopt when neither source knows the id; it can also hold an empty variant, which ReferenceText
// checks for separately.
std::optional<CComVariant> DisplayPlots::Value(ULONG parameterId) const
{
    if (const auto told = m_told.find(parameterId); told != m_told.end())
        return told->second;
    if (const SimParameter* parameter = Parameter(parameterId))
        return parameter->dataSetValue;
    return std::nullopt;
}

std::optional<double> DisplayPlots::NumberOf(ULONG parameterId) const
{
    const std::optional<CComVariant> value = Value(parameterId);
    return value ? Number(&*value) : std::nullopt;
}

// Turns a reference into markup: a text is a named point without a parameter, a VT_UI4 is a
// parameter id, and other types give a dash. The result is already escaped, so it goes into
// legends and table cells unchanged.
std::string DisplayPlots::ReferenceText(const VARIANT& reference) const
{
    if (reference.vt == VT_BSTR)
        return "<span class=\"named-point\" style=\"font-style:italic\">" + MarkupText::Escaped(Text(&reference)) + "</span>";
    if (reference.vt != VT_UI4)
        return "<span class=\"missing-point\">&#8211;</span>";
    const std::optional<CComVariant> value = Value(reference.ulVal);
    const SimParameter* parameter = Parameter(reference.ulVal);
    if (!value || value->vt == VT_EMPTY)
        return "<span class=\"missing-point\">parameter " + std::to_string(reference.ulVal) + ": no value</span>";
    // Numbers go through MarkupText::Number, so they look the same here as on the bars; values
    // that aren't numbers are shown as escaped text. Either way the parameter's unit follows.
    const std::optional<double> number = Number(&*value);
    std::string text = number ? MarkupText::Number(*number) : MarkupText::Escaped(Text(&*value));
    if (parameter && !parameter->unit.empty())
        text += " " + MarkupText::Escaped(parameter->unit);
    return text;
}

// Entry texts are inserted as markup, so callers escape the labels they put in. An entry without a
// colour gets no swatch, which marks it as listed but not drawn.
std::string DisplayPlots::Legend(const std::vector<LegendEntry>& entries) const
{
    std::string legend = "<ul class=\"legend\" style=\"list-style:none;margin:4pt 0 0 0;padding:0\">";
    for (const LegendEntry& entry : entries) {
        legend += "<li style=\"padding:1pt 0\">";
        if (!entry.colour.empty())
            legend += "<span class=\"swatch\" style=\"display:inline-block;width:18px;height:4px;margin:0 6px 2px 0;"
                      "vertical-align:middle;background:" + entry.colour + "\"></span>";
        legend += entry.text + "</li>";
    }
    return legend + "</ul>";
}

// Works in two passes: the first turns every waveform into a series, an axis and a legend line,
// the second decides which axes go left and right. Waveforms are found under the graph's name, and
// their point lists under the waveform's name.
std::string DisplayPlots::DrawGraph(const DisplayObjectList& graph, int height, const std::string& id)
{
    PlotAxis x;
    x.label = WideToUtf8(Entry(graph, L"Axis_label").empty() ? Entry(graph, L"XAxis_name") : Entry(graph, L"Axis_label"));
    x.unit = WideToUtf8(Entry(graph, L"Axis_unit"));
    x.min = EntryNumber(graph, L"XAxis_min");
    x.max = EntryNumber(graph, L"XAxis_max");

    std::vector<PlotSeries> series;
    std::vector<PlotAxis> axes;  // of each series
    std::vector<LegendEntry> legend;
    std::vector<std::string> keyPoints;
    const std::wstring graphName = Entry(graph, L"name");
    size_t index = 0;
    for (const DisplayObjectList* waveform : Children(graphName)) {
        if (Entry(*waveform, L"list_type") != L"waveform")
            continue;
        const std::wstring name = waveform->name;
        PlotSeries line;
        line.label = WideToUtf8(Entry(*waveform, L"label").empty() ? name : Entry(*waveform, L"label"));
        const std::wstring lineType = Entry(*waveform, L"line_type");
        const bool limit = lineType.find(L"LIMIT") != std::wstring::npos;
        // The index grows for waveforms without data too, so a waveform keeps its palette colour
        // when another one has no values at the moment.
        line.colour = SeriesColour(Entry(*waveform, L"line_color"), index++);
        // A limit without a usable colour is red instead of taking its palette colour.
        if (limit && MarkupText::Colour(Entry(*waveform, L"line_color")).empty())
            line.colour = "#d62728";
        line.dashed = limit || lineType == L"TRANSPARENT";
        PlotAxis axis;
        axis.label = WideToUtf8(Entry(*waveform, L"Axis_label").empty() ? Entry(*waveform, L"Axis_name") : Entry(*waveform, L"Axis_label"));
        axis.unit = WideToUtf8(Entry(*waveform, L"Axis_unit"));
        axis.min = EntryNumber(*waveform, L"Axis_min");
        axis.max = EntryNumber(*waveform, L"Axis_max");

        std::vector<std::string> shownValues;
        std::vector<std::string> named;
        std::wstring pointUnit;  // the unit of the first point's parameter
        // Resolves one reference to a number and collects on the way what the legend needs: the
        // unit of a parameter, and the names of points that have no parameter. Such named points
        // give nullopt and are not plotted.
        const auto value = [&](const CComVariant& reference) -> std::optional<double> {
            if (reference.vt == VT_UI4) {
                if (const SimParameter* parameter = Parameter(reference.ulVal); parameter && pointUnit.empty())
                    pointUnit = parameter->unit;
                return NumberOf(reference.ulVal);
            }
            // The i-th X and Y points of an XY waveform carry the same name: it is listed once.
            const std::string name = reference.vt == VT_BSTR ? MarkupText::Escaped(Text(&reference)) : "";
            if (!name.empty() && std::find(named.begin(), named.end(), name) == named.end())
                named.push_back(name);
            return std::nullopt;
        };
        const DisplayObjectList* xValues = nullptr;
        const DisplayObjectList* yValues = nullptr;
        // The point lists are told apart by their names: the first with "_X_" holds the x values,
        // and the first that isn't taken as such holds the y values. Key points are text for the
        // legend and take neither place.
        for (const DisplayObjectList* list : Children(name)) {
            const std::wstring type = Entry(*list, L"list_type");
            if (type == L"keypoints") {
                for (const CComVariant& reference : list->references)
                    keyPoints.push_back(MarkupText::Escaped(Text(&reference)));
            } else if (list->name.find(L"_X_") != std::wstring::npos && !xValues) {
                xValues = list;
            } else if (!yValues) {
                yValues = list;
            }
            // VERTICAL wins over HORIZONTAL in whatever order the lists come, because HORIZONTAL
            // changes nothing but a plain line. Levels are drawn across the plot at y values,
            // crossings at x values.
            if (line.shape == PlotSeries::Shape::Line && type == L"HORIZONTAL")
                line.shape = PlotSeries::Shape::Levels;
            if (type == L"VERTICAL")
                line.shape = PlotSeries::Shape::Crossings;
        }
        // The y list decides how the waveform is read; the x list is asked when there is no y
        // list, as with a VERTICAL waveform that has x values alone.
        const std::wstring type = yValues ? Entry(*yValues, L"list_type") : xValues ? Entry(*xValues, L"list_type") : L"";
        if (type == L"YT" && yValues) {
            const std::optional<double> initial = EntryNumber(*yValues, L"X_INITIAL");
            const std::optional<double> increment = EntryNumber(*yValues, L"X_INCREMENT");
            for (size_t i = 0; i < yValues->references.size(); ++i) {
                if (const std::optional<double> y = value(yValues->references[i])) {
                    // The position comes from the index in the list, not from the number of points
                    // drawn, so a point without a value leaves the others in place. With initial
                    // 10 and increment 5 the third point is at 20 even if the second is missing.
                    // Unless both entries exist, the index itself is the x value.
                    const double at = initial && increment ? *initial + *increment * static_cast<double>(i) : static_cast<double>(i);
                    line.points.emplace_back(at, *y);
                    shownValues.push_back(MarkupText::Number(*y));
                }
            }
        } else if (type == L"XY" && xValues && yValues) {
            // Points are paired by position up to the shorter list. Both coordinates are resolved
            // before the test, so the names of both are collected even if one has no number, and a
            // half-known point is left out.
            for (size_t i = 0; i < xValues->references.size() && i < yValues->references.size(); ++i) {
                const std::optional<double> px = value(xValues->references[i]);
                const std::optional<double> py = value(yValues->references[i]);
                if (px && py) {
                    line.points.emplace_back(*px, *py);
                    shownValues.push_back("(" + MarkupText::Number(*px) + ", " + MarkupText::Number(*py) + ")");
                }
            }
        } else if (const DisplayObjectList* values = type == L"VERTICAL" ? xValues : yValues) {
            for (const CComVariant& reference : values->references) {
                if (const std::optional<double> level = value(reference)) {
                    line.values.push_back(*level);
                    shownValues.push_back(MarkupText::Number(*level));
                }
            }
        }
        std::string text = "<b>" + MarkupText::Escaped(line.label) + "</b>";
        if (!shownValues.empty()) {
            // The values of a VERTICAL waveform are x values and so take the x axis's unit. If the
            // axis names no unit, the one from the points' parameters stands in.
            std::string unit = type == L"VERTICAL" ? x.unit : axis.unit;
            if (unit.empty())
                unit = WideToUtf8(pointUnit);
            text += ": " + Joined(shownValues) + (unit.empty() ? "" : " " + MarkupText::Escaped(unit));
        }
        if (!named.empty())
            text += " <span class=\"named-points\">(points without a parameter: " + Joined(named) + ")</span>";
        // A waveform without any number still gets its legend line, without a swatch, but takes no
        // part in the plot or in the choice of axes.
        const bool drawn = !line.points.empty() || !line.values.empty();
        legend.push_back(LegendEntry{drawn ? line.colour : "", text});
        if (drawn) {
            // Axes and series are added together, so that the same position in both belongs to the
            // same waveform; the loop below relies on it. The legend entry was made before, while
            // line still held its colour.
            axes.push_back(axis);
            series.push_back(std::move(line));
        }
    }
    if (!keyPoints.empty())
        legend.push_back(LegendEntry{"", "<span class=\"key-points\">Key points: " + Joined(keyPoints) + "</span>"});

    // The first waveform's axis on the left, a second, different one on the right.
    PlotAxis left;
    std::optional<PlotAxis> right;
    // There are two scales at most. With axes A, B, A, C, the first and third series use the left,
    // the second makes B the right axis, and the fourth matches neither and stays on the left.
    for (size_t i = 0; i < axes.size(); ++i) {
        const bool ownAxis = !axes[i].label.empty() || !axes[i].unit.empty() || axes[i].min || axes[i].max;
        if (series[i].shape == PlotSeries::Shape::Crossings || !ownAxis)
            continue;  // drawn against the x axis, or against the first waveform's axis
        if (left.label.empty() && left.unit.empty() && !left.min && !left.max) {
            left = axes[i];
        } else if (!SameAxis(axes[i], left)) {
            if (!right)
                right = axes[i];
            series[i].rightAxis = SameAxis(axes[i], *right);
        }
    }
    SvgPlot plot(x, left);
    if (right)
        plot.SetRightAxis(*right);
    for (PlotSeries& line : series)
        plot.Add(std::move(line));
    return Heading(Entry(graph, L"label").empty() ? graphName : Entry(graph, L"label")) + plot.Svg(kPlotWidth, height, id) +
           Legend(legend);
}

std::string DisplayPlots::DrawChart(const DisplayObjectList& chart, int height, const std::string& id)
{
    // A chart shows each source over time; the saved page has one moment of it, so each source is its
    // current value across the chart's time span (its length in milliseconds, ending now).
    PlotAxis time;
    time.label = "Time";
    time.unit = "s";
    const std::optional<double> length = EntryNumber(chart, L"length");
    // The length in milliseconds becomes seconds before now: 300000 gives an axis from -300 to 0.
    // A missing, zero or negative length stands for ten minutes, which keeps the span above zero.
    time.min = -(length && *length > 0 ? *length : 600000.0) / 1000.0;
    time.max = 0.0;

    std::vector<PlotSeries> series;
    std::vector<PlotAxis> axes;
    std::vector<LegendEntry> legend;
    size_t index = 0;
    // Sources hang directly below the chart and hold their references themselves, without the
    // point lists that a graph's waveforms have.
    for (const DisplayObjectList* source : Children(Entry(chart, L"name"))) {
        if (Entry(*source, L"type") != L"source")
            continue;
        PlotSeries line;
        line.shape = PlotSeries::Shape::Levels;
        line.label = WideToUtf8(Entry(*source, L"label").empty() ? source->name : Entry(*source, L"label"));
        line.colour = SeriesColour(Entry(*source, L"line_color"), index++);
        PlotAxis axis;
        axis.label = WideToUtf8(Entry(*source, L"AXIS_label"));
        axis.unit = WideToUtf8(Entry(*source, L"unit"));
        axis.min = EntryNumber(*source, L"min");
        axis.max = EntryNumber(*source, L"max");
        std::vector<std::string> values;
        for (const CComVariant& reference : source->references) {
            // All references of a source are listed in the legend, but the level drawn is the
            // first one that has a number.
            values.push_back(ReferenceText(reference));
            if (reference.vt != VT_UI4)
                continue;
            const SimParameter* parameter = Parameter(reference.ulVal);
            if (line.values.empty()) {
                if (const std::optional<double> number = NumberOf(reference.ulVal))
                    line.values.push_back(*number);
                // A source without an axis of its own is drawn against its parameter's range and unit.
                if (parameter && axis.label.empty() && axis.unit.empty() && !axis.min && !axis.max) {
                    axis.label = WideToUtf8(parameter->name);
                    axis.unit = WideToUtf8(parameter->unit);
                    axis.min = Number(&parameter->minimum);
                    axis.max = Number(&parameter->maximum);
                }
            }
        }
        std::string text = "<b>" + MarkupText::Escaped(line.label) + "</b>";
        if (!values.empty())
            text += ": " + Joined(values);
        legend.push_back(LegendEntry{line.values.empty() ? "" : line.colour, text});
        if (!line.values.empty()) {
            axes.push_back(axis);
            series.push_back(std::move(line));
        }
    }
    // The first drawn source sets the left axis, so the loop starts at the second. The first axis
    // that differs goes to the right; a source that matches neither stays on the left.
    PlotAxis left = axes.empty() ? PlotAxis{} : axes.front();
    std::optional<PlotAxis> right;
    for (size_t i = 1; i < axes.size(); ++i) {
        if (SameAxis(axes[i], left))
            continue;
        if (!right)
            right = axes[i];
        series[i].rightAxis = SameAxis(axes[i], *right);
    }
    SvgPlot plot(time, left);
    if (right)
        plot.SetRightAxis(*right);
    for (PlotSeries& line : series)
        plot.Add(std::move(line));
    std::wstring title = Entry(chart, L"label").empty() ? Entry(chart, L"name") : Entry(chart, L"label");
    return Heading(title) + plot.Svg(kPlotWidth, height, id) + Legend(legend);
}

// Returns at the first parameter reference of the first source that has one. Without any, the
// empty result makes DrawObject write its no-data block.
std::string DisplayPlots::DrawGauge(const DisplayObjectList& chart)
{
    // A gauge shows its first source's value against the source's range, as a bar does.
    for (const DisplayObjectList* source : Children(Entry(chart, L"name"))) {
        if (Entry(*source, L"type") != L"source")
            continue;
        for (const CComVariant& reference : source->references) {
            if (reference.vt != VT_UI4)
                continue;
            const std::wstring label = Entry(*source, L"label").empty() ? source->name : Entry(*source, L"label");
            const std::wstring title = Entry(chart, L"label").empty() ? Entry(chart, L"name") : Entry(chart, L"label");
            return BarMarkup(title, WideToUtf8(label), reference.ulVal, EntryNumber(*source, L"min"),
                             EntryNumber(*source, L"max"), false);
        }
    }
    return "";
}

// Used by the bar control for a YT_Diagram and by the chart control when no chart list is
// registered. Parameters are tried in page order until one has a number; those tried before it
// still get a legend line.
std::string DisplayPlots::DrawParamTrend(const ObjectTag& object, const MenuItem* item, int height, const std::string& id)
{
    // A diagram of parameters: the first parameter's value across the diagram, against the range that
    // the range parameters give (else the parameter's own).
    PlotAxis time;
    time.label = "Time (now at the right)";
    // The axis has no time span to show: its limits of -1 and 0 below merely give the line a
    // width, so its ticks are switched off.
    time.ticks = false;
    PlotAxis axis;
    PlotSeries line;
    line.shape = PlotSeries::Shape::Levels;
    line.colour = kPalette[0];
    std::vector<double> range;
    std::vector<LegendEntry> legend;
    for (const Attributes& param : object.params) {
        const std::optional<ULONG> paramId = UnsignedText(Attribute(param, "id"));
        // Range parameters are handled before the check for a value already found, so bounds that
        // come after the drawn parameter still count.
        if (Attribute(param, "type") == "RANGE") {
            const std::optional<double> bound =
                paramId ? NumberOf(*paramId + kParameterOffset) : std::nullopt;
            if (bound)
                range.push_back(*bound);
            continue;
        }
        if (!paramId || !line.values.empty())
            continue;
        const ULONG parameterId = *paramId + kParameterOffset;
        line.label = Attribute(param, "label");
        if (const std::optional<double> number = NumberOf(parameterId))
            line.values.push_back(*number);
        if (const SimParameter* parameter = Parameter(parameterId)) {
            axis.label = line.label;
            axis.unit = WideToUtf8(parameter->unit);
            axis.min = Number(&parameter->minimum);
            axis.max = Number(&parameter->maximum);
        }
        legend.push_back(LegendEntry{line.colour, "<b>" + MarkupText::Escaped(line.label) + "</b>: " +
                                                      ReferenceText(CComVariant(parameterId))});
    }
    if (line.values.empty())
        return "";
    // The bounds may come in either order: 100 and 0 give an axis from 0 to 100. A single bound
    // isn't enough, and the axis then keeps the parameter's own limits.
    if (range.size() >= 2) {
        axis.min = std::min(range[0], range[1]);
        axis.max = std::max(range[0], range[1]);
    }
    time.min = -1;
    time.max = 0;
    SvgPlot plot(time, axis);
    plot.Add(std::move(line));
    return Heading(item ? Shown(item->label) : L"") + plot.Svg(kPlotWidth, height, id) + Legend(legend);
}

std::string DisplayPlots::DrawGrid(const DisplayObjectList& grid)
{
    std::vector<const DisplayObjectList*> vectors;
    for (const DisplayObjectList* vector : Children(Entry(grid, L"name"))) {
        // Vectors are recognised by having a label entry; an entry that exists but is empty is
        // enough.
        if (vector->Value(L"label") != nullptr)
            vectors.push_back(vector);
    }
    if (vectors.empty())
        return "";
    // Vectors become columns unless the grid says HORIZONTAL, so a missing orientation means
    // columns.
    const bool columns = Entry(grid, L"orientation") != L"HORIZONTAL";
    size_t longest = 0;
    for (const DisplayObjectList* vector : vectors)
        longest = std::max(longest, vector->references.size());
    const std::string cell = "<td style=\"border:1px solid #888;padding:2px 8px;text-align:right;background:#fff\">";
    const std::string head = "<th style=\"border:1px solid #888;padding:2px 8px;background:#e8e8e8\">";
    std::string table = "<table class=\"grid\" style=\"border-collapse:collapse\">";
    if (columns) {
        table += "<tr>";
        for (const DisplayObjectList* vector : vectors)
            table += head + MarkupText::Escaped(Entry(*vector, L"label")) + "</th>";
        table += "</tr>";
        // Short vectors are filled up with empty cells, or later columns would slide to the left.
        // With vectors of three and one values there are three rows, and the second column is
        // empty in the last two.
        for (size_t row = 0; row < longest; ++row) {
            table += "<tr>";
            for (const DisplayObjectList* vector : vectors)
                table += cell + (row < vector->references.size() ? ReferenceText(vector->references[row]) : "") + "</td>";
            table += "</tr>";
        }
    } else {
        for (const DisplayObjectList* vector : vectors) {
            table += "<tr>" + head + MarkupText::Escaped(Entry(*vector, L"label")) + "</th>";
            for (const CComVariant& reference : vector->references)
                table += cell + ReferenceText(reference) + "</td>";
            table += "</tr>";
        }
    }
    table += "</table>";
    return Heading(Entry(grid, L"label").empty() ? Entry(grid, L"name") : Entry(grid, L"label")) + table;
}

// Collects what BarMarkup needs from the tag's parameters: the first one that isn't a RANGE is the
// value shown, and the RANGE ones give the bounds. Parameters without a numeric id are skipped.
std::string DisplayPlots::DrawBar(const ObjectTag& object, const MenuItem* item, bool vertical)
{
    std::optional<ULONG> shownId;
    std::string label;
    std::vector<double> range;
    for (const Attributes& param : object.params) {
        const std::optional<ULONG> paramId = UnsignedText(Attribute(param, "id"));
        if (!paramId)
            continue;
        if (Attribute(param, "type") == "RANGE") {
            // The range as the page wrote it, else as the DTM holds it.
            const std::string written = Attribute(param, "value");
            char* stop = nullptr;
            const double bound = std::strtod(written.c_str(), &stop);
            // The written bound counts when strtod uses up the whole text and the result is
            // finite. "12.5" is taken as written, while "12,5" (where the decimal sign is a
            // point), "inf" and empty text lead to the value held by the DTM.
            if (!written.empty() && stop && *stop == '\0' && std::isfinite(bound))
                range.push_back(bound);
            else if (const std::optional<double> held = NumberOf(*paramId + kParameterOffset))
                range.push_back(*held);
        } else if (!shownId) {
            shownId = *paramId + kParameterOffset;
            label = Attribute(param, "label");
        }
    }
    if (!shownId)
        return "";
    std::optional<double> low;
    std::optional<double> high;
    // Two bounds are needed, in either order. With fewer, both limits stay unset and BarMarkup
    // uses the parameter's own range.
    if (range.size() >= 2) {
        low = std::min(range[0], range[1]);
        high = std::max(range[0], range[1]);
    }
    // The menu item's label goes first; without one the parameter's label serves as the heading as
    // well as in the legend.
    const std::wstring title = item && !item->label.empty() ? Shown(item->label) : Utf8ToWide(label);
    return BarMarkup(title, label, *shownId, low, high, vertical);
}

// Shared by bars and gauges. The title and label come in as plain text and are escaped here or in
// Heading; the limits are optional and completed below.
std::string DisplayPlots::BarMarkup(const std::wstring& title, const std::string& label, ULONG parameterId,
                                    std::optional<double> low, std::optional<double> high, bool vertical) const
{
    const SimParameter* parameter = Parameter(parameterId);
    // The parameter's range is taken when neither limit is given, so that one given limit is not
    // mixed with one from another range.
    if (!low && !high && parameter) {
        low = Number(&parameter->minimum);
        high = Number(&parameter->maximum);
    }
    const std::optional<double> value = NumberOf(parameterId);
    if (!low)
        low = 0.0;
    // A missing upper limit, or one not above the lower, would make the division below
    // meaningless, so it becomes at least low + 1 and reaches up to the value if that is higher.
    // With low 0, high 0 and value 5, high becomes 5 and the bar is full.
    if (!high || !(*high > *low))
        high = std::max(*low + 1, value.value_or(*low + 1));
    // The filled part of the bar from 0 to 1; values outside the range are held at its ends. Value
    // 50 in a range from 0 to 200 gives 0.25, and without a value the bar stays empty.
    const double share = value ? std::clamp((*value - *low) / (*high - *low), 0.0, 1.0) : 0.0;
    // Escaped once here, so valueText can go into both the SVG and the legend as it is.
    const std::string unit = parameter ? MarkupText::Escaped(parameter->unit) : "";
    const std::string valueText = value ? MarkupText::Number(*value) + (unit.empty() ? "" : " " + unit) : "no value";

    std::string svg;
    if (vertical) {
        const int height = 220;
        const int top = 12;
        const int bottom = height - 24;
        // SVG counts y downwards, so the level starts at bottom - filled and reaches down to the
        // bottom. The track is 196 - 12 = 184 high: a share of 0.25 fills 46, starting at y = 150.
        const double filled = share * (bottom - top);
        svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"bar vertical\" viewBox=\"0 0 160 " + std::to_string(height) +
              "\" width=\"160\" height=\"" + std::to_string(height) + "\" font-family=\"sans-serif\" font-size=\"11\">";
        svg += "<rect class=\"track\" x=\"60\" y=\"" + std::to_string(top) + "\" width=\"40\" height=\"" +
               std::to_string(bottom - top) + "\" fill=\"#fff\" stroke=\"#555\"/>";
        svg += "<rect class=\"level\" x=\"60\" y=\"" + MarkupText::Number(bottom - filled) + "\" width=\"40\" height=\"" +
               MarkupText::Number(filled) + "\" fill=\"#1f77b4\"/>";
        svg += "<text x=\"54\" y=\"" + std::to_string(top + 4) + "\" text-anchor=\"end\">" + MarkupText::Number(*high) + "</text>";
        svg += "<text x=\"54\" y=\"" + std::to_string(bottom + 4) + "\" text-anchor=\"end\">" + MarkupText::Number(*low) + "</text>";
        svg += "<text x=\"80\" y=\"" + std::to_string(height - 6) + "\" text-anchor=\"middle\" font-weight=\"bold\">" +
               valueText + "</text></svg>";
    } else {
        // Drawn at its own size, so that its texts stay readable in a narrow cell of the page.
        const int width = 360;
        const int left = 10;
        const int right = width - 10;
        // The track runs from 10 to 350, so a share of 0.25 fills 85 of its 340 units, starting
        // from the left.
        const double filled = share * (right - left);
        svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"bar horizontal\" viewBox=\"0 0 " + std::to_string(width) +
              " 54\" width=\"" + std::to_string(width) + "\" height=\"54\" font-family=\"sans-serif\" font-size=\"11\">";
        svg += "<rect class=\"track\" x=\"" + std::to_string(left) + "\" y=\"6\" width=\"" + std::to_string(right - left) +
               "\" height=\"22\" fill=\"#fff\" stroke=\"#555\"/>";
        svg += "<rect class=\"level\" x=\"" + std::to_string(left) + "\" y=\"6\" width=\"" + MarkupText::Number(filled) +
               "\" height=\"22\" fill=\"#1f77b4\"/>";
        svg += "<text x=\"" + std::to_string(left) + "\" y=\"44\">" + MarkupText::Number(*low) + "</text>";
        svg += "<text x=\"" + std::to_string(right) + "\" y=\"44\" text-anchor=\"end\">" + MarkupText::Number(*high) + "</text>";
        svg += "<text x=\"" + std::to_string(width / 2) + "\" y=\"44\" text-anchor=\"middle\" font-weight=\"bold\">" + valueText +
               "</text></svg>";
    }
    std::string text = "<b>" + MarkupText::Escaped(label) + "</b>: " + valueText + " (range " + MarkupText::Number(*low) +
                       " to " + MarkupText::Number(*high) + (unit.empty() ? "" : " " + unit) + ")";
    return Heading(title) + (vertical ? "<div style=\"text-align:center\">" + svg + "</div>" : svg) +
           Legend({LegendEntry{"", text}});
}

std::string DisplayPlots::DrawBits(const ObjectTag& object)
{
    // The bits of the value the variable shows: its own parameter's, or that of the value object it views.
    std::vector<ULONG> candidates;
    // The tag's own parid is tried before the id of its first parameter. Texts that aren't
    // numbers, including absent attributes, give no candidate.
    for (const std::string& text : {Attribute(object.attributes, "parid"),
                                    object.params.empty() ? std::string() : Attribute(object.params.front(), "id")}) {
        if (const std::optional<ULONG> id = UnsignedText(text))
            candidates.push_back(*id + kParameterOffset);
    }
    const SimParameter* bits = nullptr;
    for (size_t i = 0; i < candidates.size() && !bits; ++i) {
        const SimParameter* parameter = Parameter(candidates[i]);
        // A parameter serves if its enumKind is 2. Otherwise its valueObject is followed one step,
        // with the same offset as the page's ids, and the parameter found there must be of that
        // kind too.
        if (parameter && parameter->enumKind == 2)
            bits = parameter;
        else if (parameter && parameter->valueObject != 0) {
            const SimParameter* viewed = Parameter(parameter->valueObject + kParameterOffset);
            if (viewed && viewed->enumKind == 2)
                bits = viewed;
        }
    }
    if (bits == nullptr)
        return "";
    // The value is read from the parameter that also supplies the entries, which may be the viewed
    // one rather than the one in the tag, so masks and value belong together.
    const std::optional<CComVariant> value = Value(bits->id);
    const std::optional<LONGLONG> read = value ? dtmsim::ToInteger(*value) : std::nullopt;
    const bool known = read.has_value();
    // Without a readable value the word is 0 and the bits are listed as clear; the value line
    // below is then left out, so the two cases can be told apart.
    const LONGLONG word = read.value_or(0);
    std::string list = "<ul class=\"bits\" style=\"list-style:none;margin:0;padding:0\">";
    for (const std::wstring& entry : bits->enumEntries) {
        // An entry is "mask;text", split at the first semicolon, so the text may contain more of
        // them. Entries without a semicolon are not listed.
        const size_t split = entry.find(L';');
        if (split == std::wstring::npos)
            continue;
        const std::optional<LONGLONG> mask = dtmsim::ToInteger(CComVariant(entry.substr(0, split).c_str()));
        // One common bit is enough, also for a mask of several bits. With the value 6, mask 4 is
        // set (6 & 4 = 4) and mask 1 is clear (6 & 1 = 0). A mask that isn't a number is shown as
        // clear.
        const bool set = mask && known && (word & *mask) != 0;
        list += std::string("<li class=\"bit ") + (set ? "set" : "clear") + "\" style=\"padding:1pt 0\">" +
                "<span style=\"display:inline-block;width:10px;height:10px;margin-right:6px;border:1px solid #555;background:" +
                (set ? "#d62728" : "#fff") + "\"></span>" + (set ? "<b>" : "") + MarkupText::Escaped(entry.substr(split + 1)) +
                (set ? "</b>" : "") + "</li>";
    }
    list += "</ul>";
    if (known)
        list += "<div class=\"bit-value\" style=\"color:#444\">Value: " + std::to_string(word) + "</div>";
    // The page labels the variable beside it already.
    return list;
}
