#pragma once
// The module's own resources (resources.txt), registered on first use.
#include "platform/win/ModuleResources.h"

HMODULE LumivexResourceModule();
