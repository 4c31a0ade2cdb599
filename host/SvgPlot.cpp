#include "SvgPlot.h"

#include <algorithm>
#include <cmath>

#include "MarkupText.h"

namespace {

constexpr int kLeftRoom = 70;
constexpr int kRightRoom = 70;
constexpr int kNarrowRoom = 24;
constexpr int kTopRoom = 14;
constexpr int kBottomRoom = 46;
constexpr int kTickLength = 5;

std::string AxisTitle(const PlotAxis& axis)
{
    std::string title = MarkupText::Escaped(axis.label);
    if (!axis.unit.empty())
        title += (title.empty() ? "[" : " [") + MarkupText::Escaped(axis.unit) + "]";
    return title;
}

std::string Coordinate(double value) { return MarkupText::Number(std::round(value * 10) / 10); }

}  // namespace

std::pair<double, double> SvgPlot::Range(const PlotAxis& axis, const std::vector<double>& data)
{
    double low = axis.min.value_or(0);
    double high = axis.max.value_or(0);
    if (axis.min && axis.max && low > high)
        std::swap(low, high);  // limits written the wrong way round
    if (!axis.min || !axis.max) {
        const auto [least, most] = data.empty() ? std::pair{0.0, 1.0} : [&data] {
            const auto found = std::minmax_element(data.begin(), data.end());
            return std::pair{*found.first, *found.second};
        }();
        const double margin = most > least ? (most - least) * 0.1 : std::max(std::fabs(most) * 0.1, 1.0);
        if (!axis.min)
            low = least - margin;
        if (!axis.max)
            high = most + margin;
    }
    if (!(high > low)) {
        const double margin = std::max(std::fabs(low) * 0.1, 1.0);
        low -= margin;
        high = low + 2 * margin;
    }
    return {low, high};
}

std::vector<double> SvgPlot::Ticks(double low, double high)
{
    std::vector<double> ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low))
        return ticks;
    const double raw = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= factor * power * 1.0000001) {
            step = factor * power;
            break;
        }
    }
    for (double tick = std::ceil(low / step - 1e-9) * step; tick <= high + step * 1e-9 && ticks.size() < 20; tick += step)
        ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0 : tick);
    return ticks;
}

