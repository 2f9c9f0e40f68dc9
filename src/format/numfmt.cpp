#include "format/numfmt.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/numfmt_exact.h"

// The two ways this program turns a number into text. Both show up character
// for character in the NEC decks, the antenna models and the parameter files,
// so the digits are worked out from the value's exact binary value (the
// default format) or by the program's own rounding steps in double precision
// (the pattern format), never by whatever the C library would round to.
//
// The default format has two implementations that give the same text: the
// exact one expands the value to all of its up to 767 digits and rounds
// them (kept for the differential test and the benchmark), and the one the
// program uses, which reads 17 correctly rounded digits and needs the exact
// value only where those digits cannot tell which way the rounding goes.

namespace torva {
namespace {

// ---------------------------------------------------------------------------
// Exact decimal digits of a double.

// Every finite double has a terminating decimal expansion of at most 767
// significant digits; asking for more than that makes the C library print it
// exactly, with nothing left to round.
constexpr int kExactDigits = 780;

// A positive value as its significant digits d0 d1 d2 ... and the power of
// ten of d0: value = d0.d1d2... x 10^exp10.
struct Digits {
    std::string digits;
    int exp10 = 0;
};

// The decimal form "%.<precision>e" of a positive finite value, split into
// its digits and exponent.
Digits scientific(double a, int precision) {
    std::string buf(static_cast<size_t>(precision) + 32, '\0');
    int len = std::snprintf(buf.data(), buf.size(), "%.*e", precision, a);
    buf.resize(static_cast<size_t>(len));
    Digits d;
    const size_t e = buf.find('e');
    // "d.ddd...e+XX": the first digit, then the ones after the point.
    d.digits.reserve(e);
    d.digits += buf[0];
    if (e > 2) d.digits.append(buf, 2, e - 2);
    d.exp10 = std::atoi(buf.c_str() + e + 1);
    return d;
}

Digits exactDigits(double a) { return scientific(a, kExactDigits); }

// Keeps the first `keep` digits (keep >= 1) of an exact expansion, rounded
// half away from zero. Because the expansion is exact, "at least half" is
// simply "the first dropped digit is 5 or more". A carry out of the leading
// digit gives keep + 1 digits ("999|7" becomes "1000") and raises exp10.
void roundHalfAway(Digits& d, size_t keep) {
    if (d.digits.size() < keep) d.digits.append(keep - d.digits.size(), '0');
    bool up = d.digits.size() > keep && d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (!up) return;
    for (size_t i = keep; i-- > 0;) {
        if (d.digits[i] != '9') {
            ++d.digits[i];
            return;
        }
        d.digits[i] = '0';
    }
    d.digits.insert(d.digits.begin(), '1');
    ++d.exp10;
}

void dropTrailingZeros(std::string& s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
}

// The digits of a non-negative whole number held in a double, exactly (a
// large element length or frequency count must not go through an integer
// type that could overflow): below 2^64 through a 64-bit whole number, above
// as "%.0f" writes it.
std::string wholeDigits(double whole) {
    char buf[400];
    char* end = whole < 18446744073709551616.0
                          ? std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(whole)).ptr
                          : std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0).ptr;
    return std::string(buf, size_t(end - buf));
}

// 10^k exactly as std::pow(10.0, k) gives it (the pattern format's steps
// are written with it), looked up for the powers the patterns and the
// nudge of a single ask for.
double powerOfTen(int k) {
    constexpr int kLowest = -64, kHighest = 320;
    static const auto table = [] {
        std::array<double, kHighest - kLowest + 1> t{};
        for (int i = kLowest; i <= kHighest; ++i) t[size_t(i - kLowest)] = std::pow(10.0, i);
        return t;
    }();
    if (k < kLowest || k > kHighest) return std::pow(10.0, k);
    return table[size_t(k - kLowest)];
}

// Text for a value that is not a number at all: a recalled design full of
// zeros can produce these, and they must still print.
std::string nonFiniteText(double v) {
    if (std::isnan(v)) return " nan";
    return v < 0 ? "-inf" : " inf";
}

// ---------------------------------------------------------------------------
// Default format, from the exact expansion.

