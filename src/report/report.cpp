/*
 * Works an array out again and writes it as text, line by line, through one Channel, so that the
 * same body serves the port, the printer and the screen. Geometry comes first, then the dipole
 * impedances and the input impedance, as later figures read earlier ones. The design is changed on
 * the way: besides the geometry it keeps the feeder asked for, the impedances and the
 * length-to-diameter ratios. How the job ends, and how a failure is told, depends on the
 * destination.
 */
#include <string>

#include "console/channel.h"
#include "console/printer.h"
#include "design/gain.h"
#include "format/text.h"
#include "model/array.h"
#include "model/feeder.h"
#include "model/gain.h"
#include "model/units.h"
#include "report/screens.h"

namespace torva {

namespace {

constexpr const char* kComplete = "Printing job complete!";

}  // namespace

void designReport(Screen& screen, Design& d, ReportDestination destination) {
    // onPrinter stands for the default printer alone: the port shares the screen's heading, ALPHA
    // line and wider patterns, but not its pauses.
    const bool onPrinter = destination == ReportDestination::DefaultPrinter;
    const bool onScreen = destination == ReportDestination::Screen;
    const bool metric = metricDisplay(d);
    const int n = int(d.N);

    FileChannel lpt1("LPT1");
    PrinterChannel printer("LPDA design report");
    ScreenChannel scrn(screen);
    // All three channels exist on every call, but just the one chosen here is written to. The
    // casts give the three types a common base, which the conditional needs.
    Channel& out = destination == ReportDestination::Lpt1 ? static_cast<Channel&>(lpt1)
                   : onPrinter                            ? static_cast<Channel&>(printer)
                                                          : static_cast<Channel&>(scrn);

    // The report works the array out again from D(1) and L(1), as the
    // calculation does.
    fillArrayGeometry(d);

    if (onPrinter) {
        out.line("Calculation of LPDA Design: ");
    } else {
        out.line(" ");
        out.line("Calculation of Design: ");
    }
    out.line("  ");
    out.line("Element Spacing:          Cumulative Spacing:     ");
    // n elements leave n - 1 gaps. CS(i) is the distance from the rear element to element i + 1,
    // so the last row places the front element.
    for (int i = 1; i <= n - 1; ++i) {
        if (metric)
            out.line(cat("D", float(i), " = ", pat("##.###", inchesToMetres(d.D[i])), " m     ", "    ",
                         pat("##.###", inchesToMetres(d.CS[i])), " m"));
        else
            out.line(cat("D", float(i), " = ", pat("###.###", d.D[i]), " inches", "    ",
                         pat("####.###", d.CS[i]), " inches"));
    }
    out.line("  ");
    if (onScreen) screen.continuePrompt();

    out.line("  ");
    const ElementDiameters diameter = elementDiameters(d);
    for (int i = 1; i <= n; ++i) {
        const std::string label = i == 1 ? "L( 1 ) = " : cat("L(", float(i), ") = ");
        if (metric)
            out.line(cat(label, pat("##.###", inchesToMetres(d.L[i])), " m,  Elem. Dia. =",
                         pat("#.####", inchesToMetres(diameter[size_t(i)])), " m"));
        else
            out.line(cat(label, pat("####.###", d.L[i]), " inches,  Elem. Dia. =",
                         pat("#.###", diameter[size_t(i)]), " inches"));
    }
    out.line("  ");
    if (onScreen) screen.continuePrompt();

    // Needs L(1) and L(N) from fillArrayGeometry, and has to run before inputImpedance, which
    // reads ZAF and MSF.
    fillDipoleImpedances(d);
    // Below 1 ohm the feeder counts as not chosen. The answer stays in the design, so a later
    // report does not ask again if it is 1 or more. The clearing also removes the menu left
    // standing during a port or printer report.
    if (d.ZCHAR < 1) {
        d.ZCHAR = screen.askNumber("Enter Zc of LP feedline:");
        screen.clear();
    }
    d.Zin = inputImpedance(d.ZCHAR, d);

    out.line(cat("Characteristic Z of Feedline = ", pat("###", d.ZCHAR), " ohms"));
    // A tube under 0.01 inch counts as no feedline sized, and its lines are left out.
    if (d.FLDIA >= 0.01f) {
        if (metric)
            out.line(cat("Feedline tubing O.D. = ", pat("#.###", inchesToMetres(d.FLDIA)), " m"));
        else
            out.line(cat("Feedline tubing O.D. = ", d.FLDIA, " inches"));
        if (d.FLSQR == "Y") out.line("Square tubing used in feedline");
        if (metric)
            out.line(cat("Feedline spacing = ", pat("#.###", inchesToMetres(d.FLSPC)), " m"));
        else
            out.line(cat("Feedline spacing = ", pat("#.###", d.FLSPC), " inches"));
    }
    out.line(cat("Ave. Z of front dipole = ", pat("###.#", d.ZAF), " ohms"));
    out.line(cat("Ave. Z of rear dipole = ", pat("###.#", d.ZAR), " ohms"));
    out.line(cat("Mean Spacing Factor = ", pat("#.###", d.MSF)));
    out.line(cat("Input Resistance = ", pat("###", d.Zin), " ohms"));
    out.line("  ");

    out.line(cat("TAU = ", pat("#.##", d.TAU)));
    out.line(cat("SIGMA = ", pat("#.##", d.SIGMA)));
    if (!onPrinter) {
        d.ALPHA = halfApexAngle(d);
        out.line(cat("ALPHA = ", pat("##.#", d.ALPHA), " Degrees"));
    }
    GAIN_FB(screen, d);
    const float boom_ft = inchesToFeet(d.BL);
    // A ratio under 0.1 counts as not worked out yet; a larger one is printed as the design holds
    // it.
    if (d.LDR < 0.1f) d.LDR = rearLengthToDiameter(d);
    if (d.LDF < 0.1f) d.LDF = frontLengthToDiameter(d);
    // The printer's patterns are one digit narrower than those of the port
    // and the screen.
    const char* boomPattern = onPrinter ? "####.###" : "#####.###";
    const char* ratioPattern = onPrinter ? "####.#" : "#####.#";
    auto diameterText = [&](float inches) {
        return metric ? cat(pat("#.###", inchesToMetres(inches)), " m") : cat(pat("#.###", inches), " inches");
    };

    // A GAIN of 8 dBi comes to 5.85 dBd, and an FB of 20 to a range of 17 to 23 dB.
    out.line(cat("Approximate Gain = ", d.GAIN, " dBi", " ( ", gainOverDipole(d.GAIN), " dBd )"));
    out.line(cat("Front-to-Back = ", frontToBackLow(d.FB), " to ", frontToBackHigh(d.FB), " dB"));
    out.line(cat("Number of Elements = ", d.N));
    if (metric)
        out.line(cat("Boomlength = ", pat("##.###", inchesToMetres(d.BL)), " m"));
    else
        out.line(cat("Boomlength = ", pat(boomPattern, d.BL), " inches ( ", pat("###.#", boom_ft),
                     " feet )"));
    out.line(cat("Rear-Element Diameter = ", diameterText(d.DIAR), " ,L/D = ", pat(ratioPattern, d.LDR)));
    out.line(cat("Front-Element Diameter = ", diameterText(d.DIAF), " ,L/D = ", pat(ratioPattern, d.LDF)));
    out.line(cat("Lowest Frequency = ", d.F1, " MHz"));
    out.line(cat("Highest Frequency = ", d.FH, " MHz"));
    if (terminationAdvised(d))
        out.line("A feedline termination is recommended for this design!");
    out.line("  ");

    // The endings differ: the printer job ends before the confirmation; the
    // port's page is fed out only after the user's Enter.
    std::string reason;
    switch (destination) {
    case ReportDestination::Lpt1: {
        d.CALCULATED = 1;
        const bool written = lpt1.commit(reason);
        screen.print(written ? kComplete : fileFailureLine(lpt1.name(), reason));
        screen.continuePrompt();
        // The form feed is a second commit, tried after the first succeeded and the prompt
        // returned. If it fails, its message follows a completion line already shown.
        if (written) {
            lpt1.line("\f");
            if (!lpt1.commit(reason)) {
                screen.print(fileFailureLine(lpt1.name(), reason));
                screen.continuePrompt();
            }
        }
        break;
    }
    case ReportDestination::DefaultPrinter: {
        printer.line("\f");
        const bool accepted = printer.close(reason);
        // Set even when the printer refused the job, as on the port: the figures themselves are
        // worked out.
        d.CALCULATED = 1;
        screen.print(accepted ? kComplete : printerFailureLine(reason));
        screen.continuePrompt();
        break;
    }
    case ReportDestination::Screen:
        d.CALCULATED = 1;
        screen.print(kComplete);
        screen.continuePrompt();
        break;
    }
}

}  // namespace torva
