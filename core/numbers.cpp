/*
 * Does checked 64-bit integer division and exact arithmetic on Currency's scaled integers. Zero
 * divisors and overflows raise an error before a result is handed back, so the += and -=
 * operators, which build on curAdd and curSub, leave their target unchanged on error.
 */
#include "core/numbers.h"

namespace korvat {

int64_t idiv(int64_t a, int64_t b) {
    if (b == 0) raiseError(kErrDivisionByZero);
    if (a == std::numeric_limits<int64_t>::min() && b == -1) raiseError(kErrOverflow);
    return a / b;
}

int64_t imod(int64_t a, int64_t b) {
    if (b == 0) raiseError(kErrDivisionByZero);
    // Handled apart because the smallest 64-bit value % -1 overflows in C++, though the remainder
    // is 0 for every dividend.
    if (b == -1) return 0;
    return a % b;
}

int64_t Currency::fromDouble(double x) {
    double scaled = x * static_cast<double>(kScale);
    return roundeven(scaled);
}

int64_t Currency::fromWhole(int64_t x) {
    constexpr int64_t lim = std::numeric_limits<int64_t>::max() / kScale;
    if (x > lim || x < -lim) raiseError(kErrOverflow);
    return x * kScale;
}

Currency& Currency::operator+=(Currency x) { return *this = curAdd(*this, x); }
Currency& Currency::operator-=(Currency x) { return *this = curSub(*this, x); }

Currency curAdd(Currency a, Currency b) {
    int64_t r;
    if (__builtin_add_overflow(a.raw, b.raw, &r)) raiseError(kErrOverflow);
    return Currency::fromRaw(r);
}

Currency curSub(Currency a, Currency b) {
    int64_t r;
    if (__builtin_sub_overflow(a.raw, b.raw, &r)) raiseError(kErrOverflow);
    return Currency::fromRaw(r);
}

Currency curMul(Currency a, Currency b) {
    // Both factors carry the scale 10000, so the product carries it twice; 128 bits hold it until
    // one scale is divided out.
    __int128 p = static_cast<__int128>(a.raw) * b.raw;
    __int128 q = p / Currency::kScale;
    __int128 rem = p % Currency::kScale;
    // round half to even on the dropped four places
    __int128 twice = rem * 2;
    // Division truncates toward zero, so rem has the product's sign. With p = 15000, q is 1 and
    // twice is 10000, so the odd q becomes 2; with p = 25000, q is already even and stays 2.
    if (twice > Currency::kScale || (twice == Currency::kScale && (q & 1))) ++q;
    if (twice < -Currency::kScale || (twice == -Currency::kScale && (q & 1))) --q;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        raiseError(kErrOverflow);
    return Currency::fromRaw(static_cast<int64_t>(q));
}

}  // namespace korvat
