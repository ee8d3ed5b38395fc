// The frame: everything the player sees of a tick drawn onto the back buffer, from the scenery
// and the star field through ships, shots and effects to the head-up display and the overlays
// (title, menus, highscores, loading, letterbox). Sits on ui/ (the menu widgets), persist/ (the
// highscore screen), combat/ (the beam weapons fire where their ship is drawn: `frameweapons`),
// render/ and audio/.
#pragma once

#include <string>
#include <string_view>

#include "context/game.h"

namespace korvat {

// --- frame/world_draw.cpp ---
// The three layers of the star field, each a scattering of stars that drifts with the camera.
void drawStarfield(Game& g);
// One world frame: backgrounds, world, effects, HUD, overlays and menus.
void Draw(Game& g);
// The status bars of one ship (shield and hull) with its shield level.
void drawshipstate(Game& g, int s);

// --- frame/hud.cpp ---
// The shown score runs towards the player's real score by a tenth of the gap; once per frame,
// before the information panel shows it.
void easeShownScore(Game& g);
// The dark backings of the head-up display's panels (weapon bar, score, radar, friendly ships),
// drawn before the panels.
void hudBackings(Game& g);
// The two message lines: in flight the top one under the objective, in the band the score box
// and the friendly ships leave free, wrapped to it; the centre one in the middle of the view
// (with the in-game menu open, under the top one, clear of the menu's pages).
void drawMessageLines(Game& g);
// The notice to the player (tellPlayer) at the top of a menu page, over its title.
void drawNotice(Game& g);
// The backing of a message line with its top-left corner at (x, y); none for a blank line.
void messageBacking(Game& g, long x, long y, std::string_view text);
// The information panel: credits, score, weapon bar, friendly ships, warp and energy.
void infdraw(Game& g);
// One radar dot per ship, missile and bonus item.
void radardraw(Game& g);
// The scanner sweep with its corner marks.
void radarscan(Game& g);
// The objective at the top of the view, between the friendly ships and the score box (wrapped
// to that band, or under them both when the band is narrow): "Ziel: ..." while the mission has
// one.
void drawObjective(Game& g);
// The page of the mission's last messages, each with its tick.
void drawMessageLog(Game& g);
// The caption of the failed mission's screen.
void drawFailure(Game& g);
// The ship type overview.
void shipsubrsicht(Game& g);

// --- frame/overlay.cpp ---
// One step of the title dissolve.
void nextblend(Game& g);
// The overlays at the end of every frame: title, menus, game over, loading, letterbox.
void drawOverlays(Game& g);

}  // namespace korvat
