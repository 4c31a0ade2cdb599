#include "WideFormat.h"
