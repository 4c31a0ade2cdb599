#pragma once
// Validation and the status word: an edited or reported value judged by the DTM, compared with the value
// the DTM keeps, cached and marked in the tree; a status word carried to the page element that shows
// the parameter (visibility, disabled state, status picture) or to the embedded display control.
#include "platform/browser/MsHtml.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Variant.h"
#include "platform/win/WinTypes.h"

template <class T>
class CValidation {
public:
    // The control's judgement of one parameter after an edit or a change report. A value that cannot be
    // compared with what the DTM keeps counts as changed, so the edit stays cached.
    HRESULT ValidatePageParameter(ULONG id, VARIANT_BOOL* valid);
    // The DTM's verdict on one value: its EDD services on the IDtm given to Init, else the value check of
    // the DTM object; a DTM that can judge neither leaves the value invalid (4).
    virtual HRESULT ValidateParameterValue(VARIANT id, VARIANT value, ULONG* status);
    // The same for an id as a number.
    HRESULT ValidateParameterValue(ULONG id, VARIANT value, ULONG* status)
    {
        return ValidateParameterValue(CComVariant(id), value, status);
    }
    // The control's status word of an entry, carried to the page (the toolkit's for entries 0 to 5).
    HRESULT SetPageParameterStatusByIndex(long index, ULONG status);
    // Editing is allowed: offline, or online with the device connected.
    bool IsEditingAllowed() const;

protected:
    CValidation() = default;
    ~CValidation() = default;

private:
    T& Control() { return static_cast<T&>(*this); }
    const T& Control() const { return static_cast<const T&>(*this); }
    // The shown status picture of an element, by its label or, failing that, by its id.
    void ShowStatusPicture(IHTMLElement* element, long index);
};
