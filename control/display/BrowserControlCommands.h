#pragma once
// What every embedded control of the shown page is told at once: the device's tag, type, picture and
// manufacturer, the result of a method a control asked for, and the language. The four device texts are
// kept here; each new one reaches every control the moment it is displayed.
#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Unknown.h"

template <class T>
class CBrowserControlCommands {
public:
    // One of the operations below, run on one embedded control (which may be none).
    using BrowserControlOperation = void (CBrowserControlCommands::*)(IDispatch* control);

    // Runs the operation on every OBJECT of the shown page, in document order.
    HRESULT CallFunctionOnBrowserControls(BrowserControlOperation operation);
    // Each does nothing for a control that is no parameter-group display.
    void SetTagOnControl(IDispatch* control);
    void SetDeviceTypeOnControl(IDispatch* control);
    void SetDevicePictureOnControl(IDispatch* control);
    void SetManufacturerOnControl(IDispatch* control);
    void SetMethodResultOnControl(IDispatch* control);
    // The last steps of showing a page: the four device texts, one walk each.
    virtual HRESULT CallDeviceTextsOnBrowserControls();
    // The control's DisplayParameterByID: a device text is kept and sent to every control before the value
    // is shown as the page shows values by id.
    HRESULT DisplayParameterWithDeviceTexts(ULONG id, VARIANT value);
    // The language to every control that takes it; the answer of the last one told.
    HRESULT TranslateBrowserControls();

    const CComBSTR& Tag() const { return m_bstrTag; }
    const CComBSTR& DeviceType() const { return m_bstrDeviceType; }
    const CComBSTR& DevicePicture() const { return m_bstrDevicePicture; }
    const CComBSTR& Manufacturer() const { return m_bstrManufacturer; }

protected:
    CBrowserControlCommands() = default;
    ~CBrowserControlCommands() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    void SetTextOnControl(IDispatch* control, LONG code, const CComBSTR& text);

    CComBSTR m_bstrTag;
    CComBSTR m_bstrDeviceType;
    CComBSTR m_bstrDevicePicture;
    CComBSTR m_bstrManufacturer;
};
