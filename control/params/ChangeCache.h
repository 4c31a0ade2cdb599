#pragma once
// The control's change cache for its whole life: the edits waiting for Apply and the values the DTM
// reported, kept apart for the offline and the online dialog types; marking them again on a new page and
// dropping those of a dialog type that is left.
#include "control/params/ParamCacheHandler.h"
#include "platform/win/WinTypes.h"

template <class T>
class CChangeCache {
public:
    CParamCacheHandler& ChangeCache() { return m_changeCache; }
    // Every id cached under the current dialog type shows its cached status word again.
    virtual HRESULT RemarkCachedEdits();
    // Drops the cached entries of the dialog type up to the stamp (0x400: all of them).
    virtual HRESULT RemoveOutdatedCachedChanges(LONG dialogType, ULONG bound);

protected:
    CChangeCache() = default;
    ~CChangeCache() = default;

private:
    T& Control() { return static_cast<T&>(*this); }

    CParamCacheHandler m_changeCache;
};
