// The menu pages: main menu, options with its audio, video and controller pages, the in-game
// menu, the highscore and load pages, and the action dispatcher behind every click.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "core/texts.h"
#include "audio/audio.h"
#include "input/input.h"
#include "persist/persist.h"
#include "platform/platform.h"
#include "render/draw.h"
#include "render/pictures.h"
#include "render/render.h"
#include "ui/ui.h"

namespace korvat {

namespace {

// Main button captions of each menupage.
const char* const kMainCaptions[3][kMainButtons] = {
    {N_("Neues Spiel"), N_("Fortsetzen"), N_("Laden"), N_("Mehrspieler"), N_("Highscore"), N_("Optionen"),
     N_("Beenden")},
    {"Next >>", "  [>   ", "  <]   ", "", "<< Back", "", ""},
    {"  OK  ", "  [>   ", "  <]   ", "", "<< Back ", "", ""},
};

// The actions of the main menu's entries.
constexpr int kMainActions[kMainButtons] = {kActNewGamePage, kActContinue, kActLoadPage, kActMultiplayer,
                                            kActHighscore,   kActOptions,  kActExit};

// The main menu's rows: 70 pixels apart from y 250 (60 from y 130 on a screen below 768).
int64_t mainRowY(const Game& g, int i) { return g.world.SHeight < 768 ? 60 * i + 130 : 70 * i + 250; }

// The language button's caption: the language shown, named in it.
const char* languageCaption() {
    return language() == Language::English ? N_("Sprache: Englisch") : N_("Sprache: Deutsch");
}

// The captions of the difficulty button.
const char* const kDifficultyCaptions[3] = {N_("Schwierigkeit: Leicht"), N_("Schwierigkeit: Normal"),
                                            N_("Schwierigkeit: Schwer")};

// The bindings of the controller page's key labels, their offsets from the anchor and the
// caption prefixes.
struct KeyLabelPlace {
    int binding;
    int dx, dy;
    const char* prefix;
};
// The flight keys stand right of the ship and its arrows, the other actions in a column below
// them, all inside the picture's frame.
constexpr KeyLabelPlace kKeyLabelPlaces[kKeyLabels] = {
    {38, 285, 95, N_("Schub :")},     {40, 285, 135, N_("Bremsen :")},
    {39, 285, 175, N_("Rechts :")},   {37, 285, 215, N_("Links :")},
    {16, 40, 312, N_("Phaser :")},    {17, 40, 344, N_("Feuern :")},
    {32, 40, 376, N_("Nachbrenner :")},
    {kActMissiles, 40, 408, N_("Raketen :")}, {kActNextWeapon, 40, 440, N_("Waffe vor :")},
    {kActPrevWeapon, 40, 472, N_("Waffe zur\xfc" "ck :")},
};
// Where the controls picture stands on the page.
constexpr int64_t kControlsX = 340, kControlsY = 190;

// The rows of the key page: an action and the binding that runs it now (a key of the layout),
// or a fixed text for what cannot be rebound.
struct KeyRow {
    const char* action;
    int binding;        // key layout entry; 0: `fixed` instead
    const char* fixed;  // shown after the binding's key, or alone
};
constexpr KeyRow kKeyRowTable[kKeyRows] = {
    {N_("Tastenbelegung"), 0, ""},
    {N_("Schub"), kActUp, ""},
    {N_("Bremsen"), kActDown, ""},
    {N_("Links drehen"), kActLeft, ""},
    {N_("Rechts drehen"), kActRight, ""},
    {N_("Seitw\xe4rts links"), kActA, ""},
    {N_("Seitw\xe4rts rechts"), kActD, ""},
    {N_("Feuern (gew\xe4hlte Waffe)"), kActCtrl, ""},
    {N_("Phaser"), kActShift, ""},
    {N_("Nachbrenner (ab 900 Energie)"), kActSpace, ""},
    {N_("Raketen sofort"), kActMissiles, ""},
    {N_("Waffe 1: Kanonen"), '1', ""},
    {N_("Waffe 2: E-Gun"), '2', ""},
    {N_("Waffe 3: Sprengpakete"), '3', ""},
    {N_("Waffe 4: ungelenkte Raketen"), '4', ""},
    {N_("Waffe 5: Lenkraketen"), '5', ""},
    {N_("Waffe 6: keine (gesichert)"), '6', ""},
    {N_("Waffe vor"), kActNextWeapon, ""},
    {N_("Waffe zur\xfc" "ck"), kActPrevWeapon, ""},
    {N_("N\xe4" "chstes Ziel"), kActS, ""},
    {N_("Team greift dein Ziel an"), kActF1, ""},
    {N_("Team folgt dir (speichert auch)"), kActF2, ""},
    {N_("Schnellspeichern"), kActF6, ""},
    {N_("Bildschirmfoto"), kActF3, ""},
    {N_("Bild an / aus (im Fenster)"), 0, "F4"},
    {N_("Spiel sofort beenden"), 0, "F9"},
    {N_("Men\xfc (das Spiel h\xe4lt an)"), kActEscape, ""},
    {N_("Im Men\xfc: Eintrag w\xe4hlen"), 0, N_("Pfeiltasten oben / unten, Return")},
    {N_("Maus bewegen"), 0, N_("Schiff dreht zum Zeiger")},
    {N_("Linke Maustaste"), 0, N_("feuern (im Men\xfc: w\xe4hlen)")},
    {N_("Rechte Maustaste"), 0, N_("Schub")},
};
// Where the key page's rows stand on the page, and their pitch.
constexpr int64_t kKeyRowsX = 390, kKeyRowsY = 110, kKeyRowPitch = 20;

// The action a key label reports.
int keyLabelAction(int label) {
    return label < kActLastKey - kActFirstKey + 1 ? kActFirstKey + label
                                                  : kActFirstPadLabel + label - (kActLastKey - kActFirstKey + 1);
}

// Gives a widget its caption and the action it reports.
void label(widget& wd, const char* caption, int action) {
    wd.caption = caption;
    wd.action = action;
}

// Gives a widget a target (and a size) on the page and lets it slide there; the page stands
// centred and enlarged on a larger screen.
void target(widget& wd, int64_t x, int64_t y, int64_t w, int64_t h) {
    wd.tx = x;
    wd.ty = y;
    wd.tw = w;
    wd.th = h;
    wd.moving = kTrue;
}
void target(widget& wd, int64_t x, int64_t y) {
    wd.tx = x;
    wd.ty = y;
    wd.moving = kTrue;
}
void target(const Game& g, widget& wd, double x, double y) {
    const PageView v = pageView(g);
    wd.tx = roundeven(v.ox + v.s * x);
    wd.ty = roundeven(v.oy + v.s * y);
    wd.moving = kTrue;
}
// Page width of the layout.
int64_t pageW(const Game& g) { return pageView(g).w; }

// A 600-pixel-high screen gets its own layout of some pages.
bool smallScreen(const Game& g) { return g.world.SHeight == 600; }

// Where the pages of the options stand: beside the options' column; on a screen of 600 closer
// to it and higher, clear of the HUD at the bottom.
struct SubPage {
    double x, dy;
};
SubPage subPage(const Game& g) { return smallScreen(g) ? SubPage{290, -60} : SubPage{400, 0}; }

// Half the width of a title picture.
int64_t halfTitle(const Game& g, int pic) { return g.render.pt.pics[size_t(pic)].w / 2; }

// Every widget of the menus, for the lay-out that touches them all.
template <class F>
void eachWidget(UiState& ui, F&& f) {
    for (widget& b : ui.mainbuttons) f(b);
    for (widget* wd : {&ui.savebutton, &ui.loadbutton, &ui.messagesbutton, &ui.quityes, &ui.quitno,
                       &ui.retrybutton, &ui.failmenubutton, &ui.difficultybutton, &ui.languagebutton})
        f(*wd);
    for (widget& m : ui.missionbuttons) f(m);
    for (widget* wd : {&ui.audiobutton, &ui.videobutton, &ui.controlbutton, &ui.backbutton,
                       &ui.resumebutton, &ui.replaybutton, &ui.volumeslider, &ui.qualityslider,
                       &ui.sound3dbox, &ui.smoothbox, &ui.sizebutton, &ui.fullbox,
                       &ui.quadbox, &ui.controlleranchor, &ui.maintitle, &ui.optionstitle,
                       &ui.scoretitle, &ui.loadtitle, &ui.listbox, &ui.panelanchor})
        f(*wd);
    for (widget* wd : {&ui.nettitle, &ui.netname, &ui.netport, &ui.netmode, &ui.netcreate, &ui.netaddress,
                       &ui.netjoin, &ui.netinfo, &ui.netstatus, &ui.netok, &ui.netleave})
        f(*wd);
    for (widget& r : ui.netrows) f(r);
    for (widget& r : ui.netgames) f(r);
    f(ui.keysbutton);
    for (widget& k : ui.keylabels) f(k);
    for (widget& r : ui.keyrows) f(r);
    for (widget& s : ui.scorenamewidgets) f(s);
    for (widget& r : ui.scorerows) f(r);
}

}  // namespace

void target(const Game& g, widget& wd, double x, double y, double w, double h) {
    const PageView v = pageView(g);
    wd.tx = roundeven(v.ox + v.s * x);
    wd.ty = roundeven(v.oy + v.s * y);
    wd.tw = roundeven(v.s * w);
    wd.th = roundeven(v.s * h);
    wd.moving = kTrue;
}

// The key page's first row: lower over a game on a screen of 600, under the objective.
int64_t keyRowsTop(const Game& g) { return g.world.menuopen && smallScreen(g) ? 124 : kKeyRowsY; }

double controlsScale(const Game& g) { return smallScreen(g) ? 0.7 : 1; }

int64_t keyRowPitch(const Game& g) {
    // Over a game on a screen of 600 the rows end above the weapon bar.
    const int64_t bottom = pageView(g).h - (g.world.menuopen && smallScreen(g) ? 80 : 8);
    return std::min<int64_t>(kKeyRowPitch, (bottom - keyRowsTop(g)) / kKeyRows);
}

std::string bindingName(const Game& g, int binding) {
    const auto& kl = g.input.keylayout;
    // The key's name in the player's language: "Leertaste", "F6", "A".
    return std::string(tr(std::string_view(at(kl, at(kl, binding).keycode).keyname)));
}

std::string keyLabelCaption(const Game& g, int label) {
    if (label < 0 || label >= kKeyLabels) return {};
    const KeyLabelPlace& p = kKeyLabelPlaces[label];
    std::string text = tr(p.prefix);
    const bool key = at(g.input.keylayout, p.binding).keycode != 0;
    if (key) text += bindingName(g, p.binding);
    const int pad = at(g.input.padlayout, p.binding);
    if (pad >= 0) text += (key ? " / " : "") + padInputName(pad);
    return text;
}

std::string keyRowText(const Game& g, int row) {
    if (row < 0 || row >= kKeyRows) return {};
    const KeyRow& r = kKeyRowTable[row];
    std::string text = std::string(tr(r.action)) + "\t";
    if (r.binding != 0) {
        const bool key = at(g.input.keylayout, r.binding).keycode != 0;
        if (key) text += bindingName(g, r.binding);
        // F3 and F5 both take a screenshot.
        if (r.binding == kActF3 && at(g.input.keylayout, kActF5).keycode != 0)
            text += ", " + bindingName(g, kActF5);
        const int pad = at(g.input.padlayout, r.binding);
        if (pad >= 0) text += (key ? " / " : "") + padInputName(pad);
    }
    return text + tr(r.fixed);
}

void buildWidgets(Game& g) {
    UiState& ui = g.ui;
    // Every page hidden.
    guard([&] { hideOptions(g); });
    guard([&] { hideAudioPage(g); });
    guard([&] { hideVideoPage(g); });
    guard([&] { hideControllerPage(g); });
    guard([&] { hideKeyPage(g); });
    guard([&] { closeScorePage(g); });
    guard([&] { closeIngameMenu(g); });
    guard([&] { mainMenuClose(g); });
    guard([&] { loadMenuClose(g); });
    guard([&] { hideCampaignPages(g); });
    ui.menuaction = 1;
    // Captions and actions.
    for (int i = 0; i < kMainButtons; ++i) {
        widget& b = ui.mainbuttons[size_t(i)];
        b.action = kMainActions[i];
        b.caption = kMainCaptions[0][i];
    }
    label(ui.savebutton, N_("Speichern"), kActSave);
    label(ui.loadbutton, N_("Laden"), kActLoadInGame);
    label(ui.messagesbutton, N_("Nachrichten"), kActMessages);
    label(ui.quityes, N_("Ja, verlassen"), kActQuitYes);
    label(ui.quitno, N_("Nein, weiter"), kActQuitNo);
    label(ui.retrybutton, N_("Nochmal"), kActRetry);
    label(ui.failmenubutton, N_("Hauptmen\xfc"), kActFailMenu);
    label(ui.difficultybutton, kDifficultyCaptions[1], kActDifficulty);
    label(ui.languagebutton, languageCaption(), kActLanguage);
    for (int i = 0; i < kMissionButtons; ++i) ui.missionbuttons[size_t(i)].action = kActFirstMission + i;
    label(ui.audiobutton, N_("Audio"), kActAudio);
    label(ui.videobutton, N_("Video"), kActVideo);
    label(ui.controlbutton, N_("Steuerung"), kActControls);
    label(ui.keysbutton, N_("Tastenbelegung"), kActKeyPage);
    label(ui.backbutton, N_("Hauptmen\xfc"), kActBack);
    label(ui.resumebutton, N_("weiter"), kActResume);
    label(ui.replaybutton, N_("Aufzeichnung speichern"), kActSaveReplay);
    label(ui.volumeslider, N_("Lautst\xe4rke  "), kActVolume);
    label(ui.qualityslider, N_("Qualit\xe4t "), kActQuality);
    label(ui.sound3dbox, N_("3D-Sound:"), kAct3dSound);
    label(ui.smoothbox, N_("Fl\xfcssige Bewegung:"), kActSmooth);
    label(ui.sizebutton, N_("Aufl\xf6sung"), kActScreenSize);
    label(ui.fullbox, N_("Vollbild"), kActFullscreen);
    label(ui.quadbox, N_("4 Lautsprecher:"), kActQuad);
    label(ui.controlleranchor, N_("Controller"), kActControllerAnchor);
    for (int i = 0; i < kKeyLabels; ++i) {
        widget& k = ui.keylabels[size_t(i)];
        k.action = keyLabelAction(i);
        k.state = kKeyLabelPlaces[i].binding;
    }
    buildNetWidgets(g);
    target(g, ui.panelanchor, -1000, -1000, 200, 50);
    // Everything starts where its page hides it; the main buttons rise from below the screen.
    eachWidget(ui, [](widget& wd) {
        wd.x = int64_t(wd.tx);
        wd.y = int64_t(wd.ty);
        wd.w = int64_t(wd.tw);
        wd.h = int64_t(wd.th);
        wd.glow = 10;
    });
    for (widget& b : ui.mainbuttons) {
        target(g, b, 412, 2000, 200, 50);
        b.x = int64_t(b.tx);
        b.y = int64_t(b.ty);
        b.w = int64_t(b.tw);
        b.h = int64_t(b.th);
    }
}

void mainMenuOpen(Game& g) {
    UiState& ui = g.ui;
    const int page = ui.menupage >= 0 && ui.menupage <= 2 ? int(ui.menupage) : -1;
    hideCampaignPages(g);
    hideNetPages(g);
    for (int i = 0; i < kMainButtons; ++i) {
        widget& b = ui.mainbuttons[size_t(i)];
        target(g, b, pageW(g) / 2 - 80, double(mainRowY(g, i)), 200, 50);
        if (page >= 0) b.caption = kMainCaptions[page][i];
    }
    target(g, ui.maintitle, pageW(g) / 2 - halfTitle(g, kPicTitleMain), 10, 200, 50);
}

void mainMenuClose(Game& g) {
    UiState& ui = g.ui;
    for (int i = 0; i < kMainButtons; ++i)
        target(g, ui.mainbuttons[size_t(i)], i % 2 == 0 ? 2400 : -1400, double(mainRowY(g, i)));
    target(g, ui.maintitle, 1600, 384);
}

void openOptions(Game& g) {
    UiState& ui = g.ui;
    const World& w = g.world;
    const bool small = smallScreen(g);
    const int64_t x = small ? 50 : 150;
    // Over a game the column stands higher and closer, under the objective and the message
    // lines and clear of the weapon bar at the bottom.
    // On a screen of 600 "weiter" joins the second column, and the buttons are lower.
    const bool tight = w.menuopen && small;
    const int64_t top = w.menuopen ? (small ? 190 : 150) : (small ? 100 : 250);
    const int64_t pitch = tight ? 60 : 70, high = tight ? 44 : 50;
    ui.optionsopen = true;
    target(g, ui.audiobutton, x, top, 200, high);
    target(g, ui.videobutton, x, top + pitch, 200, high);
    target(g, ui.controlbutton, x, top + 2 * pitch, 200, high);
    target(g, ui.keysbutton, x, top + 3 * pitch, 200, high);
    ui.backbutton.action = kActBack;
    target(g, ui.backbutton, x, top + 4 * pitch, 200, high);
    if (w.menuopen) {
        ui.resumebutton.action = kActResume;
        // Beside the options: save, load, the message log and the running game's replay. A game
        // for several is neither saved nor loaded on one machine alone, nor a replay being
        // watched.
        int64_t row = 0;
        // On a screen of 800 a little closer to the first, so that the message log beside the
        // column keeps its width.
        const int64_t x2 = x + (small ? 220 : 230);
        if (w.mo == kModeGame && !g.net.running && !g.replay.playing) {
            target(g, ui.savebutton, x2, top, 200, high);
            target(g, ui.loadbutton, x2, top + pitch, 200, high);
            row = 2;
        }
        if (w.mo == kModeGame) target(g, ui.messagesbutton, x2, top + pitch * row++, 200, high);
        if (g.replay.recording) {
            ui.replaybutton.action = kActSaveReplay;
            target(g, ui.replaybutton, x2, top + pitch * row++, 260, high);
        }
        target(g, ui.languagebutton, x2, top + pitch * row++, 250, high);
        if (tight)
            target(g, ui.resumebutton, x2, top + pitch * row, 200, high);
        else
            target(g, ui.resumebutton, x, top + 5 * pitch, 200, high);
    } else {
        target(g, ui.languagebutton, x, top + 4 * pitch + high + 10, 250, 50);
        // From the main menu: the difficulty new games start at.
        ui.difficultybutton.caption = kDifficultyCaptions[std::clamp(g.persist.difficultychoice, 0, 2)];
        target(g, ui.difficultybutton, x, top + 400, 300, 50);
    }
    // Over a game the objective and the messages stand at the top: no title there.
    const int64_t tx = pageW(g) / 2 - halfTitle(g, kPicTitleOptions);
    if (w.menuopen)
        target(ui.optionstitle, -1000, 80, 200, 50);
    else
        target(g, ui.optionstitle, tx, 10, 200, 50);
}

bool optionsSubPageShown(const Game& g) {
    const UiState& ui = g.ui;
    // A hidden page's widgets wait above the screen, its key rows right of it.
    return ui.optionsopen && (ui.volumeslider.ty >= 0 || ui.videopageopen || ui.controlleranchor.ty >= 0 ||
                              ui.keyrows[0].tx < g.world.SWidth);
}

void closeOptionsSubPage(Game& g) {
    hideAudioPage(g);
    hideVideoPage(g);
    hideControllerPage(g);
    hideKeyPage(g);
    openOptions(g);
}

void hideOptions(Game& g) {
    UiState& ui = g.ui;
    ui.optionsopen = false;
    target(g, ui.audiobutton, -100, 2000);
    target(g, ui.videobutton, -100, 2000);
    ui.controlbutton.caption = N_("Steuerung");
    target(ui.controlbutton, -100, 2000);
    target(g, ui.keysbutton, -100, 2000);
    target(ui.backbutton, -100, 2000);
    target(ui.optionstitle, -1000, 80, 200, 50);
    target(ui.resumebutton, 2000, ui.resumebutton.ty);
    target(ui.replaybutton, 2000, ui.replaybutton.ty);
    target(ui.savebutton, -400, 2000);
    target(ui.loadbutton, -400, 2000);
    target(ui.messagesbutton, -400, 2000);
    target(ui.quityes, 2000, 300);
    target(ui.quitno, 2000, 400);
    target(ui.difficultybutton, -1400, 200, 300, 50);
    target(ui.languagebutton, -1400, 300, 250, 50);
    g.ui.quitasked = false;
}

void hideCampaignPages(Game& g) {
    UiState& ui = g.ui;
    target(ui.difficultybutton, -1400, 200, 300, 50);
    for (int i = 0; i < kMissionButtons; ++i) target(ui.missionbuttons[size_t(i)], i % 2 ? 2400 : -1400, 260 + 50 * i, 300, 44);
    target(ui.retrybutton, -1400, 400, 200, 50);
    target(ui.failmenubutton, 2400, 400, 200, 50);
    ui.failpageopen = false;
}

void openNewGamePage(Game& g) {
    UiState& ui = g.ui;
    mainMenuClose(g);
    const std::vector<Campaign> all = campaigns(g);
    // On the page: the difficulty, the missions below it and the way back under them (a
    // page lower than 768 has them closer).
    const PageView v = pageView(g);
    const bool low = v.h < 768;
    const double x = double(v.w) / 2 - 150;
    // The entries stand apart, so that a click between two of them starts neither.
    const double top = low ? 140 : 190, step = low ? 40 : 54, high = low ? 32 : 44;
    ui.difficultybutton.caption = kDifficultyCaptions[std::clamp(g.persist.difficultychoice, 0, 2)];
    target(g, ui.difficultybutton, x, low ? 90 : 120, 300, 50);
    const int reached = all.empty() ? 0 : missionsReached(g, all.front().folder);
    for (int i = 0; i < kMissionButtons; ++i) {
        widget& b = ui.missionbuttons[size_t(i)];
        if (all.empty() || i >= reached || size_t(i) >= all.front().missions.size()) {
            target(b, i % 2 ? 2400 : -1400, 260 + 50 * i, 300, 44);
            continue;
        }
        b.caption = std::to_string(i + 1) + ". " + std::string(trContent(all.front().missions[size_t(i)].title));
        target(g, b, x, top + step * i, 300, high);
    }
    ui.backbutton.action = kActBack;
    ui.backbutton.caption = N_("Hauptmen\xfc");
    target(g, ui.backbutton, double(v.w) / 2 - 100, double(v.h) - 76, 200, 50);
}

void openFailPage(Game& g) {
    UiState& ui = g.ui;
    const World& w = g.world;
    ui.failpageopen = true;
    ui.messagelogopen = false;
    // A replay being watched shows how the mission ended; nothing there is played again.
    if (g.replay.playing) return;
    // A mission that ends while the in-game menu is open (a game for several goes on under it)
    // takes the menu's pages away: only the failure's buttons stand on the screen.
    if (w.menuopen || ui.optionsopen) {
        hideOptions(g);
        hideAudioPage(g);
        hideControllerPage(g);
        hideVideoPage(g);
        hideKeyPage(g);
    }
    // Under the screen's message (frame/hud.cpp), in the middle of the page.
    const double cx = double(pageW(g)) / 2;
    if (w.mo == kModeWon) {
        // The campaign's end: only on to the highscores.
        ui.failmenubutton.caption = N_("Zur Bestenliste");
        target(g, ui.failmenubutton, cx - 100, 360, 200, 50);
        return;
    }
    ui.failmenubutton.caption = N_("Hauptmen\xfc");
    if (g.net.running) {
        // A game for several is not played again on one machine alone: only the way out.
        target(g, ui.failmenubutton, cx - 100, 360, 200, 50);
        return;
    }
    target(g, ui.retrybutton, cx - 230, 360, 200, 50);
    target(g, ui.failmenubutton, cx + 30, 360, 200, 50);
}

void askBeforeLeaving(Game& g) {
    UiState& ui = g.ui;
    ui.quitasked = true;
    ui.messagelogopen = false;
    ui.optionsopen = false;
    // The options step aside for the question.
    target(ui.audiobutton, -100, 2000);
    target(ui.videobutton, -100, 2000);
    target(ui.controlbutton, -100, 2000);
    target(ui.keysbutton, -100, 2000);
    target(ui.backbutton, -100, 2000);
    target(ui.resumebutton, 2000, ui.resumebutton.ty);
    target(ui.replaybutton, 2000, ui.replaybutton.ty);
    target(ui.savebutton, -400, 2000);
    target(ui.loadbutton, -400, 2000);
    target(ui.messagesbutton, -400, 2000);
    target(ui.languagebutton, -1400, 300, 250, 50);
    hideAudioPage(g);
    hideVideoPage(g);
    hideControllerPage(g);
    hideKeyPage(g);
    // Under the question (ui/widgets.cpp), in the middle of the page.
    const double cx = double(pageW(g)) / 2;
    target(g, ui.quityes, cx - 230, 380, 200, 50);
    target(g, ui.quitno, cx + 30, 380, 200, 50);
}

// Save, load and the message log stand where the option pages open: they step aside for them
// until the options are opened again.
static void clearGameButtons(Game& g) {
    UiState& ui = g.ui;
    target(ui.replaybutton, 2000, ui.replaybutton.ty);
    target(ui.difficultybutton, -1400, 200, 300, 50);
    target(ui.languagebutton, -1400, 300, 250, 50);
    // On a screen of 600 "weiter" stands where the pages open.
    if (g.world.menuopen && smallScreen(g)) target(ui.resumebutton, 2000, ui.resumebutton.ty);
    target(ui.savebutton, -400, 2000);
    target(ui.loadbutton, -400, 2000);
    target(ui.messagesbutton, -400, 2000);
}

void showAudioPage(Game& g) {
    UiState& ui = g.ui;
    const World& w = g.world;
    clearGameButtons(g);
    const SubPage p = subPage(g);
    target(g, ui.volumeslider, p.x, 300 + p.dy, 400, 50);
    ui.volumeslider.state = roundeven((double(w.volume) + 2000) / 40);
    target(g, ui.sound3dbox, p.x, 400 + p.dy, 400, 50);
    ui.sound3dbox.state = (w.soundmod == 2 || w.soundmod == 3) ? 1 : 0;
    target(g, ui.quadbox, p.x, 470 + p.dy, 400, 50);
    ui.quadbox.state = w.soundmod == 3 ? 1 : 0;
}

void hideAudioPage(Game& g) {
    UiState& ui = g.ui;
    target(g, ui.volumeslider, 500, -200);
    target(g, ui.sound3dbox, 350, -200);
    target(g, ui.quadbox, 350, -200);
}

void showVideoPage(Game& g) {
    UiState& ui = g.ui;
    const World& w = g.world;
    clearGameButtons(g);
    ui.videopageopen = true;
    // The screen as chosen (a choice not yet made shows already).
    const bool wanted = ui.screenwanted;
    ui.sizebutton.caption = screenSizeCaption(wanted ? ui.wantw : int(w.SWidth), wanted ? ui.wanth : int(w.SHeight));
    const SubPage p = subPage(g);
    target(g, ui.sizebutton, p.x, 250 + p.dy, 300, 50);
    ui.fullbox.state = (wanted ? ui.wantfull : w.fullscreen == 1) ? 1 : 0;
    target(g, ui.fullbox, p.x, 320 + p.dy, 400, 50);
    target(g, ui.qualityslider, p.x, 400 + p.dy, 400, 80);
    ui.qualityslider.w = int64_t(ui.qualityslider.tw);
    ui.qualityslider.h = int64_t(ui.qualityslider.th);
    // The slider stands where the player left it, as long as the level is still that one.
    const int64_t kept = ui.qualitystate;
    ui.qualityslider.state = kept >= 0 && kept <= 50 && 10 - roundeven(double(kept) / 5) == w.detail
                                 ? kept
                                 : 50 - 5 * int64_t(w.detail);
    target(g, ui.smoothbox, p.x, 490 + p.dy, 400, 50);
    ui.smoothbox.state = g.shell.smooth ? 1 : 0;
}

void hideVideoPage(Game& g) {
    UiState& ui = g.ui;
    ui.videopageopen = false;
    target(g, ui.qualityslider, 4000, -2000, 400, 80);
    target(g, ui.smoothbox, 350, -200);
    target(g, ui.sizebutton, 2400, 250, 300, 50);
    target(g, ui.fullbox, 350, -300);
}

std::vector<ScreenSize> screenSizes(Game& g) {
    // The usual sizes of screens and windows, as far as the desktop holds them.
    static constexpr ScreenSize kSizes[] = {{800, 600},   {1024, 768},  {1280, 720},  {1280, 800},
                                            {1280, 1024}, {1366, 768},  {1600, 900},  {1920, 1080},
                                            {1920, 1200}, {2560, 1440}, {3840, 2160}};
    int dw = 0, dh = 0;
    const bool desk = g.platform && g.platform->desktopSize(dw, dh);
    std::vector<ScreenSize> out;
    for (const ScreenSize& z : kSizes)
        if (!desk || (z.w <= dw && z.h <= dh)) out.push_back(z);
    // The size in use is always offered, in its place.
    const ScreenSize now{int(g.world.SWidth), int(g.world.SHeight)};
    auto before = [](const ScreenSize& a, const ScreenSize& b) { return a.w != b.w ? a.w < b.w : a.h < b.h; };
    auto at = std::lower_bound(out.begin(), out.end(), now, before);
    if (at == out.end() || at->w != now.w || at->h != now.h) out.insert(at, now);
    return out;
}

std::string screenSizeCaption(int width, int height) {
    return tr("Aufl\xf6sung: ") + std::to_string(width) + " x " + std::to_string(height);
}

void relayPages(Game& g) {
    UiState& ui = g.ui;
    World& w = g.world;
    // What is shown now, laid out anew for the new screen; what is hidden goes where the new
    // screen hides it.
    const bool options = ui.optionsopen, video = ui.videopageopen, quit = ui.quitasked;
    const bool fail = ui.failpageopen, log = ui.messagelogopen;
    const Boolean menuopen = w.menuopen;
    hideOptions(g);
    hideAudioPage(g);
    hideVideoPage(g);
    hideControllerPage(g);
    hideKeyPage(g);
    hideCampaignPages(g);
    closeIngameMenu(g);
    mainMenuClose(g);
    loadMenuClose(g);
    w.menuopen = menuopen;
    ui.messagelogopen = log;
    if (quit) {
        askBeforeLeaving(g);
    } else if (options) {
        openOptions(g);
        if (video) showVideoPage(g);
    } else if (w.mo == kModeMenu) {
        mainMenuOpen(g);
    }
    if (w.mo == kModeLoadPage) loadMenuOpen(g);
    if (fail) openFailPage(g);
    // At once: nothing flies in from where the old screen had it.
    eachWidget(ui, [](widget& wd) {
        wd.x = int64_t(wd.tx);
        wd.y = int64_t(wd.ty);
        wd.w = int64_t(wd.tw);
        wd.h = int64_t(wd.th);
    });
}

// A key label's caption, and its width with it: the whole caption can be clicked, however long
// the key's and the pad's names run in the language shown (at least the 200 of the page).
void setKeyLabelCaption(Game& g, int i) {
    widget& k = g.ui.keylabels[size_t(i)];
    k.caption = keyLabelCaption(g, i);
    Surface& bb = g.render.backbuffer;
    setFont(bb, "Arial", captionSize(g) * 0.8 * std::max(controlsScale(g), 0.85), true);
    int tw = 0, th = 0;
    textSize(g, bb, tr(std::string_view(k.caption)), tw, th);
    const PageView v = pageView(g);
    k.tw = std::max<int64_t>(roundeven(200 * v.s), int64_t(tw) + roundeven(4 * v.s));
}

void showControllerPage(Game& g) {
    UiState& ui = g.ui;
    clearGameButtons(g);
    // A screen of 600 shows the picture smaller, beside the options' column and above the HUD.
    const double k0 = controlsScale(g);
    const double cx = smallScreen(g) ? 280 : kControlsX, cy = smallScreen(g) ? 140 : kControlsY;
    target(g, ui.controlleranchor, cx, cy, 200, 50);
    for (int i = 0; i < kKeyLabels; ++i) {
        const KeyLabelPlace& p = kKeyLabelPlaces[i];
        widget& k = ui.keylabels[size_t(i)];
        target(g, k, cx + k0 * p.dx, cy + k0 * p.dy, 200, 26 * k0);
        k.state = p.binding;
        k.action = keyLabelAction(i);
        guard([&] { setKeyLabelCaption(g, i); });
    }
}

void hideControllerPage(Game& g) {
    UiState& ui = g.ui;
    target(g, ui.controlleranchor, 500, -1000, 40, 50);
    for (int i = 0; i < kKeyLabels; ++i)
        target(g, ui.keylabels[size_t(i)], 2000, double(-900 + roundeven(350.0 * i / (kKeyLabels - 1))));
}

void showKeyPage(Game& g) {
    UiState& ui = g.ui;
    clearGameButtons(g);
    // A page lower than 768 has the rows closer; one narrower than 1024 has them narrower.
    const int64_t pitch = keyRowPitch(g);
    const bool narrow = pageView(g).w < 1024;
    for (int i = 0; i < kKeyRows; ++i) {
        widget& r = ui.keyrows[size_t(i)];
        r.action = 0;
        guard([&] { r.caption = keyRowText(g, i); });
        target(g, r, narrow ? 280 : double(kKeyRowsX), double(keyRowsTop(g) + pitch * i), narrow ? 510 : 600,
               double(pitch));
    }
}

void hideKeyPage(Game& g) {
    UiState& ui = g.ui;
    for (int i = 0; i < kKeyRows; ++i)
        target(g, ui.keyrows[size_t(i)], double(1400 + 30 * i), double(kKeyRowsY + kKeyRowPitch * i), 600,
               double(kKeyRowPitch));
}

void openScorePage(Game& g) {
    UiState& ui = g.ui;
    ui.scorepageopen = true;
    ui.backbutton.action = kActBack;
    if (pageView(g).h < 768)
        target(g, ui.backbutton, pageW(g) / 2 - 100, double(pageView(g).h) - 76, 200, 50);
    else
        target(g, ui.backbutton, pageW(g) / 2 - 100, 700, 200, 50);
    target(g, ui.scoretitle, pageW(g) / 2 - halfTitle(g, kPicTitleScores), 80, 200, 50);
    // The buttons' light trails grow again.
    ui.trailgrow = 1;
    ui.trailsdone = kFalse;
}

void closeScorePage(Game& g) {
    UiState& ui = g.ui;
    ui.scorepageopen = false;
    for (int i = 0; i < kScoreWidgets; ++i) target(g, ui.scorerows[size_t(i)], -400 * i, 200 * i);
    target(g, ui.scoretitle, -2000, 300, 50, 50);
    target(g, ui.backbutton, -100, 2000);
}

void closeIngameMenu(Game& g) {
    target(g, g.ui.resumebutton, pageW(g) / 2 - 100, 3000, 200, 80);
    target(g, g.ui.replaybutton, pageW(g) / 2 + 150, 3000, 250, 80);
    g.world.menuopen = kFalse;
}

void loadMenuOpen(Game& g) {
    UiState& ui = g.ui;
    const PageView v = pageView(g);
    ui.menupage = 6;
    if (smallScreen(g)) {
        // Under the title, as wide as on larger screens: the rows keep their times.
        target(g, ui.listbox, double(v.w) / 2 - 380, 120, 480, 370);
        target(g, ui.backbutton, double(v.w) / 2 + 60, double(v.h) - 100, 200, 50);
    } else {
        // Wide enough for a mission's title and the time, with the preview picture beside it.
        target(g, ui.listbox, double(v.w) / 2 - 380, 250, 480, 370);
        target(g, ui.backbutton, double(v.w) / 2 - 80, 650, 200, 50);
    }
    ui.backbutton.action = kActBack;
    target(g, ui.loadtitle, pageW(g) / 2 - halfTitle(g, kPicTitleLoad), 10, 200, 50);
}

void loadMenuClose(Game& g) {
    UiState& ui = g.ui;
    target(g, ui.listbox, -1000, 250, 300, 370);
    target(g, ui.loadtitle, -1000, 10, 200, 50);
    target(g, ui.backbutton, -1000, 650);
}

void leaveToMainMenu(Game& g) {
    World& w = g.world;
    hideOptions(g);
    hideAudioPage(g);
    hideControllerPage(g);
    hideVideoPage(g);
    closeIngameMenu(g);
    hideCampaignPages(g);
    g.ui.messagelogopen = false;
    // The demonstration runs behind the menu again.
    loadgame(g, "movie");
    w.mo = kModeMenu;
    savesettings(g);
    mainMenuOpen(g);
}

namespace {

// A page that is shown has its widgets headed for places on the screen.
bool shownOn(const World& w, const widget& wd) {
    return 0 <= wd.tx && wd.tx < w.SWidth && 0 <= wd.ty && wd.ty < w.SHeight;
}

}  // namespace

widget* widgetAt(Game& g, double x, double y) {
    const World& w = g.world;
    // In flight the menus are away: no widget is shown.
    if (w.mo == kModeGame && !w.menuopen) return nullptr;
    widget* found = nullptr;
    eachWidget(g.ui, [&](widget& wd) {
        if (found || wd.action == 0) return;
        if (shownOn(w, wd) && wd.x < x && x < wd.x + wd.w && wd.y < y && y < wd.y + wd.h) found = &wd;
    });
    return found;
}

std::vector<widget*> shownWidgets(Game& g) {
    const World& w = g.world;
    std::vector<widget*> out;
    if (w.mo == kModeGame && !w.menuopen) return out;
    eachWidget(g.ui, [&](widget& wd) {
        if (wd.action != 0 && &wd != &g.ui.controlleranchor && shownOn(w, wd)) out.push_back(&wd);
    });
    return out;
}

void stepMenu(Game& g, int step) {
    const World& w = g.world;
    UiState& ui = g.ui;
    // The entries shown, in reading order: top to bottom, left to right within a row. The
    // sliders follow the mouse only, and the controller picture is no entry.
    struct Entry {
        int64_t row, x, y, action;
    };
    std::vector<Entry> shown;
    eachWidget(ui, [&](widget& wd) {
        if (wd.action == 0 || !shownOn(w, wd)) return;
        if (&wd == &ui.volumeslider || &wd == &ui.qualityslider || &wd == &ui.controlleranchor) return;
        shown.push_back(Entry{0, wd.tx, wd.ty, wd.action});
    });
    if (shown.empty()) return;
    // Entries less than 20 pixels below the first of a row stand in that row.
    std::stable_sort(shown.begin(), shown.end(), [](const Entry& a, const Entry& b) { return a.y < b.y; });
    int64_t top = shown.front().y, row = 0;
    for (Entry& e : shown) {
        if (e.y - top >= 20) {
            top = e.y;
            ++row;
        }
        e.row = row;
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Entry& a, const Entry& b) {
        return a.row != b.row ? a.row < b.row : a.x < b.x;
    });
    const auto n = int64_t(shown.size());
    int64_t here = -1;
    for (int64_t i = 0; i < n && here < 0; ++i)
        if (shown[size_t(i)].action == int64_t(ui.menuaction)) here = i;
    // From nothing selected, the first step goes to the first entry or the last.
    const int64_t next = here < 0 ? (step > 0 ? 0 : n - 1) : ((here + step) % n + n) % n;
    ui.menuaction = shown[size_t(next)].action;
}

