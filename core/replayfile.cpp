// Reading and writing replay files.
#include "core/readfile.h"
#include "core/replayfile.h"

#include <cstring>

namespace korvat {

namespace {

// A file opens with these four bytes, the format as u16 and a u16 of zero. The start follows from
// byte 8 with its own check sum, then tagged records up to kTagEnd.
constexpr char kMagic[4] = {'K', 'V', 'R', 'P'};
constexpr char kTagFrame = 'F';
constexpr char kTagPlayers = 'P';  // a tick of a game for several: who the computer flies, every slot's frame
constexpr char kTagHash = 'H';
constexpr char kTagSize = 'S';
constexpr char kTagEnd = 'Z';

// FNV-1a over bytes, 32 bits: the check sums of the start and of the frames between two hashes.
uint32_t fnv32(std::string_view b, uint32_t h = 2166136261u) {
    // Passing an earlier result as h continues that sum, so pieces hashed in turn give the same
    // value as one joined string, and fnv32({}) is simply the value of a fresh sum. The cast keeps
    // bytes from 0x80 up from being sign-extended into the upper bits where char is signed.
    for (char c : b) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// Numbers go out lowest byte first on every machine: u16(300) appends 2C 01. Reader mirrors this,
// so a change to the width or order of a field must be made on both sides.
struct Writer {
    std::string out;
    void u8(uint8_t v) { out.push_back(char(v)); }
    void u16(uint16_t v) { for (int i = 0; i < 2; ++i) u8(uint8_t(v >> (8 * i))); }
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i))); }
    void u64(uint64_t v) { for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i))); }
    void str(std::string_view s) {
        u16(uint16_t(s.size()));
        out.append(s);
    }
};

// A read past the end clears ok, returns 0 or an empty string and leaves pos where it was. ok
// never becomes true again, so a caller can read several fields in a row and test ok once
// afterwards.
struct Reader {
    std::string_view in;
    size_t pos = 0;
    bool ok = true;
    bool need(size_t n) {
        // pos never passes in.size(), so the subtraction cannot wrap; pos + n could overflow for a
        // huge n. Code that moves pos by hand must call need first to keep this true.
        if (!ok || in.size() - pos < n) ok = false;
        return ok;
    }
    uint64_t num(int bytes) {
        if (!need(size_t(bytes))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(in[pos + size_t(i)])) << (8 * i);
        pos += size_t(bytes);
        return v;
    }
    uint8_t u8() { return uint8_t(num(1)); }
    uint16_t u16() { return uint16_t(num(2)); }
    uint32_t u32() { return uint32_t(num(4)); }
    uint64_t u64() { return num(8); }
    std::string bytes(size_t n) {
        if (!need(n)) return {};
        std::string s(in.substr(pos, n));
        pos += n;
        return s;
    }
};

}  // namespace

