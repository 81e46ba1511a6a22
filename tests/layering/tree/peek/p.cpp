#include "low/detail/c.h"
