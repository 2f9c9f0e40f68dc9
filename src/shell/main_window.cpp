// torva: the program in its window.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/processes/process.h"
#include "console/backend_sdl.h"
#include "console/screen.h"
#include "shell/command_line.h"
#include "shell/program.h"

int main(int argc, char** argv) {
    // --help and --version answer without a display.
    const torva::CommandLine commandLine = torva::parseCommandLine(argc, argv, false);
    if (auto status = torva::answerCommandLine(commandLine, false)) return *status;

    torva::endOnSignals();

    // The window's title is the program file's name without directory and
    // extension.
    std::string title = argv[0] ? argv[0] : "torva";
    if (auto slash = title.find_last_of('/'); slash != std::string::npos) title.erase(0, slash + 1);
    if (auto dot = title.find_last_of('.'); dot != std::string::npos && dot > 0) title.erase(dot);

    torva::SdlBackend backend;
    std::string error;
    if (!backend.start(title, error)) {
        std::cerr << "torva: " << error << '\n';
        return 1;
    }
    torva::Screen screen(backend);
    torva::Design design;
    torva::AnalysisContext analysis;
    try {
        torva::runProgram(screen, design, analysis, commandLine.designFile);
    } catch (const torva::ClosedByUser&) {
    }
    // The quit screen's E, or Y to the close button's question, ends the
    // program here. The process ends without
    // tearing the window down request by request: SDL wakes its event wait
    // through a second X connection, and a wake-up still in flight when the
    // window is destroyed comes back as a BadWindow error on that connection,
    // which Xlib turns into exit status 1 when SDL closes it. Ending the
    // process lets the X server close the window cleanly instead.
    std::fflush(nullptr);
    std::_Exit(0);
}
