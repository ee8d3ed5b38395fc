// Menus and widgets: the widget toolkit, the menu pages and their action dispatcher. Sits on
// persist/ (the load page, the highscores, the settings file), input/ (the key capture),
// render/ and audio/.
#pragma once

#include <string>
#include <vector>

#include "context/game.h"
#include "render/render.h"

namespace korvat {

// --- ui/widgets.cpp: the widget toolkit ---

// The hit test: hover, the selected action and its range.
void hitWidget(Game& g, widget& wd);
// Hit test, then one slide step towards the target.
void updateWidget(Game& g, widget& wd);
// The five looks.
void drawButton(Game& g, widget& wd);
void drawCheckbox(Game& g, widget& wd);
void drawLabel(Game& g, widget& wd);
void drawSlider(Game& g, widget& wd);
void drawFrame(Game& g, widget& wd);
// A row of the key page: the caption's text before a tab on the left, the rest in a second
// column.
void drawKeyRow(Game& g, widget& wd);
// A button's light trails (or, at high detail, its button picture).
void md(Game& g, long x, long y, int t, int t2, long glow);
// Sets a slider's value from the cursor; the volume and picture quality follow it.
void setSlider(Game& g, widget& wd);
// Waits for a key and binds it to the label's binding; Escape binds nothing.
void captureKey(Game& g, widget& wd);
// The per-frame widget pass: updates and draws the menu widgets.
void drawWidgets(Game& g);
// Where a menu page's title picture stands: 0 main menu, 1 load page, 2 options, 3 highscores.
// False when there is no such anchor.
bool titleAnchor(const Game& g, int page, long& x, long& y);

// --- ui/menus.cpp: the pages and the dispatcher ---

// Lays out every widget off screen; the main buttons wait below the screen.
void buildWidgets(Game& g);
// Gives a widget a target and a size on the page of 1024 x 768 (centred and enlarged on a larger
// screen) and lets it slide there.
void target(const Game& g, widget& wd, double x, double y, double w, double h);
// Page operations run on the first tick after a mode change.
void mainMenuOpen(Game& g);
void mainMenuClose(Game& g);
void loadMenuOpen(Game& g);
void loadMenuClose(Game& g);
// Runs the selected action (a click on a widget, a slider dragged, or Enter).
void dispatchAction(Game& g);
// The widget with an action under the point, on a page that is shown (none in flight).
widget* widgetAt(Game& g, double x, double y);
// The widgets with an action on the pages shown (none in flight): what a click can reach.
std::vector<widget*> shownWidgets(Game& g);
// The arrow keys and the pad's d-pad: the selection moves `step` entries on among the ones
// shown (in reading order, around at the ends).
void stepMenu(Game& g, int step);
// A click at the point: the widget under it is selected and runs its action (on the highscore
// screen any click does). False when the click landed on no widget.
bool clickWidget(Game& g, double x, double y);
// The left button dragged to the point: a slider under it takes the value there.
bool dragWidget(Game& g, double x, double y);
// Lays out the options page (the in-game menu shows it with "weiter").
void openOptions(Game& g);
// Whether a page of the options (Audio, Video, Steuerung, Tastenbelegung) stands beside them.
bool optionsSubPageShown(const Game& g);
// Closes that page: the options stand alone again (Escape there goes back to them).
void closeOptionsSubPage(Game& g);
void hideOptions(Game& g);
void showAudioPage(Game& g);
void hideAudioPage(Game& g);
void showVideoPage(Game& g);
void hideVideoPage(Game& g);
// The screen sizes the video page offers: the usual ones the desktop holds (any without a
// display), and the size in use, ascending.
struct ScreenSize {
    int w = 0;
    int h = 0;
};
std::vector<ScreenSize> screenSizes(Game& g);
// The video page's caption of a size: "Auflösung: 1280 x 720".
std::string screenSizeCaption(int width, int height);
// After a change of the screen size: the pages shown are laid out for the new screen and stand
// there at once; the hidden ones wait where the new screen hides them.
void relayPages(Game& g);
void showControllerPage(Game& g);
void hideControllerPage(Game& g);
// The controls picture's size on the page (smaller on a screen of 600).
double controlsScale(const Game& g);
// The pitch of the key page's rows: 20, closer on a page lower than 768.
int64_t keyRowPitch(const Game& g);
// The key page: every key and mouse action of the game with what it is bound to now.
void showKeyPage(Game& g);
void hideKeyPage(Game& g);
// Row 0..kKeyRows-1 of the key page as "action<TAB>key" (row 0 is the heading).
std::string keyRowText(const Game& g, int row);
// The highscore screen's widgets: laid out when it opens, flown out when it closes.
void openScorePage(Game& g);
void closeScorePage(Game& g);
// The campaign's pages: hidden all, the new game page (difficulty and the missions reached),
// the failed mission's "Nochmal" and "Hauptmenü", the question before leaving a mission.
void hideCampaignPages(Game& g);
void openNewGamePage(Game& g);
void openFailPage(Game& g);
void askBeforeLeaving(Game& g);
// Leaves the game for the main menu with the demonstration behind it.
void leaveToMainMenu(Game& g);
// Closes the in-game menu.
void closeIngameMenu(Game& g);
// --- ui/multiplayer.cpp: the Mehrspieler pages and the chat line ---

// Captions and actions of the pages' widgets, every one hidden.
void buildNetWidgets(Game& g);
// The page with "Spiel eröffnen" and "Beitreten"; hides the pages.
void openNetPage(Game& g);
void hideNetPages(Game& g);
// Runs a Mehrspieler action (they only fill the requests of g.net); false for any other.
bool netAction(Game& g, int64_t action);
// Per frame: the pages follow the session (the lobby once it is open, the choice again once it
// is gone, none once the game began), the text fields, the lobby's rows; drawn.
void drawNetPages(Game& g);
// Per tick in a network game: Enter opens the chat line (keys then type instead of steering),
// Enter puts it into g.net.chatOut, Escape drops it.
void netChatStep(Game& g);
// The chat line being typed, at the bottom of the screen.
void drawChatLine(Game& g);
// "Warte auf NAME" over the frame while a game for several waits for another player's input
// (g.net.waiting; empty: nothing).
void drawNetWait(Game& g);

// The name shown for a key binding.
std::string bindingName(const Game& g, int binding);
// The caption of key label 0..6 of the controls page: its action and its key ("Feuern :X").
std::string keyLabelCaption(const Game& g, int label);

}  // namespace korvat
