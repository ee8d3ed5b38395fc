#include "shell/game.h"

namespace korvat {

void Draw(Game&) {}
void lightmake(Game&, int, int, int) {}
void lightdecay(Game&) {}
void SetGamma(Game&, int, int, int) {}
void fadeinfo(Game&, std::string_view) {}
void gameoverdraw2(Game&) {}
void shipsubrsicht(Game&) {}
void nextblend(Game&) {}
void newmessage(Game&, std::string_view, bool) {}

}  // namespace korvat

namespace korvat {

bool writeScreenshotBmp(const Surface&, const std::filesystem::path&) { return false; }

}  // namespace korvat
