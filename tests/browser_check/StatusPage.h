#pragma once
// The fields of the browser check's status page: what the device holds, what a user types into each,
// and what the field's status picture, its title and the field's background then are. Shared by the
// program that makes the page and the check that shows it.

struct StatusPageField {
    const char* name;
    const char* label;
    unsigned valueObject;
    const char* deviceValue;
    const char* typed;  // null: left as the device reported it
    const char* picture;
    const char* title;
    const char* background;
};

// Every value is limited to 0..10.
inline constexpr StatusPageField kStatusPageFields[] = {
    {"level", "Level", 1, "2.5", "11", "221", "Invalid Value: 11", "white"},
    {"setpoint", "Setpoint", 2, "4", "6.5", "223", "Value modified.", "yellow"},
    {"flow", "Flow", 3, "3", nullptr, "220", "", "white"},
};
