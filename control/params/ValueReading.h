#pragma once
// Reading values: a shown page is filled from the DTM's data set and, online while the device is
// connected and the page's node is online, from the device with one transfer request that the DTM
// answers value by value. Edits waiting in the change cache always win over what is read.
#include <vector>

#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CValueReading {
public:
    // The page's REFRESH actions, the cached changes, then the values from the data set or the device;
    // with start, the cyclic update is handed to the worker once the control is idle.
    virtual HRESULT UpdateDisplayParameter(IXMLDOMNode* page, bool startCyclicUpdate);
    // Every entry shown from the data set, a cached edit in place of its value. E_INVALIDARG without a DTM.
    HRESULT GetAllParamsFromDataSet();
    // The control's GetAllParamsFromDevice. Online: the data-set values first on a new page, then one
    // request for the device values of the entries that are neither cached nor read periodically.
    // E_INVALIDARG without a DTM, E_UNEXPECTED when the dialog is not online.
    HRESULT RequestDeviceValues();
    // The value attributes of the node's VALUE elements shown in the page (and, for members of a larger
    // value object, stored in the data set).
    virtual HRESULT DisplayDocumentValues(IXMLDOMNode* node, ULONG groupId, bool prepare);
    // The device transfer request: [invoke id, VT_ARRAY|VT_UI4 ids, VT_BOOL read].
    HRESULT MakeDeviceTransferRequest(const std::vector<ULONG>& ids, bool read, VARIANT* request);

    // The next online update reads the device.
    bool ReadsDevice() const { return m_bReadDevice; }
    void SetReadDevice(bool read) { m_bReadDevice = read; }
    // A values-shown notification was posted while a page was built.
    bool ValuesShownPosted() const { return m_bValuesShownPosted; }
    void SetValuesShownPosted(bool posted) { m_bValuesShownPosted = posted; }

protected:
    CValueReading() = default;
    ~CValueReading() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    // A PRE_EDIT action that the DTM refuses leaves the entry read-only for this page.
    void RunPreEditAction(ULONG index);

    bool m_bReadDevice = true;
    bool m_bValuesShownPosted = false;
};
