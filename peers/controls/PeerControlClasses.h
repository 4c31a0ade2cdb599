#pragma once
// Makes the stand-in controls creatable through CoCreateInstance under the class ids of
// FDT_Toolkit/interfaces/ControlClassIds.h, as a host creates the controls that a page or a dialog names.
#include "FDT_Toolkit/interfaces/ControlClassIds.h"

void RegisterPeerControlClasses();
void RevokePeerControlClasses();
