// State of the widgets and menu pages. Written by ui/ (and control/, which points and clicks).
#pragma once

#include <array>
#include <string>

#include "context/surface.h"
#include "core/numbers.h"

namespace korvat {

// One widget: a button, check box, slider, label, frame or anchor of the menus. Every widget
// lives for the whole run; a page shows it by giving it a target on screen and hides it by a
// target far outside, and each frame it slides a seventh of the remaining way.
struct widget {
    Integer x;            // current left (pixels of the 1024 x 768 cursor space)
    Integer y;            // current top
    Integer h;            // current height
    Integer w;            // current width
    Boolean hover;        // under the cursor (or selected by the keys) this frame
    Integer action;       // action number run by the dispatcher; 0 = none
    Integer tx;           // target left
    Integer ty;           // target top
    Integer th;           // target height
    Integer tw;           // target width
    Integer spare;        // not used
    Integer glow;         // 1 while hovered; rises by one per drawn frame up to 10
    std::string caption;  // text shown
    Long state;           // check box 1 on / 0 off; slider 0..50; key label: its binding
    Boolean moving;       // slides towards its target each frame
};

// Action numbers of the dispatcher.
constexpr int kActLoadPage = 1;
constexpr int kActHighscore = 2;
constexpr int kActOptions = 3;
constexpr int kActExit = 4;
constexpr int kActBack = 5;
constexpr int kActNetCreate = 6;
constexpr int kActNetJoin = 7;
constexpr int kActNetMode = 8;      // the Mehrspieler page: what the host offers
constexpr int kActAudio = 9;
constexpr int kActVideo = 10;
constexpr int kActControls = 11;
constexpr int kActVolume = 12;
constexpr int kActControllerAnchor = 13;
constexpr int kAct3dSound = 14;
constexpr int kActQuad = 15;
constexpr int kActFirstKey = 16;  // 16..22: the seven key labels
constexpr int kActLastKey = 22;
constexpr int kActResume = 23;
constexpr int kActQuality = 24;
constexpr int kActNetStart = 25;
constexpr int kActFirstPadLabel = 26;  // 26..28: the labels of the gamepad's own commands
constexpr int kActLastPadLabel = 28;
constexpr int kActSaveReplay = 29;     // the in-game menu: save the running game's replay

// The campaign's pages: new game, continue, saving and loading in a game, the failed mission,
// the question before leaving a mission, the message log.
constexpr int kActNewGamePage = 30;
constexpr int kActContinue = 31;
constexpr int kActSave = 32;
constexpr int kActLoadInGame = 33;
constexpr int kActRetry = 34;
constexpr int kActFailMenu = 35;
constexpr int kActDifficulty = 36;
constexpr int kActMessages = 37;
constexpr int kActQuitYes = 38;
constexpr int kActQuitNo = 39;
constexpr int kActFirstMission = 40;  // 40..48: the missions of the new game page
constexpr int kMissionButtons = 9;
constexpr int kActKeyPage = kActFirstMission + kMissionButtons;  // the key page ("Tastenbelegung")
constexpr int kActSmooth = kActKeyPage + 1;  // the video page's "Flüssige Bewegung" box
constexpr int kActScreenSize = kActSmooth + 1;   // the video page's screen size: the next one
constexpr int kActFullscreen = kActSmooth + 2;   // the video page's "Vollbild" box
// Network play's pages: the main menu's "Mehrspieler", the text fields, "Zurück".
constexpr int kActMultiplayer = kActFullscreen + 1;
constexpr int kActNetName = kActFullscreen + 2;
constexpr int kActNetPort = kActFullscreen + 3;
constexpr int kActNetAddress = kActFullscreen + 4;
constexpr int kActNetLeave = kActFullscreen + 5;
constexpr int kNetGames = 3;       // rows of the games nearby on the Mehrspieler page
constexpr int kActNetGame = kActFullscreen + 6;  // the games nearby: join the game of the row
constexpr int kActLanguage = kActNetGame + kNetGames;  // the options page's language: the other one
constexpr int kActLastAction = kActLanguage;  // the highest action of any widget
// "Neues Spiel", "Fortsetzen", "Laden", "Mehrspieler", "Highscore", "Optionen", "Beenden"
constexpr int kMainButtons = 7;
constexpr int kNetRows = 4;        // player rows of the lobby
constexpr int kKeyLabels = 10;     // key labels of the controller page (7 keys, 3 pad-only)
constexpr int kScoreWidgets = 11;  // highscore name and row widgets, ranks 0..10
constexpr int kKeyRows = 31;       // rows of the key page: its heading and one per action

// State of the widgets and menu pages.
struct UiState {
    Long menuaction{1};   // the selected action (hovered widget, or moved by the arrow keys)
    Integer actionmin;    // smallest action of any widget hit-tested so far
    Integer actionmax;    // largest action of any widget hit-tested so far
    Integer trailgrow;    // growth counter of the buttons' light trails
    Boolean trailsdone;   // the light trails are fully grown
    Integer menupage;     // caption set of the main buttons (0 = the main menu)
    // The picture quality slider's position 0..50 as the player left it (and the settings file
    // keeps it), -1 none: five positions share one detail level, so the level alone loses it.
    int64_t qualitystate = -1;

