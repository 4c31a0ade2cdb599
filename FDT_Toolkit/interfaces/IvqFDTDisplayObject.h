#pragma once
// A display control that shows a whole display object (graph, chart, grid) from the DTM's store.
#include "platform/com/Unknown.h"

struct IvqFdtDataSet;

struct IvqFDTDisplayObject : IUnknown {
    LUMIVEX_INTERFACE_ID(0xC7B9A419, 0xA6ED, 0x49DC, 0x97, 0x4C, 0xEA, 0xD8, 0x53, 0x8D, 0x5B, 0x15);
    using BaseInterface = IUnknown;
    virtual HRESULT Init(IvqFdtDataSet* dataSet, VARIANT_BOOL* ok) = 0;
    // done FALSE: the control did not stop, so the caller releases it.
    virtual HRESULT Stop(VARIANT_BOOL* done) = 0;
    // objectName: the name under which the object was registered with the display-object store.
    virtual HRESULT Bind(VARIANT objectName, VARIANT_BOOL* ok) = 0;
    // eventSink is queried for IvqFDTParamGroupDisplayEvent.
    virtual HRESULT SetItem(ULONG itemId, IUnknown* eventSink, VARIANT_BOOL* ok) = 0;

protected:
    ~IvqFDTDisplayObject() = default;
};
