/*
 * Converts the game's records to and from their packed file form. Each record has one member list,
 * a template that hands its members in turn to a Packer or an Unpacker, whose overloads choose the
 * width by member type. The byte pointer moves on with each member, so the order of the calls is
 * the file layout. A change to a list changes both directions at once, and the record's size
 * constant must follow.
 */
#include "core/records.h"

#include <cstring>

namespace korvat {
namespace {

// Writes members one after another, little-endian.
struct Packer {
    uint8_t* p;
    void raw(uint64_t v, int bytes) {
        // The lowest byte goes first: the 16-bit value 0x1234 is written as 34 12 in hex.
        for (int i = 0; i < bytes; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
    }
    // The cast to unsigned keeps the bit pattern of a negative value: -2 is written as FE FF FF
    // FF.
    void operator()(const Long& f) { raw(static_cast<uint32_t>(f.v), 4); }
    void operator()(const Integer& f) { raw(static_cast<uint16_t>(f.v), 2); }
    void operator()(const Byte& f) { raw(f.v, 1); }
    void operator()(const Currency& f) { raw(static_cast<uint64_t>(f.raw), 8); }
};

// Reads members one after another, little-endian, exactly as stored.
struct Unpacker {
    const uint8_t* p;
    uint64_t raw(int bytes) {
        uint64_t v = 0;
        // Widened before the shift, since a byte would otherwise be promoted to int, too narrow
        // for shifts up to 56.
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(*p++) << (8 * i);
        return v;
    }
    // Writes f.v directly, past the checked store, because the four bytes always fit. Going
    // through the 32-bit unsigned type brings the sign back.
    void operator()(Long& f) { f.v = static_cast<int32_t>(static_cast<uint32_t>(raw(4))); }
    void operator()(Integer& f) { f.v = static_cast<int16_t>(static_cast<uint16_t>(raw(2))); }
    void operator()(Byte& f) { f.v = static_cast<uint8_t>(raw(1)); }
    void operator()(Currency& f) { f.raw = static_cast<int64_t>(raw(8)); }
};

// The members of each record in declared order; one list serves packing and unpacking.
template <class R, class V>
void objrecMembers(R& r, V& v) {
    // R is deduced as const objrec when packing and as plain objrec when unpacking, so one list
    // serves both. Members marked as not used stay in it, or all later ones would shift.
    v(r.bleft); v(r.btop); v(r.bright); v(r.bbottom);
    v(r.target); v(r.firing); v(r.shieldlevel); v(r.hitmark);
    v(r.drawx2); v(r.drawy2);
    v(r.shipid); v(r.missiles); v(r.shiptype); v(r.aistate);
    v(r.x); v(r.y);
    v(r.vx); v(r.vy); v(r.heading); v(r.angle);
    v(r.spin);
    v(r.moved); v(r.active);
    v(r.launchtick);
    v(r.shield);
    v(r.powerreserve); v(r.hull); v(r.charge);
    v(r.energy); v(r.thrust);
    v(r.unused31);
    v(r.egun); v(r.missilekind); v(r.phaserlevel);
    v(r.mklevel); v(r.detpacks); v(r.admissiles); v(r.unused38); v(r.lasthitby);
    v(r.unused40); v(r.unused41); v(r.cruisespeed);
    v(r.aimdir); v(r.animdiv);
    v(r.hitflash); v(r.rigtype);
    v(r.gunport);
    v(r.unused48);
    v(r.team);
    v(r.blip);
}

template <class R, class V>
void partrecMembers(R& r, V& v) {
    v(r.bleft); v(r.btop); v(r.bright); v(r.bbottom);
    v(r.x); v(r.y);
    v(r.vx); v(r.vy); v(r.range);
    v(r.unused1); v(r.unused2);
    v(r.owner); v(r.shooter); v(r.dir); v(r.frame);
    // Boolean is the same type as Integer, so these flags take two bytes each, with true stored as
    // -1.
    v(r.onscreen); v(r.active);
    v(r.kind);
    v(r.age);
    v(r.unused3); v(r.unused4);
    v(r.lockdir); v(r.subtick);
    v(r.unused5); v(r.boltvar);
    v(r.power); v(r.radarmark);
}

template <class R, class V>
void classrecMembers(R& r, V& v) {
    // Each table holds 61 entries of four Longs, 976 bytes; the two tables fill 1952 of the
    // record's 1983 bytes, and the members below the other 31.
    for (auto& m : r.mounttable1) { v(m.ay); v(m.ax); v(m.by); v(m.bx); }
    for (auto& m : r.mounttable2) { v(m.ay); v(m.ax); v(m.by); v(m.bx); }
    v(r.unused1);
    v(r.classspeed); v(r.classshield); v(r.classhull); v(r.mass);
    v(r.unused2);
    v(r.ligup); v(r.tup); v(r.lup);
    v(r.upgrade); v(r.qanz);
}

}  // namespace

// The caller provides the room: out must hold kObjrecSize bytes, as no length is passed or
// checked.
void packObjrec(const objrec& r, uint8_t* out) { Packer p{out}; objrecMembers(r, p); }
// Values arrive as stored, without any range check; clampLevels is a separate step for the caller.
void unpackObjrec(const uint8_t* in, objrec& r) { Unpacker u{in}; objrecMembers(r, u); }
void packPartrec(const partrec& r, uint8_t* out) { Packer p{out}; partrecMembers(r, p); }
void unpackPartrec(const uint8_t* in, partrec& r) { Unpacker u{in}; partrecMembers(r, u); }
void packClassrec(const classrec& r, uint8_t* out) { Packer p{out}; classrecMembers(r, p); }
void unpackClassrec(const uint8_t* in, classrec& r) { Unpacker u{in}; classrecMembers(r, u); }

}  // namespace korvat
