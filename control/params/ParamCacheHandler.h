#pragma once
// The change cache: edited values waiting for Apply, and the values the DTM reported, by parameter id.
// The offline dialog keeps its own map; the online and write-on-focus-loss dialogs share the other, so
// that switching between offline and online pages keeps each side's edits apart. The map is chosen by a
// kind, which callers pass as the current dialog type; any kind but 2, 4 and 8 reaches no map and every
// operation answers E_INVALIDARG.
#include <map>

#include "SCachedParam.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"

class CParamCacheHandler {
public:
    using CacheMap = std::map<ULONG, SCachedParam>;

    CParamCacheHandler() = default;
    virtual ~CParamCacheHandler() = default;
    CParamCacheHandler(const CParamCacheHandler&) = delete;
    CParamCacheHandler& operator=(const CParamCacheHandler&) = delete;

    // A new id gets an entry with a copy of the value; a cached id has its value, flags and stamp
    // replaced. The result is that of copying the value; E_OUTOFMEMORY when no entry can be made.
    virtual HRESULT SetParamToCache(LONG kind, ULONG id, VARIANT value, ULONG flags, ULONG stamp);
    // E_INVALIDARG without the out value (which is emptied first otherwise); E_POINTER when the id is not
    // cached; else a copy of the value and its flags (flags may be null). A result that is no failure means
    // that the parameter is cached.
    virtual HRESULT GetParamFromCache(LONG kind, ULONG id, VARIANT* value, ULONG* flags);
    // S_OK when the entry was removed, E_POINTER when the id is not cached.
    virtual HRESULT RemoveParamFromCache(LONG kind, ULONG id);
    // Removes every entry whose stamp is at most the given one: with 1 the reported values go and the
    // edits stay, with 0x400 both go.
    virtual HRESULT RemoveOutdatedParams(LONG kind, ULONG stamp);
    // A new array (the caller frees it with delete[]) of every cached id of the kind's map in ascending
    // order, the order in which Apply writes them, and its count; E_OUTOFMEMORY when it cannot be made.
    virtual HRESULT GetCachedParamIDs(LONG kind, ULONG** ids, ULONG* count);

protected:
    // The map of a kind, or none.
    CacheMap* SelectCacheMap(LONG kind);

private:
    CacheMap m_mapOffline;
    CacheMap m_mapOnline;
};
