#pragma once
// The registrar: runs a registry script, registering (writing its keys and values) or unregistering
// (removing them). Script form, one hive block after another:
//   HKCR { [NoRemove|ForceRemove|Delete] name [= s 'text' | = d 'number' | = b 'hex'] [{ ... }]
//          val name = s 'text' ... }
// NoRemove keys are never removed, ForceRemove keys are replaced whole on registration and removed whole
// on unregistration, Delete keys are removed on registration; other keys are removed when nothing is
// left below them. %NAME% is replaced by the value added for NAME, %% by %. Texts are quoted with ',
// a quote inside written twice.
#include <map>
#include <string>
#include <string_view>

#include "platform/com/HResult.h"

// A script that does not parse, or names a replacement nobody added.
constexpr HRESULT REGISTRY_SCRIPT_E_SYNTAX = MakeHResult(0x8007000Du);  // ERROR_INVALID_DATA

class RegistryScript {
public:
    void AddReplacement(const std::wstring& key, const std::wstring& value) { m_replacements[key] = value; }
    // Parses first, so a broken script changes nothing; a failure on the way leaves what was written.
    HRESULT Run(std::wstring_view script, bool registering) const;

private:
    HRESULT Replace(std::wstring_view script, std::wstring* result) const;
    std::map<std::wstring, std::wstring> m_replacements;
};
