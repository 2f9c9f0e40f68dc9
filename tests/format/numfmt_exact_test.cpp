// The default format as the program runs it (17 correctly rounded digits,
// the exact value consulted only at a possible half) against the exact
// expansion of every digit: about 1.1 million values a run, chosen where a
// shortcut would go wrong: exact halves at every place the format rounds,
// the values beside them, powers of ten and the switches between fixed and
// exponent form, subnormals, and random values over the whole range. The
// cases are split into tests of a few seconds each, so that they share the
// processors in a parallel run.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format/numfmt.h"
#include "format/numfmt_exact.h"

namespace torva {
namespace {

// Values of one precision: a single (7 digits, 24 significant bits) or a
// double (16 digits, 53 bits).
template <class T>
struct Kind;
template <>
struct Kind<float> {
    static constexpr int digits = 7;
    static constexpr int bits = 24;
    using Bits = std::uint32_t;
    static const char* name() { return "single"; }
};
template <>
struct Kind<double> {
    static constexpr int digits = 16;
    static constexpr int bits = 53;
    using Bits = std::uint64_t;
    static const char* name() { return "double"; }
};

// Compares both formats on every value; reports the first few that differ
// and how many were checked, so a sampler that went empty shows too.
template <class T>
class Differential {
public:
    void check(T v) {
        ++checked_;
        const std::string fast = formatDefault(v), exact = formatDefaultExact(v);
        if (fast != exact && ++differing_ <= 10) {
            char hex[64];
            std::snprintf(hex, sizeof hex, "%a", double(v));
            ADD_FAILURE() << Kind<T>::name() << " " << hex << ": '" << fast << "', exact '" << exact << "'";
        }
    }
    // The value, its neighbours `steps` steps to either side, all with both signs.
    void checkAround(T v, int steps) {
        T below = v, above = v;
        checkBothSigns(v);
        for (int i = 0; i < steps; ++i) {
            below = std::nextafter(below, T(0));
            above = std::nextafter(above, std::numeric_limits<T>::infinity());
            checkBothSigns(below);
            checkBothSigns(above);
        }
    }
    void checkBothSigns(T v) {
        check(v);
        check(-v);
    }
    ~Differential() { EXPECT_EQ(differing_, 0u) << "of " << checked_ << " " << Kind<T>::name() << " values"; }
    std::size_t checked() const { return checked_; }

private:
    std::size_t checked_ = 0;
    std::size_t differing_ = 0;
};

template <class T>
T fromBits(typename Kind<T>::Bits bits) {
    return std::bit_cast<T>(bits);
}

// Every place 10^t at which the format drops digits and a value of this
// precision can lie exactly half-way: the values q x 10^t where q is a
// whole number of n + 1 digits ending in 5. For t < 0 such a value is
// k x 2^t with k odd and q = k x 5^-t; for t >= 0 it is j x 5^(t+1) x 2^t
// with j odd and q = 5 j. For each place: the smallest and largest halves
// and `samples` random ones, each with its neighbours.
template <class T>
std::size_t checkEveryHalf(Differential<T>& diff, int samples, std::mt19937_64& rng) {
    using u128 = unsigned __int128;
    const u128 low = [] {
        u128 p = 1;
        for (int i = 0; i < Kind<T>::digits; ++i) p *= 10;
        return p;
    }();  // 10^n: the smallest q
    const u128 high = low * 10 - 1;
    const u128 mantissaEnd = u128(1) << Kind<T>::bits;
    std::size_t places = 0;
    for (int t = -80; t <= 80; ++t) {
        // value = odd x factor x 2^t, q = odd x qFactor
        u128 factor = 1, qFactor = 1;
        if (t < 0) {
            for (int i = 0; i < -t && qFactor <= high; ++i) qFactor *= 5;
        } else {
            for (int i = 0; i <= t && factor < mantissaEnd; ++i) factor *= 5;
            qFactor = 5;
        }
        if (qFactor > high || factor >= mantissaEnd) continue;
        u128 first = (low + qFactor - 1) / qFactor, last = high / qFactor;
        last = std::min(last, (mantissaEnd - 1) / factor);
        if (first % 2 == 0) ++first;
        if (last % 2 == 0) --last;
        if (first > last) continue;
        ++places;
        std::uniform_int_distribution<std::uint64_t> pick(0, std::uint64_t((last - first) / 2));
        auto half = [&](u128 odd) { return T(std::ldexp(double(std::uint64_t(odd * factor)), t)); };
        diff.checkAround(half(first), 2);
        diff.checkAround(half(last), 2);
        for (int i = 0; i < samples; ++i) diff.checkAround(half(first + 2 * u128(pick(rng))), 1);
    }
    return places;
}

TEST(DefaultFormatMatchesExact, EveryExactHalfAndItsNeighbours) {
    std::mt19937_64 rng(13);
    Differential<float> singles;
    Differential<double> doubles;
    // Singles meet halves at 12 places: 10^-11 to 10^-1, and 10^0 in the
    // exponent form of whole numbers of 8 digits. Doubles meet them at 24,
    // 10^-24 to 10^-1 (a whole double of 17 digits is even).
    EXPECT_EQ(checkEveryHalf(singles, 1200, rng), 12u);
    EXPECT_EQ(checkEveryHalf(doubles, 1200, rng), 24u);
    EXPECT_GE(singles.checked() + doubles.checked(), 250000u);
}

// The nearest value to 10^k, to the places where rounding to the shown
// digits carries into the next power (9.9999995 x 10^k for a single,
// 9.9999999999999995 x 10^k for a double) and where the 17 digits that
// choose the form carry (9.99999999999999995 x 10^k), with four neighbours
// on each side: every switch between fixed and exponent form (0.1 and
// 10^7 or 10^16) is among them.
template <class T>
void checkPowersOfTen(Differential<T>& diff) {
    const int lowest = std::numeric_limits<T>::min_exponent10 - 20;
    const int highest = std::numeric_limits<T>::max_exponent10;
    for (int k = lowest; k <= highest; ++k) {
        for (const char* mantissa : {"1", "9.9999995", "9.9999999999999995", "9.99999999999999995"}) {
            const std::string text = std::string(mantissa) + "e" + std::to_string(k);
            const T v = std::is_same_v<T, float> ? T(std::strtof(text.c_str(), nullptr))
                                                 : T(std::strtod(text.c_str(), nullptr));
            if (v != 0 && std::isfinite(v)) diff.checkAround(v, 4);
        }
    }
}

TEST(DefaultFormatMatchesExact, PowersOfTenAndTheSwitchesOfForm) {
    Differential<float> singles;
    Differential<double> doubles;
    checkPowersOfTen(singles);
    checkPowersOfTen(doubles);
    EXPECT_GE(singles.checked() + doubles.checked(), 50000u);
}

// Random bit patterns: every exponent equally often, so nearly all values
// take the exponent form; NaNs and infinities turn up among them.
TEST(DefaultFormatMatchesExact, RandomBitPatterns) {
    std::mt19937_64 rng(1);
    Differential<float> singles;
    Differential<double> doubles;
    for (int i = 0; i < 150000; ++i) {
        const std::uint64_t bits = rng();
        singles.check(fromBits<float>(std::uint32_t(bits >> 32)));
        doubles.check(fromBits<double>(bits));
    }
}

// Values spread evenly over every power of ten from 10^-3 to 10^18: the
// fixed form and both of its edges, with every count of decimals.
TEST(DefaultFormatMatchesExact, RandomValuesAroundTheFixedForm) {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> power(-3, 18);
    Differential<float> singles;
    Differential<double> doubles;
    for (int i = 0; i < 100000; ++i) {
        const double v = std::pow(10.0, power(rng));
        singles.checkBothSigns(float(v));
        doubles.checkBothSigns(v);
    }
}

// Subnormals (random and both ends of their range), zeros of both signs,
// infinities and NaNs.
TEST(DefaultFormatMatchesExact, SubnormalsZerosInfinitiesAndNaN) {
    std::mt19937_64 rng(3);
    Differential<float> singles;
    Differential<double> doubles;
    const std::uint64_t doubleSubnormals = (std::uint64_t(1) << 52) - 1;
    const std::uint32_t singleSubnormals = (std::uint32_t(1) << 23) - 1;
    for (int i = 0; i < 30000; ++i) {
        doubles.checkBothSigns(fromBits<double>(1 + rng() % doubleSubnormals));
        singles.checkBothSigns(fromBits<float>(std::uint32_t(1 + rng() % singleSubnormals)));
    }
    doubles.checkAround(std::numeric_limits<double>::denorm_min(), 4);
    doubles.checkAround(fromBits<double>(doubleSubnormals), 4);
    singles.checkAround(std::numeric_limits<float>::denorm_min(), 4);
    singles.checkAround(fromBits<float>(singleSubnormals), 4);
    for (double v : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::min()}) {
        doubles.checkBothSigns(v);
        singles.checkBothSigns(float(v));
    }
}

}  // namespace
}  // namespace torva
