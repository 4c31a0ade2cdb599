#pragma once
// Makes the stand-in controls creatable through CoCreateInstance under the class ids of
// ControlClassIds.h, as a host creates the controls that a page or a dialog names.
#include "ControlClassIds.h"

void RegisterPeerControlClasses();
void RevokePeerControlClasses();
