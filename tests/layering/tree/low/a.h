#pragma once
#include "low/detail/c.h"
