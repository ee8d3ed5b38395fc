// Persistence: save folders, the load page and the ship definition files.
#pragma once

#include <string>
#include <string_view>

namespace korvat {

struct Game;

// State of the save games.
struct PersistState {
    std::string cursave;  // name of the folder last loaded
};

// Loads the save folder "\saves\<name>\" and starts its script.
void loadgame(Game& g, std::string_view name);
// Saves the world into "\saves\<name>\".
void savegame(Game& g, std::string_view name);
// Loads and checks everything the game reads; prints each fault with its file. Returns the
// number of faults.
int checkData(Game& g);
// Draws and operates the load page (mode 6).
void gmenuedraw(Game& g);

}  // namespace korvat
