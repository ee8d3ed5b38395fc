// The screen-saver build's control hints.
#include "core/texts.h"
#include "render/render.h"
#include "shell/shell.h"

namespace korvat {

// Counts only calls made in kModeGame and compares the count for equality, so a hint comes up on
// one exact pass and not again while the count runs on.
void saverHints(Game& g) {
    if (g.world.mo != kModeGame) return;
    ++g.shell.passes;
    const char* hint = nullptr;
    switch (g.shell.passes) {
        case 20: hint = N_("Mit den Pfeiltasten steuern"); break;
        // The literal is split because a hex escape takes in every hex digit after it, here the c
        // of "cken".
        case 2000: hint = N_("Strg-Taste dr\xfc" "cken, um zu feuern"); break;
        case 4000: hint = N_("Mit den Tasten 1 bis 5 die Waffe w\xe4hlen"); break;
        case 6000: hint = N_("Shift-Taste dr\xfc" "cken, um den Phaser zu benutzen"); break;
        case 8000: hint = N_("Leertaste dr\xfc" "cken, um den Nachbrenner zu z\xfc" "nden"); break;
        // Leaving here keeps a null hint from reaching newmessage.
        default: return;
    }
    guard([&] { newmessage(g, hint, true); });
}

}  // namespace korvat