// sigDigits is 7 for a single, 16 for a double.
std::string exactDefaultText(double v, int sigDigits) {
    if (!std::isfinite(v)) return nonFiniteText(v);
    // Zero, negative zero included, is " 0".
    if (v == 0) return " 0";

    const int n = sigDigits;
    const double a = std::fabs(v);
    std::string out = v < 0 ? "-" : " ";

    // The magnitude decides between fixed and exponent form; it is read from
    // the 17-digit expansion, the digits themselves from the exact one.
    const int m = scientific(a, 16).exp10;
    Digits d = exactDigits(a);

    if (m < -1 || m >= n) {
        roundHalfAway(d, static_cast<size_t>(n));
        d.digits.resize(static_cast<size_t>(n));  // a carry only adds a zero
        std::string after = d.digits.substr(1);
        dropTrailingZeros(after);
        out += d.digits[0];
        out += '.';  // the point stays even with no digit after it
        out += after;
        char expText[16];
        std::snprintf(expText, sizeof expText, "e%c%03d", d.exp10 < 0 ? '-' : '+',
                      std::abs(d.exp10));
        return out + expText;
    }

    // Fixed form: n - 1 - m decimals. The exact exponent is m or m - 1 (the
    // 17-digit expansion can carry into the next power), so at least n - 1
    // digits are kept.
    const int decimals = n - 1 - m;
    roundHalfAway(d, static_cast<size_t>(d.exp10 + decimals + 1));
    std::string whole, fraction;
    if (d.exp10 >= 0) {
        whole = d.digits.substr(0, static_cast<size_t>(d.exp10) + 1);
        fraction = d.digits.substr(static_cast<size_t>(d.exp10) + 1);
    } else {
        whole = "0";
        fraction = std::string(static_cast<size_t>(-d.exp10 - 1), '0') + d.digits;
    }
    dropTrailingZeros(fraction);
    out += whole;
    if (!fraction.empty()) out += '.' + fraction;
    return out;
}

// ---------------------------------------------------------------------------
// Default format, from 17 correctly rounded digits.

// A positive finite value to 17 significant digits, correctly rounded:
// value ~ d0.d1...d16 x 10^exp10, the digits "%.16e" shows.
struct Seventeen {
    char d[17];
    int exp10 = 0;
};

Seventeen seventeenDigits(double a) {
    char buf[32];
    const char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16).ptr;
    // "d.dddddddddddddddde+XX": the first digit, the point, 16 digits, the
    // exponent with its sign.
    Seventeen s;
    s.d[0] = buf[0];
    std::memcpy(s.d + 1, buf + 2, 16);
    std::from_chars(buf + 20, end, s.exp10);
    if (buf[19] == '-') s.exp10 = -s.exp10;
    return s;
}

// True when the exact decimal expansion of a ends with a 5 in the place
// 10^t, so that a lies exactly half-way between two multiples of 10^(t+1).
// Written as M x 2^e with M odd, a has exactly -e decimals when e < 0 and
// the last of them is 5, so the half can only sit at t = e; a whole number
// (e >= 0) ends in 5 x 10^e exactly when 5^(e+1) divides M.
bool endsInFiveAt(double a, int t) {
    int binaryExp = 0;
    const double fraction = std::frexp(a, &binaryExp);  // 0.5 <= fraction < 1
    auto M = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int zeros = std::countr_zero(M);
    M >>= zeros;
    const int e = binaryExp - 53 + zeros;
    if (e != t) return false;
    if (e < 0) return true;
    std::uint64_t power = 5;
    for (int i = 0; i < e; ++i) {
        if (power > M) return false;
        power *= 5;
    }
    return M % power == 0;
}

// Whether a, which is not exactly half-way, rounds up when n significant
// digits are kept: the correctly rounded n digits then agree with rounding
// half away from zero, and they differ from the first n of s only when the
// value went up.
bool roundsUpAt(double a, int n, const Seventeen& s) {
    char buf[32];
    std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n - 1);
    return buf[0] != s.d[0] || std::memcmp(buf + 2, s.d + 1, size_t(n - 1)) != 0;
}

