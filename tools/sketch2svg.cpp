// Build-time tool: draws the program's icon, an SVG of the main menu's
// array sketch in white on the screen's light blue.
#include <fstream>
#include <iostream>

#include "shell/sketch.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sketch2svg OUT.svg\n";
        return 2;
    }
    // The sketch spans x 190..450 and y 300..391; a square frame around it.
    const int x0 = 170, y0 = 215, size = 300;
    std::ofstream out(argv[1]);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"" << x0 << ' '
        << y0 << ' ' << size << ' ' << size << "\">\n"
        << "  <rect x=\"" << x0 << "\" y=\"" << y0 << "\" width=\"" << size << "\" height=\"" << size
        << "\" rx=\"24\" fill=\"#5555ff\"/>\n"
        << "  <g stroke=\"#ffffff\" stroke-width=\"5\" stroke-linecap=\"round\">\n";
    for (const auto& l : torva::kMenuSketch)
        out << "    <line x1=\"" << l[0] << "\" y1=\"" << l[1] << "\" x2=\"" << l[2] << "\" y2=\"" << l[3]
            << "\"/>\n";
    out << "  </g>\n</svg>\n";
    return out ? 0 : 1;
}
