/*
 * Keeps a process-wide, mutex-guarded map from class id to creator function, and creates objects
 * by looking up the id and calling what was registered.
 */
#include "ComCreate.h"

#include <map>
#include <mutex>

namespace {

struct ComClassRegistry {
    std::mutex lock;
    std::map<CLSID, ComClassCreator> creators;
};

// Built on first use, so layers may register from their own static initialisers.
ComClassRegistry& Registry()
{
    static ComClassRegistry registry;
    return registry;
}

}  // namespace

void RegisterComClass(REFCLSID clsid, ComClassCreator creator)
{
    ComClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.creators[clsid] = std::move(creator);
}

void RevokeComClass(REFCLSID clsid)
{
    ComClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.creators.erase(clsid);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    RETURN_HR_IF(E_POINTER, object == nullptr);
    *object = nullptr;
    // One bit of any server kind is enough, and the lookup ignores which: a request for
    // CLSCTX_LOCAL_SERVER alone still runs the registered creator.
    RETURN_HR_IF(E_INVALIDARG, (context & (CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)) == 0);

    ComClassCreator creator;
    {
        ComClassRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.creators.find(clsid);
        if (found == registry.creators.end())
            return REGDB_E_CLASSNOTREG;
        // Copied so that the function stays alive during the call even if RevokeComClass or a new
        // registration drops the map's entry.
        creator = found->second;
    }
    // Called outside the lock: a creator may create further objects.
    return creator(outer, riid, object);
}
