// Every quoted #include of the system's own folders, checked against the layer table: platform <-
// FDT_Toolkit/values <- FDT_Toolkit/interfaces <- FDT_Toolkit/include <- control; peers/ sees platform/
// and the interfaces only; host/ ties them. Every library publishes the source root, so the include
// roots alone would let a wrong arrow compile; this test is what refuses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    std::string_view folder;
    std::vector<std::string_view> sees;
};

// Longest folder first where one holds another. A folder sees itself; tests/, bench/ and fuzz/ reach into
// whatever they exercise and are not in the table.
const std::vector<Layer>& LayerTable()
{
    static const std::vector<Layer> table = {
        {"platform/", {"platform/"}},
        {"FDT_Toolkit/values/", {"platform/", "FDT_Toolkit/values/"}},
        {"FDT_Toolkit/interfaces/", {"platform/", "FDT_Toolkit/values/", "FDT_Toolkit/interfaces/"}},
        {"FDT_Toolkit/include/",
         {"platform/", "FDT_Toolkit/values/", "FDT_Toolkit/interfaces/", "FDT_Toolkit/include/"}},
        {"FDT_Toolkit/toolkit/",
         {"platform/", "FDT_Toolkit/values/", "FDT_Toolkit/interfaces/", "FDT_Toolkit/include/",
          "FDT_Toolkit/toolkit/"}},
        {"resources/", {"platform/", "resources/"}},
        {"control/",
         {"platform/", "FDT_Toolkit/values/", "FDT_Toolkit/interfaces/", "FDT_Toolkit/include/", "resources/",
          "control/"}},
        {"peers/", {"platform/", "FDT_Toolkit/interfaces/", "peers/"}},
        {"host/",
         {"platform/", "FDT_Toolkit/values/", "FDT_Toolkit/interfaces/", "FDT_Toolkit/include/", "resources/",
          "control/", "peers/", "host/"}},
    };
    return table;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

const Layer* LayerOf(std::string_view path)
{
    for (const Layer& layer : LayerTable()) {
        if (StartsWith(path, layer.folder))
            return &layer;
    }
    return nullptr;
}

// Whether a file at `from` (relative to the source root) may include the header at `to` (likewise).
// Files outside the table, and headers outside the system's folders (libraries, generated files), pass.
bool IncludeAllowed(std::string_view from, std::string_view to)
{
    const Layer* source = LayerOf(from);
    if (source == nullptr || LayerOf(to) == nullptr)
        return true;
    return std::any_of(source->sees.begin(), source->sees.end(),
                       [&](std::string_view folder) { return StartsWith(to, folder); });
}

fs::path SourceRoot()
{
    const char* root = std::getenv("LUMIVEX_SOURCE_DIR");
    return fs::path(root != nullptr ? root : LUMIVEX_TEST_SOURCE_DIR);
}

// The header a quoted include names, relative to the source root, as the compiler finds it: beside the
// including file first, then from the root that every library publishes.
std::string ResolveInclude(const fs::path& root, const std::string& from, const std::string& written)
{
    const fs::path beside = (fs::path(from).parent_path() / written).lexically_normal();
    if (fs::exists(root / beside))
        return beside.generic_string();
    return fs::path(written).lexically_normal().generic_string();
}

struct Include {
    std::string from;
    std::string to;
    int line;
};

std::vector<Include> QuotedIncludes(const fs::path& root)
{
    static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> found;
    for (const Layer& layer : LayerTable()) {
        const fs::path folder = root / std::string(layer.folder);
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string from = fs::relative(entry.path(), root).generic_string();
            if (LayerOf(from) != &layer)
                continue;
            std::ifstream file(entry.path());
            std::string text;
            std::smatch match;
            for (int line = 1; std::getline(file, text); ++line) {
                if (std::regex_search(text, match, includeLine))
                    found.push_back({from, ResolveInclude(root, from, match[1].str()), line});
            }
        }
    }
    return found;
}

