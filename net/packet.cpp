// Writing and reading the packets of a network game.
#include "net/packet.h"

namespace korvat::net {

namespace {

// Ticks stay far below the wrap of their 32 bits.
constexpr uint32_t kMaxTick = 0x7fffffffu;
// A bundle is one mask byte plus a full frame for each of the kMaxPlayers slots, unused slots too.
// This fixed size lets decode check the length of all bundles with one multiplication.
constexpr size_t kBundleBytes = 1 + kMaxPlayers * kInputFrameSize;

// Bytes from 0x80 up pass, since the text is 8-bit and has its umlauts there; what is refused is
// below 0x20 and 0x7f.
bool printable(uint8_t c) { return c >= 0x20 && c != 0x7f; }

bool printableText(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (!printable(p[i])) return false;
    return true;
}

// Appends fields low byte first and checks nothing: limits are the caller's duty. The order of
// calls in encode is the wire layout and must match the order of reads in decode.
struct Writer {
    std::string out;
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i))); }
    void u64(uint64_t v) { for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i))); }
    void bytes(const std::string& s) { out += s; }
    void frame(const InputFrame& f) {
        uint8_t b[kInputFrameSize];
        packInputFrame(f, b);
        out.append(reinterpret_cast<const char*>(b), kInputFrameSize);
    }
};

