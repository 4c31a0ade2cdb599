/*
 * Keeps parameter values by id in two maps, one for the offline kind and one shared by the two
 * other kinds. Each public method has SelectCacheMap turn the kind into a map and answers
 * E_INVALIDARG when there is none. SetParamToCache stores its own copy of the value beside flags
 * and a stamp, GetParamFromCache hands out a further copy, and the stamp alone decides what
 * RemoveOutdatedParams drops.
 */
#include "ParamCacheHandler.h"

#include <new>

#include "FDT_Toolkit/include/VqFdtParamFlags.h"
#include "platform/com/HResult.h"

HRESULT CParamCacheHandler::SetParamToCache(LONG kind, ULONG id, VARIANT value, ULONG flags, ULONG stamp)
{
    CacheMap* map = SelectCacheMap(kind);
    RETURN_HR_IF(E_INVALIDARG, map == nullptr);
    auto cached = map->find(id);
    if (cached == map->end()) {
        // Making the map node can throw; the exception is turned into an HRESULT here, before
        // anything has been added.
        try {
            cached = map->try_emplace(id).first;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        SCachedParam& entry = cached->second;
        entry.ulParamId = id;
        entry.ulFlags = flags;
        entry.ulStamp = stamp;
        const HRESULT hr = entry.varValue.Copy(&value);
        // No entry without its value.
        if (FAILED(hr))
            map->erase(cached);
        return hr;
    }
    SCachedParam& entry = cached->second;
    entry.varValue.Clear();
    entry.ulFlags = flags;
    entry.ulStamp = stamp;
    return entry.varValue.Copy(&value);
}

HRESULT CParamCacheHandler::GetParamFromCache(LONG kind, ULONG id, VARIANT* value, ULONG* flags)
{
    RETURN_HR_IF(E_INVALIDARG, value == nullptr);
    // The caller must pass an initialised VARIANT, because its old content is released here, even
    // when the lookup then fails.
    VariantClear(value);
    CacheMap* map = SelectCacheMap(kind);
    RETURN_HR_IF(E_INVALIDARG, map == nullptr);
    auto cached = map->find(id);
    RETURN_HR_IF(E_POINTER, cached == map->end());
    if (flags != nullptr)
        *flags = cached->second.ulFlags;
    return VariantCopy(value, &cached->second.varValue);
}

HRESULT CParamCacheHandler::RemoveParamFromCache(LONG kind, ULONG id)
{
    CacheMap* map = SelectCacheMap(kind);
    RETURN_HR_IF(E_INVALIDARG, map == nullptr);
    RETURN_HR_IF(E_POINTER, map->erase(id) == 0);
    return S_OK;
}

HRESULT CParamCacheHandler::RemoveOutdatedParams(LONG kind, ULONG stamp)
{
    CacheMap* map = SelectCacheMap(kind);
    RETURN_HR_IF(E_INVALIDARG, map == nullptr);
    std::erase_if(*map, [stamp](const CacheMap::value_type& cached) { return cached.second.ulStamp <= stamp; });
    return S_OK;
}

HRESULT CParamCacheHandler::GetCachedParamIDs(LONG kind, ULONG** ids, ULONG* count)
{
    RETURN_HR_IF(E_INVALIDARG, ids == nullptr || count == nullptr);
    *ids = nullptr;
    *count = 0;
    CacheMap* map = SelectCacheMap(kind);
    RETURN_HR_IF(E_INVALIDARG, map == nullptr);
    // An empty map still yields a non-null array of length zero, so the caller has to free it even
    // when the count is 0.
    ULONG* list = new (std::nothrow) ULONG[map->size()];
    RETURN_HR_IF(E_OUTOFMEMORY, list == nullptr);
    ULONG written = 0;
    for (const auto& [id, cached] : *map)
        list[written++] = id;
    *ids = list;
    *count = written;
    return S_OK;
}

CParamCacheHandler::CacheMap* CParamCacheHandler::SelectCacheMap(LONG kind)
{
    switch (kind) {
    case VQFDT_DLG_OFFLINE:
        return &m_mapOffline;
    case VQFDT_DLG_ONLINE:
    case VQFDT_DLG_WRITE_ON_FOCUS_LOSS:
        return &m_mapOnline;
    default:
        return nullptr;
    }
}
