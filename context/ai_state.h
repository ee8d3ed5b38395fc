// State of the computer opponents. Written by ai/.
#pragma once

#include "core/numbers.h"

namespace korvat {

struct AiState {
    Integer aiturn;      // slot whose attack decision runs at the next call of Ki
    Integer enemyscan;   // rotating cursor of the enemy scan
    Integer prey;        // slot that enemy ships fall back on when their target is not valid
};

}  // namespace korvat
