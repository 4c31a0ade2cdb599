// The host's drawing pieces on their own: texts made safe for a page, and the scales of a plot.
#include <gtest/gtest.h>

#include <cmath>

#include "host/MarkupText.h"
#include "host/SvgPlot.h"

namespace {

// Escaping looks at single characters and doesn't recognise an entity that is already there, so
// "a&amp;b" gains a second "amp;". The control byte 0x01 comes out as U+FFFD, the three bytes EF
// BF BD. The literals are split after a hex escape because a following 'b' or 'C' would be read as
// another hex digit.
TEST(MarkupTextTest, DeviceTextsCannotLeaveTheirPlace)
{
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"m3/h", "m3/h"},
        {"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;"},
        {"\" onmouseover=\"y()", "&quot; onmouseover=&quot;y()"},
        {"' onload='z()", "&#39; onload=&#39;z()"},
        {"a&amp;b", "a&amp;amp;b"},
        {"\xC2\xB0" "C", "\xC2\xB0" "C"},
        {std::string("a\x01" "b", 3), "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.escaped, MarkupText::Escaped(c.text)) << c.text;
}

TEST(MarkupTextTest, AttributesReadBackAsTheSerialiserWroteThem)
{
    // Decimal &#176; and hexadecimal &#xB0; name the same character and give the same two UTF-8
    // bytes, C2 B0.
    const struct {
        std::string written;
        std::string text;
    } cases[] = {
        {"Flow &amp; mass", "Flow & mass"},
        {"&lt;b&gt;&quot;&apos;", "<b>\"'"},
        {"&#176;C &#xB0;C", "\xC2\xB0" "C \xC2\xB0" "C"},
        {"a & b", "a & b"},            // no entity: the ampersand stays
        {"&unknown; &#;", "&unknown; &#;"},
        {"&#0; &#x110000;", "&#0; &#x110000;"},  // no character: left as written
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, MarkupText::Unescaped(c.written)) << c.written;
}

TEST(MarkupTextTest, OnlyPlainColoursAreTaken)
{
    // Three spellings are taken, with 0x, with # or bare, and come out as # and six lower-case
    // digits. Anything else gives an empty string, including four digits, a colour name or a digit
    // 'g'.
    const struct {
        std::wstring written;
        std::string colour;
    } cases[] = {
        {L"0xFF0000", "#ff0000"}, {L"#008000", "#008000"}, {L"00ff7F", "#00ff7f"},
        {L"red", ""},             {L"0xFF00", ""},         {L"#12345g", ""},
        {L"red;x:url(javascript:z())", ""}, {L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour, MarkupText::Colour(c.written));
}

TEST(MarkupTextTest, NumbersReadAsPeopleWriteThem)
{
    // A value as small as 1e-13 prints as 0, 2.5e8 changes to exponent form, and NAN and INFINITY
    // become a question mark.
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {12.75, "12.75"}, {-50, "-50"}, {3460, "3460"}, {50000, "50000"}, {0.001, "0.001"},
        {1e-13, "0"},     {2.5e8, "2.500e+08"}, {NAN, "?"}, {INFINITY, "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, MarkupText::Number(c.value)) << c.value;
}

TEST(SvgPlotTest, TicksFallOnRoundStepsWithinTheRange)
{
    // Ticks are multiples of the step, not offsets from the low end: -50 to 50 with step 20 starts
    // at -40, and 1.4 to 7 with step 2 gives 2, 4, 6. A range that is empty, reversed or NAN has
    // no ticks.
    const struct {
        double low, high;
        std::vector<double> ticks;
    } cases[] = {
        {0, 5, {0, 1, 2, 3, 4, 5}},
        {-50, 50, {-40, -20, 0, 20, 40}},
        {0, 50000, {0, 10000, 20000, 30000, 40000, 50000}},
        {1.4, 7, {2, 4, 6}},
        {-0.6, 0, {-0.6, -0.4, -0.2, 0}},
        {0.1, 0.35, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35}},
        {0, 0, {}},
        {1, -1, {}},
        {0, NAN, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = SvgPlot::Ticks(c.low, c.high);
        // The sizes must agree before the loop below, which uses one index for both vectors.
        ASSERT_EQ(c.ticks.size(), ticks.size()) << c.low << ".." << c.high;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(c.ticks[i], ticks[i], 1e-9) << c.low << ".." << c.high;
    }
}

TEST(SvgPlotTest, AnAxisShowsItsOwnLimitsElseTheDataWithAMargin)
{
    const auto axis = [](std::optional<double> min, std::optional<double> max) {
        PlotAxis made;
        made.min = min;
        made.max = max;
        return made;
    };
    // Data from 0 to 10 spans 10, so the margin is 1 and the range -1 to 11. With the minimum
    // fixed at 0 just the upper end moves, giving 0 to 11. No data behaves like 0 to 1 with its
    // margin of 0.1.
    const struct {
        PlotAxis axis;
        std::vector<double> data;
        double low, high;
    } cases[] = {
        {axis(0.0, 5.0), {1, 9}, 0, 5},           // the axis' limits, whatever the data
        {axis({}, {}), {0, 10}, -1, 11},          // the data with a tenth of its span
        {axis(0.0, {}), {0, 10}, 0, 11},
        {axis({}, {}), {4}, 3, 5},                 // one value: around it
        {axis({}, {}), {}, -0.1, 1.1},             // no data
        {axis(5.0, 5.0), {}, 4, 6},               // limits that make no span
        {axis(7.0, 1.0), {}, 1, 7},                // limits written the wrong way round
    };
    for (const auto& c : cases) {
        const auto [low, high] = SvgPlot::Range(c.axis, c.data);
        EXPECT_NEAR(c.low, low, 1e-9);
        EXPECT_NEAR(c.high, high, 1e-9);
    }
}

TEST(SvgPlotTest, TheDrawingEscapesItsTextsAndKeepsLinesToThePlot)
{
    PlotAxis x{"<x>", "m\"m", -50.0, 50.0};
    PlotAxis y{"Velocity", "m/s", 0.0, 5.0};
    SvgPlot plot(x, y);
    PlotSeries line;
    line.label = "<script>";
    line.colour = "#008000";
    line.points = {{-50, 1.2}, {0, 2.4}, {50, 1.1}};
    plot.Add(line);
    // The last argument ends up in the clip path's id, clip-7, which the lines refer to by
    // url(#clip-7).
    const std::string svg = plot.Svg(720, 300, "7");
    EXPECT_NE(std::string::npos, svg.find(">&lt;x&gt; [m&quot;m]</text>")) << svg;
    EXPECT_NE(std::string::npos, svg.find(">Velocity [m/s]</text>"));
    EXPECT_NE(std::string::npos, svg.find("<title>&lt;script&gt;</title>"));
    EXPECT_EQ(std::string::npos, svg.find("<script"));
    EXPECT_NE(std::string::npos, svg.find("clip-path=\"url(#clip-7)\""));
    EXPECT_NE(std::string::npos, svg.find("points=\"70,"));  // the first point on the left edge of the plot
}

}  // namespace
