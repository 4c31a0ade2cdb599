#include "ComVariant.h"