std::string SvgPlot::Svg(int width, int height, const std::string& id) const
{
    const int left = kLeftRoom;
    const int right = width - (m_right ? kRightRoom : kNarrowRoom);
    const int top = kTopRoom;
    const int bottom = height - kBottomRoom;

    std::vector<double> xs;
    std::vector<double> leftYs;
    std::vector<double> rightYs;
    for (const PlotSeries& series : m_series) {
        std::vector<double>& ys = series.rightAxis && m_right ? rightYs : leftYs;
        for (const auto& [x, y] : series.points) {
            xs.push_back(x);
            ys.push_back(y);
        }
        if (series.shape == PlotSeries::Shape::Levels)
            ys.insert(ys.end(), series.values.begin(), series.values.end());
        if (series.shape == PlotSeries::Shape::Crossings)
            xs.insert(xs.end(), series.values.begin(), series.values.end());
    }
    const auto [xLow, xHigh] = Range(m_x, xs);
    const auto [yLow, yHigh] = Range(m_left, leftYs);
    const auto [rLow, rHigh] = m_right ? Range(*m_right, rightYs) : std::pair{0.0, 1.0};
    const auto toX = [&](double x) { return left + (x - xLow) / (xHigh - xLow) * (right - left); };
    const auto toY = [&](double y, bool onRight) {
        const double low = onRight ? rLow : yLow;
        const double high = onRight ? rHigh : yHigh;
        return bottom - (y - low) / (high - low) * (bottom - top);
    };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" viewBox=\"0 0 " + std::to_string(width) +
                      " " + std::to_string(height) + "\" width=\"100%\" style=\"max-width:" + std::to_string(width) +
                      "px;min-width:" + std::to_string(width * 5 / 6) + "px;background:#fff;border:1px solid #999\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\">";
    const std::string clip = "clip-" + id;
    svg += "<defs><clipPath id=\"" + clip + "\"><rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) +
           "\" width=\"" + std::to_string(right - left) + "\" height=\"" + std::to_string(bottom - top) +
           "\"/></clipPath></defs>";

    // Grid and ticks.
    svg += "<g class=\"axis x-axis\" stroke=\"#000\">";
    for (double tick : m_x.ticks ? Ticks(xLow, xHigh) : std::vector<double>{}) {
        const std::string x = Coordinate(toX(tick));
        svg += "<line x1=\"" + x + "\" y1=\"" + std::to_string(top) + "\" x2=\"" + x + "\" y2=\"" +
               std::to_string(bottom) + "\" stroke=\"#e4e4e4\"/>";
        svg += "<line x1=\"" + x + "\" y1=\"" + std::to_string(bottom) + "\" x2=\"" + x + "\" y2=\"" +
               std::to_string(bottom + kTickLength) + "\"/>";
        svg += "<text x=\"" + x + "\" y=\"" + std::to_string(bottom + 17) + "\" text-anchor=\"middle\" stroke=\"none\">" +
               MarkupText::Number(tick) + "</text>";
    }
    svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(bottom) + "\" x2=\"" + std::to_string(right) +
           "\" y2=\"" + std::to_string(bottom) + "\"/>";
    svg += "<text class=\"axis-title\" x=\"" + std::to_string((left + right) / 2) + "\" y=\"" + std::to_string(height - 8) +
           "\" text-anchor=\"middle\" stroke=\"none\" font-weight=\"bold\">" + AxisTitle(m_x) + "</text></g>";

    const auto yAxis = [&](const PlotAxis& axis, double low, double high, bool onRight) {
        const int at = onRight ? right : left;
        const int sign = onRight ? 1 : -1;
        svg += std::string("<g class=\"axis ") + (onRight ? "right-axis" : "y-axis") + "\" stroke=\"#000\">";
        for (double tick : Ticks(low, high)) {
            const std::string y = Coordinate(toY(tick, onRight));
            if (!onRight)
                svg += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + y + "\" x2=\"" + std::to_string(right) +
                       "\" y2=\"" + y + "\" stroke=\"#e4e4e4\"/>";
            svg += "<line x1=\"" + std::to_string(at) + "\" y1=\"" + y + "\" x2=\"" +
                   std::to_string(at + sign * kTickLength) + "\" y2=\"" + y + "\"/>";
            svg += "<text x=\"" + std::to_string(at + sign * (kTickLength + 3)) + "\" y=\"" + Coordinate(toY(tick, onRight) + 4) +
                   "\" text-anchor=\"" + (onRight ? "start" : "end") + "\" stroke=\"none\">" + MarkupText::Number(tick) +
                   "</text>";
        }
        svg += "<line x1=\"" + std::to_string(at) + "\" y1=\"" + std::to_string(top) + "\" x2=\"" + std::to_string(at) +
               "\" y2=\"" + std::to_string(bottom) + "\"/>";
        const int titleX = onRight ? width - 12 : 14;
        svg += "<text class=\"axis-title\" x=\"" + std::to_string(titleX) + "\" y=\"" + std::to_string((top + bottom) / 2) +
               "\" transform=\"rotate(" + (onRight ? "90 " : "-90 ") + std::to_string(titleX) + " " +
               std::to_string((top + bottom) / 2) + ")\" text-anchor=\"middle\" stroke=\"none\" font-weight=\"bold\">" +
               AxisTitle(axis) + "</text></g>";
    };
    yAxis(m_left, yLow, yHigh, false);
    if (m_right)
        yAxis(*m_right, rLow, rHigh, true);

    // The series, clipped to the plot area.
    svg += "<g clip-path=\"url(#" + clip + ")\" fill=\"none\" stroke-width=\"2\">";
    for (const PlotSeries& series : m_series) {
        const bool onRight = series.rightAxis && m_right.has_value();
        const std::string style = " stroke=\"" + series.colour + "\"" + (series.dashed ? " stroke-dasharray=\"6 4\"" : "");
        const std::string title = "<title>" + MarkupText::Escaped(series.label) + "</title>";
        switch (series.shape) {
        case PlotSeries::Shape::Line: {
            std::string points;
            for (const auto& [x, y] : series.points)
                points += (points.empty() ? "" : " ") + Coordinate(toX(x)) + "," + Coordinate(toY(y, onRight));
            svg += "<polyline class=\"series\" points=\"" + points + "\"" + style + ">" + title + "</polyline>";
            for (const auto& [x, y] : series.points)
                svg += "<circle cx=\"" + Coordinate(toX(x)) + "\" cy=\"" + Coordinate(toY(y, onRight)) + "\" r=\"3\" fill=\"" +
                       series.colour + "\" stroke=\"none\"/>";
            break;
        }
        case PlotSeries::Shape::Levels:
            for (double value : series.values) {
                const std::string y = Coordinate(toY(value, onRight));
                svg += "<line class=\"series\" x1=\"" + std::to_string(left) + "\" y1=\"" + y + "\" x2=\"" +
                       std::to_string(right) + "\" y2=\"" + y + "\"" + style + ">" + title + "</line>";
            }
            break;
        case PlotSeries::Shape::Crossings:
            for (double value : series.values) {
                const std::string x = Coordinate(toX(value));
                svg += "<line class=\"series\" x1=\"" + x + "\" y1=\"" + std::to_string(top) + "\" x2=\"" + x + "\" y2=\"" +
                       std::to_string(bottom) + "\"" + style + ">" + title + "</line>";
            }
            break;
        }
    }
    svg += "</g></svg>";
    return svg;
}
