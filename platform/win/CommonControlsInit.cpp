// The common controls are registered with the other system classes; initialising them only checks.
#include "CommonControls.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) { return init != nullptr ? TRUE : FALSE; }
void InitCommonControls() {}