    std::array<widget, kMainButtons> mainbuttons{};  // the main menu's entries
    widget audiobutton{};                 // "Audio"
    widget videobutton{};                 // "Video"
    widget controlbutton{};               // "Steuerung"
    widget keysbutton{};                  // "Tastenbelegung"
    widget backbutton{};                  // "Hauptmenü"
    widget resumebutton{};                // "weiter" of the in-game menu
    widget replaybutton{};                // "Aufzeichnung speichern" of the in-game menu
    widget volumeslider{};                // "SFX  "
    widget qualityslider{};               // "Qualität "
    widget sound3dbox{};                  // "3D-Sound:"
    widget smoothbox{};                   // "Flüssige Bewegung:" (smooth motion)
    widget sizebutton{};                  // "Auflösung: 1024 x 768": the next screen size
    widget fullbox{};                     // "Vollbild:" (full screen or window)
    widget quadbox{};                     // "4 speaker:"
    widget controlleranchor{};            // where the controller picture stands
    std::array<widget, kKeyLabels> keylabels{};  // the bindings, actions 16..22 and 26..28
    widget maintitle{};                   // title picture anchors of the four pages
    widget optionstitle{};
    widget scoretitle{};
    widget loadtitle{};
    widget listbox{};                     // frame of the load page's list
    widget panelanchor{};                 // anchor of the in-game panel
    // The Mehrspieler pages: the choice of opening or joining a game, the lobby.
    widget nettitle{};                    // "Mehrspieler"
    widget netname{};                     // the player's name (a text field)
    widget netport{};                     // the port a game is opened on (a text field)
    widget netmode{};                     // what the host offers: campaign or team battle
    widget netcreate{};                   // "Spiel eröffnen"
    widget netaddress{};                  // the address to join (a text field)
    widget netjoin{};                     // "Beitreten"
    widget netinfo{};                     // the lobby's line about the game
    widget netstatus{};                   // what happens, or went wrong
    widget netok{};                       // "Start" (the host's lobby)
    widget netleave{};                    // "Zurück"
    std::array<widget, kNetRows> netrows{};  // the lobby's players
    std::array<widget, kNetGames> netgames{};  // the games nearby ("Beitreten")
    widget savebutton{};                  // "Speichern" of the in-game menu
    widget loadbutton{};                  // "Laden" of the in-game menu
    widget messagesbutton{};              // "Nachrichten" of the in-game menu
    widget quityes{};                     // "Ja, Mission verlassen" of the question before leaving
    widget quitno{};                      // "Nein, weiterspielen"
    widget retrybutton{};                 // "Nochmal" of the failed mission
    widget failmenubutton{};              // "Hauptmenü" of the failed mission
    widget difficultybutton{};            // the new game page's difficulty
    widget languagebutton{};              // the options page's "Sprache: Deutsch" / "Language: English"
    std::array<widget, kMissionButtons> missionbuttons{};  // the missions reached, to start from
    std::array<widget, kScoreWidgets> scorenamewidgets{};  // names of the highscore screen
    std::array<widget, kScoreWidgets> scorerows{};         // rows of the highscore screen
    std::array<widget, kKeyRows> keyrows{};  // the key page: "action<TAB>key" per row

    int capturedkey = 0;        // the key caught by the last key capture (0: none)
    bool capturing = false;     // a key capture is waiting for its key
    bool scorepageopen = false; // the highscore screen's widgets are laid out
    bool failpageopen = false;  // the failed mission's buttons are laid out
    bool quitasked = false;     // the question before leaving a mission is shown
    bool messagelogopen = false;  // the message log page is shown
    bool optionsopen = false;   // the options' column is laid out
    bool videopageopen = false; // the video page is laid out
    // The screen the player chose on the video page, made by the main loop before the next
    // tick (the rules read the view's size, so it changes only between two ticks).
    bool screenwanted = false;
    int wantw = 1024;
    int wanth = 768;
    bool wantfull = false;
    std::array<RECT, 64> plates{}; // the backings shaded in this frame's widget pass
    int nplates = 0;               // how many of them
    std::string switchline;  // a switch's caption with where it stands, put together for drawing
};

}  // namespace korvat
