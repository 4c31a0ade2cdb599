#pragma once
// The URLs the browser may reach: "about:blank", and "res://" + the full file path of a registered
// module + "/" [type "/"] name, where the type is RT_HTML when left out and "#123" or "123" is a number.
#include <string>

enum class ResourceUrlAnswer { Blank, Found, Missing, NotAllowed };

ResourceUrlAnswer ResolveBrowserUrl(const std::wstring& url, std::string* content);
