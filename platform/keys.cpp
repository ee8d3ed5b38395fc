// Keyboard translation: SDL key codes to the Windows virtual-key codes the game speaks, and
// typed text between UTF-8 and the game's 8-bit Windows-1252 characters.
#include <SDL_keycode.h>

#include <array>

#include "platform/platform.h"

namespace korvat {

// SDL gives a key that types a character the Unicode value of that character without Shift,
// letters in lower case, and most other keys codes far above those. The ranges are tested first,
// then single keys; 0 means that no code is known for the key.
int virtualKey(int k) {
    if (k >= 'a' && k <= 'z') return k - 'a' + 65;  // letters: VK_A..VK_Z
    if (k >= '0' && k <= '9') return k;              // digits: VK_0..VK_9
    // SDL numbers F1 to F12 without a gap, so the distance carries over: F5 is 112 + 4 = 116,
    // kVkF5.
    if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + (k - SDLK_F1);
    // Keypad 1 to 9 become 97 to 105. SDL places keypad 0 after 9, outside this range, so it has a
    // case of its own below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE: return kVkBack;
        case SDLK_TAB: return kVkTab;
        case SDLK_CLEAR: return 12;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return kVkReturn;
        // Left and right keys share one code here, so the game cannot tell them apart.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return kVkShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return kVkControl;
        case SDLK_LALT:
        case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_ESCAPE: return kVkEscape;
        case SDLK_SPACE: return kVkSpace;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return kVkLeft;
        case SDLK_UP: return kVkUp;
        case SDLK_RIGHT: return kVkRight;
        case SDLK_DOWN: return kVkDown;
        case SDLK_PRINTSCREEN: return 44;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_LGUI: return 91;
        case SDLK_RGUI: return 92;
        case SDLK_APPLICATION: return 93;
        case SDLK_KP_0: return 96;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_PERIOD: return 110;
        case SDLK_KP_DIVIDE: return 111;
        case SDLK_NUMLOCKCLEAR: return 144;
        case SDLK_SCROLLLOCK: return 145;
        // Punctuation keys, by the character they carry on US and German layouts.
        case ';': return 186;
        // The key arrives as its Unicode value and shares a code with ';' because Windows gives
        // both the same one on their layouts.
        case 0xFC: return 186;  // ü
        case '=':
        case '+': return 187;
        case ',': return 188;
        case '-': return 189;
        case '.': return 190;
        case '/':
        case '#': return 191;
        case '`':
        case 0xF6: return 192;  // ö
        case '[':
        case 0xDF: return 219;  // ß
        case '\\':
        case '^': return 220;
        case ']':
        case 0xB4: return 221;  // ´
        case '\'':
        case 0xE4: return 222;  // ä
        case '<': return 226;
        default: return 0;
    }
}

}  // namespace korvat
