// The table of the game-wide values a save keeps in stand.ini.
#include "context/stand_fields.h"

#include <array>
#include <utility>

#include "context/game.h"

namespace korvat {

// Lets game-wide values of different C++ types be read and written alike, as an int64_t or a
// string. Each row of kFields pairs a key with a small procedure that takes a Game and returns a
// FieldRef pointing at the member itself, and std::visit then picks the conversion by the pointer
// type held. A reference is therefore usable only while that Game lives. Rows whose procedure is
// nullptr have no such reference, so code walking the table must go by their kind instead of
// calling it.
int64_t FieldRef::number() const {
    return std::visit(
        [](auto f) -> int64_t {
            using F = decltype(f);
            // These two must be sorted out first: monostate cannot be dereferenced and a string
            // has no cast to int64_t, so the last branch would not compile for them.
            if constexpr (std::is_same_v<F, std::monostate> || std::is_same_v<F, std::string*>) return 0;
            else if constexpr (std::is_same_v<F, bool*>) return *f ? 1 : 0;
            else return static_cast<int64_t>(*f);
        },
        p);
}

void FieldRef::setNumber(int64_t v) const {
    std::visit(
        [v](auto f) {
            using F = decltype(f);
            // A number stored into a text or an empty reference is dropped without an error. A
            // flag takes any nonzero value as true, so 2 reads back as 1. For an int16_t field,
            // 40000 is beyond 32767 and raises the error instead of wrapping.
            if constexpr (std::is_same_v<F, std::monostate> || std::is_same_v<F, std::string*>) {
            } else if constexpr (std::is_same_v<F, bool*>) {
                *f = v != 0;
            } else if constexpr (std::is_same_v<F, Integer*> || std::is_same_v<F, Long*>) {
                *f = v;  // a checked store
            } else {
                *f = checkedNarrow<std::remove_pointer_t<F>>(v);
            }
        },
        p);
}

const std::string& FieldRef::text() const {
    // Static because the caller gets a reference, which must outlive this call. For a text field
    // the reference is to the live string, so a later setText shows through it.
    static const std::string none;
    const auto* s = std::get_if<std::string*>(&p);
    return s ? **s : none;
}

void FieldRef::setText(std::string v) const {
    // get_if gives a pointer to the stored pointer, hence the double dereference. On a number
    // field the text is dropped silently.
    if (const auto* s = std::get_if<std::string*>(&p)) **s = std::move(v);
}

namespace {

using K = StandKind;
using M = StandMissing;

// Where each value lives: one small procedure per field.
template <auto Part, auto Member>
FieldRef in(Game& g) {
    // Both member pointers are template arguments, so each instantiation is a plain function whose
    // address fits StandField::field: in<W, &World::owni> returns &g.world.owni. A member whose
    // type is missing from FieldRef's variant does not compile.
    return FieldRef{&((g.*Part).*Member)};
}

constexpr auto W = &Game::world;
constexpr auto S = &Game::missions;
constexpr auto P = &Game::persist;

FieldRef randomState(Game& g) { return FieldRef{&g.rnd.state}; }
// The fade values lie one level deeper, in render.screen, than the part and member that `in` can
// reach.
FieldRef fadePhase(Game& g) { return FieldRef{&g.render.screen.fadephase}; }
FieldRef fadeMode(Game& g) { return FieldRef{&g.render.screen.fademode}; }
FieldRef fadeFile(Game& g) { return FieldRef{&g.render.screen.fadefile}; }

// Values left out of a row take StandField's defaults. "schonzeit" spells out all of them:
// fallback 0, restored, hashed, and written only while it is not 0. "spieler" must stay ahead of
// "kamera", whose missing key takes the player's slot read before it.
const std::array kFields = {
    StandField{"version", K::Version, nullptr, 0, M::Fallback, false},
    StandField{"kampagne", K::Text, in<P, &PersistState::kampagne>},
    StandField{"mission", K::Text, in<P, &PersistState::mission>},
    StandField{"titel", K::Title, nullptr, 0, M::Fallback, false},
    StandField{"zeit", K::Time, nullptr, 0, M::Fallback, false},
    StandField{"skriptzeile", K::ScriptLine, nullptr},
    StandField{"skriptbefehl", K::Number, in<S, &MissionState::scriptcmd>, 0, M::Fallback, true, true},
    StandField{"skriptlaeuft", K::Number, in<W, &World::scriptrun>, 0, M::Keep, true, true},
    StandField{"warten", K::Number, in<S, &MissionState::waitticks>, 0, M::Fallback, true, true},
    StandField{"taste", K::Number, in<S, &MissionState::untilkeycode>},
    StandField{"zoomziel", K::Number, in<S, &MissionState::zoomtarget>},
    StandField{"vorlage", K::Number, in<S, &MissionState::templatesel>},
    StandField{"torpfad", K::Text, in<S, &MissionState::gatepath>, 0, M::Keep},
    StandField{"film", K::Flag, in<S, &MissionState::moviemode>},
    // The sector and its asteroid pictures are laid out by the loader from the save's head.
    StandField{"sektor", K::Text, in<S, &MissionState::sector>, 0, M::Fallback, false},
    StandField{"asteroiden1", K::Text, in<S, &MissionState::astpic1>, 0, M::Fallback, false},
    StandField{"asteroiden2", K::Text, in<S, &MissionState::astpic2>, 0, M::Fallback, false},
    StandField{"ziel", K::Text, in<S, &MissionState::objective>},
    StandField{"zielmarke", K::Number, in<S, &MissionState::objectivemark>, -1},
    StandField{"schwierigkeit", K::Difficulty, in<W, &World::difficulty>},
    StandField{"punkte", K::Score, nullptr},
    StandField{"missionspunkte", K::Number, in<P, &PersistState::missionscore>},
    StandField{"warteschlange", K::Text, in<W, &World::armadaqueue>, 0, M::Fallback, true, true},
    StandField{"ankunft", K::Number, in<W, &World::arrivaltick>, 0, M::Fallback, true, true},
    StandField{"eingesetzt", K::Number, in<W, &World::insertedslot>, 0, M::Fallback, true, true},
    StandField{"freunde", K::Number, in<W, &World::friendcount>, 0, M::Fallback, true, true},
    StandField{"spieler", K::Slot, in<W, &World::owni>, 0, M::Fallback, true, true},
    StandField{"kamera", K::Slot, in<W, &World::focusship>, 0, M::Player, true, true},
    // The ship count decides how much of ships.dat the loader reads.
    StandField{"schiffe", K::Number, in<W, &World::shipmax>, 0, M::Fallback, false, true},
    StandField{"auswahl", K::Number, in<W, &World::sel>, 1, M::Fallback, true, true},
    StandField{"autopilot", K::Number, in<W, &World::autopilot>},
    StandField{"tor", K::Number, in<W, &World::gateopen>, 0, M::Fallback, true, true},
    StandField{"zufall", K::Random, randomState, 0, M::Keep, true, true},
    StandField{"schonzeit", K::Number, in<W, &World::takeoverguard>, 0, M::Fallback, true, true, true},
    StandField{"blende", K::Number, fadePhase},
    StandField{"blendart", K::Text, fadeMode},
    StandField{"blenddatei", K::Text, fadeFile},
};

}  // namespace

std::span<const StandField> standFields() { return kFields; }

// Searches row by row for an exact match, including case; the returned reference stays valid
// because the table is constant and static.
const StandField& standField(std::string_view key) {
    for (const StandField& f : kFields)
        if (key == f.key) return f;
    raiseError(kErrSubscript, std::string(key));
}

}  // namespace korvat
