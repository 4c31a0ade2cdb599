#pragma once
// The display controls of a saved page, drawn. In a browser the maker's controls are empty boxes, so the
// host puts in place of each OBJECT what the control would show, from what the control told the DTM (the
// display-object lists a page registered) and from the DTM's values:
//  - a graph or chart as an SVG plot: axes with labels, units and ranges, one line per waveform or source;
//  - a grid as a table of its vectors;
//  - a bar as a bar against its range;
//  - a bit enumeration as its bits with the DTM's bit names.
// A point that the lists only name (no parameter behind it) is listed by its name, never drawn. Every text
// from the device is escaped.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComVariant.h"

class DtmSimulator;
struct DisplayObjectList;
struct SimParameter;
class SvgPlot;

class DisplayPlots {
public:
    DisplayPlots(const DtmSimulator& dtm, const std::wstring& menuDocument);

    // The page (UTF-8 HTML as the browser serialised it) with its display controls drawn; registered names
    // the lists the page registered, in order.
    std::string Draw(const std::string& html, const std::vector<std::wstring>& registered);

private:
    using Attributes = std::map<std::string, std::string>;  // lower-case names, unescaped values
    struct ObjectTag {
        Attributes attributes;
        std::vector<Attributes> params;
    };
    struct MenuItem {
        std::wstring element;  // "GRAPH", "CHART", "GUI_ELEMENT", ...
        std::wstring kind;     // a chart's type or a GUI element's guitype
        std::wstring label;
    };
    struct LegendEntry {
        std::string colour;
        std::string text;  // markup, escaped
    };

    void IndexMenu(const std::wstring& menuDocument);
    // Takes in the values the DTM told the control since the last page.
    void LearnToldValues();
    std::string DrawObject(const ObjectTag& object, int index);
    std::string DrawGraph(const DisplayObjectList& graph, int height, const std::string& id);
    std::string DrawChart(const DisplayObjectList& chart, int height, const std::string& id);
    std::string DrawGrid(const DisplayObjectList& grid);
    std::string DrawGauge(const DisplayObjectList& chart);
    std::string DrawBar(const ObjectTag& object, const MenuItem* item, bool vertical);
    // A bar of one parameter's value against the range (none: the parameter's own limits).
    std::string BarMarkup(const std::wstring& title, const std::string& label, ULONG parameterId,
                          std::optional<double> low, std::optional<double> high, bool vertical) const;
    std::string DrawParamTrend(const ObjectTag& object, const MenuItem* item, int height, const std::string& id);
    std::string DrawBits(const ObjectTag& object);
    std::string Legend(const std::vector<LegendEntry>& entries) const;

    const DisplayObjectList* ObjectList(const std::string& id, const wchar_t* type) const;
    std::vector<const DisplayObjectList*> Children(const std::wstring& parent) const;
    // The value the page shows for a parameter: the last the DTM told the control, else the data set's.
    std::optional<CComVariant> Value(ULONG parameterId) const;
    std::optional<double> NumberOf(ULONG parameterId) const;
    // A reference as text for a legend or a cell: the value with its unit, or the point's name.
    std::string ReferenceText(const VARIANT& reference) const;
    const SimParameter* Parameter(ULONG parameterId) const;

    const DtmSimulator& m_dtm;
    std::map<std::wstring, MenuItem> m_menuItems;  // by ID text; the first element of an ID
    std::map<ULONG, CComVariant> m_told;           // parameter id -> the value last sent to the control
    size_t m_controlCallsSeen = 0;
    std::map<std::wstring, std::vector<const DisplayObjectList*>> m_children;  // this page's lists by parent
    std::vector<const DisplayObjectList*> m_objectLists;                       // this page's object lists
};
