// The two message lines: a message is revealed letter by letter (the centre line clicks), held
// for 50 frames (three seconds, time to read it), then blanked.
#include "audio/audio.h"
#include "core/texts.h"
#include "render/render.h"

namespace korvat {

namespace {

// How long a message line stands whole: 50 frames.
constexpr int64_t kHoldFrames = 50;

// One frame of a message line: reveal the next character, hold the whole text for kHoldFrames,
// then blank the line.
void revealMessage(Game& g, MessageSlot& m, bool click) {
    if (m.text.empty()) return;
    const int64_t len = static_cast<int64_t>(m.text.size());
    if (m.pos >= 1 && m.pos <= len) m.shown.push_back(m.text[static_cast<size_t>(m.pos - 1)]);
    ++m.pos;
    if (click && m.pos < len) guard([&] { pp(g); });
    if (m.pos > len)
        ++m.hold;
    else
        m.hold = 0;
    if (m.hold > kHoldFrames) {
        m.text = " ";
        m.pos = 1;
        m.hold = 0;
        m.shown = " ";
    }
}

}  // namespace

void newmessage(Game& g, std::string_view german, bool oben) {
    // Shown in the player's language; the sound below goes by the German text.
    const std::string_view msgs = trAny(german);
    ScreenState& s = g.render.screen;
    MessageSlot& m = oben ? s.topmsg : s.msg;
    m.hold = 0;
    m.pos = 1;
    m.text.assign(msgs);
    m.shown = " ";
    // The mission's log keeps every message worth reading again.
    // A message repeated every tick (a held key's) is kept once.
    const bool repeat = s.msglogcount > 0 && s.msglog[size_t((s.msglogcount - 1) % kMessageLog)].text == msgs;
    if (!repeat && msgs.find_first_not_of(' ') != std::string_view::npos) {
        LoggedMessage& l = s.msglog[size_t(s.msglogcount % kMessageLog)];
        l.tick = g.shell.tickcount;
        l.text.assign(msgs);
        ++s.msglogcount;
    }
    if (german == "weapons upgraded") guard([&] { playinfsound(g, kInfUpgrade); });
}

void tellPlayer(Game& g, std::string_view german) {
    newmessage(g, german, true);
    ScreenState& s = g.render.screen;
    s.notice.text.assign(s.topmsg.text);
    s.notice.pos = 1;
    s.notice.hold = 0;
    s.notice.shown = " ";
}

bool messageFree(const Game& g, bool oben) {
    const MessageSlot& m = oben ? g.render.screen.topmsg : g.render.screen.msg;
    return m.text.find_first_not_of(' ') == std::string::npos;
}

void infmsgverw(Game& g) { revealMessage(g, g.render.screen.msg, true); }

void infmsgverw2(Game& g) {
    revealMessage(g, g.render.screen.topmsg, false);
    revealMessage(g, g.render.screen.notice, false);
}

}  // namespace korvat
