#include "console/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// The two ways this program turns a number into text. Both show up character
// for character in the NEC decks, the antenna models and the parameter files,
// so the digits are worked out from the value's exact binary value (the
// default format) or by the program's own rounding steps in double precision
// (the pattern format), never by whatever the C library would round to.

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
    size_t e = buf.find('e');
    for (size_t i = 0; i < e; ++i)
        if (buf[i] != '.') d.digits += buf[i];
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
// type that could overflow).
std::string wholeDigits(double whole) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    return buf;
}

// Text for a value that is not a number at all: a recalled design full of
// zeros can produce these, and they must still print.
std::string nonFiniteText(double v) {
    if (std::isnan(v)) return " nan";
    return v < 0 ? "-inf" : " inf";
}

// ---------------------------------------------------------------------------
// Default format.

// sigDigits is 7 for a single, 16 for a double.
std::string defaultText(double v, int sigDigits) {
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
    const double scale = std::pow(10.0, D);
    const double g = f * scale;
    double k = std::trunc(g);
    if (std::trunc((g - k) * 1e15 / scale) > std::trunc(5e14 / scale)) k += 1;
    if (k >= scale) return {whole + 1, 0};
    return {whole, k};
}

double roundToDecimals(double a, int D) {
    Rounded r = roundParts(a, D);
    if (D <= 0) return r.whole;
    return r.whole + r.units / std::pow(10.0, D);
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
        a /= std::pow(10.0, X);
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
    v += e >= 0 ? std::pow(10.0, -e - 8) : std::pow(10.0, e - 6);
    return v;
}

}  // namespace

std::string formatDefault(float value) { return defaultText(value, 7); }
std::string formatDefault(double value) { return defaultText(value, 16); }

std::string formatPattern(std::string_view pattern, float value) {
    return patternText(pattern, nudgeSingle(value));
}
std::string formatPattern(std::string_view pattern, double value) {
    return patternText(pattern, value);
}

}  // namespace torva
