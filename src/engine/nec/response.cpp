#include "engine/nec/response.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// Reading the array's response from the engine's output and solving its
// feeder. The feeder is a lossless line from each element's centre to the
// next, crossed (a transposed feeder), as long as the centres are apart.
// Every element's centre is a port of the array: driving one with 1 V and
// shorting the others gives the currents at all of them (a column of the
// array's admittance matrix) and its far field. With the feeder's lines
// added to that matrix, the front element's centre driven with 1 V
// determines every other centre's voltage, hence the current the source
// delivers and, by superposition, the field.

namespace torva {

namespace {

using Complex = std::complex<double>;

// The engine's own constants: its transmission lines are a wavelength of
// 299.8 / F metres long, and it takes free space's impedance as 376.73
// ohms. Solving the line with the exact speed of light misses the engine's
// input impedance by parts in a thousand near the feeder's resonances.
constexpr double kEngineLightSpeed = 299.8;  // metres times MHz
constexpr double kEngineWaveImpedance = 376.73;  // ohms

// The gain the engine prints for a direction with no radiation.
constexpr double kNoRadiation_dBi = kEnginePlaceholderGain_dBi;

// The whitespace-separated fields of a line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool number(std::string_view field, double& value) {
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    return error == std::errc() && at == end && std::isfinite(value);
}

// The excitation blocks of one frequency's tables: the input parameters of
// every element's centre, then the field ahead and behind.
class FrequencyReader {
public:
    FrequencyReader(size_t elements, double frequency, size_t elevations)
        : elements_(elements), directions_(elevations > 0 ? elevations : 1), overGround_(elevations > 0) {
        response_.F = frequency;
        response_.elements = elements;
        response_.admittance.assign(elements * elements, Complex(NAN, NAN));
        response_.ahead.assign(elements * directions_, FarField{Complex(NAN, NAN), Complex(NAN, NAN)});
        response_.behind = response_.ahead;
        if (overGround_) response_.elevations.assign(directions_, NAN);
    }

    void line(std::string_view text) {
        if (text.find("ANTENNA INPUT PARAMETERS") != std::string_view::npos) {
            ++driven_;
            section_ = InputTable;
            aheadRows_ = behindRows_ = 0;
            return;
        }
        if (text.find("RADIATION PATTERNS") != std::string_view::npos) {
            section_ = PatternTable;
            return;
        }
        if (driven_ < 1 || driven_ > elements_) return;
        if (section_ == InputTable) inputRow(fieldsOf(text));
        if (section_ == PatternTable) patternRow(fieldsOf(text));
    }

    // The response, when every excitation was read whole.
    bool whole() const {
        if (driven_ != elements_ || !good_) return false;
        if (std::any_of(response_.elevations.begin(), response_.elevations.end(),
                        [](double e) { return std::isnan(e); }))
            return false;
        auto finite = [](Complex c) { return std::isfinite(c.real()) && std::isfinite(c.imag()); };
        if (!std::all_of(response_.admittance.begin(), response_.admittance.end(), finite)) return false;
        for (const std::vector<FarField>* side : {&response_.ahead, &response_.behind})
            for (const FarField& f : *side)
                if (!finite(f.theta) || !finite(f.phi)) return false;
        return true;
    }
    ArrayResponse take() { return std::move(response_); }

private:
    // tag, segment, voltage, current, ...: the current at that element's
    // centre for the element driven now. The voltages say the engine took
    // the sources as given: 1 V on the driven centre, next to nothing on
    // the others.
    void inputRow(const std::vector<std::string_view>& f) {
        double tag, segment, vr, vi, ir, ii;
        if (f.size() < 6 || !number(f[0], tag) || !number(f[1], segment) || !number(f[2], vr) || !number(f[3], vi) ||
            !number(f[4], ir) || !number(f[5], ii))
            return;
        if (!(tag >= 1 && tag <= double(elements_)) || tag != std::floor(tag)) {
            good_ = false;
            return;
        }
        const size_t k = size_t(tag) - 1;
        const bool isDriven = k + 1 == driven_;
        if (isDriven ? std::abs(vr - 1.0) > 1e-6 || std::abs(vi) > 1e-6 : std::hypot(vr, vi) > 1e-6) good_ = false;
        response_.admittance[k * elements_ + (driven_ - 1)] = Complex(ir, ii);
    }

