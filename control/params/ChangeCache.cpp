// The control's change cache.
#include "control/LumivexCtrl.h"

#include <memory>

// Works on the entries cached for a dialog type: one method puts their stored status words back on
// the parameters, passing over id 0 and unreadable entries, the other drops entries by stamp.
template <class T>
HRESULT CChangeCache<T>::RemarkCachedEdits()
{
    const LONG dialogType = Control().GetDialogType();
    ULONG* ids = nullptr;
    ULONG count = 0;
    RETURN_IF_FAILED(m_changeCache.GetCachedParamIDs(dialogType, &ids, &count));
    // The caller frees the id list, hence the owner before the loop.
    const std::unique_ptr<ULONG[]> owned(ids);
    for (ULONG i = 0; i < count; ++i) {
        if (ids[i] == 0)
            continue;
        CComVariant value;
        ULONG flags = 0;
        if (SUCCEEDED(m_changeCache.GetParamFromCache(dialogType, ids[i], &value, &flags)))
            Control().SetParameterStatusByID(ids[i], flags);
    }
    return S_OK;
}

template <class T>
HRESULT CChangeCache<T>::RemoveOutdatedCachedChanges(LONG dialogType, ULONG bound)
{
    return m_changeCache.RemoveOutdatedParams(dialogType, bound);
}

template class CChangeCache<CLumivexCtrl>;
