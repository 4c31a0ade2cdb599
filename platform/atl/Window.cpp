/*
 * Keeps the resource module handle in one atomic, so threads may set and read it without a lock.
 */
#include "Window.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> g_resourceInstance{nullptr};
}

HINSTANCE AtlGetResourceInstance()
{
    HINSTANCE instance = g_resourceInstance.load();
    return instance ? instance : ::GetModuleHandle(nullptr);
}

void AtlSetResourceInstance(HINSTANCE instance) { g_resourceInstance = instance; }
