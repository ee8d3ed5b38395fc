// State of network play: the open session and what the Mehrspieler pages ask of the shell.
// The pages (ui/) only fill the requests; the shell opens and closes the session, starts the
// game and sends the chat lines, and clears each request it has acted on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "context/world_state.h"
#include "net/discovery.h"
#include "net/session.h"

namespace korvat {

// What a network game plays.
enum class NetMode : int {
    Coop = 0,   // "Kampagne (aktuelle Mission)": together in the campaign's current mission
    Teams = 1,  // "Gefecht Team gegen Team": a free battle, team against team
};

// The Mehrspieler page shown.
enum class NetPage : int {
    None = 0,   // none
    Choice = 1, // "Spiel eröffnen" / "Beitreten" with their fields
    Lobby = 2,  // the players of the open session, "Start" for the host
};

struct NetState {
    std::unique_ptr<net::Session> session;  // the open session (opened and closed by the shell)

    // Requests of the pages; the shell clears each one it has acted on.
    bool hostRequest = false;    // open a game on `port` as `name`, playing `mode`
    bool joinRequest = false;    // join the game at `address` as `name`
    bool startRequest = false;   // the host's "Start"
    bool leaveRequest = false;   // "Zurück" from the lobby: leave the session
    uint16_t port = 47000;
    std::string address = "127.0.0.1:47000";
    std::string name = "Spieler";
    NetMode mode = NetMode::Coop;
    std::string error;           // why the last request failed (shown on the page; set by the shell)

    // Games nearby: searched while the choice page shows and no session is open (by the shell);
    // a click on one of them joins it.
    std::unique_ptr<net::Search> search;
    std::vector<net::GameNearby> nearby;
    bool searchLocal = false;    // the search asks this machine only (--net-search local)
    bool searchFailed = false;   // no socket for the search (said once; not tried again)
    std::string version;         // this game's version, as a host says it (set by the shell)

    // The chat line at the bottom of a network game: open while the player types it; Enter puts
    // the line into `chatOut` for the shell to send.
    bool chatOpen = false;
    std::string chatLine;
    std::vector<std::string> chatOut;

    // The game under way (the shell's): its next tick, why it ended, whom it waits for.
    bool running = false;
    uint32_t nexttick = 1;
    std::string ended;
    std::string waiting;          // "Warte auf NAME" while another player's input is late

    // The pages (ui/).
    NetPage page = NetPage::None;
    int editing = 0;             // the text field being typed (0: none)
};

}  // namespace korvat