TEST(IncludeLayersTest, TableAllowsDownwardArrowsAndRefusesTheOthers)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"platform/browser/ResourceUrl.cpp", "platform/win/ModuleResources.h", true},
        {"platform/browser/ResourceUrl.cpp", "resources/LumivexResources.h", false},
        {"platform/com/Bstr.h", "FDT_Toolkit/values/FdtText.h", false},
        {"FDT_Toolkit/values/HTMLResourceText.h", "platform/win/ModuleResources.h", true},
        {"FDT_Toolkit/values/FdtText.cpp", "FDT_Toolkit/interfaces/IDtm.h", false},
        {"FDT_Toolkit/interfaces/IDtm.h", "FDT_Toolkit/values/FdtVariant.h", true},
        {"FDT_Toolkit/interfaces/IDtm.h", "FDT_Toolkit/include/SParamEntry.h", false},
        {"FDT_Toolkit/include/VqFdtBaseActiveXImpl.h", "FDT_Toolkit/interfaces/IvqFdtActiveX2.h", true},
        {"FDT_Toolkit/include/VqFdtBaseActiveXImpl.h", "control/LumivexCtrl.h", false},
        {"FDT_Toolkit/include/VqFdtBaseActiveXImpl.h", "peers/dtm/DtmSimulator.h", false},
        {"FDT_Toolkit/toolkit/SParamEntry.cpp", "FDT_Toolkit/include/SParamEntry.h", true},
        {"control/page/HtmlView.cpp", "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h", true},
        {"control/page/HtmlView.cpp", "resources/LumivexResources.h", true},
        {"control/LumivexDialog.cpp", "peers/controls/StatusBarControl.h", false},
        {"control/module/LumivexModule.cpp", "host/PageRenderer.h", false},
        {"peers/dtm/DtmSimulator.cpp", "FDT_Toolkit/interfaces/IvqFdtDataSet.h", true},
        {"peers/dtm/DtmSimulator.cpp", "FDT_Toolkit/values/FdtText.h", false},
        {"peers/frame/FdtFrame.cpp", "FDT_Toolkit/include/VqFdtTreeActiveXImpl.h", false},
        {"peers/frame/FdtFrame.cpp", "control/LumivexCtrl.h", false},
        {"resources/LumivexResources.h", "platform/win/ModuleResources.h", true},
        {"resources/LumivexResources.h", "control/LumivexConstants.h", false},
        {"host/PageRenderer.cpp", "peers/frame/FdtFrame.h", true},
        {"host/PageRenderer.cpp", "control/module/LumivexClassIds.h", true},
        // Outside the table: tests reach into any layer; library headers belong to no layer.
        {"tests/control/PageTestControl.h", "peers/dtm/DtmSimulator.h", true},
        {"platform/msxml/XmlDocument.cpp", "libxml/tree.h", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncludeAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(IncludeLayersTest, IncludeBesideTheFileResolvesBeforeTheRoot)
{
    const fs::path root = SourceRoot();
    EXPECT_EQ(ResolveInclude(root, "platform/win/WindowResources.cpp", "WindowResources.h"),
              "platform/win/WindowResources.h");
    EXPECT_EQ(ResolveInclude(root, "control/page/HtmlView.cpp", "control/LumivexCtrl.h"), "control/LumivexCtrl.h");
    EXPECT_EQ(ResolveInclude(root, "control/page/HtmlView.cpp", "../LumivexConstants.h"),
              "control/LumivexConstants.h");
}

TEST(IncludeLayersTest, EveryIncludeOfTheTreeKeepsToTheTable)
{
    const std::vector<Include> includes = QuotedIncludes(SourceRoot());
    // A tree read as empty would pass without checking anything.
    ASSERT_FALSE(includes.empty());
    for (const Include& include : includes)
        EXPECT_TRUE(IncludeAllowed(include.from, include.to))
            << include.from << ":" << include.line << " includes " << include.to;
}

}  // namespace
