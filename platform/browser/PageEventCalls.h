#pragma once
// The calls a page's handler attribute makes: each window.external.CallEventHandler(id, 'Event')
// in it, in order. Nothing else of the script is read.
#include <string>
#include <vector>

struct PageEventCall {
    long id = 0;
    std::wstring event;
};

std::vector<PageEventCall> ParsePageEventCalls(const std::wstring& handler);
