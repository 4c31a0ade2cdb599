#pragma once
// A device whose every text a user or a DTM supplies is a script payload: labels, units, help texts,
// enumerator values and texts, text values, picture paths, localization texts and the device's own
// names. Ids stay numbers, so the menu tree is whole. A payload that runs calls __lumivexRan(N) with its
// own number N, so a detector in the page can tell which one got through.
#include <filesystem>
#include <string>
#include <vector>

struct HostilePayload {
    int number = 0;
    std::string where;    // "menu: VARIABLE label", "device: Parameter name", ...
    std::string text;     // the payload as the device file or menu document holds it (unescaped)
    // False where no page shows the text today (the device file's own names and texts, the tree's hidden
    // root, bit texts of a read-only value, pictures the device lacks, values not yet read from the DTM):
    // the check reports those, and fails only for the texts a page shows.
    bool shown = true;

    // What a written page holds of the payload whatever the escaping: its call.
    std::string Call() const { return "__lumivexRan(" + std::to_string(number) + ")"; }
};

// Writes device.xml and menu.xml into the folder; answers the payloads in the order placed.
std::vector<HostilePayload> WriteHostileDevice(const std::filesystem::path& folder);
