/*
 * Defines the shared info level, which starts at the long texts.
 */
#include "instcor/information.h"

namespace instcor {
int information = 1;
}
