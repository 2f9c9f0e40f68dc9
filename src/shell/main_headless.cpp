// torva-headless: the program on a virtual screen, keys from standard input.
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "shell/headless.h"

int main(int argc, char** argv) {
    const char* ppm = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ppm") == 0 && i + 1 < argc) {
            ppm = argv[++i];
        } else {
            std::cerr << "usage: torva-headless [--ppm FILE] < keys\n";
            return 2;
        }
    }
    std::string script((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    torva::HeadlessRun run = torva::runHeadless(script);
    for (const std::string& row : run.rows) std::cout << row << '\n';
    std::cout.flush();
    if (ppm) {
        std::ofstream out(ppm, std::ios::binary);
        torva::writePpm(run.picture, out);
        if (!out) {
            std::cerr << "torva-headless: cannot write " << ppm << '\n';
            return 1;
        }
    }
    std::cerr << (run.quit ? "end: quit" : "end: keys exhausted") << '\n';
    return 0;
}
