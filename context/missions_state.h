// State of the mission script and of the sector's scenery. Written by missions/.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/numbers.h"

namespace korvat {

// One scenery object of the sector, read from its description file.
struct sectorobj {
    Boolean active;    // the description has been read
    Long x;            // screen x of the top-left when the camera is at world 0
    Long y;            // screen y likewise
    Long z;            // parallax divisor (1 = fixed in the world, 0 = not drawn)
    Long fbx;          // stored from the description
    Long fby;          // stored from the description
    Integer objtype;   // drawing pass and behaviour (3 = solid)
    Integer layer;     // stored from the description
    Integer picindex;  // index into objpics of the object's picture (0 = none)
};

constexpr int kKeywords = 41;
constexpr int kScriptUntilKey = 3;  // the keyword index of "untilkey:" (kCmdUntilKey)
constexpr int kScriptSetZoom = 11;  // the keyword index of "setzoom:" (kCmdSetZoom)
constexpr int kMarkGate = -2;       // objectivemark: the star gate       // keyword table entries 0..40 (34..40 empty)

// State of the mission script and the sector.
struct MissionState {
    // --- the mission script ---
    std::string scripttext;    // the whole script file as read by openScript
    size_t scriptpos = 0;      // read position of the next line in scripttext
    bool scriptopen = false;   // a script stream is open
    std::string scriptfile;    // game path of the open script (for the log)
    int scriptcmd = 0;         // keyword index of the last line executed (0..40)
    std::string scriptarg;     // argument of the last keyword match, "fc" for no match
    std::string scriptline;    // the line being executed
    std::string linecopy;      // room lent to a script step for its copies of the line
    std::string argcopy;       // and of the argument
    int waitticks = 0;         // countdown of "warte "
    int untilkeycode = 0;      // key binding awaited by "untilkey:"
    int zoomtarget = 0;        // zoom value awaited by "setzoom "
    int templatesel = 0;       // ship template changed by the equipment commands
    std::string gatepath;      // sector folder that "nextlevel" leads to
    bool moviemode = false;    // a film sequence is running: no HUD, black bars
    long scriptlines = 0;      // lines of the script read so far (a save continues after them)
    std::string sector;        // sector folder entered last, a game path ("\objs\velmora\")
    std::string astpic1;       // asteroid pictures loaded by the script (empty: the game's own)
    std::string astpic2;
    std::string objective;     // the mission's objective as set by "ziel " (shown by the HUD)
    int objectivemark = -1;    // what the radar marks for it: a ship slot, kMarkGate, or -1 none

    // --- the sector ---
    std::vector<sectorobj> sectorobjs;  // scenery of the sector, entries 0..n (entry n all zero)
    std::string objfiletext;   // the description file being read
    size_t objfilepos = 0;     // read position in objfiletext

    MissionState() {
        // Room for every line a script holds, so stepping never allocates.
        scriptarg.reserve(256);
        scriptline.reserve(256);
        linecopy.reserve(256);
        argcopy.reserve(256);
        gatepath.reserve(128);
    }
};

}  // namespace korvat