bool replayFileNameOk(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    // Explicit ranges make the answer independent of the locale and refuse path separators, spaces
    // and bytes from 0x80 up. With the leading dot ruled out above, "." and ".." fail too.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string encodeReplay(const Replay& r) {
    Writer w;
    w.out.reserve(256 + r.frames.size() * (1 + kInputFrameSize) + r.hashes.size() * 13);
    w.out.append(kMagic, 4);
    // The current format is written whatever r.version says. A replay read from format 1 therefore
    // goes out as format 3, with the defaults of ReplayStart in the fields it lacked.
    w.u16(kReplayVersion);
    w.u16(0);
    const ReplayStart& s = r.start;
    w.str(s.save);
    w.u32(s.rnd);
    w.u32(uint32_t(s.kiPerTick));
    w.u32(uint32_t(s.swidth));
    w.u32(uint32_t(s.sheight));
    w.u32(uint32_t(s.viewwidth));
    w.u32(uint32_t(s.viewheight));
    w.u32(uint32_t(s.detail));
    w.u8(s.autopilot ? 1 : 0);
    w.u8(uint8_t(s.difficulty));
    w.u64(uint64_t(s.carry));
    w.u8(s.players);
    w.u8(s.mode);
    {
        uint8_t first[kInputFrameSize];
        packInputFrame(s.first, first);
        w.out.append(reinterpret_cast<const char*>(first), kInputFrameSize);
    }
    w.u16(uint16_t(s.files.size()));
    for (const ReplayFileEntry& f : s.files) {
        w.str(f.name);
        w.u32(uint32_t(f.bytes.size()));
        w.out.append(f.bytes);
    }
    // Skips the 8 bytes of magic, format and zero. The sum is computed before u32 appends it, so
    // it does not cover itself.
    w.u32(fnv32(std::string_view(w.out).substr(8)));
    size_t h = 0;
    size_t z = 0;
    uint32_t sum = fnv32({});
    uint8_t packed[kInputFrameSize];
    // Runs once more than there are frames, so that a hash taken after the last tick is still
    // written. With 100 frames, the hash of tick 100 goes out in the pass t = 100, after
    // frames[99], and the loop then breaks.
    for (size_t t = 0; t <= r.frames.size(); ++t) {
        // A size change before tick t + 1, counted in the check sum of the frames around it.
        while (z < r.sizes.size() && r.sizes[z].tick == t && t < r.frames.size()) {
            const ReplaySize& c = r.sizes[z++];
            w.u8(kTagSize);
            // Taken after the tag, so tags stay outside the sum; decodeReplay sets its own from at
            // the same place.
            const size_t from = w.out.size();
            w.u32(c.tick);
            for (int32_t v : {c.swidth, c.sheight, c.viewwidth, c.viewheight}) w.u32(uint32_t(v));
            sum = fnv32(std::string_view(w.out).substr(from), sum);
        }
        // The hashes taken after tick t (none before the first tick).
        while (h < r.hashes.size() && r.hashes[h].tick == t) {
            w.u8(kTagHash);
            w.u32(r.hashes[h].tick);
            w.u64(r.hashes[h].hash);
            // Closes the stretch of frames and size changes since the previous hash, then starts a
            // new sum. The hash record itself enters no sum.
            w.u32(sum);
            sum = fnv32({});
            ++h;
        }
        if (t == r.frames.size()) break;
        if (s.players > 1) {
            // Every slot's frame, the computer's slots first.
            w.u8(kTagPlayers);
            const size_t from = w.out.size();
            // A missing mask counts as 0, no slot flown by the computer; missing frames of slots 1
            // to 3 become empty ones below. The record thus keeps its fixed length even when these
            // lists are short.
            w.u8(t < r.computer.size() ? r.computer[t] : 0);
            for (int k = 0; k < kReplaySlots; ++k) {
                // Slots 1 to 3 of tick index t lie at 3t to 3t + 2: t = 2, k = 1 gives 6. For k =
                // 0 at t = 0 the value wraps around, which does no harm because slot 0 takes
                // r.frames[t] and never looks at o.
                const size_t o = t * (kReplaySlots - 1) + size_t(k) - 1;
                packInputFrame(k == 0 ? r.frames[t] : o < r.others.size() ? r.others[o] : InputFrame{}, packed);
                w.out.append(reinterpret_cast<const char*>(packed), kInputFrameSize);
            }
            sum = fnv32(std::string_view(w.out).substr(from), sum);
            continue;
        }
        w.u8(kTagFrame);
        packInputFrame(r.frames[t], packed);
        const std::string_view fb(reinterpret_cast<const char*>(packed), kInputFrameSize);
        w.out.append(fb);
        sum = fnv32(fb, sum);
    }
    // The frame count lets the reader tell a complete file from a shortened one, and the last sum
    // covers what came after the final hash.
    w.u8(kTagEnd);
    w.u32(uint32_t(r.frames.size()));
    w.u32(sum);
    return w.out;
}

