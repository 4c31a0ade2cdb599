#pragma once
// The module's own resources (resources.txt), registered on first use.
#include "ModuleResources.h"

HMODULE LumivexResourceModule();
