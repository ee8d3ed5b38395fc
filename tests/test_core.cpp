// The core: checked numbers and their rounding, errors and guards, the packed record layouts,
// game paths inside the program folder, the random generator and the log.
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "core/errors.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/records.h"
#include "temp_folder.h"

using namespace korvat;

TEST(Numbers, RoundsHalfToEven) {
    struct Case { double in; int64_t out; };
    // Ties go to the even neighbour on both sides of zero: 7.5 and 8.5 both give 8, -3.5 gives -4
    // and -2.5 gives -2. The values 2.4999 and -0.6 are no ties and go to the nearest integer.
    for (auto c : {Case{7.5, 8}, Case{8.5, 8}, Case{-3.5, -4}, Case{-2.5, -2}, Case{0.5, 0},
                   Case{1.5, 2}, Case{2.4999, 2}, Case{-0.6, -1}, Case{123.0, 123}})
        EXPECT_EQ(korvat::roundeven(c.in), c.out) << c.in;
}

TEST(Numbers, IntegerDivisionTruncatesTowardZero) {
    EXPECT_EQ(idiv(7, 2), 3);
    EXPECT_EQ(idiv(-7, 2), -3);
    EXPECT_EQ(idiv(7, -2), -3);
    // The remainder takes the sign of the dividend, so quotient and remainder fit together: -3 * 2
    // + -1 = -7.
    EXPECT_EQ(imod(-7, 2), -1);
    try {
        idiv(1, 0);
        // Reached only if idiv returns. Without it a division that raised nothing would pass the
        // test with no check run.
        FAIL();
    } catch (const GameError& e) {
        EXPECT_EQ(e.number(), 11);
        EXPECT_STREQ(e.description(), "Division by zero");
    }
}

TEST(Numbers, CheckedStoresKeepTheFieldOnOverflow) {
    Integer i{100};
    int err = 0;
    // 32768 is one above the 16-bit range. The range has to be checked before the field is
    // written, or the old 100 would be gone by the time the error arrives.
    EXPECT_FALSE(guard([&] { i = 32768; }, &err));
    EXPECT_EQ(err, 6);
    EXPECT_EQ(int64_t(i), 100);
    EXPECT_TRUE(guard([&] { i = -32768; }));
    EXPECT_EQ(int64_t(i), -32768);
    Byte b{3};
    EXPECT_FALSE(guard([&] { b = -1; }));
    EXPECT_FALSE(guard([&] { b = 256; }));
    EXPECT_EQ(int64_t(b), 3);
    Long l;
    EXPECT_FALSE(guard([&] { l = 2147483648LL; }));
    // 2.5 also shows which rounding is used: halves rounded up would store 3.
    EXPECT_TRUE(guard([&] { l = 2.5; }));  // a fractional store rounds
    EXPECT_EQ(int64_t(l), 2);
    i = 30000;
    // The sum 70000 must be formed in a wider type and then checked. Wrapped to 16 bits it would
    // be 4464, a value that fits and would raise nothing.
    EXPECT_FALSE(guard([&] { i += 40000; }));
    EXPECT_EQ(int64_t(i), 30000);
    // NaN passes for neither too large nor too small in a plain comparison, and converting it to
    // an integer is undefined in C++, so the store has to raise an error first.
    EXPECT_FALSE(guard([&] { l = std::nan(""); }));
}

TEST(Numbers, CurrencyIsFixedPointWithFourPlaces) {
    Currency c = 20;
    EXPECT_EQ(c.raw, 200000);
    c = 0.12345;  // rounds to four places, halves to even
    EXPECT_EQ(c.raw, 1234);
    // In raw units this is the tie 1235.5, whose even neighbour lies above. A store that merely
    // cut off the fraction would pass the case before and give 1235 here.
    c = 0.12355;
    EXPECT_EQ(c.raw, 1236);
    // Raw values multiply to 15000 * 3 = 45000, and dividing by the scale of 10000 leaves the tie
    // 4.5, which goes to 4. The next line reaches 7.5 and goes to 8.
    EXPECT_EQ(curMul(Currency(1.5), Currency(0.0003)).raw, 4);  // 0.00045 -> 0.0004
    EXPECT_EQ(curMul(Currency(2.5), Currency(0.0003)).raw, 8);  // 0.00075 -> 0.0008
    Long l;
    l = Currency(2.5);
    EXPECT_EQ(int64_t(l), 2);
    EXPECT_EQ(vb(true), -1);
    EXPECT_EQ(vb(false), 0);
}

