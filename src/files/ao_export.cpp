// The AO and NEC4WIN95 wire models. Both build the feeder physically: two
// tubes run along the boom one above the other, every element is split
// into two halves fixed to opposite tubes, the halves change tubes from one
// element to the next (the transposition), and a short feed wire joins the
// tubes at the front element and carries the source. An optional rear
// termination adds a short element behind the rear one and extends both
// tubes back to it.
//
// X runs along the boom from the rear element, Y along the elements, Z up.
// AO puts the tubes at +-FEEDSP/2, NEC4WIN95 at FEEDSP and 0. Each line is
// built from pieces joined with nothing between them; the "  " pieces stand
// where the model layouts put them, floats print with up to 7 digits and
// doubles (half-lengths and tube heights worked out from the typed singles)
// with up to 16.
#include <string>

#include "console/channel.h"
#include "design/guard.h"
#include "files/ao_termination.h"
#include "files/screens.h"
#include "format/text.h"
#include "version.h"

namespace torva {

namespace {

constexpr const char* kGap = "  ";
constexpr float kOne = 1.0f;
constexpr float kZero = 0.0f;

// What the user typed for one model.
struct WireModel {
    std::string DESC;
    std::string DESC2;  // NEC4WIN95 only
    float FMODEL = 0;   // MHz
    float FEEDSP = 0;   // feeder tube centre-to-centre spacing, inches
    float FEEDDIA = 0;  // feeder tube and feed wire diameter, inches
    float NSEG = 0;     // segments per element half and feeder section, NEC4WIN95 only
    RearTermination rear;
};

// (-1)^n as a double, for the tube an element half sits on.
double alternate(int n) { return n % 2 == 0 ? 1.0 : -1.0; }

void writeAoWires(Channel& f, const Design& d, const WireModel& m) {
    const int N = static_cast<int>(d.N);
    const float W = m.rear.wanted ? 4.0f * d.N + 3.0f : 4.0f * d.N - 1.0f;
    const double half = double(m.FEEDSP) / 2;  // tube height above and below the boom
    const double L1 = d.L[1];

    f.line(cat(W, " 6061-T6 Wires, Inches"));
    f.line(kGap);
    if (m.rear.wanted) {
        const float x = -m.rear.SHORTD;
        f.line(cat(kOne, kGap, x, kGap, -L1 / 20, half, kGap, x, kZero, half, d.DIA));
        f.line(cat(kOne, kGap, x, kZero, kGap, -half, kGap, x, L1 / 20, kGap, -half, d.DIA));
        f.line(cat(kOne, kGap, x, kZero, half, kZero, kZero, half, m.FEEDDIA));
        f.line(cat(kOne, kGap, x, kZero, kGap, -half, kZero, kZero, kGap, -half, m.FEEDDIA));
        f.line(" ");
    }
    // Rear element: minus half on the lower tube, plus half on the upper.
    f.line(cat(kOne, kZero, kGap, -L1 / 2, kGap, -half, kZero, kZero, kGap, -half, d.DIA));
    f.line(cat(kOne, kZero, kZero, half, kZero, L1 / 2, half, d.DIA));
    f.line(kGap);
    for (int n = 2; n <= N; ++n) {
        const float x = d.CS[n - 1];
        const double Ln = d.L[n];
        const double za = alternate(n) * double(m.FEEDSP) / 2;
        const double zb = alternate(n - 1) * double(m.FEEDSP) / 2;
        f.line(cat(kOne, x, kGap, -Ln / 2, kGap, za, x, kZero, kGap, za, d.DIA));
        f.line(cat(kOne, x, kZero, kGap, zb, x, Ln / 2, kGap, zb, d.DIA));
        f.line(kGap);
    }
    f.line(kGap);
    for (int n = 1; n <= N - 1; ++n) {
        f.line(cat(kOne, d.CS[n - 1], kZero, half, d.CS[n], kZero, half, m.FEEDDIA));
        f.line(cat(kOne, d.CS[n - 1], kZero, kGap, -half, d.CS[n], kZero, kGap, -half, m.FEEDDIA));
    }
    const float front = d.CS[N - 1];
    f.line(cat(kOne, front, kZero, half, front, kZero, kGap, -half, m.FEEDDIA));
    f.line(" ");
    f.line("1 SOURCE");
    f.line(cat("Wire ", W, ", Center"));
    f.line(kGap);
}

void writeNecWinWires(Channel& f, const Design& d, const WireModel& m) {
    const int N = static_cast<int>(d.N);
    const float W = m.rear.wanted ? 4.0f * d.N + 3.0f : 4.0f * d.N - 1.0f;
    const double half = double(m.FEEDSP) / 2;
    const double L1 = d.L[1];
    float tag = 0;
    auto next = [&tag] { return tag += 1.0f; };

    if (m.rear.wanted) {
        const float x = -m.rear.SHORTD;
        f.line(cat("GW 1", kOne, kGap, x, kGap, -L1 / 20, m.FEEDSP, kGap, x, kZero, m.FEEDSP, d.DIA));
        f.line(cat("GW 2", kOne, kGap, x, kZero, kZero, kGap, x, L1 / 20, kZero, d.DIA));
        f.line(cat("GW 3", kOne, kGap, x, kZero, m.FEEDSP, kZero, kZero, m.FEEDSP, m.FEEDDIA));
        f.line(cat("GW 4", kOne, kGap, x, kZero, kZero, kZero, kZero, kZero, m.FEEDDIA));
        tag = 4.0f;
    }
    // Rear element: minus half on the lower tube (height 0), plus half on
    // the upper tube (height FEEDSP).
    f.line(cat("GW", next(), m.NSEG, kZero, kGap, -L1 / 2, kZero, kZero, kZero, kZero, d.DIA));
    f.line(cat("GW", next(), m.NSEG, kZero, kZero, m.FEEDSP, kZero, L1 / 2, m.FEEDSP, d.DIA));
    for (int n = 2; n <= N; ++n) {
        const float x = d.CS[n - 1];
        const double Ln = d.L[n];
        const double za = half + alternate(n) * double(m.FEEDSP) / 2;
        const double zb = half + alternate(n - 1) * double(m.FEEDSP) / 2;
        f.line(cat("GW", next(), m.NSEG, x, kGap, -Ln / 2, za, x, kZero, kGap, za, d.DIA));
        f.line(cat("GW", next(), m.NSEG, x, kZero, kGap, zb, x, Ln / 2, kGap, zb, d.DIA));
    }
    const double upper = half + half;
    const double lower = half - half;
    for (int n = 1; n <= N - 1; ++n) {
        f.line(cat("GW", next(), m.NSEG, d.CS[n - 1], kZero, upper, d.CS[n], kZero, upper,
                   m.FEEDDIA));
        f.line(cat("GW", next(), m.NSEG, d.CS[n - 1], kZero, kGap, lower, d.CS[n], kZero, kGap,
                   lower, m.FEEDDIA));
    }
    const float front = d.CS[N - 1];
    f.line(cat("GW", W, " 2", front, kZero, upper, front, kZero, kGap, lower, m.FEEDDIA));

    // The source position, worked out in single precision.
    const float elements = 4.0f * d.N;
    const float P = m.rear.wanted ? elements + (m.NSEG - 1.0f) * (elements - 2.0f) + 1.0f
                                  : elements + (m.NSEG - 1.0f) * (elements - 2.0f) - 2.0f;
    f.line(cat("S  1", P, " 100  0"));
    if (!m.rear.wanted) f.line("Coax  50");
}

}  // namespace

void exportAo(Screen& screen, Design& design) {
    const bool necWin = design.SAVEKEY == "4" || design.SAVEKEY == "$";
    screen.clear();
    if (refuseUnfitElementCount(screen, design)) return;
    screen.print(necWin ? "Saving Design as NEC4WIN95 input file"
                        : "Saving Design as 'AO - Antenna Optimizer' input file.");
    screen.print("  ");
    const std::string base = screen.askText("Enter file name (with no extension):    ");
    FileChannel file(base + (necWin ? ".N4W" : ".ANT"));

    WireModel m;
    m.DESC = screen.askText("Enter short description of LP: ");
    if (necWin) {
        m.DESC2 = screen.askText("Enter second line of description: ");
        file.line("CM " + m.DESC);
        file.line("CM " + m.DESC2);
        file.line(std::string("CE file created by TORVA ") + kShortVersion);
        file.line("Free Space ");
        file.line("UNITS Inches");
        file.line("Height 120.000");
        file.line("Circular Boundary");
    } else {
        file.line(m.DESC);
        file.line("Free Space ");
    }
    m.FMODEL = screen.askNumber("Enter Frequency (MHz): ");
    file.line(necWin ? cat("F", m.FMODEL) : cat(m.FMODEL, "MHz"));
    m.FEEDSP = screen.askNumber("Enter feeder center-to-center spacing in inches: ");
    m.FEEDDIA = screen.askNumber("Enter feeder tubing diameter in inches: ");
    if (necWin) m.NSEG = screen.askNumber("Enter number of segments per element-half: ");
    m.rear = askRearTermination(screen, design);

    if (necWin) {
        writeNecWinWires(file, design, m);
    } else {
        writeAoWires(file, design, m);
    }
    closeModelFile(screen, file);
}

}  // namespace torva
