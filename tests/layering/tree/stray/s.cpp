#include "loose/x.h"
