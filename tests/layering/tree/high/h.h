#pragma once
#include "low/a.h"
#include <vector>
#include "local.h"
