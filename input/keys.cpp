// The key layout, the key queries and the text entry.
#include "input/input.h"
#include "core/texts.h"
#include "net/packet.h"

#include <string>

namespace korvat {

// The table is read in two ways: keycode is looked up by action, keyname is filled by key code.
// Rebinding an action therefore changes its keycode and leaves the names alone. The order matters:
// defaults first, then the pad commands lose their key, then the kept bindings replace what is
// left.
void initkeylayout(Game& g) {
    auto& kl = g.input.keylayout;
    for (int i = 0; i < 256; ++i) {
        kl[i].isjoy = false;
        kl[i].keycode = i;
        kl[i].keyname.assign(1, static_cast<char>(static_cast<unsigned char>(i)));
    }
    kl[kVkTab].keyname = N_("Tab-Taste");
    kl[kVkReturn].keyname = N_("Return-Taste");
    kl[kVkShift].keyname = N_("Shift-Taste");
    kl[kVkControl].keyname = N_("Strg-Taste");
    kl[kVkSpace].keyname = N_("Leertaste");
    kl[kVkLeft].keyname = N_("Pfeiltaste links");
    kl[kVkUp].keyname = N_("Pfeiltaste oben");
    kl[kVkRight].keyname = N_("Pfeiltaste rechts");
    kl[kVkDown].keyname = N_("Pfeiltaste unten");
    kl[kVkEscape].keyname = N_("Esc-Taste");
    kl[kVkBack].keyname = N_("R\xfc" "cktaste");
    // Relies on the twelve function key codes being consecutive: f = 11 names the entry kVkF1 + 11
    // "F12".
    for (int f = 0; f < 12; ++f) kl[size_t(kVkF1 + f)].keyname = "F" + std::to_string(f + 1);
    // The gamepad's own commands have no key.
    for (int a : {kActMissiles, kActNextWeapon, kActPrevWeapon}) kl[size_t(a)].keycode = 0;
    // The keys the player bound before, as the settings file kept them.
    for (int a = 1; a < 256; ++a) {
        // A kept value outside 1..255 leaves the default in place, and padOnlyAction keeps a
        // stored key from undoing the zero set above.
        const int k = g.input.keptkeys[size_t(a)];
        if (k > 0 && k <= 255 && !padOnlyAction(a)) kl[size_t(a)].keycode = k;
    }
    // The typed text never grows beyond 20 characters; keep its room from the start.
    g.input.typedtext.reserve(32);
}

void keyevent(Game& g, int code, bool down) {
    if (code <= 0 || code > 255) return;
    InputState& in = g.input;
    // Keys typed into a text field are no presses; releasing one still counts.
    if (down && in.field.open) return;
    // Must read the old state before the next line overwrites it. For down, down, up, the first
    // down latches a press, the second finds state 1 and adds nothing, and the up leaves the latch
    // set for takekeypresses.
    if (down && in.keystate[size_t(code)] != 1) in.keydown[size_t(code)] = 1;
    in.keystate[size_t(code)] = down ? 1 : 2;
}

void takekeypresses(Game& g) {
    InputState& in = g.input;
    // Copying before clearing hands a key that went down and up between two ticks to exactly one
    // tick. The copy also overwrites the previous tick's presses, whether or not they were used.
    in.keypressed = in.keydown;
    in.keydown.fill(0);
    in.padpressed = in.paddown;
    in.paddown.fill(0);
}

// Empties just the latches. The key states stay, so a key still held keeps counting for keyheld.
void forgetkeypresses(Game& g) {
    g.input.keydown.fill(0);
    g.input.paddown.fill(0);
}

void padevent(Game& g, int input, bool down) {
    if (input < 0 || input >= kPadInputs) return;
    InputState& in = g.input;
    // The pad knows no separate released state, so zero covers both untouched and let go.
    if (down && !in.padstate[size_t(input)]) in.paddown[size_t(input)] = 1;
    in.padstate[size_t(input)] = down ? 1 : 0;
}

void padaim(Game& g, double x, double y) {
    g.input.padaimx = x;
    g.input.padaimy = y;
}

bool padheld(const Game& g, int input) {
    if (input < 0 || input >= kPadInputs) return false;
    return g.input.padstate[size_t(input)] || g.input.padpressed[size_t(input)];
}

bool padpressed(const Game& g, int input) {
    if (input < 0 || input >= kPadInputs) return false;
    return g.input.padpressed[size_t(input)] != 0;
}

std::string padInputName(int input) {
    // Indexed by input number, so the order is fixed: 0 is "A", 15 is "LT", 16 is "RT". Raising
    // kPadInputs without adding a name would leave a null entry.
    static const char* const kNames[kPadInputs] = {
        "A", "B", "X", "Y", "Back", "Guide", "Start", "L3", "R3", "LB", "RB",
        N_("oben"), N_("unten"), N_("links"), N_("rechts"), "LT", "RT"};
    if (input < 0 || input >= kPadInputs) return {};
    return std::string("Pad ") + tr(kNames[input]);
}

int keystatus(const Game& g, int code) {
    return at(g.input.keystate, code);
}

void releaseKey(Game& g, int code) { at(g.input.keystate, code) = 0; }

bool keyheld(const Game& g, int code) {
    // The second test catches a tap: its state is already 2 when the tick looks, but its latched
    // press is still there.
    return at(g.input.keystate, code) == 1 || at(g.input.keypressed, code) != 0;
}

bool actionheld(const Game& g, int action) {
    const keybinding& b = at(g.input.keylayout, action);
    // The pad is asked before isjoy, which rules out the keyboard binding alone.
    if (padheld(g, at(g.input.padlayout, action))) return true;
    if (b.isjoy) return false;
    // An action with keycode 0 gets no from the keyboard, because keyevent refuses code 0.
    return keyheld(g, b.keycode);
}

bool actionpressed(const Game& g, int action) {
    const keybinding& b = at(g.input.keylayout, action);
    if (padpressed(g, at(g.input.padlayout, action))) return true;
    if (b.isjoy) return false;
    return at(g.input.keypressed, b.keycode) != 0;
}

void ttt(Game& g, int ch) {
    TextField& field = g.input.field;
    if (field.open) {
        if (field.done != 0) return;  // ended, not yet taken
        if (ch == 8) {
            if (!field.text.empty()) field.text.pop_back();
        } else if (ch == 13) {
            // done tells the field's owner how the entry ended: 1 for Enter, 2 for Escape. Until
            // it is reset, further characters are dropped and the text stays as it was.
            field.done = 1;
        } else if (ch == 27) {
            field.done = 2;
        } else if (ch >= 32 && ch <= 255 && ch != 127 && field.text.size() < field.max) {
            field.text.push_back(static_cast<char>(static_cast<unsigned char>(ch)));
        }
        return;
    }
    // Without enterOpens, Enter falls through to the typed text, where 13 lies below 32 and is
    // ignored.
    if (ch == 13 && field.enterOpens) {
        openTextField(g, "", net::kMaxChatBytes);
        return;
    }
    std::string& t = g.input.typedtext;
    if (ch == 8) {
        if (!t.empty()) t.pop_back();
    } else if (ch >= 32 && ch <= 255) {
        if (t.size() < 20) t.push_back(static_cast<char>(static_cast<unsigned char>(ch)));
    }
}

void openTextField(Game& g, const std::string& text, size_t max) {
    InputState& in = g.input;
    in.field.open = true;
    // A text longer than max is cut here, so the size test in ttt starts from a valid length.
    in.field.text = text.substr(0, max);
    in.field.max = max;
    in.field.done = 0;
    // The keys held now let go: the ship does not fly on while the player types.
    for (uint8_t& k : in.keystate)
        if (k == 1) k = 2;
    in.keydown.fill(0);
    in.keypressed.fill(0);
}

// The text itself stays in the field; the next openTextField replaces it.
void closeTextField(Game& g) {
    g.input.field.open = false;
    g.input.field.done = 0;
}

}  // namespace korvat