    // theta, phi, gains, polarisation (its sense a word), then the
    // magnitude and phase of E(theta) and of E(phi): the last four fields.
    void patternRow(const std::vector<std::string_view>& f) {
        double theta, phi, values[4];
        if (f.size() < 11 || !number(f[0], theta) || !number(f[1], phi)) return;
        for (size_t i = 0; i < 4; ++i)
            if (!number(f[f.size() - 4 + i], values[i])) return;
        if (!overGround_ && std::abs(theta - 90.0) > 0.5) return;
        constexpr double kRadiansPerDegree = M_PI / 180.0;
        const FarField field{std::polar(values[0], values[1] * kRadiansPerDegree),
                             std::polar(values[2], values[3] * kRadiansPerDegree)};
        // The directions in the order of the pattern cards' rows; over
        // ground the elevation of each, the same ahead and behind.
        const bool isAhead = std::abs(phi) < 0.5, isBehind = std::abs(phi - 180.0) < 0.5;
        size_t& rows = isAhead ? aheadRows_ : behindRows_;
        if (!(isAhead || isBehind) || rows >= directions_) return;
        const size_t d = rows++;
        (isAhead ? response_.ahead : response_.behind)[d * elements_ + (driven_ - 1)] = field;
        if (overGround_) {
            const double elevation = 90.0 - theta;
            double& kept = response_.elevations[d];
            if (std::isnan(kept)) kept = elevation;
            else if (std::abs(kept - elevation) > 1e-6) good_ = false;
        }
    }

    enum { Elsewhere, InputTable, PatternTable } section_ = Elsewhere;
    size_t elements_;
    size_t directions_;
    bool overGround_;
    size_t aheadRows_ = 0, behindRows_ = 0;
    size_t driven_ = 0;  // the element driven in the block being read, from 1
    bool good_ = true;
    ArrayResponse response_;
};

// Solves a x = b by elimination with partial pivoting; `a` is n by n, row
// by row. False when the matrix is singular.
bool solve(std::vector<Complex>& a, std::vector<Complex>& b, size_t n) {
    for (size_t c = 0; c < n; ++c) {
        size_t pivot = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::abs(a[r * n + c]) > std::abs(a[pivot * n + c])) pivot = r;
        if (!(std::abs(a[pivot * n + c]) > 0)) return false;
        if (pivot != c) {
            for (size_t k = c; k < n; ++k) std::swap(a[c * n + k], a[pivot * n + k]);
            std::swap(b[c], b[pivot]);
        }
        for (size_t r = c + 1; r < n; ++r) {
            const Complex m = a[r * n + c] / a[c * n + c];
            if (m == Complex(0, 0)) continue;
            for (size_t k = c; k < n; ++k) a[r * n + k] -= m * a[c * n + k];
            b[r] -= m * b[c];
        }
    }
    for (size_t r = n; r-- > 0;) {
        Complex sum = b[r];
        for (size_t k = r + 1; k < n; ++k) sum -= a[r * n + k] * b[k];
        b[r] = sum / a[r * n + r];
    }
    return true;
}

// The gain in direction d of the fields, with the elements' voltages.
double gain_dBi(const std::vector<FarField>& fields, size_t d, const std::vector<Complex>& volts, double inputPower) {
    Complex theta(0, 0), phi(0, 0);
    const size_t n = volts.size();
    for (size_t k = 0; k < n; ++k) {
        theta += volts[k] * fields[d * n + k].theta;
        phi += volts[k] * fields[d * n + k].phi;
    }
    const double intensity = (std::norm(theta) + std::norm(phi)) / (2.0 * kEngineWaveImpedance);
    const double gain = 4.0 * M_PI * intensity / inputPower;
    return gain > 0 ? 10.0 * std::log10(gain) : kNoRadiation_dBi;
}

// Over ground the vertical plane through the boom, 90 degrees (straight
// up) down to the horizon: every degree, or every 2 over the screening
// ground.
constexpr size_t kElevations = 91, kScreeningElevations = 46;

}  // namespace

size_t responseElevations(const Ground& ground) {
    if (!ground.overGround()) return 0;
    return ground.reflectionCoefficient ? kScreeningElevations : kElevations;
}

std::vector<ArrayResponse> readArrayResponses(std::string_view output, size_t elements,
                                              const std::vector<double>& frequencies, const Ground& ground) {
    const size_t elevations = responseElevations(ground);
    // The engine heads each frequency's tables with this line; what comes
    // before the first one is the geometry, printed once.
    constexpr std::string_view kHeading = "--------- FREQUENCY --------";
    std::vector<ArrayResponse> out;
    if (elements == 0) return out;
    size_t at = output.find(kHeading);
    for (const double frequency : frequencies) {
        if (at == std::string_view::npos) break;
        const size_t from = at + kHeading.size();
        at = output.find(kHeading, from);
        const std::string_view tables = output.substr(from, at == std::string_view::npos ? at : at - from);
        FrequencyReader reader(elements, frequency, elevations);
        for (size_t start = 0; start < tables.size();) {
            size_t end = tables.find('\n', start);
            if (end == std::string_view::npos) end = tables.size();
            reader.line(tables.substr(start, end - start));
            start = end + 1;
        }
        if (!reader.whole()) break;
        out.push_back(reader.take());
    }
    return out;
}

