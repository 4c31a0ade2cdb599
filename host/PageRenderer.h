#pragma once
// Renders a sample device as a user meets it: registers the module, opens the control in the frame with
// the DTM simulator, selects every tree item in turn and writes each page as a complete HTML file, an
// index page in tree order, the tree as text and the pictures the pages show.
#include <ostream>
#include <string>
#include <vector>

#include "RenderOptions.h"
#include "platform/com/HResult.h"

class PageRenderer {
public:
    PageRenderer(RenderOptions options, std::ostream& progress) : m_options(std::move(options)), m_progress(progress) {}

    // false with Error() saying what went wrong.
    bool Run();
    const std::string& Error() const { return m_error; }
    // Where in the code the failure of a refused call began ("file:line: expression (code)"); empty when
    // the failure was not a call's answer or its origin is not known.
    const std::string& FailureOriginText() const { return m_failureOrigin; }
    size_t PagesWritten() const { return m_pagesWritten; }

private:
    bool RenderPages(class FdtFrame& frame, struct HWND__* host, const std::wstring& modulePath,
                     class DtmSimulator& dtm);
    // The output folder is ours: new, empty, or marked by an earlier run, whose files are removed.
    bool PrepareOutFolder();
    // Adds a file (relative to the output folder) to the folder's marker.
    void Written(const std::string& relative);
    void WarnAboutMenuWalk(const std::wstring& menuDocument);
    bool Fail(const std::string& message);
    bool Fail(const std::string& step, HRESULT hr);

    RenderOptions m_options;
    std::ostream& m_progress;
    std::string m_error;
    std::string m_failureOrigin;
    size_t m_pagesWritten = 0;
    std::string m_marker;  // the marker file of the output folder
    std::vector<std::wstring> m_treeLabels;  // the texts of the tree's items, as rendered
};
