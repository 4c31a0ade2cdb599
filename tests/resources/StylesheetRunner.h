#pragma once
// Applies one of the module's page stylesheets to a page document with libxslt, the way the
// document layer does, and hands back the serialized output.
#include <optional>
#include <string>

struct StylesheetResult {
    bool ok = false;
    std::string output;  // serialized result, or the error text when !ok
};

StylesheetResult ApplyStylesheetFile(const std::string& stylesheetPath, const std::string& documentPath);
StylesheetResult ApplyStylesheetText(const std::string& stylesheetPath, const std::string& documentText);

// Path of a file in the source tree (LUMIVEX_SOURCE_DIR, else the compiled-in source folder).
std::string SourcePath(const std::string& relative);