// sigDigits is 7 for a single, 16 for a double.
std::string defaultText(double v, int sigDigits) {
    if (!std::isfinite(v)) return nonFiniteText(v);
    // Zero, negative zero included, is " 0".
    if (v == 0) return " 0";

    const int n = sigDigits;
    const double a = std::fabs(v);
    const Seventeen s = seventeenDigits(a);
    // The magnitude decides between fixed and exponent form.
    const int m = s.exp10;

    // Both forms keep n digits counted from the place 10^m: n significant
    // digits in exponent form, n - 1 - m decimals in fixed form. (Where the
    // 17 digits carried into 10^m, the exact value has fewer digits there,
    // all nines, and both ways of counting round it up to 10^m.) The 17
    // digits decide the rounding unless the ones after the kept digits read
    // exactly "50...0": then the value may lie just below the half, on it
    // or just above it, and only an exact half needs the rule of its own
    // (away from zero, where the library rounds to even). A 5 there also
    // shows that the 17 digits did not carry, so 10^m is the value's own
    // leading place and the half would sit at 10^(m-n).
    bool up = s.d[n] >= '5';
    if (s.d[n] == '5' && std::memcmp(s.d + n + 1, "0000000000000000", size_t(16 - n)) == 0)
        up = endsInFiveAt(a, m - n) || roundsUpAt(a, n, s);

    char digits[17];
    std::memcpy(digits, s.d, size_t(n));
    int exp10 = m;
    if (up) {
        int i = n - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {  // "999|5" becomes "100" one power of ten up
            digits[0] = '1';
            ++exp10;
        }
    }
    // Digits past the n kept are zeros (a carry in fixed form adds one).
    auto digit = [&](int i) { return i < n ? digits[i] : '0'; };

    char out[48];
    size_t len = 0;
    out[len++] = v < 0 ? '-' : ' ';
    if (m < -1 || m >= n) {
        int last = n - 1;
        while (last > 0 && digits[last] == '0') --last;
        out[len++] = digits[0];
        out[len++] = '.';  // the point stays even with no digit after it
        for (int i = 1; i <= last; ++i) out[len++] = digits[i];
        const int x = std::abs(exp10);
        out[len++] = 'e';
        out[len++] = exp10 < 0 ? '-' : '+';
        out[len++] = char('0' + x / 100);
        out[len++] = char('0' + x / 10 % 10);
        out[len++] = char('0' + x % 10);
        return std::string(out, len);
    }

    // Fixed form: the whole part, then the decimals down to the place
    // 10^-(n-1-m), trailing zeros dropped.
    if (exp10 < 0) {
        out[len++] = '0';
    } else {
        for (int i = 0; i <= exp10; ++i) out[len++] = digit(i);
    }
    int last = exp10 + (n - 1 - m);
    while (last > exp10 && digit(last) == '0') --last;
    if (last > exp10) {
        out[len++] = '.';
        for (int i = exp10 + 1; i <= last; ++i) out[len++] = digit(i);
    }
    return std::string(out, len);
}

// ---------------------------------------------------------------------------
// Pattern format.

// A pattern is I number signs, optionally a point and D more number signs
// ("####.###"). Anything before or after that field is copied as it stands.
struct Field {
    std::string_view before, after;
    int I = 0;
    int D = -1;  // -1: no point
    int width() const { return D < 0 ? I : I + D + 1; }
};

Field parseField(std::string_view pattern) {
    Field f;
    size_t pos = pattern.find_first_of("#.");
    if (pos == std::string_view::npos) pos = pattern.size();
    f.before = pattern.substr(0, pos);
    while (pos < pattern.size() && pattern[pos] == '#') {
        ++f.I;
        ++pos;
    }
    if (pos < pattern.size() && pattern[pos] == '.') {
        f.D = 0;
        ++pos;
        while (pos < pattern.size() && pattern[pos] == '#') {
            ++f.D;
            ++pos;
        }
    }
    f.after = pattern.substr(pos);
    return f;
}

// Integer part and D-decimal fraction (as a whole number of 10^-D units) of
// a value rounded the program's way: the fraction is cut to 15 digits and
// only what lies strictly beyond half a unit rounds up, so an exact half
// rounds towards zero.
struct Rounded {
    double whole;
    double units;  // 0 <= units < 10^D
};

Rounded roundParts(double a, int D) {
    double whole;
    const double f = std::modf(a, &whole);
    if (D <= 0) {
        if (std::trunc(f * 1e15) > 5e14) whole += 1;
        return {whole, 0};
    }
    if (f == 0) return {whole, 0};
    const double scale = powerOfTen(D);
    const double g = f * scale;
    double k = std::trunc(g);
    if (std::trunc((g - k) * 1e15 / scale) > std::trunc(5e14 / scale)) k += 1;
    if (k >= scale) return {whole + 1, 0};
    return {whole, k};
}

