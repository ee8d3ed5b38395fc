// Menus and widgets: the widget toolkit, the menu pages and their action dispatcher.
#pragma once

namespace korvat {

struct Game;

// State of the widgets and menu pages.
struct UiState {
    int menuaction = 0;  // highlighted menu entry
};

// Page operations run on the first tick after a mode change.
void mainMenuOpen(Game& g);
void mainMenuClose(Game& g);
void loadMenuOpen(Game& g);
void loadMenuClose(Game& g);
// Runs the action of the widget under the cursor (menu click handling).
void dispatchAction(Game& g);
// Lays out the options page (the in-game menu shows it with "weiter").
void openOptions(Game& g);
// The per-frame widget pass: updates and draws the menu widgets.
void drawWidgets(Game& g);
// Where a menu page's title picture stands: 0 main menu, 1 load page, 2 options, 3 highscores.
// False when there is no such anchor.
bool titleAnchor(const Game& g, int page, long& x, long& y);

}  // namespace korvat
