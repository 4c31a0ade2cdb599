#pragma once
// File names that outside texts (localisation documents, help references) give for files of the resource
// folder.
#include <string_view>

// True when the name, taken relative to the resource folder, stays inside it: not empty, not absolute, no
// drive, no ".." step (either separator counts).
bool IsNameInsideResourceFolder(std::wstring_view name);
