// The Mehrspieler pages: opening a game ("Spiel eröffnen": port, name, what is played) or
// joining one ("Beitreten": one of the games nearby, or address and port; name), the lobby with
// its players and "Start" for the host; and the chat line of a network game. The pages only fill the requests of `g.net`;
// the shell opens the session and starts the game.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/texts.h"
#include "input/input.h"
#include "net/packet.h"
#include "render/render.h"
#include "ui/ui.h"

namespace korvat {

namespace {

// The text fields of the pages (NetState::editing).
constexpr int kFieldName = 1;
constexpr int kFieldPort = 2;
constexpr int kFieldAddress = 3;
constexpr int kFieldChat = 4;

// Longest texts of the fields.
constexpr size_t kPortChars = 5;
constexpr size_t kAddressChars = 60;

// Kept untranslated: lobbyCaptions passes them through tr itself, and the mode button is
// translated by shownCaption when it is drawn.
const char* const kModeCaptions[2] = {N_("Kampagne (aktuelle Mission)"), N_("Gefecht Team gegen Team")};

// Any mode other than Teams gets the campaign caption, so a new NetMode needs a row in the table
// and a case here.
const char* modeCaption(NetMode m) { return kModeCaptions[m == NetMode::Teams ? 1 : 0]; }

// A game nearby in a row of the list: "Anna - Kampagne, 2 von 4".
std::string nearbyCaption(const Game& g, const net::GameNearby& n) {
    // The advert carries the mode as a plain byte; a value other than Teams reads as the campaign.
    const net::GameAdvert& a = n.advert;
    std::string row = a.name + " - " + tr(a.mode == uint8_t(NetMode::Teams) ? N_("Team gegen Team") : N_("Kampagne")) +
                      ", " + std::to_string(a.players) + tr(" von ") + std::to_string(a.seats);
    // The note appears only if our own version is known. It only informs: a click on the row joins
    // all the same.
    if (!g.net.version.empty() && a.version != g.net.version) row += tr(" (andere Version)");
    return row;
}

// Sends a widget off the screen (left or right).
void away(const Game& g, widget& wd, bool left) {
    target(g, wd, left ? -1400 : 2400, double(wd.ty), double(wd.tw), double(wd.th));
}

// The order of the visit matters to hideNetPages, which derives each widget's side and height from
// its place in this sequence: the single widgets, the lobby rows, then the games nearby.
template <class F>
void eachNetWidget(UiState& ui, F&& f) {
    for (widget* wd : {&ui.nettitle, &ui.netname, &ui.netport, &ui.netaddress, &ui.netmode, &ui.netcreate,
                       &ui.netjoin, &ui.netinfo, &ui.netstatus, &ui.netok, &ui.netleave})
        f(*wd);
    for (widget& r : ui.netrows) f(r);
    for (widget& r : ui.netgames) f(r);
}

// Also the null check for the session: callers may use g.net.session after it has returned true.
bool isHost(const Game& g) { return g.net.session && g.net.session->isHost(); }

// The value a field shows.
std::string fieldValue(const Game& g, int field) {
    const NetState& n = g.net;
    switch (field) {
        case kFieldName: return n.name;
        case kFieldPort: return std::to_string(n.port);
        case kFieldAddress: return n.address;
        default: return {};
    }
}

// Takes what was typed into the field being edited (Enter, or a click elsewhere).
void commitField(Game& g) {
    NetState& n = g.net;
    const int field = n.editing;
    // The chat line belongs to netChatStep, which sends or drops it. With no field open there is
    // nothing to take, so callers may call this at any time.
    if (field == 0 || field == kFieldChat) return;
    // Copied before the field is closed, so that the checks below work on the text as typed.
    const std::string text = g.input.field.text;
    closeTextField(g);
    n.editing = 0;
    if (field == kFieldName) {
        // A name with nothing left after cleaning is ignored and the old one stays; the address
        // below is treated alike.
        const std::string name = net::cleanText(text, net::kMaxNameBytes);
        if (!name.empty()) n.name = name;
    } else if (field == kFieldPort) {
        // std::stol throws on an empty text and would accept a sign or leading blanks, so only
        // pure digits reach it.
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const long port = digits ? std::stol(text) : 0;
        // An empty text or one with letters arrives here as 0 and is refused like "0" or "70000".
        // The old port then stays, and the message appears in the status line.
        if (port >= 1 && port <= 65535)
            n.port = uint16_t(port);
        else
            n.error = N_("Der Port ist eine Zahl von 1 bis 65535.");
    } else if (field == kFieldAddress) {
        const std::string address = net::cleanText(text, kAddressChars);
        if (!address.empty()) n.address = address;
    }
}

void cancelField(Game& g) {
    // Drops the typed text and keeps the stored value. The chat line is left to netChatStep, so
    // hiding the pages does not cut it off here.
    if (g.net.editing == 0 || g.net.editing == kFieldChat) return;
    closeTextField(g);
    g.net.editing = 0;
}

void startEditing(Game& g, int field) {
    // Clicking from one field to another keeps what was typed in the first. A click on the field
    // already open commits it and opens it again with the stored value.
    commitField(g);
    const size_t max = field == kFieldName ? net::kMaxNameBytes : field == kFieldPort ? kPortChars : kAddressChars;
    openTextField(g, fieldValue(g, field), max);
    g.net.editing = field;
}

// Where the pages stand: centred on the page, and closer together on a page lower than 768.
struct NetPlace {
    double cx;  // the page's middle
    // Scales the positions down the page; most widgets keep their heights, so rows move closer
    // together without shrinking.
    double k;   // the rows' pitch, 1 on a page of 768
    double y(double at) const { return at * k; }
};
NetPlace netPlace(const Game& g) {
    const PageView v = pageView(g);
    // A page 600 high gives k = 0.78, so a row meant for 460 stands at 359. A page higher than 768
    // stays at 1 and is not stretched.
    return NetPlace{double(v.w) / 2, std::min(1.0, double(v.h) / 768)};
}

void layoutChoicePage(Game& g) {
    UiState& ui = g.ui;
    NetState& n = g.net;
    n.page = NetPage::Choice;
    const NetPlace p = netPlace(g);
    // Two columns: opening a game on the left, joining one on the right; each field as wide as
    // its column, so that both fit a page of 800.
    const double left = p.cx - 370, right = p.cx + 20, col = 340;
    target(g, ui.nettitle, p.cx - 100, p.y(110), 200, 40);
    target(g, ui.netname, p.cx - 200, p.y(190), 400, 40);
    // On a page 800 wide cx is 400: the left column runs from 30 to 370, the right one from 420 to
    // 760.
    target(g, ui.netport, left, p.y(290), col, 40);
    target(g, ui.netmode, left, p.y(370), col, 50);
    target(g, ui.netcreate, left, p.y(460), 240, 50);
    target(g, ui.netaddress, right, p.y(290), col, 40);
    // The games nearby, under the address: a click joins.
    for (size_t i = 0; i < ui.netgames.size(); ++i)
        target(g, ui.netgames[i], right, p.y(345 + 35 * double(i)), col, p.y(28));
    // The list above starts at 345 with a pitch of 35 and rows 28 high, so three rows end at 443,
    // clear of this button at 460; a fourth would reach 478.
    target(g, ui.netjoin, right, p.y(460), 240, 50);
    target(g, ui.netstatus, left, p.y(550), 740, 30);
    target(g, ui.netleave, p.cx - 100, p.y(630), 200, 50);
    // What belongs to the lobby alone leaves the screen; the title, the status line and the leave
    // button are shared and only change their places.
    away(g, ui.netinfo, false);
    away(g, ui.netok, false);
    for (size_t i = 0; i < ui.netrows.size(); ++i) away(g, ui.netrows[i], i % 2 == 0);
}

void layoutLobby(Game& g) {
    UiState& ui = g.ui;
    g.net.page = NetPage::Lobby;
    // Text typed since the request was made is dropped, because its field slides away with the
    // choice page.
    cancelField(g);
    const NetPlace p = netPlace(g);
    target(g, ui.nettitle, p.cx - 100, p.y(110), 200, 40);
    target(g, ui.netinfo, p.cx - 300, p.y(190), 600, 30);
    for (size_t i = 0; i < ui.netrows.size(); ++i)
        target(g, ui.netrows[i], p.cx - 250, p.y(260 + 50 * double(i)), 500, 36);
    target(g, ui.netstatus, p.cx - 300, p.y(480), 600, 30);
    // The place to its left, at cx - 250, is kept for the start button, which lobbyCaptions moves
    // in and out.
    target(g, ui.netleave, p.cx + 50, p.y(560), 200, 50);
    // Each widget leaves by the nearer side. On a page 1024 wide at scale 1 the port field aims at
    // 142 and goes left, the address field at 532 goes right. tx is a screen position, hence the
    // scale on 512.
    for (widget* wd : {&ui.netname, &ui.netport, &ui.netaddress, &ui.netmode, &ui.netcreate, &ui.netjoin})
        away(g, *wd, wd->tx < 512 * pageView(g).s);
    for (widget& r : ui.netgames) away(g, r, false);
}

// The captions of the lobby: who is in, who we wait for.
void lobbyCaptions(Game& g) {
    UiState& ui = g.ui;
    NetState& n = g.net;
    // Needs an open session; drawNetPages checks that before the call.
    const net::Session& s = *n.session;
    std::string why;
    // The text in why is shown only if this is true; it then takes precedence over every other
    // status.
    const bool ended = s.ended(why);
    if (s.isHost())
        ui.netinfo.caption = tr("Dein Spiel auf Port ") + std::to_string(s.port()) + ": " + tr(modeCaption(n.mode));
    else if (s.localSlot() < 0 && !ended)
        ui.netinfo.caption = tr("Verbinde mit ") + n.address + " ...";
    else
        ui.netinfo.caption = tr("Spiel auf ") + n.address;
    for (size_t i = 0; i < ui.netrows.size(); ++i) {
        // Rows count from 1 while slots count from 0: a host called Anna sees "1   Anna
        // (Gastgeber, du)" in the row of slot 0.
        std::string row = std::to_string(i + 1) + "   ";
        // Looked up by slot, since the list of players need not be in slot order or without gaps;
        // a slot nobody holds shows as free.
        const net::PeerInfo* p = nullptr;
        for (const net::PeerInfo& pi : s.players())
            if (pi.slot == int(i)) p = &pi;
        if (!p) {
            row += tr("frei");
        } else {
            row += p->name;
            // The notes are joined by commas, and the brackets are left out when there are none.
            std::string notes;
            if (p->slot == 0) notes = tr("Gastgeber");
            if (p->slot == s.localSlot()) notes += std::string(notes.empty() ? "" : ", ") + tr("du");
            if (!p->connected) notes += std::string(notes.empty() ? "" : ", ") + tr("weg");
            if (!notes.empty()) row += "  (" + notes + ")";
        }
        ui.netrows[i].caption = row;
    }
    // Counts every listed player, including one marked as no longer connected.
    const size_t players = s.players().size();
    if (ended) {
        ui.netstatus.caption = why;
    } else if (!n.error.empty()) {
        ui.netstatus.caption = n.error;
    } else if (s.isHost()) {
        // These texts go in untranslated and are translated on drawing. Captions put together with
        // a name or number must have their parts translated here, as the finished line is no entry
        // of its own.
        ui.netstatus.caption = players < 2 ? N_("Warte auf Mitspieler ...") : N_("Start, sobald alle da sind.");
    } else if (s.localSlot() >= 0) {
        // Stays empty while slot 0 is not in the list; the general wording for the host is used
        // then.
        std::string host;
        for (const net::PeerInfo& pi : s.players())
            if (pi.slot == 0) host = pi.name;
        ui.netstatus.caption =
            tr("Warte auf den Start durch ") + (host.empty() ? std::string(tr("den Gastgeber")) : host) + " ...";
    } else {
        ui.netstatus.caption = " ";
    }
    // Only the host starts, and not alone.
    if (s.isHost() && players >= 2 && !s.started())
        target(g, ui.netok, netPlace(g).cx - 250, netPlace(g).y(560), 200, 50);
    else
        away(g, ui.netok, false);
}

// A text field: its name, its value in white, and the cursor while it is typed.
void drawField(Game& g, widget& wd, const std::string& name, const std::string& value, bool editing) {
    // Only the horizontal position is tested, because these fields leave the screen to the left or
    // right.
    if (!(-400 < wd.x && wd.x < g.world.SWidth + 400)) return;
    Surface& bb = g.render.backbuffer;
    wd.glow = wd.hover ? 1 : std::min<int64_t>(wd.glow + 1, 10);
    const double s = pageView(g).s;
    // The cursor shows for four ticks and is replaced by a blank for the next four.
    const std::string shown = value + (editing && (g.shell.tickcount / 4) % 2 == 0 ? "_" : " ");
    int nw = 0, vw = 0, th = 0;
    textSize(g, bb, name, nw, th);
    textSize(g, bb, shown, vw, th);
    const long x = long(wd.x), y = long(wd.y);
    const long gap = long(roundeven(10 * s));
    // A value longer than the field widens both the backing and the box, so the text never runs
    // out of them.
    const long right = std::max<long>(long(wd.x + wd.w), x + nw + gap + vw);
    const long m = long(roundeven(10 * s));
    backing(g, x - m, y - m / 2, right + m, y + std::max<long>(long(wd.h), th) + m / 2);
    // The value stands in a box of its own, brighter while it is typed.
    setFillMode(bb, false);
    setLineWidth(bb, editing ? 2 : 1);
    // The text colour is also the colour of the box's outline, so it has to be set again before
    // the name and the value are drawn.
    setTextColor(bb, editing ? rgb(120, 255, 170) : rgb(0, 120, 60));
    drawRoundBox(bb, x + nw + gap / 2, y - 2, right + m / 2, y + th + 2, 8, 8);
    setTextColor(bb, rgb(0, 255 - 7 * int(wd.glow), 155 - 7 * int(wd.glow)));
    drawText(g, bb, x, y, name);
    setTextColor(bb, rgb(255, 255, 255));
    drawText(g, bb, x + nw + gap, y, shown);
}

}  // namespace

void buildNetWidgets(Game& g) {
    UiState& ui = g.ui;
    ui.nettitle.caption = N_("Mehrspieler");
    ui.netname.action = kActNetName;
    ui.netport.action = kActNetPort;
    ui.netaddress.action = kActNetAddress;
    ui.netmode.action = kActNetMode;
    ui.netmode.caption = modeCaption(g.net.mode);
    ui.netcreate.action = kActNetCreate;
    // The literal is split because a hex escape takes in all hex digits that follow: the f of the
    // next part would otherwise become part of the character code.
    ui.netcreate.caption = N_("Spiel er\xf6" "ffnen");
    ui.netjoin.action = kActNetJoin;
    ui.netjoin.caption = N_("Beitreten");
    ui.netok.action = kActNetStart;
    ui.netok.caption = N_("Start");
    ui.netleave.action = kActNetLeave;
    ui.netleave.caption = N_("Zur\xfc" "ck");
    for (size_t i = 0; i < ui.netgames.size(); ++i) {
        // The row's index is carried in the action; netAction subtracts kActNetGame to get it
        // back. The kNetGames values from there on must stay free of other actions.
        ui.netgames[i].action = kActNetGame + int64_t(i);
        // A single blank marks a row or status line with nothing to say; drawNetPages then leaves
        // out its backing too.
        ui.netgames[i].caption = " ";
    }
    hideNetPages(g);
}

void openNetPage(Game& g) {
    // Cleared here and not in layoutChoicePage, so that an error stays readable when drawNetPages
    // returns to the choice page after a lost session.
    g.net.error.clear();
    layoutChoicePage(g);
}

void hideNetPages(Game& g) {
    UiState& ui = g.ui;
    cancelField(g);
    g.net.page = NetPage::None;
    int i = 0;
    eachNetWidget(ui, [&](widget& wd) {
        // Widgets that were never laid out have no size yet and get 300 x 50.
        const double w = wd.tw > 0 ? double(wd.tw) : 300, h = wd.th > 0 ? double(wd.th) : 50;
        // Even places go left, odd ones right, and the heights repeat after ten: place 3 goes
        // right at 330, place 10 left at 150 again. Only the targets are set; updateWidget does
        // the sliding.
        target(g, wd, i % 2 ? 2400 : -1400, 150 + 60 * (i % 10), w, h);
        ++i;
    });
}

bool netAction(Game& g, int64_t action) {
    NetState& n = g.net;
    switch (action) {
        case kActMultiplayer:
            mainMenuClose(g);
            openNetPage(g);
            return true;
        case kActNetName:
            startEditing(g, kFieldName);
            return true;
        case kActNetPort:
            startEditing(g, kFieldPort);
            return true;
        case kActNetAddress:
            startEditing(g, kFieldAddress);
            return true;
        case kActNetMode:
            commitField(g);
            n.mode = n.mode == NetMode::Coop ? NetMode::Teams : NetMode::Coop;
            g.ui.netmode.caption = modeCaption(n.mode);
            return true;
        case kActNetCreate:
        case kActNetJoin:
            commitField(g);
            // The click is used up even if it does nothing, as when the buttons are still sliding
            // away over an open session.
            if (n.page != NetPage::Choice || n.session) return true;
            n.error.clear();
            // Both requests are written, so a click on the other button replaces the earlier
            // request and the two never stand together.
            n.hostRequest = action == kActNetCreate;
            n.joinRequest = action == kActNetJoin;
            return true;
        case kActNetStart:
            // isHost comes before the access to the session because it is what rules out a null
            // pointer.
            if (n.page == NetPage::Lobby && isHost(g) && n.session->players().size() >= 2) n.startRequest = true;
            return true;
        case kActNetLeave:
            commitField(g);
            if (n.page == NetPage::Lobby) {
                // Only asks for the end: the lobby stays until the session is gone, and
                // drawNetPages then lays out the choice page.
                n.leaveRequest = true;
                n.error.clear();
                return true;
            }
            hideNetPages(g);
            mainMenuOpen(g);
            return true;
        default:
            if (action >= kActNetGame && action < kActNetGame + kNetGames) {
                // A game nearby: joined as if its address had been typed.
                commitField(g);
                const size_t i = size_t(action - kActNetGame);
                // There may be fewer games than rows, and the list can have shrunk since it was
                // drawn; a click on an empty row does nothing.
                if (n.page != NetPage::Choice || n.session || i >= n.nearby.size()) return true;
                // Set after commitField, so that an address still being typed cannot overwrite it
                // afterwards.
                n.address = n.nearby[i].address();
                n.error.clear();
                n.joinRequest = true;
                return true;
            }
            return false;
    }
}

void drawNetPages(Game& g) {
    UiState& ui = g.ui;
    NetState& n = g.net;
    // The pages follow the session: the lobby once it is open, the choice again once it is
    // gone, nothing once the game has begun.
    if (n.page == NetPage::Choice && n.session) layoutLobby(g);
    // The three checks run in this order so that a session that is open and already started passes
    // through the lobby and is hidden within the same frame.
    if (n.page == NetPage::Lobby && !n.session) layoutChoicePage(g);
    if (n.page != NetPage::None && n.session && n.session->started()) hideNetPages(g);
    // A field ended by Enter or Escape.
    if (n.editing != 0 && n.editing != kFieldChat) {
        // A field closed elsewhere counts as cancelled, like Escape (2); only Enter (1) keeps the
        // text.
        if (!g.input.field.open || g.input.field.done == 2) cancelField(g);
        else if (g.input.field.done == 1) commitField(g);
    }
    if (n.page == NetPage::Lobby && n.session) {
        lobbyCaptions(g);
    } else if (n.page == NetPage::Choice) {
        // An error outranks a pending request, which is why the actions clear it when they make a
        // new one.
        if (!n.error.empty())
            ui.netstatus.caption = n.error;
        else if (n.hostRequest)
            ui.netstatus.caption = N_("Er\xf6" "ffne das Spiel ...");
        else if (n.joinRequest)
            ui.netstatus.caption = tr("Verbinde mit ") + n.address + " ...";
        else
            ui.netstatus.caption = " ";
        // With no game found, the first row tells whether the search is running or has failed; the
        // other rows stay blank.
        for (size_t i = 0; i < ui.netgames.size(); ++i)
            ui.netgames[i].caption = i < n.nearby.size() ? nearbyCaption(g, n.nearby[i])
                                     : i > 0 || !n.nearby.empty() ? std::string(" ")
                                     : n.searchFailed ? std::string(N_("Keine Suche im Netz m\xf6glich"))
                                                      : std::string(N_("Suche Spiele in der N\xe4he ..."));
    }
    // Runs on every frame, even with no page open, so that hidden widgets finish sliding out. It
    // comes after the captions and targets are set and before anything is drawn.
    eachNetWidget(ui, [&](widget& wd) { updateWidget(g, wd); });

    Surface& bb = g.render.backbuffer;
    const double size = captionSize(g);
    setFont(bb, "Arial", size * 1.6, true);
    drawLabel(g, ui.nettitle);
    setFont(bb, "Arial", size, true);
    // The field being edited shows the live text; the stored value changes only on commit.
    auto value = [&](int field) { return n.editing == field ? g.input.field.text : fieldValue(g, field); };
    drawField(g, ui.netname, tr("Dein Name:"), value(kFieldName), n.editing == kFieldName);
    drawField(g, ui.netport, tr("Port:"), value(kFieldPort), n.editing == kFieldPort);
    drawField(g, ui.netaddress, tr("Adresse:"), value(kFieldAddress), n.editing == kFieldAddress);
    for (widget* b : {&ui.netmode, &ui.netcreate, &ui.netjoin, &ui.netok, &ui.netleave}) drawButton(g, *b);
    drawLabel(g, ui.netinfo);
    for (widget& r : ui.netrows) drawLabel(g, r);
    // The captions of these rows are refreshed on the choice page only, so they are not drawn
    // while they slide out.
    if (n.page == NetPage::Choice)
        for (widget& r : ui.netgames)
            if (r.caption != " ") drawLabel(g, r);
    setFont(bb, "Arial", size * 0.9, true);
    if (ui.netstatus.caption != " ") drawLabel(g, ui.netstatus);
    setFont(bb, "Arial", size, true);
}

void netChatStep(Game& g) {
    NetState& n = g.net;
    TextField& f = g.input.field;
    const World& w = g.world;
    // Chat needs a started session, the game mode and a closed menu. Losing any of these while
    // typing drops the line below.
    const bool flying = n.session && n.session->started() && w.mo == kModeGame && !w.menuopen;
    // Enter may open the line only while no other field is being edited.
    f.enterOpens = flying && n.editing == 0;
    // Enter opened the line.
    if (flying && f.open && n.editing == 0) {
        n.editing = kFieldChat;
        f.max = net::kMaxChatBytes;
    }
    if (n.editing != kFieldChat) return;
    // drawChatLine draws from these copies and does not touch the input field.
    n.chatOpen = f.open && flying;
    n.chatLine = f.text;
    if (f.done == 1) {
        const std::string line = net::cleanText(f.text, net::kMaxChatBytes);
        // A line with nothing left after cleaning is not sent, but Enter still closes the chat.
        if (!line.empty()) n.chatOut.push_back(line);
    }
    // Comes last because closing ends the use of f.text, which the sending above still needs.
    // Enter, Escape, a field closed elsewhere and leaving the game all end here.
    if (f.done != 0 || !f.open || !flying) {
        closeTextField(g);
        n.editing = 0;
        n.chatOpen = false;
        n.chatLine.clear();
    }
}

void drawChatLine(Game& g) {
    const NetState& n = g.net;
    if (!n.chatOpen) return;
    Surface& bb = g.render.backbuffer;
    const World& w = g.world;
    const double s = pageView(g).s;
    setFont(bb, "Arial", captionSize(g), true);
    const std::string name = tr("Sagen:");
    const std::string text = n.chatLine + ((g.shell.tickcount / 4) % 2 == 0 ? "_" : " ");
    int nw = 0, tw = 0, th = 0;
    textSize(g, bb, name, nw, th);
    textSize(g, bb, text, tw, th);
    const long m = long(roundeven(10 * s));
    // Measured from the bottom edge: with a margin of 10 and text 20 high, a screen of 768 puts
    // the line at 688.
    const long x = m * 2, y = long(w.SHeight) - th - 6 * m;
    // At least up to half the screen, so that the panel does not grow with every letter of a short
    // line.
    const long x2 = std::max<long>(x + nw + m + tw, long(w.SWidth) / 2);
    backing(g, x - m, y - m / 2, x2 + m, y + th + m / 2);
    setTextColor(bb, rgb(120, 255, 170));
    drawText(g, bb, x, y, name);
    setTextColor(bb, rgb(255, 255, 255));
    drawText(g, bb, x + nw + m, y, text);
}

void drawNetWait(Game& g) {
    const std::string& text = g.net.waiting;
    if (text.empty()) return;
    Surface& bb = g.render.backbuffer;
    const World& w = g.world;
    const double s = pageView(g).s;
    setFont(bb, "Arial", captionSize(g), true);
    int tw = 0, th = 0;
    textSize(g, bb, text, tw, th);
    const long m = long(roundeven(10 * s));
    // Centred across, a quarter of the way down: text 300 wide on a screen of 1024 x 768 starts at
    // 362, 192.
    const long x = long(w.SWidth - tw) / 2, y = long(w.SHeight) / 4;
    backing(g, x - 2 * m, y - m, x + tw + 2 * m, y + th + m);
    setTextColor(bb, rgb(255, 220, 120));
    drawText(g, bb, x, y, text);
}

}  // namespace korvat
