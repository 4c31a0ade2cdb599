#include "SafeArray.h"
