// The world hash: a fingerprint of everything the world tick reads and writes, so that two
// machines (or a game and its replay) can tell whether their worlds are still the same.
#include <cstring>

#include "context/stand_fields.h"
#include "world/world.h"

namespace korvat {

namespace {

struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void bytes(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    void num(int64_t v) {
        uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
        bytes(b, 8);
    }
    void str(const std::string& s) {
        num(int64_t(s.size()));
        bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    template <size_t N>
    void objs(const std::array<objrec, N>& t) {
        uint8_t b[kObjrecSize];
        for (const objrec& r : t) {
            packObjrec(r, b);
            bytes(b, sizeof b);
        }
    }
    template <size_t N>
    void parts(const std::array<partrec, N>& t) {
        uint8_t b[kPartrecSize];
        for (const partrec& r : t) {
            packPartrec(r, b);
            bytes(b, sizeof b);
        }
    }
    template <size_t N>
    void controls(const std::array<ctlrec, N>& t) {
        for (const ctlrec& c : t)
            for (int64_t v : {int64_t(c.warp), int64_t(c.fire), int64_t(c.firemissile), int64_t(c.firephaser),
                              int64_t(c.fireegun), int64_t(c.sel), int64_t(c.accel), int64_t(c.brake), int64_t(c.left),
                              int64_t(c.right), int64_t(c.strafea), int64_t(c.strafed), int64_t(c.special),
                              int64_t(c.specialfire)})
                num(v);
    }
    template <size_t N>
    void stats(const std::array<statrec, N>& t) {
        for (const statrec& s : t)
            for (int64_t v : {int64_t(s.score), int64_t(s.kills), int64_t(s.deaths)}) num(v);
    }
    template <size_t N>
    void pickups(const std::array<pickuprec, N>& t) {
        for (const pickuprec& p : t)
            for (int64_t v : {int64_t(p.x), int64_t(p.y), int64_t(p.vx), int64_t(p.vy), int64_t(p.active),
                              int64_t(p.refill), int64_t(p.life), int64_t(p.egun), int64_t(p.missilekind),
                              int64_t(p.phaserlevel), int64_t(p.mklevel), int64_t(p.shieldlevel), int64_t(p.missiles),
                              int64_t(p.admissiles), int64_t(p.detpacks), int64_t(p.droppedby)})
                num(v);
    }
    // The players' seats of a game for several.
    void seats(const World& w) {
        for (int k = 0; k < kPlayerSlots; ++k)
            for (int64_t v : {int64_t(w.playership[size_t(k)]), int64_t(w.playersel[size_t(k)]),
                              int64_t(w.playerai[size_t(k)]), int64_t(w.playerteam[size_t(k)])})
                num(v);
    }
};

// The value of a row of the save's table of game-wide values (only read here).
int64_t standNumber(const Game& g, const StandField& row) {
    return row.field(const_cast<Game&>(g)).number();
}

}  // namespace

uint64_t worldhash(const Game& g) {
    const World& w = g.world;
    // The game-wide values of the save's table that are part of the world (those marked hashed),
    // taken in the order the hash has always taken them: replays and the peers of a game for
    // several compare it. A value added to the table and marked hashed goes at the end.
    static const StandField& owni = standField("spieler");
    static const StandField& sel = standField("auswahl");
    static const StandField& shipmax = standField("schiffe");
    static const StandField& scriptrun = standField("skriptlaeuft");
    static const StandField& focusship = standField("kamera");
    static const StandField& arrivaltick = standField("ankunft");
    static const StandField& friendcount = standField("freunde");
    static const StandField& insertedslot = standField("eingesetzt");
    static const StandField& gateopen = standField("tor");
    static const StandField& armadaqueue = standField("warteschlange");
    static const StandField& randomstate = standField("zufall");
    static const StandField& waitticks = standField("warten");
    static const StandField& scriptcmd = standField("skriptbefehl");
    static const StandField& takeoverguard = standField("schonzeit");
    auto value = [&g](const StandField& row) { return standNumber(g, row); };
    Fnv f;
    f.objs(w.ships);
    f.objs(w.asteroids);
    f.objs(w.gate);
    f.controls(w.shipctl);
    f.stats(w.shipstats);
    f.parts(w.hitflares);
    f.parts(w.shots);
    f.parts(w.rockets);
    f.parts(w.explosions);
    f.parts(w.fragments);
    f.parts(w.cinders);
    f.parts(w.bolts);
    f.pickups(w.pickups);
    for (int v : {w.shotcursor, w.rocketcursor, w.explosioncursor, w.fragmentcursor, w.cindercursor, w.boltcursor,
                  w.pickupcursor, w.hitflarecursor})
        f.num(v);
    for (int64_t n : {value(owni), int64_t(w.mo), int64_t(w.score), int64_t(w.shakex), int64_t(w.shakey),
                      value(sel), value(shipmax), int64_t(w.firstai), value(scriptrun), value(focusship),
                      int64_t(w.sounddir), value(arrivaltick), value(friendcount), value(insertedslot),
                      value(gateopen), w.zoom.raw})
        f.num(n);
    // The players of a game for several (a game alone hashes as it always did).
    if (w.players > 1) {
        f.num(w.players);
        f.seats(w);
    }
    f.str(armadaqueue.field(const_cast<Game&>(g)).text());
    f.num(value(randomstate));
    f.num(int64_t(g.missions.scriptpos));
    f.num(value(waitticks));
    f.num(value(scriptcmd));
    f.num(int64_t(g.ai.aiturn));
    f.num(int64_t(g.ai.enemyscan));
    f.num(int64_t(g.ai.prey));
    // The spared time after a take-over, while it runs (a world without one hashes as before).
    if (value(takeoverguard) != 0) f.num(value(takeoverguard));
    return f.h;
}

std::array<uint64_t, kWorldHashTables> worldTableHashes(const Game& g) {
    const World& w = g.world;
    std::array<uint64_t, kWorldHashTables> out{};
    // Ships: the ship tables, the gate, the controls, the statistics, the players' seats and
    // the game-wide values the ships go by, the computer pilots' cursors.
    {
        Fnv f;
        f.objs(w.ships);
        f.objs(w.gate);
        f.controls(w.shipctl);
        f.stats(w.shipstats);
        for (int64_t v : {int64_t(w.owni), int64_t(w.mo), int64_t(w.score), int64_t(w.shakex), int64_t(w.shakey),
                          int64_t(w.sel), int64_t(w.shipmax), int64_t(w.firstai), int64_t(w.focusship),
                          int64_t(w.sounddir), int64_t(w.friendcount), int64_t(w.insertedslot), w.zoom.raw})
            f.num(v);
        f.num(w.players);
        f.seats(w);
        f.num(int64_t(g.ai.aiturn));
        f.num(int64_t(g.ai.enemyscan));
        f.num(int64_t(g.ai.prey));
        out[0] = f.h;
    }
    // Shots: the gun shots and the lightning bolts.
    {
        Fnv f;
        f.parts(w.shots);
        f.parts(w.bolts);
        f.num(w.shotcursor);
        f.num(w.boltcursor);
        out[1] = f.h;
    }
    // Missiles.
    {
        Fnv f;
        f.parts(w.rockets);
        f.num(w.rocketcursor);
        out[2] = f.h;
    }
    // Asteroids.
    {
        Fnv f;
        f.objs(w.asteroids);
        out[3] = f.h;
    }
    // Effects: hit flares, explosions, fragments, cinders and the bonus items.
    {
        Fnv f;
        f.parts(w.hitflares);
        f.parts(w.explosions);
        f.parts(w.fragments);
        f.parts(w.cinders);
        f.pickups(w.pickups);
        for (int v : {w.explosioncursor, w.fragmentcursor, w.cindercursor, w.pickupcursor, w.hitflarecursor})
            f.num(v);
        out[4] = f.h;
    }
    // The random generator.
    {
        Fnv f;
        f.num(g.rnd.state);
        out[5] = f.h;
    }
    // The script: its place, its waits, the fleets waiting at the gate.
    {
        Fnv f;
        f.num(int64_t(g.missions.scriptpos));
        f.num(g.missions.waitticks);
        f.num(g.missions.scriptcmd);
        f.num(int64_t(w.scriptrun));
        f.num(int64_t(w.arrivaltick));
        f.num(int64_t(w.gateopen));
        f.str(w.armadaqueue);
        out[6] = f.h;
    }
    return out;
}

}  // namespace korvat
