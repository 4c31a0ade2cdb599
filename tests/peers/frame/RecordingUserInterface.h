/*
 * Plays the control that a frame opens and keeps a trace of how it was used. Init, SetContainer
 * and PrepareToRelease put their names in a log shared with the test, while the type-information
 * and ActiveX-information calls leave no entry. Arguments are kept in public fields to be checked
 * afterwards, and public answer fields, set beforehand, decide what Init and PrepareToRelease
 * report.
 */
#pragma once
// A user interface for the frame's tests: it answers IDtmActiveXControl and IvqFdtActiveXInfo, writes
// each call into a shared log and answers what the test sets.
#include <memory>
#include <string>
#include <vector>

#include "FDT_Toolkit/interfaces/IDtmActiveXControl.h"
#include "FDT_Toolkit/interfaces/IFdtContainer.h"
#include "FDT_Toolkit/interfaces/IvqFdtActiveXInfo.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

class RecordingUserInterface : public ComObject<IDtmActiveXControl, IvqFdtActiveXInfo> {
public:
    explicit RecordingUserInterface(std::shared_ptr<std::vector<std::wstring>> log) : m_log(std::move(log)) {}
    // The test shares ownership of the log, so this last entry can still be read once the object
    // is gone.
    ~RecordingUserInterface() override { m_log->push_back(L"destroyed"); }

    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        m_log->push_back(L"Init");
        invokeIdGiven = CComBSTR(invokeId).Str();
        functionCallGiven = CComBSTR(functionCall).Str();
        // Kept without a reference of its own: fit for comparing addresses, not for calls once the
        // DTM may be gone.
        dtmGiven = dtm;
        *result = initAnswer;
        // The flag and the HRESULT are set separately, so a test can pair S_OK with VARIANT_FALSE.
        return initResult;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        m_log->push_back(L"PrepareToRelease");
        *result = releaseAnswer;
        return S_OK;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetActiveXInformation(VARIANT, VARIANT*) override { return S_FALSE; }
    HRESULT SetActiveXInformation(VARIANT, VARIANT) override { return S_FALSE; }
    HRESULT SetContainer(IUnknown* container) override
    {
        m_log->push_back(L"SetContainer");
        CComQIPtr<IFdtContainer> frameContainer(container);
        if (!frameContainer)
            return S_FALSE;
        CComBSTR folder;
        schemaPathResult = frameContainer->GetXmlSchemaPath(&folder);
        schemaFolderGiven = folder.Str();
        return S_FALSE;
    }

    VARIANT_BOOL initAnswer = VARIANT_TRUE;
    HRESULT initResult = S_OK;
    VARIANT_BOOL releaseAnswer = VARIANT_TRUE;
    std::wstring invokeIdGiven;
    std::wstring functionCallGiven;
    IDtm* dtmGiven = nullptr;
    // Keeps this value when SetContainer found no IFdtContainer; the return value cannot tell,
    // being S_FALSE either way.
    HRESULT schemaPathResult = E_UNEXPECTED;
    std::wstring schemaFolderGiven;

private:
    std::shared_ptr<std::vector<std::wstring>> m_log;
};
