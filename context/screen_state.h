// State of the game's screen: the two message lines, the HUD counters, the light levels of the
// gamma flashes, the fade-info screen, the title dissolve and the letterbox bars.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

namespace korvat {

// One message line being revealed letter by letter.
struct MessageSlot {
    std::string text;   // the message as given to newmessage
    std::string shown;  // the part shown so far (starts as one blank)
    int16_t pos = 0;    // 1-based position of the next character to reveal
    int16_t hold = 0;   // frames since the whole message was shown
};

// One message of the mission's log and the tick it came at.
struct LoggedMessage {
    long tick = 0;      // the main loop's tick count when it was given
    std::string text;   // the message as given
};

constexpr int kMessageLog = 30;  // messages the log page shows

struct ScreenState {
    MessageSlot msg;       // the centre message line
    MessageSlot topmsg;    // the top message line
    MessageSlot notice;    // what the player must learn on any page (a file not written), at the top
    int16_t hudspin = 0;   // animation counter 1..44 of the credits icon and the selected weapon
    int32_t objectivebottom = 0;  // the view's y under the objective lines of this frame (0: none)
    std::vector<std::string_view> wrapped;  // the lines of a text wrapped for the HUD, kept for their room
    int16_t sweep = 0;     // heading 1..60 of the scanner sweep
    int16_t lightred = 0;    // light levels in percent, -95..255
    int16_t lightgreen = 0;
    int16_t lightblue = 0;
    int16_t fadephase = 0;   // step of the fade-info screen; 0 = none
    std::string fademode;    // "grafik", "text", or the caption to show
    std::string fadefile;    // picture or text file of the "grafik" and "text" screens
    int16_t blendstep = 0;   // step of the title dissolve; 0 = the title is not drawn
    int16_t barheight = 0;   // height of each letterbox bar in pixels
    double hiddenfontsize = 11.25;   // the panel font (bold); 8 once the highscores were shown
    double barfontsize = 50.25;      // the caption font (bold); 20 once the letterbox showed
    std::string textbuf;             // scratch text of the frame
    std::array<LoggedMessage, kMessageLog> msglog{};  // the last messages, a ring
    long msglogcount = 0;            // messages logged since the mission began

    ScreenState() {
        // Room for every message the game shows, so a new message never allocates.
        for (MessageSlot* s : {&msg, &topmsg, &notice}) {
            s->text.reserve(256);
            s->shown.reserve(256);
        }
        textbuf.reserve(256);
        for (LoggedMessage& l : msglog) l.text.reserve(256);
    }
};

}  // namespace korvat
