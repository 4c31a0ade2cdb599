#include "OleAuto.h"