bool clickWidget(Game& g, double x, double y) {
    // Any click on the highscore screen leaves it.
    if (g.world.mo == kModeGameOver) {
        dispatchAction(g);
        return true;
    }
    widget* wd = widgetAt(g, x, y);
    if (!wd) return false;
    g.ui.menuaction = int64_t(wd->action);
    dispatchAction(g);
    return true;
}

bool dragWidget(Game& g, double x, double y) {
    widget* wd = widgetAt(g, x, y);
    if (wd != &g.ui.volumeslider && wd != &g.ui.qualityslider) return false;
    g.ui.menuaction = int64_t(wd->action);
    dispatchAction(g);
    return true;
}

void dispatchAction(Game& g) {
    World& w = g.world;
    UiState& ui = g.ui;
    guardProc(
        [&] {
            if (w.mo != kModeGame) pp(g);
            // Any click on the highscore screen keeps the table and returns to the main menu.
            if (w.mo == kModeGameOver) {
                Scoresave(g);
                closeScorePage(g);
                mainMenuOpen(g);
                w.mo = kModeMenu;
                return;
            }
            const int64_t a = ui.menuaction;
            if (netAction(g, a)) return;
            if (a >= kActFirstMission && a < kActFirstMission + kMissionButtons) {
                const std::vector<Campaign> all = campaigns(g);
                // Only a mission reached (the arrow keys also walk onto the hidden ones).
                if (all.empty() || a - kActFirstMission >= missionsReached(g, all.front().folder) ||
                    size_t(a - kActFirstMission) >= all.front().missions.size())
                    return;
                hideCampaignPages(g);
                hideOptions(g);
                PendingStart s;
                s.save = all.front().missions[size_t(a - kActFirstMission)].folder;
                s.seed = static_cast<long>(std::time(nullptr) & 0x7FFFFFFF);
                requestGame(g, s);
                g.render.screen.blendstep = 2;
                return;
            }
            switch (a) {
                case kActLoadPage:
                    hideCampaignPages(g);
                    laden(g);
                    break;
                case kActHighscore:
                    at(w.shipstats, 0).score = 0;
                    g.persist.cursave = "velmora";
                    g.persist.kampagne.clear();
                    Scoreload(g);
                    openScorePage(g);
                    break;
                case kActNewGamePage:
                    openNewGamePage(g);
                    break;
                case kActLanguage:
                    // At once: the pages, the titles and the messages from now on.
                    g.persist.languagechoice = language() == Language::English ? 0 : 1;
                    applyLanguage(g);
                    reloadLocalizedPictures(g);
                    ui.languagebutton.caption = languageCaption();
                    savesettings(g);
                    break;
                case kActDifficulty:
                    g.persist.difficultychoice = (g.persist.difficultychoice + 1) % 3;
                    ui.difficultybutton.caption = kDifficultyCaptions[g.persist.difficultychoice];
                    savesettings(g);
                    break;
                case kActContinue: {
                    const std::string newest = newestSave(g);
                    if (newest.empty()) {
                        newmessage(g, N_("Noch kein Spielstand: beginne ein neues Spiel."), true);
                        break;
                    }
                    mainMenuClose(g);
                    hideOptions(g);
                    w.menuopen = kFalse;
                    PendingStart s;
                    s.save = newest;
                    requestGame(g, s);
                    g.render.screen.blendstep = 2;
                    break;
                }
                case kActSave: {
                    const std::string name = nextSaveName(g);
                    // The save's picture is the game, not the menu over it: the picture taken
                    // when the menu opened stands in the back buffer until the next frame.
                    guard([&] {
                        const Surface& pic = g.persist.ingamepicture;
                        Surface& bb = g.render.backbuffer;
                        if (pic.w > 0 && pic.h > 0 && bb.w > 0 && bb.h > 0)
                            copyStretch(bb, RECT{0, 0, int32_t(bb.w), int32_t(bb.h)}, pic,
                                        RECT{0, 0, int32_t(pic.w), int32_t(pic.h)}, false);
                    });
                    if (savegame(g, name)) newmessage(g, tr("Gespeichert: ") + shownMissionTitle(g, g.persist.mission), true);
                    break;
                }
                case kActLoadInGame:
                    hideOptions(g);
                    closeIngameMenu(g);
                    laden(g);
                    break;
                case kActMessages:
                    ui.messagelogopen = !ui.messagelogopen;
                    break;
                case kActQuitNo:
                    target(ui.quityes, 2000, 300);
                    target(ui.quitno, 2000, 400);
                    ui.quitasked = false;
                    openOptions(g);
                    break;
                case kActQuitYes:
                    ui.quitasked = false;
                    leaveToMainMenu(g);
                    break;
                case kActRetry:
                    hideCampaignPages(g);
                    restartMission(g);
                    g.render.screen.blendstep = 2;
                    break;
                case kActFailMenu:
                    hideCampaignPages(g);
                    Scoreload(g);
                    openScorePage(g);
                    break;
                case kActOptions:
                    mainMenuClose(g);
                    openOptions(g);
                    break;
                case kActExit:
                    savesettings(g);
                    g.shell.quit = true;
                    break;
                case kActBack:
                    // Leaving a mission loses what was not saved: ask first.
                    if (w.menuopen && w.mo == kModeGame) {
                        askBeforeLeaving(g);
                        break;
                    }
                    hideCampaignPages(g);
                    w.mo = kModeMenu;
                    hideOptions(g);
                    hideAudioPage(g);
                    hideControllerPage(g);
                    hideVideoPage(g);
                    hideKeyPage(g);
                    w.menuopen = kFalse;
                    savesettings(g);
                    mainMenuOpen(g);
                    break;
                case kActAudio:
                    showAudioPage(g);
                    hideVideoPage(g);
                    hideControllerPage(g);
                    hideKeyPage(g);
                    break;
                case kActVideo:
                    hideAudioPage(g);
                    hideControllerPage(g);
                    hideKeyPage(g);
                    showVideoPage(g);
                    break;
                case kActControls:
                    hideAudioPage(g);
                    showControllerPage(g);
                    hideVideoPage(g);
                    hideKeyPage(g);
                    break;
                case kActKeyPage:
                    hideAudioPage(g);
                    hideControllerPage(g);
                    hideVideoPage(g);
                    showKeyPage(g);
                    break;
                case kActVolume:
                    setSlider(g, ui.volumeslider);
                    break;
                case kAct3dSound:
                    if (ui.sound3dbox.state == 1) {
                        ui.sound3dbox.state = 0;
                        ui.quadbox.state = 0;
                        w.soundmod = 1;
                        speakerconfig(g, w.soundmod == 3);
                    } else {
                        ui.sound3dbox.state = 1;
                        w.soundmod = ui.quadbox.state == 1 ? 3 : 2;
                    }
                    break;
                case kActQuad:
                    if (ui.quadbox.state == 1) {
                        ui.quadbox.state = 0;
                    } else {
                        ui.quadbox.state = 1;
                        w.soundmod = 3;
                        ui.sound3dbox.state = 1;
                        speakerconfig(g, w.soundmod == 3);
                    }
                    break;
                case kActResume:
                    w.menuopen = kFalse;
                    hideOptions(g);
                    // The menu opens anew next time, without the page shown last.
                    hideAudioPage(g);
                    hideVideoPage(g);
                    hideControllerPage(g);
                    hideKeyPage(g);
                    closeIngameMenu(g);
                    if (w.mo == kModeGame) g.render.screen.blendstep = 2;
                    break;
                case kActQuality:
                    setSlider(g, ui.qualityslider);
                    break;
                case kActSaveReplay:
                    saveRunningReplay(g);
                    break;
                case kActSmooth:
                    g.shell.smooth = !g.shell.smooth;
                    ui.smoothbox.state = g.shell.smooth ? 1 : 0;
                    break;
                case kActScreenSize:
                case kActFullscreen: {
                    // The main loop makes the choice before the next tick.
                    if (!ui.screenwanted) {
                        ui.wantw = int(w.SWidth);
                        ui.wanth = int(w.SHeight);
                        ui.wantfull = w.fullscreen == 1;
                    }
                    if (a == kActFullscreen) {
                        ui.wantfull = !ui.wantfull;
                    } else {
                        const std::vector<ScreenSize> sizes = screenSizes(g);
                        size_t i = 0;
                        while (i < sizes.size() && !(sizes[i].w == ui.wantw && sizes[i].h == ui.wanth)) ++i;
                        const ScreenSize& next = sizes[i < sizes.size() ? (i + 1) % sizes.size() : 0];
                        ui.wantw = next.w;
                        ui.wanth = next.h;
                    }
                    ui.screenwanted = true;
                    ui.sizebutton.caption = screenSizeCaption(ui.wantw, ui.wanth);
                    ui.fullbox.state = ui.wantfull ? 1 : 0;
                    break;
                }
                default:
                    if ((a >= kActFirstKey && a <= kActLastKey) ||
                        (a >= kActFirstPadLabel && a <= kActLastPadLabel)) {
                        const int i = a <= kActLastKey ? int(a - kActFirstKey)
                                                       : int(a - kActFirstPadLabel + kActLastKey - kActFirstKey + 1);
                        captureKey(g, ui.keylabels[size_t(i)]);
                        // Bound or not, the label names its action and key again.
                        if (!ui.capturing) setKeyLabelCaption(g, i);
                    }
                    break;
            }
        },
        [](const GameError&) {});
}

}  // namespace korvat