TEST(Errors, GuardsSkipAStatementOrEndAProcedure) {
    int ran = 0;
    int err = 0;
    // The error leaves the lambda before its own increment, so the 1 expected below comes from the
    // statement after the guard.
    guard([&] { raiseError(9); ++ran; }, &err);
    ++ran;
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(err, 9);
    int seen = 0;
    bool ok = guardProc([&] { raiseError(53); }, [&](const GameError& e) { seen = e.number(); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(seen, 53);
    std::array<int, 3> t{};
    EXPECT_FALSE(guard([&] { at(t, 3) = 1; }));
    EXPECT_FALSE(guard([&] { at(t, -1) = 1; }));
}

namespace {
// Reads a little-endian value at any offset, aligned or not, without using the packing code under
// test. The bytes are gathered unsigned and the cast to T restores the sign: FE FF gives 65534,
// which as int16_t is -2. The caller must keep off + sizeof(T) within the buffer.
template <class T>
int64_t le(const std::vector<uint8_t>& b, size_t off) {
    int64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= int64_t(b[off + i]) << (8 * i);
    return int64_t(T(v));
}
}  // namespace

// The offsets are spelled out as numbers, so a field that moves or changes its width in the packed
// form fails here even if packing and unpacking still agree with each other.
TEST(Records, ObjrecFieldsSitAtTheirOffsets) {
    objrec r{};
    // Four different bytes, so a wrong byte order shows.
    r.bleft = 0x01020304;
    r.target = -2;
    r.shipid = 77;
    r.x = -123456;
    r.spin = 9;
    r.active = kTrue;
    r.launchtick = 7;
    r.shield = 1000;
    r.powerreserve = 5000;
    r.energy = 901.5;
    r.thrust = 20;
    r.unused31 = 31;
    r.egun = 3;
    r.phaserlevel = 2;
    r.mklevel = 6;
    r.lasthitby = 12;
    r.unused40 = 1.25;
    r.cruisespeed = 7.5;
    r.aimdir = 45;
    r.rigtype = 4;
    r.gunport = 2;
    r.unused48 = -5;
    r.team = 1;
    r.blip = 255;
    std::vector<uint8_t> b(kObjrecSize);
    packObjrec(r, b.data());
    EXPECT_EQ(le<int32_t>(b, 0), 0x01020304);
    EXPECT_EQ(le<int16_t>(b, 16), -2);
    EXPECT_EQ(le<int16_t>(b, 32), 77);
    EXPECT_EQ(le<int32_t>(b, 40), -123456);
    EXPECT_EQ(le<int32_t>(b, 56), 9);
    EXPECT_EQ(le<int16_t>(b, 62), -1);
    // The fields follow each other without padding: one byte at 64, four at 65, then the next
    // field at 69.
    EXPECT_EQ(le<uint8_t>(b, 64), 7);
    EXPECT_EQ(le<int32_t>(b, 65), 1000);
    EXPECT_EQ(le<int16_t>(b, 69), 5000);
    // Currency is stored as its eight-byte raw value, so 901.5 appears as 9015000.
    EXPECT_EQ(le<int64_t>(b, 75), 9015000);
    EXPECT_EQ(le<int64_t>(b, 83), 200000);
    EXPECT_EQ(le<int16_t>(b, 91), 31);
    EXPECT_EQ(le<uint8_t>(b, 93), 3);
    EXPECT_EQ(le<uint8_t>(b, 95), 2);
    EXPECT_EQ(le<int16_t>(b, 96), 6);
    EXPECT_EQ(le<int16_t>(b, 104), 12);
    EXPECT_EQ(le<int64_t>(b, 106), 12500);
    EXPECT_EQ(le<int64_t>(b, 122), 75000);
    EXPECT_EQ(le<uint8_t>(b, 130), 45);
    EXPECT_EQ(le<int16_t>(b, 134), 4);
    EXPECT_EQ(le<uint8_t>(b, 136), 2);
    EXPECT_EQ(le<int32_t>(b, 137), -5);
    EXPECT_EQ(le<uint8_t>(b, 141), 1);
    EXPECT_EQ(le<int16_t>(b, 142), 255);

    objrec back{};
    unpackObjrec(b.data(), back);
    std::vector<uint8_t> again(kObjrecSize);
    packObjrec(back, again.data());
    // Comparing bytes instead of fields also catches a nonzero field that unpacking drops, since
    // it would be packed again as zero.
    EXPECT_EQ(b, again);
    EXPECT_EQ(back.energy.raw, r.energy.raw);
    EXPECT_EQ(int64_t(back.active), -1);
}

TEST(Records, PartrecFieldsSitAtTheirOffsets) {
    partrec r{};
    r.x = 5;
    r.range = -7;
    r.unused1 = 0x11111111;
    r.owner = 3;
    r.dir = 60;
    r.onscreen = kTrue;
    r.kind = 30;
    r.age = 101;
    r.unused4 = 44;
    r.lockdir = 12;
    r.subtick = 1;
    r.boltvar = 9;
    r.power = 8;
    r.radarmark = -1;
    std::vector<uint8_t> b(kPartrecSize);
    packPartrec(r, b.data());
    EXPECT_EQ(le<int32_t>(b, 16), 5);
    EXPECT_EQ(le<int16_t>(b, 28), -7);
    EXPECT_EQ(le<int32_t>(b, 30), 0x11111111);
    EXPECT_EQ(le<int16_t>(b, 38), 3);
    EXPECT_EQ(le<int16_t>(b, 42), 60);
    EXPECT_EQ(le<int16_t>(b, 46), -1);
    EXPECT_EQ(le<int32_t>(b, 50), 30);
    EXPECT_EQ(le<int16_t>(b, 54), 101);
    EXPECT_EQ(le<int32_t>(b, 60), 44);
    EXPECT_EQ(le<uint8_t>(b, 64), 12);
    EXPECT_EQ(le<uint8_t>(b, 65), 1);
    EXPECT_EQ(le<int16_t>(b, 68), 9);
    EXPECT_EQ(le<int16_t>(b, 70), 8);
    EXPECT_EQ(le<int16_t>(b, 72), -1);
    partrec back{};
    unpackPartrec(b.data(), back);
    std::vector<uint8_t> again(kPartrecSize);
    packPartrec(back, again.data());
    EXPECT_EQ(b, again);
}

TEST(Records, ClassrecRoundTripKeepsEveryByte) {
    std::vector<uint8_t> b(kClassrecSize);
    // The factor 31 is odd, so each run of 256 bytes takes every value once. A byte the round trip
    // skips stays zero in the second buffer and differs wherever the pattern is not zero.
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 31 + 7);
    classrec c{};
    unpackClassrec(b.data(), c);
    std::vector<uint8_t> again(kClassrecSize);
    packClassrec(c, again.data());
    EXPECT_EQ(b, again);

    classrec k{};
    k.mounttable1[1].ay = 11;
    k.mounttable2[60].bx = 22;
    k.classspeed = 40;
    k.mass = 120;
    k.ligup = 5;
    k.tup = 200;
    k.upgrade = 6;
    k.qanz = 3;
    // The buffer still holds the pattern from above, so a field the packer fails to write does not
    // pass as a zero.
    packClassrec(k, again.data());
    EXPECT_EQ(le<int32_t>(again, 16), 11);
    // Entries take 16 bytes and bx sits at 12 within its entry, so entry 60 of the second table
    // has it at 976 + 960 + 12 = 1948.
    EXPECT_EQ(le<int32_t>(again, 976 + 16 * 60 + 12), 22);
    EXPECT_EQ(le<int32_t>(again, 1956), 40);
    EXPECT_EQ(le<int32_t>(again, 1968), 120);
    EXPECT_EQ(le<uint8_t>(again, 1976), 5);
    EXPECT_EQ(le<uint8_t>(again, 1977), 200);
    EXPECT_EQ(le<int16_t>(again, 1979), 6);
    EXPECT_EQ(le<int16_t>(again, 1981), 3);
}

TEST(Paths, GamePathsMapIntoTheProgramFolderOnly) {
    std::filesystem::path root = "/games/korvat";
    EXPECT_EQ(mapGamePath(root, "\\saves\\movie\\ships.dat"), root / "saves" / "movie" / "ships.dat");
    // A parent step is accepted as long as the path stays below the root; here it only cancels the
    // folder a.
    EXPECT_EQ(mapGamePath(root, "\\objs\\a\\..\\b.bmp"), root / "objs" / "b.bmp");
    for (const char* bad : {"\\..\\etc\\passwd", "..", "\\saves\\..\\..\\x", "C:\\windows", "a\\..\\..\\b"}) {
        int err = 0;
        EXPECT_FALSE(guard([&] { mapGamePath(root, bad); }, &err)) << bad;
        EXPECT_EQ(err, 76) << bad;
        // The yes-or-no check must agree with the mapping, which reports the same paths by raising
        // error 76.
        EXPECT_FALSE(gamePathIsSafe(bad));
    }
}

TEST(Random, SameSeedSameSequenceInUnitRange) {
    Random a, b;
    a.seed(1);
    b.seed(1);
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}

namespace korvat {
namespace {

// A line the log gets again and again is written ten times a minute; the rest are counted and
// the count follows once the minute is over, or when the log closes.
TEST(Log, RepeatedLinesAreCountedNotRepeated) {
    const testing::TempFolder root;
    LogFile log;
    LogFile::Clock::time_point now{};
    // The log reads the test's own time through this reference, so a minute can pass without
    // waiting.
    log.clock = [&] { return now; };
    log.open(root / "log.log");
    for (int i = 0; i < 25; ++i) {
        log.writeLn("hit(Asteroidenkollision): 6 Overflow");
        // Other lines in between must not restart the count, which goes by text and not by direct
        // repetition.
        if (i == 3) log.writeLn("anderes");
        // The literal is split because a hex escape takes every hex digit that follows, and the e
        // would become part of it.
        if (i == 4) log.writeLn("Gr\xfc\xdf" "e");
        now += std::chrono::milliseconds(100);
    }
    // The loop covers 2.5 seconds, so 10 of its 25 lines are written and 15 counted. After this
    // jump the same line first brings out that count and is then written an eleventh time.
    now += std::chrono::minutes(1);
    log.writeLn("hit(Asteroidenkollision): 6 Overflow");
    for (int i = 0; i < 12; ++i) log.writeLn("Ende");
    // The clock stands still during the 12 lines before, so only closing brings out the count of
    // the 2 held back.
    log.close();
    const std::string text = root.read("log.log");
    auto count = [&](const std::string& line) {
        size_t n = 0;
        // Matches whole lines only: the newline after the text keeps out the summary line that
        // begins with the same words, and the check below keeps out a match at the end of a longer
        // line.
        for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
            if (at == 0 || text[at - 1] == '\n') ++n;
        return n;
    };
    EXPECT_EQ(count("hit(Asteroidenkollision): 6 Overflow"), 11u) << text;
    EXPECT_EQ(count("hit(Asteroidenkollision): 6 Overflow ... (weitere 15 Male)"), 1u) << text;
    EXPECT_EQ(count("anderes"), 1u);
    EXPECT_EQ(count("Gr\xc3\xbc\xc3\x9f" "e"), 1u) << "the game's 8-bit text is written as UTF-8";
    EXPECT_EQ(count("Ende"), 10u);
    EXPECT_EQ(count("Ende ... (weitere 2 Male)"), 1u) << text;
    // The count comes before the line that opens the next minute.
    EXPECT_LT(text.find("(weitere 15 Male)"), text.rfind("hit(Asteroidenkollision): 6 Overflow\n"));
}

}  // namespace
}  // namespace korvat
