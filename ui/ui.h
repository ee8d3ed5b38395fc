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

}  // namespace korvat
