#pragma once
// Old long- and intermediate-period channel codes renamed to the codes the
// output header carries: LPZ/LPN/LPE become LHZ/LHN/LHE, IPZ/IPN/IPE become
// BHZ/BHN/BHE. Only the first three characters change.
#include "freeform/fixed_text.h"

namespace instcor {

void equiv(freeform::fixed_text<8>& channel);

}  // namespace instcor