// Everything is read into a local Replay and moved to out only at the very end, so a refused file
// leaves out as it was. error is written only on failure.
ReplayRead decodeReplay(std::string_view bytes, Replay& out, std::string& error) {
    Reader rd{bytes};
    auto bad = [&](const std::string& why) {
        error = why + " (Byte " + std::to_string(rd.pos) + ")";
        return ReplayRead::Bad;
    };
    // With at least 8 bytes present, the format and the u16 after it can be read below without
    // testing rd.ok.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "keine Aufzeichnung von Korvat";
        return ReplayRead::Bad;
    }
    rd.pos = 4;
    Replay r;
    r.version = rd.u16();
    rd.u16();
    // Decided before any further field is read, because the layout behind a newer format number is
    // unknown here.
    if (r.version > kReplayVersion) {
        error = "die Aufzeichnung hat das Format " + std::to_string(r.version) +
                ", dieses Spiel liest bis Format " + std::to_string(kReplayVersion) +
                "; sie stammt von einer neueren Version des Spiels";
        return ReplayRead::Newer;
    }
    if (r.version == 0) return bad("unbekanntes Format 0 (Anfang, Tick 0)");
    ReplayStart& s = r.start;
    s.save = rd.bytes(rd.u16());
    s.rnd = rd.u32();
    s.kiPerTick = int32_t(rd.u32());
    s.swidth = int32_t(rd.u32());
    s.sheight = int32_t(rd.u32());
    s.viewwidth = int32_t(rd.u32());
    s.viewheight = int32_t(rd.u32());
    s.detail = int32_t(rd.u32());
    const uint8_t pilot = rd.u8();
    // Formats 1 and 2 lack these fields and keep the defaults: difficulty 1, carry 0, one player,
    // mode 0. So they can hold only single-player frames further down.
    if (r.version >= 3) {
        s.difficulty = rd.u8();
        s.carry = int64_t(rd.u64());
        if (s.difficulty > 2) return bad("ungueltiger Schwierigkeitsgrad (Anfang, Tick 0)");
        // A stored value with the top bit set turns negative in the cast and is refused here as
        // well.
        if (s.carry < 0 || s.carry > 2147483647) return bad("ungueltige Punktzahl (Anfang, Tick 0)");
        s.players = rd.u8();
        s.mode = rd.u8();
        if (s.players < 1 || s.players > kReplaySlots) return bad("ungueltige Zahl der Spieler (Anfang, Tick 0)");
        if (s.mode > 1) return bad("ungueltige Spielart (Anfang, Tick 0)");
    }
    // unpackInputFrame gets a bare pointer without a length, so the bytes must be known to exist
    // first. As ok is sticky, this also catches a start that broke off in an earlier field.
    if (!rd.need(kInputFrameSize)) return bad("der Anfang ist unvollstaendig (Tick 0)");
    if (!unpackInputFrame(reinterpret_cast<const uint8_t*>(bytes.data() + rd.pos), s.first))
        return bad("ungueltige Eingabe im Anfang (Tick 0)");
    rd.pos += kInputFrameSize;
    // The save has to be a single folder name: no separator, no zero byte, and neither the folder
    // itself nor its parent.
    if (s.save.empty() || s.save.size() > 200 || s.save.find_first_of("\\/") != std::string::npos ||
        s.save.find('\0') != std::string::npos || s.save == "." || s.save == "..")
        return bad("ungueltiger Name des Spielstands (Anfang, Tick 0)");
    if (s.rnd > 0xFFFFFF) return bad("ungueltiger Zustand des Zufallsgenerators (Anfang, Tick 0)");
    if (s.kiPerTick < 0 || s.kiPerTick > 100000) return bad("ungueltige Zahl der Gegnerlaeufe (Anfang, Tick 0)");
    // Nothing larger than the game's largest screen: checked before anything is made for it.
    auto sizes = [](int32_t sw, int32_t sh, int32_t vw, int32_t vh) {
        return sw >= kMinScreenWidth && sw <= kMaxScreenWidth && sh >= kMinScreenHeight && sh <= kMaxScreenHeight &&
               vw >= 1 && vw <= kMaxScreenWidth && vh >= 1 && vh <= kMaxScreenHeight;
    };
    if (!sizes(s.swidth, s.sheight, s.viewwidth, s.viewheight))
        return bad("ungueltige Bildgroesse (Anfang, Tick 0)");
    if (s.detail < 0 || s.detail > 10) return bad("ungueltige Detailstufe (Anfang, Tick 0)");
    // The raw byte was kept until now so that values above 1 can be refused instead of becoming
    // true.
    if (pilot > 1) return bad("ungueltiger Autopilot (Anfang, Tick 0)");
    s.autopilot = pilot == 1;
    const uint16_t nfiles = rd.u16();
    if (nfiles > kReplayMaxFiles) return bad("zu viele Dateien im Anfang (Tick 0)");
    size_t total = 0;
    for (uint16_t i = 0; i < nfiles && rd.ok; ++i) {
        ReplayFileEntry f;
        f.name = rd.bytes(rd.u16());
        if (!rd.ok) break;
        if (!replayFileNameOk(f.name)) return bad("ungueltiger Dateiname im Anfang (Tick 0)");
        const uint32_t n = rd.u32();
        // The length is checked before rd.bytes copies anything. Four files of 16 MiB reach the
        // total of 64 MiB exactly and pass; one more byte is refused. A single oversized file ends
        // the test before total is touched.
        if (n > kReplayMaxFile || (total += n) > kReplayMaxStart) return bad("Datei im Anfang zu gross (Tick 0)");
        f.bytes = rd.bytes(n);
        s.files.push_back(std::move(f));
    }
    if (!rd.ok) return bad("der Anfang ist unvollstaendig (Tick 0)");
    {
        // Computed before the stored sum is read, since that read moves rd.pos.
        const uint32_t want = fnv32(bytes.substr(8, rd.pos - 8));
        // A failed read returns 0, which could happen to equal want, hence the extra test of ok.
        if (rd.u32() != want || !rd.ok) return bad("der Anfang (Tick 0) ist veraendert");
    }
    uint32_t sum = fnv32({});
    // r.frames.size() is the number of ticks read so far and the position each record is checked
    // against. Each pass consumes at least the tag, and only the end record leaves the loop
    // without an error.
    for (;;) {
        const uint8_t tag = rd.u8();
        if (!rd.ok) return bad("das Ende fehlt (nach Tick " + std::to_string(r.frames.size()) + ")");
        // The player count fixes which frame record is allowed; the other kind falls through to
        // the unknown entry at the bottom. frames, computer and others therefore grow in step, by
        // 1, 1 and 3 per tick.
        if (tag == kTagPlayers && s.players > 1) {
            const size_t from = rd.pos;
            const uint8_t mask = rd.u8();
            // Tests the room for all four frames at once, so the loop below can unpack without
            // further checks. The mask has one bit per slot, hence at most 0x0F.
            if (!rd.need(kReplaySlots * kInputFrameSize) || mask > 0x0F)
                return bad("unvollstaendiger Tick " + std::to_string(r.frames.size() + 1));
            if (r.frames.size() >= kReplayMaxTicks) return bad("zu viele Ticks (Tick " + std::to_string(r.frames.size()) + ")");
            for (int k = 0; k < kReplaySlots; ++k) {
                InputFrame f;
                if (!unpackInputFrame(reinterpret_cast<const uint8_t*>(bytes.data() + rd.pos), f))
                    return bad("ungueltige Eingabe in Tick " + std::to_string(r.frames.size() + 1));
                rd.pos += kInputFrameSize;
                (k == 0 ? r.frames : r.others).push_back(f);
            }
            r.computer.push_back(mask);
            sum = fnv32(bytes.substr(from, rd.pos - from), sum);
        } else if (tag == kTagFrame && s.players == 1) {
            if (!rd.need(kInputFrameSize)) return bad("unvollstaendiger Tick " + std::to_string(r.frames.size() + 1));
            InputFrame f;
            if (!unpackInputFrame(reinterpret_cast<const uint8_t*>(bytes.data() + rd.pos), f))
                return bad("ungueltige Eingabe in Tick " + std::to_string(r.frames.size() + 1));
            sum = fnv32(bytes.substr(rd.pos, kInputFrameSize), sum);
            rd.pos += kInputFrameSize;
            if (r.frames.size() >= kReplayMaxTicks) return bad("zu viele Ticks (Tick " + std::to_string(r.frames.size()) + ")");
            r.frames.push_back(f);
        } else if (tag == kTagSize && r.version >= 2) {
            const size_t from = rd.pos;
            ReplaySize c;
            c.tick = rd.u32();
            c.swidth = int32_t(rd.u32());
            c.sheight = int32_t(rd.u32());
            c.viewwidth = int32_t(rd.u32());
            c.viewheight = int32_t(rd.u32());
            if (!rd.ok) return bad("unvollstaendige Bildgroesse vor Tick " + std::to_string(r.frames.size() + 1));
            // The record must stand exactly where its tick says and ascend strictly: after 250
            // frames only tick 250 is accepted, and only once.
            if (c.tick != r.frames.size() || (!r.sizes.empty() && r.sizes.back().tick >= c.tick))
                return bad("Bildgroesse an falscher Stelle (Tick " + std::to_string(c.tick + 1) + ")");
            if (!sizes(c.swidth, c.sheight, c.viewwidth, c.viewheight))
                return bad("ungueltige Bildgroesse vor Tick " + std::to_string(c.tick + 1));
            sum = fnv32(bytes.substr(from, rd.pos - from), sum);
            r.sizes.push_back(c);
        } else if (tag == kTagHash) {
            ReplayHash h;
            h.tick = rd.u32();
            h.hash = rd.u64();
            const uint32_t framesum = rd.u32();
            if (!rd.ok) return bad("unvollstaendige Pruefsumme nach Tick " + std::to_string(r.frames.size()));
            if (h.tick != r.frames.size() || (!r.hashes.empty() && r.hashes.back().tick >= h.tick))
                return bad("Pruefsumme an falscher Stelle (Tick " + std::to_string(h.tick) + ")");
            // The sum restarts at each hash, so a mismatch narrows the damage to the stretch since
            // the previous one.
            if (framesum != sum) return bad("die Eingaben vor Tick " + std::to_string(h.tick) + " sind veraendert");
            sum = fnv32({});
            r.hashes.push_back(h);
        } else if (tag == kTagEnd) {
            const uint32_t n = rd.u32();
            if (!rd.ok) return bad("das Ende ist unvollstaendig (nach Tick " + std::to_string(r.frames.size()) + ")");
            const uint32_t framesum = rd.u32();
            if (!rd.ok) return bad("das Ende ist unvollstaendig (nach Tick " + std::to_string(r.frames.size()) + ")");
            if (n != r.frames.size()) return bad("die Zahl der Ticks stimmt nicht (Tick " + std::to_string(n) + ")");
            if (framesum != sum) return bad("die Eingaben vor Tick " + std::to_string(n) + " sind veraendert");
            // The end record must be the last thing in the file; even one extra byte makes it Bad.
            if (rd.pos != bytes.size()) return bad("Daten nach dem Ende (Tick " + std::to_string(n) + ")");
            break;
        } else {
            return bad("unbekannter Eintrag nach Tick " + std::to_string(r.frames.size()));
        }
    }
    out = std::move(r);
    return ReplayRead::Ok;
}

}  // namespace korvat
