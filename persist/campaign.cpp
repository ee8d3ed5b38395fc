// Campaigns: the chain of mission folders a campaign folder's "kampagne.ini" lists, the
// player's progress through them, a new game from one of its missions and a mission started
// again after it was lost.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>

#include "core/texts.h"
#include "core/durable.h"
#include "core/textlines.h"
#include "core/readfile.h"
#include "persist/persist.h"
#include "render/render.h"

namespace korvat {

namespace {

namespace fs = std::filesystem;

// The player's progress: one line "<campaign>=<missions reached>" per campaign.
constexpr const char* kProgressFile = "\\saves\\fortschritt.ini";

}  // namespace

bool readCampaign(const Game& g, std::string_view folder, Campaign& c) {
    c = Campaign{};
    std::string text;
    if (!guard([&] {
            text = readWholeFile(gameFile(g, "\\saves\\" + std::string(folder) + "\\kampagne.ini"), kMaxTextFile);
        }))
        return false;
    c.folder = folder;
    for (const std::string& line : textLines(text)) {
        if (line.rfind("titel=", 0) == 0) c.title = line.substr(6);
        if (line.rfind("mission=", 0) == 0) {
            // "mission=<folder> [<sector folder>] <title>"
            std::string rest = line.substr(8);
            size_t blank = rest.find(' ');
            CampaignMission m;
            m.folder = rest.substr(0, blank);
            rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
            if (!rest.empty() && rest[0] == '\\') {
                blank = rest.find(' ');
                m.sector = rest.substr(0, blank);
                rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
            }
            m.title = rest.empty() ? m.folder : rest;
            if (!m.folder.empty() && m.folder.find_first_of("\\/.") == std::string::npos)
                c.missions.push_back(std::move(m));
        }
    }
    if (c.title.empty()) c.title = c.folder;
    return !c.missions.empty();
}

std::vector<Campaign> campaigns(const Game& g) {
    std::vector<Campaign> all;
    guard([&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(gameFile(g, "\\saves"), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string f = it->path().filename().string();
            if (f.rfind('.', 0) != 0 && fs::is_regular_file(it->path() / "kampagne.ini", ec)) names.push_back(f);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            Campaign c;
            if (readCampaign(g, n, c)) all.push_back(std::move(c));
        }
    });
    return all;
}

bool findMission(const Game& g, std::string_view mission, Campaign& c, int& index) {
    for (Campaign& k : campaigns(g))
        for (size_t i = 0; i < k.missions.size(); ++i)
            if (k.missions[i].folder == mission) {
                index = int(i);
                c = std::move(k);
                return true;
            }
    return false;
}

std::string missionTitle(const Game& g, std::string_view mission) {
    Campaign c;
    int i = 0;
    if (mission.empty() || !findMission(g, mission, c, i)) return std::string(mission);
    return "Mission " + std::to_string(i + 1) + ": " + c.missions[size_t(i)].title;
}

std::string shownMissionTitle(const Game& g, std::string_view mission) {
    Campaign c;
    int i = 0;
    if (mission.empty() || !findMission(g, mission, c, i)) return std::string(mission);
    return tr("Mission ") + std::to_string(i + 1) + ": " + std::string(trContent(c.missions[size_t(i)].title));
}

namespace {

std::string progressText(const Game& g) {
    std::string text;
    guard([&] { text = readWholeFile(gameFile(g, kProgressFile), kMaxTextFile); });
    return text;
}

// The missions of a campaign reached, as the progress text `text` says ("campaign=N").
int reachedIn(const std::string& text, const std::string& key) {
    for (const std::string& line : textLines(text)) {
        if (line.rfind(key, 0) != 0) continue;
        int n = 0;
        auto [p, ec] = std::from_chars(line.data() + key.size(), line.data() + line.size(), n);
        if (ec == std::errc() && n > 0) return n;
    }
    return 1;  // the first mission is always open
}

}  // namespace

int missionsReached(const Game& g, std::string_view campaign) {
    return reachedIn(progressText(g), std::string(campaign) + "=");
}

void markReached(Game& g, std::string_view campaign, int count) {
    if (campaign.empty()) return;
    const std::string text = progressText(g);
    const std::string key = std::string(campaign) + "=";
    if (count <= reachedIn(text, key)) return;
    std::string out;
    for (const std::string& line : textLines(text)) {
        if (line.empty() || line.rfind(key, 0) == 0) continue;
        out += line + "\r\n";
    }
    out += key + std::to_string(count) + "\r\n";
    // The new progress takes the old one's place only once it is complete on the disk.
    guardProc(
        [&] {
            const fs::path file = gameFile(g, kProgressFile);
            std::error_code ec;
            fs::create_directories(file.parent_path(), ec);
            replaceFile(file, out, ".neu");
        },
        [&](const GameError& e) { tellWriteFailure(g, N_("Fortschritt nicht gespeichert"), e); });
}

bool missionStarted(Game& g, std::string_view name, bool chained) {
    PersistState& p = g.persist;
    World& w = g.world;
    Campaign c;
    int index = 0;
    bool next = false;
    if (findMission(g, name, c, index)) {
        next = chained && p.kampagne == c.folder;
        p.kampagne = c.folder;
        // (A replay being watched reaches no mission.)
        if (!g.replay.playing) markReached(g, c.folder, index + 1);
        if (next) {
            newmessage(g, tr("Mission erf\xfcllt. Weiter: ") + shownMissionTitle(g, name), true);
        }
    } else {
        // The demonstration and any other scripted folder: no campaign, the fleets as written.
        p.kampagne.clear();
        w.difficulty = 1;
    }
    p.mission = std::string(name);
    p.missionbegan = g.shell.tickcount;
    // The summary of the mission before stands only at the start of the one it led to.
    if (!next) p.summary.clear();
    g.missions.objective.clear();
    g.missions.objectivemark = -1;
    g.render.screen.msglogcount = 0;
    return next;
}

std::string firstMission(const Game& g) {
    const std::vector<Campaign> all = campaigns(g);
    if (all.empty() || all.front().missions.empty()) return {};
    return all.front().missions.front().folder;
}

void restartMission(Game& g) {
    const PersistState& p = g.persist;
    if (p.mission.empty()) return;
    PendingStart s;
    s.save = p.mission;
    s.difficulty = g.world.difficulty;
    s.carry = p.missionscore;
    requestGame(g, s);
}

}  // namespace korvat