ArrayResponse responseBetween(const ArrayResponse& a, const ArrayResponse& b, double f) {
    ArrayResponse r = a;
    r.F = f;
    const double t = b.F > a.F ? (f - a.F) / (b.F - a.F) : 0.0;
    auto along = [t](Complex x, Complex y) { return x + t * (y - x); };
    for (size_t i = 0; i < r.admittance.size() && i < b.admittance.size(); ++i)
        r.admittance[i] = along(a.admittance[i], b.admittance[i]);
    for (size_t k = 0; k < r.ahead.size() && k < b.ahead.size() && k < b.behind.size(); ++k) {
        r.ahead[k] = {along(a.ahead[k].theta, b.ahead[k].theta), along(a.ahead[k].phi, b.ahead[k].phi)};
        r.behind[k] = {along(a.behind[k].theta, b.behind[k].theta), along(a.behind[k].phi, b.behind[k].phi)};
    }
    return r;
}

std::vector<double> feederLines(const Design& d) {
    std::vector<double> lines;
    for (int n = 1; n < int(d.N); ++n) lines.push_back((double(d.CS[n]) - double(d.CS[n - 1])) * 0.0254);
    return lines;
}

BandPoint feederPoint(const ArrayResponse& r, const std::vector<double>& lines, double zchar) {
    const size_t n = r.elements;
    BandPoint p;
    p.F = r.F;
    // The array's admittance with each line's: a line of length l and
    // impedance Z0 adds -j cot(bl) / Z0 at both its ends and, crossed,
    // -j / (Z0 sin bl) between them (uncrossed it would be +j).
    std::vector<Complex> y = r.admittance;
    const double beta = 2.0 * M_PI * r.F / kEngineLightSpeed;
    for (size_t k = 0; k + 1 < n && k < lines.size(); ++k) {
        const double bl = beta * lines[k];
        const Complex self(0.0, -1.0 / (std::tan(bl) * zchar));
        const Complex mutual(0.0, -1.0 / (std::sin(bl) * zchar));
        y[k * n + k] += self;
        y[(k + 1) * n + k + 1] += self;
        y[k * n + k + 1] += mutual;
        y[(k + 1) * n + k] += mutual;
    }
    // The front element's centre at 1 V: the other centres' voltages make
    // their net currents (array and lines together) zero.
    std::vector<Complex> volts(n, Complex(0, 0));
    volts[n - 1] = 1.0;
    if (n > 1) {
        const size_t m = n - 1;
        std::vector<Complex> a(m * m), b(m);
        for (size_t i = 0; i < m; ++i) {
            for (size_t k = 0; k < m; ++k) a[i * m + k] = y[i * n + k];
            b[i] = -y[i * n + (n - 1)];
        }
        if (!solve(a, b, m)) {
            p.R = p.X = NAN;
            p.gain = p.back = kNoRadiation_dBi;
            return p;
        }
        std::copy(b.begin(), b.end(), volts.begin());
    }
    Complex current(0, 0);
    for (size_t k = 0; k < n; ++k) current += y[(n - 1) * n + k] * volts[k];
    const Complex z = 1.0 / current;
    p.R = z.real();
    p.X = z.imag();
    const double inputPower = 0.5 * current.real();
    if (!(inputPower > 0)) {
        p.gain = p.back = kNoRadiation_dBi;
        return p;
    }
    if (r.elevations.empty()) {
        p.gain = gain_dBi(r.ahead, 0, volts, inputPower);
        p.back = gain_dBi(r.behind, 0, volts, inputPower);
        return p;
    }
    // Over ground: the strongest forward radiation, at the lowest elevation
    // of those as strong.
    size_t best = 0;
    double strongest = -INFINITY;
    for (size_t d = 0; d < r.elevations.size(); ++d) {
        const double g = gain_dBi(r.ahead, d, volts, inputPower);
        if (g > strongest || (g == strongest && r.elevations[d] < r.elevations[best])) {
            best = d;
            strongest = g;
        }
    }
    p.gain = strongest;
    p.back = gain_dBi(r.behind, best, volts, inputPower);
    p.takeOff = r.elevations[best];
    return p;
}

}  // namespace torva
