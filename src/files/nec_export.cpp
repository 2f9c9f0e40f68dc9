#include <cmath>

#include "console/channel.h"
#include "design/guard.h"
#include "files/necdeck.h"
#include "files/screens.h"
#include "format/text.h"
#include "model/array.h"
#include "model/units.h"
#include "version.h"

namespace torva {

namespace {

// One card of the deck, built from pieces joined with nothing between them.
// NEC engines read a card field by field, so a number that would touch the
// number before it (a position too wide for its pattern, a typed negative
// value) gets one blank in front; nothing else is added.
class Card {
public:
    explicit Card(std::string_view text) : text_(text) {}
    Card& text(std::string_view t) {
        text_ += t;
        return *this;
    }
    Card& number(const std::string& n) {
        if (!text_.empty() && text_.back() != ' ' && !n.empty() && n.front() != ' ') text_ += ' ';
        text_ += n;
        return *this;
    }
    Card& number(float v) { return number(cat(v)); }
    Card& number(double v) { return number(cat(v)); }
    // A value through its pattern; one too wide for it (a termination 1000
    // inches or more behind the rear element, a position 100 000 inches or
    // more along the boom) would carry the overflow marker, which NEC
    // engines cannot read, so it is written in the double default format.
    Card& number(const Patterned& p) {
        const std::string shown = cat(p);
        return number(shown.find('%') == std::string::npos ? shown : cat(p.value));
    }
    // A wire radius: "####.###", or the double default format when the
    // pattern would show a zero radius (thin front elements), which NEC
    // engines refuse.
    Card& radius(double r) {
        const bool zero = cat(pat("####.###", r)).find_first_of("123456789") == std::string::npos;
        return zero ? number(r) : number(pat("####.###", r));
    }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// The termination's distance behind the rear element: at least 0.5 inch and
// at most L(1)/4. Below a 2-inch rear element no distance does both, so the
// deck goes without a termination, with one line saying so, instead of a
// question that no answer could end.
void askTermination(Screen& s, const Design& d, NecAnswers& a) {
    const double farthest = double(d.L[1]) / 4.0;
    if (farthest < 0.5) {
        s.print("Rear element too short for a termination (under 2 inches): none added.");
        return;
    }
    for (;;) {
        a.SHORTD = s.askNumber("Enter distance between short and rear element (inches):");
        if (!(a.SHORTD >= 0.5f))
            s.print("Short distance must be positive and greater than 0.5 inch.");
        else if (double(a.SHORTD) > farthest)
            s.print("Short should be less than one-eigth wavelength at F(1).");
        else
            return;
    }
}

// NEC engines read the number of frequencies of the sweep as a whole number
// written in digits; the card shows a count of ten million or more in
// exponent form, so only whole counts below that are taken.
float askFrequencyCount(Screen& s) {
    for (;;) {
        const float count = s.askNumber("Enter Number of Frequencies: ");
        if (count >= 1.0f && count <= 9999999.0f && std::nearbyint(count) == count) return count;
        s.print("The number of frequencies must be a whole number from 1 to 9999999.");
    }
}

}  // namespace

std::string necDeck(const Design& d, const NecAnswers& a) {
    const int elements = int(d.N);  // a whole count from 1 to 65
    // Segments of element n: the rear element 2N+9, two fewer towards the
    // front, the front element 11; always odd, so every element has a centre.
    auto seg = [&](int n) { return float(2.0 * double(d.N) + 11.0 - 2.0 * n); };
    auto half = [&](int n) { return double(d.L[n]) / 2.0; };

    std::string out;
    auto card = [&out](const std::string& line) { out += line + "\r\n"; };
    card(std::string("CM  Created by TORVA ") + kShortVersion);
    card("CM  " + a.DESC);
    card(Card("CM  F1 = ").number(d.F1).text(" MHz, FH = ").number(d.FH).text(" MHz, Num elements = ")
                  .number(d.N).str());
    card(Card("CM  TAU = ").number(d.TAU).text(" SIGMA = ").number(pat("#.##", d.SIGMA)).text(" L/D = ")
                  .number(d.LDR).str());
    card(Card("CM  Input Z = ").number(pat("###", d.Zin)).text(" ohms, Feeder Z = ").number(d.ZCHAR)
                  .text(" ohms").str());
    card("CE  " + a.NAMEDATE);

    // The elements along Y at X = CS(n-1), the rear one at X = 0.
    const ElementDiameters edia = elementDiameters(d);
    card(Card("GW 1 ").number(seg(1)).text(" 0.000 ").text("  ").number(pat("#####.###", -half(1)))
                  .text(" 0.000 ").text(" 0.000 ").number(pat("#####.###", half(1))).text(" 0.000 ")
                  .radius(double(edia[1]) / 2.0).str());
    for (int n = 2; n <= elements; ++n) {
        card(Card("GW").number(float(n)).number(seg(n)).number(pat("#####.###", d.CS[n - 1])).text("  ")
                      .number(pat("#####.###", -half(n))).text(" 0.000 ").number(pat("#####.###", d.CS[n - 1]))
                      .number(pat("#####.###", half(n))).text(" 0.000 ").radius(double(edia[size_t(n)]) / 2.0).str());
    }
    if (a.SHORTD > 0) {
        // The termination: a short wire, a twentieth of the rear element,
        // SHORTD behind it.
        const double stub = double(d.L[1]) / 40.0;
        card(Card("GW 100 3 ").number(-a.SHORTD).text(" ").number(pat("####.###", -stub)).text(" 0.000 ")
                      .number(pat("####.###", -a.SHORTD)).number(pat("####.###", stub)).text(" 0.000 ")
                      .radius(double(d.DIAR) / 2.0).str());
    }
    if (a.vertical) card("GM 0 0 90 0 0 0 0 0");
    if (a.ground) card(Card("GM 0 0 0 0 0 0 0").number(feetToInches(a.HGT)).str());
    card("GS 0 0 0.0254");  // inches to metres
    card(Card("GE").number(a.ground ? 1.0f : 0.0f).text(" 0 0. ").str());
    // The feed: the centre segment of the 11-segment front element.
    card(Card("EX 0").number(d.N).text(" 6 00 1. 0.").str());
    const std::string sweep =
        Card("FR 0 ").number(a.NFREQ).text(" 0 0 ").number(a.FSTART).number(a.FSTEP).str();
    card(sweep);
    // The transposed feeder: a crossed line (negative impedance) from the
    // centre of each element to the centre of the next.
    for (int n = 1; n <= elements - 1; ++n) {
        card(Card("TL").number(float(n)).number((double(seg(n)) + 1.0) / 2.0).number(float(n + 1))
                      .number((double(seg(n)) - 1.0) / 2.0).text("  ").number(-d.ZCHAR)
                      .text(" 0. 0. 0. 0. 0.").str());
    }
    if (a.SHORTD > 0) {
        // A straight line from the termination wire to the rear element,
        // shorted at the termination end.
        card(Card("TL 100 2 1 ").number((double(seg(1)) + 1.0) / 2.0).number(d.ZCHAR)
                      .text(" 0. 1000. 0. 0. 0.").str());
    }
    if (a.ground) card(Card("GN 0 0 0 0").number(a.EPSR).number(a.SIGG).str());
    if (a.ground)
        card(Card("RP 0 1 360 1510").number(a.THETA).text(" 0. 0. 1. 0. 0.").str());
    else
        card("RP 0 1 360 1510 90. 0. 0. 1. 0. 0.");
    card(sweep);
    card(a.ground ? "RP 0 181 1 1510 -90. 0. 1. 1. 0. 0." : "RP 0 360 1 1510 -90. 0. 1. 1. 0. 0.");
    card("EN");
    return out;
}

void exportNec(Screen& s, Design& d) {
    s.clear();
    if (refuseUnfitElementCount(s, d)) return;
    s.print("Saving Design as NEC input file (spaces separating data)");
    s.print("  ");
    const std::string base = s.askText("Enter NEC file name ( with no extension ):    ");
    s.print("  ");
    NecAnswers a;
    a.DESC = s.askText("Enter short description (Comment Line 1):  ");
    a.NAMEDATE = s.askText("Enter name and date (CE):  ");

    s.print("Add rear termination to antenna? (Y/N)");
    if (s.waitForYesOrNo()) askTermination(s, d, a);
    s.print("Change polarization to Vertical? (Y/N)");
    a.vertical = s.waitForYesOrNo();
    s.print("Place antenna above ground? (Y/N)");
    a.ground = s.waitForYesOrNo();
    if (a.ground) {
        a.HGT = s.askNumber("Enter antenna height above ground in feet:  ");
        a.EPSR = s.askNumber("Enter ground relative dielectric constant: (ave.=13) ");
        a.SIGG = s.askNumber("Enter ground conductivity: (ave.=0.005) ");
        a.THETA = s.askNumber("Enter angle from zenith for phi (azimuth) pattern: ");
    }

    a.FSTART = s.askNumber("Enter Start Freq. (MHz) for NEC model:  ");
    a.FSTEP = s.askNumber("Enter Freq. Increment (MHz):  ");
    const float NFREC = float((double(d.FH) - double(d.F1)) / double(a.FSTEP) + 1.0);
    if (a.FSTEP != 0)
        s.print(cat("Recommended number of frequencies for full range is ", pat("###", NFREC)));
    else  // a step of 0 never gets from F1 to FH
        s.print("Recommended number of frequencies for full range is undefined (increment 0)");
    a.NFREQ = askFrequencyCount(s);

    FileChannel file(base + ".NEC");
    file.write(necDeck(d, a));
    std::string reason;
    if (!file.commit(reason)) s.print(fileFailureLine(file.name(), reason));
    s.print("  ");
    s.continuePrompt();
}

}  // namespace torva
