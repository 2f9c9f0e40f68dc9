// The NW ("NEC for Wires") model: a flat array in free space. Each element
// is one wire, or three when the elements are swept forward (a centre piece
// one tenth of the element long and two arms turned forward by the sweep
// angle). The transposed feeder is described by transmission-line
// statements between the centres of neighbouring elements; the source sits
// at the centre of the front element. An optional rear termination is a
// short wire behind the rear element, joined to it by a line statement
// whose far end is shorted.
//
// X runs along the boom from the rear element, Y along the elements; every
// wire lies in Z = 0. Numbers are joined with nothing between them, so a
// negative coordinate follows the number before it directly; floats print
// with up to 7 digits, doubles (half-lengths and arm tips worked out from
// the single-precision lengths) with up to 16.
#include <cmath>
#include <string>

#include "console/channel.h"
#include "design/guard.h"
#include "files/ao_termination.h"
#include "files/screens.h"
#include "format/text.h"
#include "model/array.h"

namespace torva {

namespace {

constexpr float kOne = 1.0f;
constexpr float kZero = 0.0f;

struct Sweep {
    bool swept = false;
    double sin = 0;  // of the forward sweep angle
    double cos = 1;
};

// The unswept model: one wire per element, the rear element DIAR thick and
// each later one TAU times the one before.
void writeStraightElements(Channel& f, const Design& d) {
    const int N = static_cast<int>(d.N);
    const double L1 = d.L[1];
    const ElementDiameters EDIA = elementDiameters(d);
    f.line(cat(kOne, kZero, -L1 / 2, kZero, kZero, L1 / 2, kZero, EDIA[1]));
    for (int n = 2; n <= N; ++n) {
        const float x = d.CS[n - 1];
        const double Ln = d.L[n];
        f.line(cat(kOne, x, -Ln / 2, kZero, x, Ln / 2, kZero, EDIA[size_t(n)]));
    }
}

// The swept model: centre piece, minus arm, plus arm for each element, all
// DIA thick.
void writeSweptElements(Channel& f, const Design& d, const Sweep& s) {
    const int N = static_cast<int>(d.N);
    const double L1 = d.L[1];
    f.line(cat(kOne, kZero, -L1 / 20, kZero, kZero, L1 / 20, kZero, d.DIA));
    f.line(cat(kOne, kZero, -L1 / 20, kZero, s.sin * L1 / 2, s.cos * (-L1 / 2), kZero, d.DIA));
    f.line(cat(kOne, kZero, L1 / 20, kZero, s.sin * L1 / 2, s.cos * L1 / 2, kZero, d.DIA));
    for (int n = 2; n <= N; ++n) {
        const float x = d.CS[n - 1];
        const double Ln = d.L[n];
        const double tipX = s.sin * Ln / 2 + double(x);
        f.line(cat(kOne, x, -Ln / 20, kZero, x, Ln / 20, kZero, d.DIA));
        f.line(cat(kOne, x, -Ln / 20, kZero, tipX, s.cos * (-Ln / 2), kZero, d.DIA));
        f.line(cat(kOne, x, Ln / 20, kZero, tipX, s.cos * Ln / 2, kZero, d.DIA));
    }
}

std::string lineStatement(float from, float to, float ZCHAR) {
    return cat("Wire ", from, " center to wire ", to, " center  z=", ZCHAR);
}

// The source and the transmission lines from each element's centre to the
// next one's; with a termination the first line runs from the short to the
// rear element.
void writeSourceAndLines(Channel& f, const Design& d, const Sweep& s, bool rear) {
    const int N = static_cast<int>(d.N);
    const int perElement = s.swept ? 3 : 1;  // wires per element
    const int firstCentre = rear ? 2 : 1;    // wire number of the rear element's centre
    const int sourceWire = firstCentre + perElement * (N - 1);
    f.line("  ");
    f.line("1 SOURCE");
    f.line(cat("Wire ", float(sourceWire), ", Center"));
    f.line("  ");
    if (rear) {
        f.line(cat(d.N, " transmission lines"));
        f.line(cat("Wire  1  center to wire  2  center  z=", d.ZCHAR, "short end1"));
    } else {
        f.line(cat(d.N - 1.0f, " transmission lines"));
    }
    for (int w = firstCentre; w < sourceWire; w += perElement) {
        f.line(lineStatement(float(w), float(w + perElement), d.ZCHAR));
    }
}

}  // namespace

void exportNw(Screen& screen, Design& design) {
    const Design& d = design;
    screen.clear();
    if (refuseUnfitElementCount(screen, d)) return;
    screen.print("Saving Design as 'NEC for Wires' input file.");
    screen.print("  ");
    const std::string base = screen.askText("Enter NW file name (with no extension):    ");
    FileChannel file(base + ".ANT");

    file.line(screen.askText("Enter short description of LP: "));
    file.line("FREE SPACE SYMMETRIC");
    const float FMODEL = screen.askNumber("Enter Frequency (MHz): ");
    file.line(cat(FMODEL, "MHz"));

    Sweep sweep;
    const std::string answer = screen.askText("Sweep elements forward? (Y/N) ");
    if (isYes(answer)) {
        const float SWEEP = screen.askNumber("Enter forward sweep angle in degrees:  ");
        const double a = double(3.14f) * double(SWEEP) / 180;
        sweep = {true, std::sin(a), std::cos(a)};
    }
    const RearTermination rear = askRearTermination(screen, d);

    const int N = static_cast<int>(d.N);
    const float W = float(rear.wanted ? 1 : 0) + (sweep.swept ? 3.0f : 1.0f) * float(N);
    file.line(cat(W, " 6061-T6 Wires, Inches"));
    file.line("  ");
    if (rear.wanted) {
        const double L1 = d.L[1];
        const float x = -rear.SHORTD;
        file.line(cat(kOne, x, -L1 / 20, kZero, x, L1 / 20, kZero, d.DIA));
    }
    if (sweep.swept) {
        writeSweptElements(file, d, sweep);
    } else {
        writeStraightElements(file, d);
    }
    writeSourceAndLines(file, d, sweep, rear.wanted);
    closeModelFile(screen, file);
}

}  // namespace torva