double roundToDecimals(double a, int D) {
    Rounded r = roundParts(a, D);
    if (D <= 0) return r.whole;
    return r.whole + r.units / powerOfTen(D);
}

// v is already widened (and, for a single, nudged) to double.
std::string patternText(std::string_view pattern, double v) {
    const Field field = parseField(pattern);
    std::string text;
    if (!std::isfinite(v)) {
        // Right-aligned in the field, never cut.
        text = nonFiniteText(v);
        if (static_cast<int>(text.size()) < field.width())
            text.insert(0, static_cast<size_t>(field.width()) - text.size(), ' ');
        return std::string(field.before) + text + std::string(field.after);
    }

    int I = field.I;
    const int D = field.D;

    // The minus sign takes one of the integer positions.
    const bool neg = v < 0;
    double a = std::fabs(v);
    if (neg && I > 0) --I;

    // Number of integer digits before rounding (negative below 0.1).
    int X = a == 0 ? 0 : static_cast<int>(std::floor(std::log10(a))) + 1;

    // A value below one unit of the last shown place shows as zero.
    if (X < 0) {
        if (-X > D - 1) a = 0;
        X = 0;
    }

    a = roundToDecimals(a, D);

    // Too many integer digits: show the leading ones and say by how many
    // powers of ten the field fell short.
    if (X > I) {
        X -= I;
        a /= powerOfTen(X);
    } else {
        X = 0;
    }

    std::string digits, decimals;
    if (D > 0) {
        // The decimals are written rounded to D places; after an overflow
        // this can carry into the integer digits. A field left with no
        // integer position (a negative value in "#.##") shows no integer
        // digit, unless that carry made one: -9.996 reads "-1.00%e+1", not
        // "-.00%e+1".
        const Rounded r = roundParts(a, D);
        if (I > 0 || r.whole != 0) digits = wholeDigits(r.whole);
        std::string units = wholeDigits(r.units);
        if (static_cast<int>(units.size()) < D)
            units.insert(0, static_cast<size_t>(D) - units.size(), '0');
        decimals = '.' + units;
    } else {
        const double whole = std::trunc(a);
        if (I > 0 || whole != 0) digits = wholeDigits(whole);
        // A pattern ending in a bare point shows the point.
        if (D == 0) decimals = ".";
    }

    if (neg) {
        digits.insert(digits.begin(), '-');
        ++I;
    }
    if (static_cast<int>(digits.size()) < I)
        digits.insert(0, static_cast<size_t>(I) - digits.size(), ' ');

    text = digits + decimals;
    if (X != 0) text += "%e+" + std::to_string(X);
    return std::string(field.before) + text + std::string(field.after);
}

// A single is widened and nudged upwards by a tiny amount: 10^-(e+8) from 1
// up, 10^(e-6) below 1, e being the power of ten of its first digit. Added
// whatever the sign, it makes a single that sits on an exact half of the
// last shown place (2.5 through "###", 0.125 through "#.##") round upwards,
// where a double on the same half rounds towards zero.
double nudgeSingle(float value) {
    double v = value;
    if (v == 0 || !std::isfinite(v)) return v;
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    v += e >= 0 ? powerOfTen(-e - 8) : powerOfTen(e - 6);
    return v;
}

}  // namespace

std::string formatDefault(float value) { return defaultText(value, 7); }
std::string formatDefault(double value) { return defaultText(value, 16); }

std::string formatDefaultExact(float value) { return exactDefaultText(value, 7); }
std::string formatDefaultExact(double value) { return exactDefaultText(value, 16); }

std::string formatPattern(std::string_view pattern, float value) {
    return patternText(pattern, nudgeSingle(value));
}
std::string formatPattern(std::string_view pattern, double value) {
    return patternText(pattern, value);
}

// ---- Full-precision text for files other programs read ----

namespace {
template <class Number>
std::string shortestText(Number value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}
}  // namespace

std::string formatShortest(float value) { return shortestText(value); }
std::string formatShortest(double value) { return shortestText(value); }

}  // namespace torva
