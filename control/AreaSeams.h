#pragma once
// The seams of the areas still to come: the operations the landed areas call on them, each with the
// minimal answer of a page without such content, and the flags the Parts give those areas. Each
// operation and flag moves into its area's folder when that area lands; tests replace the operations in
// a derived class to watch the calls.
#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinTypes.h"

template <class T>
class CAreaSeams {
public:
    // The item of the timed method call a display control asked for.
    ULONG MethodItemId() const { return m_nMethodItemId; }
    // Validation: the status word of a value for a parameter, as the DTM judges it.
    virtual HRESULT ValidateParameterValue(ULONG id, VARIANT value, ULONG* status);
    // Tree status, online state.
    virtual HRESULT InitializeStatus();
    virtual HRESULT UpdateTreeStatus();
    virtual HRESULT SetOnlineParameterStatus();
    // The next document shows the page again although its text did not change, and a document that
    // arrives does not touch the tree (DTM message handler).
    bool ForcesRedisplay() const { return m_bForceRedisplay; }
    void SetForceRedisplay(bool force) { m_bForceRedisplay = force; }
    bool KeepsTree() const { return m_bKeepTree; }
    void SetKeepTree(bool keep) { m_bKeepTree = keep; }
    // Ends the timed method call of the page events (its timer on the dialog window, if any).
    void EndTimedMethodCall(HWND dialog);
    // The timed method call's calls still to make and its request's data, as a control asked for them.
    ULONG MethodRepeats() const { return m_nMethodRepeats; }
    const CComVariant& MethodData() const { return m_varMethodData; }

protected:
    CAreaSeams() = default;
    ~CAreaSeams() = default;

private:
    T& Control() { return static_cast<T&>(*this); }

    bool m_bForceRedisplay = false;
    bool m_bKeepTree = false;
    UINT_PTR m_nMethodTimer = 0;
    ULONG m_nMethodRepeats = 0;
    ULONG m_nMethodItemId = 0;
    ULONG m_nMethodRequester = 0;
    CComVariant m_varMethodData;
};
