#include "shell/game.h"

namespace korvat {


}  // namespace korvat
