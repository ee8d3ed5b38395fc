// The game-wide values a save keeps in "stand.ini", one row each: the key they are written under,
// what kind of value they are and where they live in the running game. The save's writer and
// reader (persist/stand.cpp) walk this table; the world hash (world/hash.cpp) takes the values of
// the rows marked `hashed` from it. A new game-wide value is one new row here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/numbers.h"

namespace korvat {

struct Game;

// What a row's value is, and so how it is written and read back.
enum class StandKind : uint8_t {
    Number,      // a whole number; a value outside its field's range keeps the field (error 6)
    Flag,        // written 1 or 0
    Text,        // one line of text (line breaks become blanks)
    Difficulty,  // "leicht", "normal" or "schwer"
    Slot,        // a slot of the ship table; one outside it keeps the field
    Random,      // the state of the random generator, 24 bits
    ScriptLine,  // lines of the mission's script read so far, -1 with no script open
    Score,       // the player's score, kept in the statistics of the player's slot
    Version,     // the format of the file
    Title,       // the mission's title, for the load page
    Time,        // when the game was saved, for the load page
};

// What a save without the row's key (one of older make) leaves in the field.
enum class StandMissing : uint8_t {
    Fallback,  // the row's fallback value (an empty text)
    Keep,      // the value the running game has
    Player,    // the player's slot (read before)
};

// Where a row's value lives in the game: one of the field types the game-wide state uses.
struct FieldRef {
    std::variant<std::monostate, Integer*, Long*, int*, long*, int16_t*, uint32_t*, bool*, std::string*> p;

    bool isText() const { return std::holds_alternative<std::string*>(p); }
    int64_t number() const;           // a number's value (a text: 0)
    void setNumber(int64_t v) const;  // stores v, or raises error 6 when it does not fit
    const std::string& text() const;  // a text's value (a number: empty)
    void setText(std::string v) const;
};

struct StandField {
    const char* key;           // the key in stand.ini
    StandKind kind;
    FieldRef (*field)(Game&);  // where the value lives (nullptr: the kind says)
    int64_t fallback = 0;      // a missing Number, Flag or Slot key gives this
    StandMissing missing = StandMissing::Fallback;
    bool restored = true;      // read back by the reader (false: the loader reads it from the
                               // save's head before the world is laid out, or it is a caption)
    bool hashed = false;       // part of the world hash
    bool onlySet = false;      // written only while it differs from the fallback (a short-lived
                               // value: the saves without it stay as they were)
};

// The rows in the order stand.ini holds them.
std::span<const StandField> standFields();

// The row of key; the key must be one of the table (a missing one is error 9).
const StandField& standField(std::string_view key);

}  // namespace korvat
