#pragma once
// A display-event sink for the controls' tests: it keeps each event and answers what the test sets.
#include <vector>

#include "FDT_Toolkit/interfaces/IvqFDTParamGroupDisplayEvent.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComVariant.h"

class RecordingEventSink : public ComObject<IvqFDTParamGroupDisplayEvent> {
public:
    struct Event {
        LONG controlId;
        LONG kind;
        CComVariant data;
    };

    HRESULT OnDisplayEvent(LONG controlId, LONG kind, VARIANT data) override
    {
        events.push_back(Event{controlId, kind, CComVariant(data)});
        return answer;
    }

    std::vector<Event> events;
    HRESULT answer = S_OK;
};
