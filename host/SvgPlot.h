#pragma once
// A plot drawn as inline SVG: an x axis, a y axis on the left and optionally a second on the right, each
// with its label, unit, range and ticks, and the series drawn against them. Every text is escaped.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PlotAxis {
    std::string label;  // UTF-8, as the device wrote it
    std::string unit;
    std::optional<double> min;  // none: from the data
    std::optional<double> max;
    bool ticks = true;  // false: an axis without a scale (a time span the data does not give)
};

struct PlotSeries {
    enum class Shape {
        Line,        // points joined in order
        Levels,      // a horizontal line across the plot at each value
        Crossings,   // a vertical line across the plot at each value
    };
    Shape shape = Shape::Line;
    std::string label;
    std::string colour;  // "#rrggbb"
    bool dashed = false;
    bool rightAxis = false;
    std::vector<std::pair<double, double>> points;  // Line
    std::vector<double> values;                      // Levels (y) and Crossings (x)
};

class SvgPlot {
public:
    SvgPlot(PlotAxis x, PlotAxis left) : m_x(std::move(x)), m_left(std::move(left)) {}
    void SetRightAxis(PlotAxis right) { m_right = std::move(right); }
    void Add(PlotSeries series) { m_series.push_back(std::move(series)); }

    // The SVG element, drawn in a view box of the width and height, scaled to the width of its container.
    // The id keeps the plot's clipping apart from other plots of the page.
    std::string Svg(int width, int height, const std::string& id) const;

    // The range an axis shows: its own limits where given, else the data's with a margin.
    static std::pair<double, double> Range(const PlotAxis& axis, const std::vector<double>& data);
    // Tick values at a round step (1, 2, 2.5 or 5 times a power of ten) within the range.
    static std::vector<double> Ticks(double low, double high);

private:
    PlotAxis m_x;
    PlotAxis m_left;
    std::optional<PlotAxis> m_right;
    std::vector<PlotSeries> m_series;
};
