// The screen-saver build's control hints.
#include "render/render.h"
#include "shell/shell.h"

namespace korvat {

void saverHints(Game& g) {
    if (g.world.mo != kModeGame) return;
    ++g.shell.passes;
    const char* hint = nullptr;
    switch (g.shell.passes) {
        case 20: hint = "pfeiltasten zum steuern verwenden"; break;
        case 2000: hint = " ctrl zum feuern druecken"; break;
        case 4000: hint = " tasten 1 - 5 zum w\xe4hlen der waffen"; break;
        case 6000: hint = "shift-taste druecken um  phaser zu benutzen"; break;
        case 8000: hint = "Leertaste druecken , um Nachbrenner zu aktivieren  "; break;
        default: return;
    }
    guard([&] { newmessage(g, hint, true); });
}

}  // namespace korvat