// Cursor over borrowed bytes, without bounds checks of its own: decode must compare left() with
// what it is about to read. `at` must not pass `n`, or the unsigned subtraction in left() wraps to
// a huge number and later length checks mean nothing.
struct Reader {
    const uint8_t* p;
    size_t n;
    size_t at = 0;
    size_t left() const { return n - at; }
    uint8_t u8() { return p[at++]; }
    uint16_t u16() { uint16_t v = uint16_t(p[at] | (p[at + 1] << 8)); at += 2; return v; }
    uint32_t u32() {
        uint32_t v = 0;
        // The cast comes before the shift: a plain byte would be promoted to int, and a value such
        // as 0x80 shifted by 24 would run into the sign bit.
        for (int i = 0; i < 4; ++i) v |= uint32_t(p[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(p[at + i]) << (8 * i);
        at += 8;
        return v;
    }
    std::string text(size_t len) {
        std::string s(reinterpret_cast<const char*>(p + at), len);
        at += len;
        return s;
    }
};

// A run of `count` ticks from `first` that stays inside the tick range.
bool tickRun(uint32_t first, size_t count) {
    // A packet without frames or bundles still carries its acks, so its tick only has to be in
    // range, and zero is allowed.
    if (count == 0) return first <= kMaxTick;
    // Subtracting avoids the overflow that first + count could have, and the test of `first`
    // before it keeps the difference from wrapping. With first = 0x7ffffffe a count of 2 passes (1
    // <= 1) and a count of 3 fails (2 > 1).
    return first >= 1 && first <= kMaxTick && count - 1 <= kMaxTick - first;
}

}  // namespace

// The index is the table's bit in the masks, so the order here must stay that of HashTables. The
// escapes are single bytes of the 8-bit text.
const char* const kHashTableNames[kHashTables] = {
    "Schiffe", "Sch\xfcsse", "Raketen", "Asteroiden", "Effekte", "Zufall", "Skript"};

std::string tableNames(uint8_t mask) {
    std::string s;
    // Mask 0x05 gives "Schiffe, Raketen". Bit 7 belongs to no table and is passed over.
    for (int i = 0; i < kHashTables; ++i)
        if (mask & (1u << i)) s += (s.empty() ? "" : ", ") + std::string(kHashTableNames[i]);
    return s.empty() ? std::string("keine Tabelle") : s;
}

// Sets bit i where entry i differs: differences at 1 and 6 give 0x02 | 0x40 = 0x42, equal tables
// give 0.
uint8_t differingTables(const HashTables& a, const HashTables& b) {
    uint8_t m = 0;
    for (int i = 0; i < kHashTables; ++i)
        if (a[size_t(i)] != b[size_t(i)]) m = uint8_t(m | (1u << i));
    return m;
}

// A new type counts as reliable unless it is excluded here.
bool reliable(Msg m) { return m != Msg::Frames && m != Msg::Bundles; }

// Hello, Frames, Hash and Chat fall to the default. A new host message must be added to the list,
// or it is taken for one of a client.
bool fromHost(Msg m) {
    switch (m) {
    case Msg::Welcome: case Msg::Lobby: case Msg::Start: case Msg::Bundles: case Msg::Desync:
    case Msg::ChatLine: case Msg::Event: case Msg::Page: case Msg::World:
        return true;
    default:
        return false;
    }
}

uint64_t worldSum(std::string_view bytes) {
    uint64_t h = 0xCBF29CE484222325ull;
    // The loop variable is unsigned so that bytes from 0x80 up are not sign-extended, which would
    // change the sum on platforms with a signed char. The multiplication wraps at 64 bits by
    // design of the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

std::string cleanText(const std::string& s, size_t max) {
    std::string r;
    // The limit applies before the spaces are trimmed, so leading spaces use it up: with max = 4,
    // "  abcd" is cut to "  ab" and ends as "ab".
    for (char c : s)
        if (printable(static_cast<uint8_t>(c)) && r.size() < max) r.push_back(c);
    size_t b = r.find_first_not_of(' ');
    // Nothing left but spaces, or nothing at all: the result is empty, and callers have to expect
    // that.
    if (b == std::string::npos) return {};
    size_t e = r.find_last_not_of(' ');
    return r.substr(b, e - b + 1);
}

// Sizes are narrowed to their length fields without a check. A chat text of 300 bytes would
// announce 44 and still append all 300, which decode refuses as a wrong length; so limits must be
// kept before this call.
std::string encode(const Packet& p) {
    Writer w;
    w.u8(kProtocolVersion);
    w.u8(static_cast<uint8_t>(p.type));
    switch (p.type) {
    case Msg::Hello:
    case Msg::Chat:
        w.u8(uint8_t(p.text.size()));
        w.bytes(p.text);
        break;
    case Msg::Welcome:
        w.u8(p.slot);
        break;
    case Msg::Lobby:
        w.u8(uint8_t(p.lobby.size()));
        for (const LobbyEntry& e : p.lobby) {
            w.u8(e.slot);
            w.u8(e.connected ? 1 : 0);
            w.u8(uint8_t(e.name.size()));
            w.bytes(e.name);
        }
        break;
    case Msg::Start:
        w.u8(p.mask);
        w.u16(uint16_t(p.text.size()));
        w.bytes(p.text);
        break;
    case Msg::Frames:
        w.u32(p.ack);
        w.u32(p.stamp);
        w.u16(p.hold);
        w.u32(p.tick);
        w.u8(uint8_t(p.frames.size()));
        for (const InputFrame& f : p.frames) w.frame(f);
        break;
    case Msg::Bundles:
        w.u32(p.ack);
        w.u32(p.stamp);
        w.u8(p.delay);
        w.u8(p.mask);
        w.u32(p.tick);
        w.u8(uint8_t(p.bundles.size()));
        // The number of frames per bundle is not written, as both ends take it to be kMaxPlayers.
        // Changing that constant changes the layout.
        for (const Bundle& b : p.bundles) {
            w.u8(b.computer);
            for (const InputFrame& f : b.frames) w.frame(f);
        }
        break;
    case Msg::Hash:
        w.u32(p.tick);
        w.u64(p.hash);
        for (uint64_t t : p.tables) w.u64(t);
        break;
    case Msg::Desync:
        w.u8(p.kind);
        w.u8(p.mask);
        w.u32(p.tick);
        break;
    case Msg::Page:
        w.u32(p.tick);
        break;
    case Msg::ChatLine:
        w.u8(p.slot);
        w.u8(uint8_t(p.text.size()));
        w.bytes(p.text);
        break;
    case Msg::Event:
        w.u8(p.kind);
        w.u8(p.slot);
        break;
    case Msg::World:
        w.u32(p.tick);
        w.u32(p.ack);
        w.u32(p.stamp);
        w.u64(p.hash);
        w.u16(uint16_t(p.text.size()));
        w.bytes(p.text);
        break;
    }
    return w.out;
}

// Everything is read into a local packet and moved to `out` only at the end, so a refused packet
// leaves `out` as it was. The reasons returned are string literals that nobody has to free.
const char* decode(const uint8_t* data, size_t size, Packet& out) {
    if (size < 2) return "zu kurz";
    if (size > kMaxPacketBytes) return "zu lang";
    if (data[0] != kProtocolVersion) return "falsche Version";
    // Checked before the cast, so that the switch below, which has no default, meets only types it
    // has a case for.
    if (data[1] < 1 || data[1] > kMsgLast) return "unbekannter Typ";
    Reader r{data, size};
    r.at = 2;
    Packet p;
    p.type = static_cast<Msg>(data[1]);
    switch (p.type) {
    case Msg::Hello:
    case Msg::Chat: {
        if (r.left() < 1) return "falsche L\xe4nge";
        size_t len = r.u8();
        size_t max = p.type == Msg::Hello ? kMaxNameBytes : kMaxChatBytes;
        // Equality refuses trailing bytes as well as missing ones, and it comes before the text is
        // scanned, which keeps printableText inside the data.
        if (r.left() != len) return "falsche L\xe4nge";
        if (len < 1 || len > max) return "Text leer oder zu lang";
        if (!printableText(data + r.at, len)) return "Steuerzeichen im Text";
        p.text = r.text(len);
        break;
    }
    case Msg::Welcome:
        if (r.left() != 1) return "falsche L\xe4nge";
        p.slot = r.u8();
        // Slot 0 is the host's own and is not given to a client.
        if (p.slot < 1 || p.slot >= kMaxPlayers) return "unbekannter Platz";
        break;
    case Msg::Lobby: {
        if (r.left() < 1) return "falsche L\xe4nge";
        size_t count = r.u8();
        if (count < 1 || count > size_t(kMaxPlayers)) return "zu viele Spieler";
        uint8_t seen = 0;
        for (size_t i = 0; i < count; ++i) {
            // Three bytes are the fixed part of an entry: slot, connected and name length. The
            // name itself is measured against the rest further down, once its length is known.
            if (r.left() < 3) return "falsche L\xe4nge";
            LobbyEntry e;
            e.slot = r.u8();
            uint8_t c = r.u8();
            size_t len = r.u8();
            // The range test stands first so that the shift stays within the mask. After slots 0
            // and 2 `seen` is 0x05, and a second entry for slot 2 hits bit 0x04 and is refused.
            if (e.slot >= kMaxPlayers || (seen & (1u << e.slot))) return "unbekannter Platz";
            seen = uint8_t(seen | (1u << e.slot));
            if (c > 1) return "ung\xfcltiger Wert";
            e.connected = c == 1;
            if (len < 1 || len > kMaxNameBytes) return "Text leer oder zu lang";
            if (r.left() < len) return "falsche L\xe4nge";
            if (!printableText(data + r.at, len)) return "Steuerzeichen im Text";
            e.name = r.text(len);
            p.lobby.push_back(std::move(e));
        }
        if (r.left() != 0) return "falsche L\xe4nge";
        break;
    }
    case Msg::Start: {
        if (r.left() < 3) return "falsche L\xe4nge";
        p.mask = r.u8();
        size_t len = r.u16();
        // With four slots the mask must be below 16, and bit 0 must be clear because the host
        // always plays: 0x0a (slots 1 and 3) passes, 0x01 and 0x10 do not.
        if (p.mask >= (1u << kMaxPlayers) || (p.mask & 1u)) return "unbekannter Platz";
        if (len > kMaxStartBytes) return "Startdaten zu lang";
        if (r.left() != len) return "falsche L\xe4nge";
        // The record is not scanned for control bytes, as it need not be text, and it may be
        // empty.
        p.text = r.text(len);
        break;
    }
    case Msg::Frames: {
        // 15 bytes of header: ack 4, stamp 4, hold 2, tick 4, count 1.
        if (r.left() < 15) return "falsche L\xe4nge";
        p.ack = r.u32();
        p.stamp = r.u32();
        p.hold = r.u16();
        p.tick = r.u32();
        size_t count = r.u8();
        // The count is limited before it sizes the vector, and the exact length after it ensures
        // that each frame unpacked in the loop lies inside the data.
        if (count > kMaxFramesPerPacket) return "zu viele Ticks";
        if (r.left() != count * kInputFrameSize) return "falsche L\xe4nge";
        if (p.ack > kMaxTick || !tickRun(p.tick, count)) return "unm\xf6glicher Tick";
        p.frames.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (!unpackInputFrame(data + r.at, p.frames[i])) return "ung\xfcltige Eingabe";
            r.at += kInputFrameSize;
        }
        break;
    }
    case Msg::Bundles: {
        // Again 15 bytes, but with delay and mask, one byte each, in place of hold.
        if (r.left() < 15) return "falsche L\xe4nge";
        p.ack = r.u32();
        p.stamp = r.u32();
        p.delay = r.u8();
        p.mask = r.u8();
        p.tick = r.u32();
        size_t count = r.u8();
        if (count > kMaxBundlesPerPacket) return "zu viele Ticks";
        if (r.left() != count * kBundleBytes) return "falsche L\xe4nge";
        if (p.ack > kMaxTick || !tickRun(p.tick, count)) return "unm\xf6glicher Tick";
        if (p.delay < kMinDelay || p.delay > kMaxDelay) return "ung\xfcltiger Wert";
        if (p.mask >= (1u << kMaxPlayers)) return "unbekannter Platz";
        p.bundles.resize(count);
        for (Bundle& b : p.bundles) {
            b.computer = r.u8();
            if (b.computer >= (1u << kMaxPlayers)) return "unbekannter Platz";
            for (int s = 0; s < kMaxPlayers; ++s) {
                if (!unpackInputFrame(data + r.at, b.frames[s])) return "ung\xfcltige Eingabe";
                r.at += kInputFrameSize;
                // The computer's slots carry no frame of their own.
                if ((b.computer & (1u << s)) && !(b.frames[s] == InputFrame{}))
                    return "ung\xfcltige Eingabe";
            }
        }
        break;
    }
    case Msg::Hash:
        // Tick 4 and hash 8 make the 12; with seven tables of 8 bytes the body is 68 bytes.
        if (r.left() != 12 + 8 * kHashTables) return "falsche L\xe4nge";
        p.tick = r.u32();
        p.hash = r.u64();
        for (uint64_t& t : p.tables) t = r.u64();
        if (p.tick < 1 || p.tick > kMaxTick) return "unm\xf6glicher Tick";
        break;
    case Msg::Desync:
        if (r.left() != 6) return "falsche L\xe4nge";
        p.kind = r.u8();
        p.mask = r.u8();
        p.tick = r.u32();
        if (p.kind < 1 || p.kind > 2) return "ung\xfcltiger Wert";
        if (p.mask >= (1u << kHashTables)) return "ung\xfcltiger Wert";
        if (p.tick < 1 || p.tick > kMaxTick) return "unm\xf6glicher Tick";
        break;
    case Msg::Page:
        if (r.left() != 4) return "falsche L\xe4nge";
        p.tick = r.u32();
        if (p.tick < 1 || p.tick > kMaxTick) return "unm\xf6glicher Tick";
        break;
    case Msg::ChatLine: {
        if (r.left() < 2) return "falsche L\xe4nge";
        p.slot = r.u8();
        size_t len = r.u8();
        if (p.slot >= kMaxPlayers) return "unbekannter Platz";
        if (r.left() != len) return "falsche L\xe4nge";
        if (len < 1 || len > kMaxChatBytes) return "Text leer oder zu lang";
        if (!printableText(data + r.at, len)) return "Steuerzeichen im Text";
        p.text = r.text(len);
        break;
    }
    case Msg::Event:
        if (r.left() != 2) return "falsche L\xe4nge";
        p.kind = r.u8();
        p.slot = r.u8();
        if (p.kind < 1 || p.kind > kEventLast) return "ung\xfcltiger Wert";
        if (p.slot >= kMaxPlayers) return "unbekannter Platz";
        break;
    case Msg::World: {
        // 22 bytes of header: tick, ack and stamp 4 each, hash 8, length 2.
        if (r.left() < 22) return "falsche L\xe4nge";
        p.tick = r.u32();
        p.ack = r.u32();
        p.stamp = r.u32();
        p.hash = r.u64();
        size_t len = r.u16();
        if (r.left() != len) return "falsche L\xe4nge";
        if (p.tick < 1 || p.tick > kMaxTick) return "unm\xf6glicher Tick";
        if (p.ack < 1 || p.ack > kMaxWorldBytes) return "Spielwelt zu gro\xdf";
        // The offset is compared with the total before the subtraction, which would otherwise
        // wrap. For a world of 9000 bytes a piece at 8000 may hold 1000 bytes, not 1001, so a
        // piece that passes fits into a buffer of the announced size.
        if (len < 1 || len > kWorldPieceBytes || p.stamp > p.ack || len > p.ack - p.stamp)
            return "falsche L\xe4nge";
        p.text = r.text(len);
        break;
    }
    }
    out = std::move(p);
    return nullptr;
}

}  // namespace korvat::net
