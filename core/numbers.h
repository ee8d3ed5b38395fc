// The game's numbers: 8-, 16- and 32-bit fields with checked stores, Booleans as 0 / -1,
// the Currency fixed-point type, rounding halves to even and truncating integer division.
//
// A field of the world tables is one of the wrapper types below. Reading it gives a plain
// 64-bit integer, so arithmetic on fields never overflows in C++; storing a value that does not
// fit raises the game's run-time error 6 ("Overflow") and the field keeps what it held.
// Storing a fractional value rounds it to the nearest whole number, exact halves to even.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/errors.h"

namespace korvat {

// Nearest whole number, exact halves to the even neighbour (7.5 -> 8, 8.5 -> 8, -3.5 -> -4).
// Raises error 6 when the value is not finite or outside the 64-bit range.
// (Outside the namespace call it korvat::roundeven: the C library has a function of that name.)
// In line: every store of a real value into a field goes through it.
inline int64_t roundeven(double v) {
    constexpr double two52 = 4503599627370496.0;  // from here on every double is whole
    if (!(v > -9.2233720368547758e18 && v < 9.2233720368547758e18)) raiseError(kErrOverflow);
    // Adding and taking away 2^52 rounds to the nearest whole number, halves to even.
    if (v >= 0 && v < two52) v = (v + two52) - two52;
    else if (v < 0 && v > -two52) v = (v - two52) + two52;
    return static_cast<int64_t>(v);
}

// --- core/numbers.cpp ---
// The game's `\`: integer division truncating toward zero. Division by zero raises error 11;
// a quotient that does not fit (the smallest value divided by -1) raises error 6.
int64_t idiv(int64_t a, int64_t b);
// Division as the game does it on real numbers: error 11 on a zero divisor (error 6 for 0 / 0).
inline double fdiv(double a, double b) {
    if (b == 0) raiseError(a == 0 ? kErrOverflow : kErrDivisionByZero);
    return a / b;
}

// The game's `Mod`: remainder with the sign of the dividend; error 11 on zero.
int64_t imod(int64_t a, int64_t b);

struct Currency;

// Stores v into a field of range [lo, hi] or raises error 6.
template <class R>
inline R checkedNarrow(int64_t v) {
    if (v < static_cast<int64_t>(std::numeric_limits<R>::min()) ||
        v > static_cast<int64_t>(std::numeric_limits<R>::max()))
        raiseError(kErrOverflow);
    return static_cast<R>(v);
}

// A whole-number field of the game stored in R (int32_t Long, int16_t Integer, uint8_t Byte).
template <class R>
struct Num {
    R v{};  // the stored value

    constexpr Num() = default;
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Num(T x) : v(checkedNarrow<R>(static_cast<int64_t>(x))) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Num(T x) : v(checkedNarrow<R>(roundeven(static_cast<double>(x)))) {}
    template <class S>
    Num(Num<S> x) : v(checkedNarrow<R>(static_cast<int64_t>(x.v))) {}

    constexpr operator int64_t() const { return static_cast<int64_t>(v); }

    // Every store is checked: on error the field keeps its value.
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Num& operator=(T x) {
        v = checkedNarrow<R>(static_cast<int64_t>(x));
        return *this;
    }
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Num& operator=(T x) {
        v = checkedNarrow<R>(roundeven(static_cast<double>(x)));
        return *this;
    }
    template <class S>
    Num& operator=(Num<S> x) {
        v = checkedNarrow<R>(static_cast<int64_t>(x.v));
        return *this;
    }
    Num& operator=(const Num&) = default;
    Num& operator=(const Currency& c);  // rounds, halves to even

    template <class T>
    Num& operator+=(T x) { return *this = static_cast<int64_t>(v) + x; }
    template <class T>
    Num& operator-=(T x) { return *this = static_cast<int64_t>(v) - x; }
    template <class T>
    Num& operator*=(T x) { return *this = static_cast<int64_t>(v) * x; }
    Num& operator++() { return *this = static_cast<int64_t>(v) + 1; }
    Num& operator--() { return *this = static_cast<int64_t>(v) - 1; }
};

using Long = Num<int32_t>;    // 32-bit signed
using Integer = Num<int16_t>; // 16-bit signed
using Byte = Num<uint8_t>;    // 8-bit unsigned
using Boolean = Num<int16_t>; // 16-bit, 0 = false, -1 = true

constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// The game's Boolean value of a C++ truth value.
constexpr int16_t vb(bool b) { return b ? kTrue : kFalse; }

// 64-bit fixed point scaled by 10000 (20 is stored as 200000).
struct Currency {
    int64_t raw{};  // value x 10000

    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    Currency(T x) { raw = fromWhole(static_cast<int64_t>(x)); }
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Currency(T x) : raw(fromDouble(static_cast<double>(x))) {}
    template <class R>
    Currency(Num<R> x) : raw(fromWhole(static_cast<int64_t>(x.v))) {}

    static Currency fromRaw(int64_t r) {
        Currency c;
        c.raw = r;
        return c;
    }
    static int64_t fromDouble(double x);  // rounds to 4 places, halves to even; error 6 out of range
    static int64_t fromWhole(int64_t x);  // error 6 out of range

    double toDouble() const { return static_cast<double>(raw) / kScale; }
    operator double() const { return toDouble(); }

    template <class T>
    Currency& operator=(T x) {
        raw = Currency(x).raw;
        return *this;
    }
    Currency& operator=(const Currency&) = default;
    template <class T>
    Currency& operator+=(T x) { return *this = toDouble() + static_cast<double>(x); }
    template <class T>
    Currency& operator-=(T x) { return *this = toDouble() - static_cast<double>(x); }
    Currency& operator+=(Currency x);
    Currency& operator-=(Currency x);
};

template <class R>
Num<R>& Num<R>::operator=(const Currency& c) {
    // Currency holds four places; halves of the whole number go to even.
    int64_t q = c.raw / Currency::kScale;
    int64_t rem = c.raw % Currency::kScale;
    if (rem * 2 > Currency::kScale || (rem * 2 == Currency::kScale && (q & 1))) ++q;
    if (rem * 2 < -Currency::kScale || (rem * 2 == -Currency::kScale && (q & 1))) --q;
    v = checkedNarrow<R>(q);
    return *this;
}

// Exact Currency arithmetic (the game multiplies Currency values in Currency precision).
Currency curAdd(Currency a, Currency b);
Currency curSub(Currency a, Currency b);
Currency curMul(Currency a, Currency b);  // rounded to 4 places, halves to even

}  // namespace korvat
