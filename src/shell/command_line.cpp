/*
 * Reads the arguments and answers those that end the program at once. parseCommandLine prints
 * nothing: it gathers flags, file names and at most one error text in a CommandLine.
 * answerCommandLine then prints what is due and returns the exit status, or no value when the
 * program should go on to start. The headless flag has to be the same in both calls, as it selects
 * the program name, the help text and whether the picture options exist.
 */
#include "shell/command_line.h"

#include <iostream>
#include <string_view>

#include "format/paramfile.h"
#include "version.h"

namespace torva {

namespace {

const char* programName(bool headless) { return headless ? "torva-headless" : "torva"; }

// The options listed here have to match the tests in parseCommandLine, which takes --ppm and --png
// in headless mode alone.
void printUsage(bool headless) {
    if (headless) {
        std::cout << "Usage: torva-headless [--ppm FILE] [--png FILE] [DESIGN.LPD | DESIGN.LPA] < KEYS\n"
                     "Run TORVA, the log-periodic dipole array designer, on a virtual screen with\n"
                     "keys from standard input (one key per character, a line feed is Enter,\n"
                     "{ESC}, {F1}, {CLOSE} and so on for special keys); at the end print the 30\n"
                     "screen rows, and \"end: quit\" or \"end: keys exhausted\" on standard error.\n"
                     "\n"
                     "  DESIGN.LPD    recall this parameter file after the start-up questions\n"
                     "                (.LPD full, .LPA short; any letter case, any folder)\n"
                     "  --ppm FILE    also write the final picture as a binary PPM (640x480)\n"
                     "  --png FILE    also write the final picture as a PNG (640x480)\n"
                     "  --help        show this help and exit\n"
                     "  --version     show the version and exit\n"
                     "  --            end of the options: a design file named after it may\n"
                     "                begin with '-'\n"
                     "\n"
                     "See torva-headless(1).\n";
        return;
    }
    std::cout << "Usage: torva [DESIGN.LPD | DESIGN.LPA]\n"
                 "Design log-periodic dipole arrays (LPDA antennas) in one 640x480 window\n"
                 "driven from the keyboard.\n"
                 "\n"
                 "  DESIGN.LPD    recall this parameter file after the start-up questions\n"
                 "                (.LPD full, .LPA short; any letter case, any folder)\n"
                 "  --help        show this help and exit\n"
                 "  --version     show the version and exit\n"
                 "  --            end of the options: a design file named after it may\n"
                 "                begin with '-'\n"
                 "\n"
                 "In the window, F12 saves a screenshot (torva-YYYYMMDD-HHMMSS.png in the\n"
                 "working directory) and Ctrl+Shift+C or Ctrl+Insert copies the text rows\n"
                 "to the clipboard. See torva(1).\n";
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv, bool headless) {
    CommandLine cl;
    const std::string name = programName(headless);
    bool options = true;
    // The loop stops at the first error, so later arguments cannot replace its text. --help and
    // --version do not stop it.
    for (int i = 1; i < argc && cl.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") {
            // From here on a name such as -yagi.LPD reaches the file tests, and so does a second
            // "--".
            options = false;
        } else if (options && arg == "--help") {
            cl.help = true;
        } else if (options && arg == "--version") {
            cl.version = true;
        } else if (options && headless && (arg == "--ppm" || arg == "--png")) {
            // The next argument is taken as the file name whatever it looks like, and ++i keeps it
            // from being read again as an option.
            if (i + 1 >= argc) {
                cl.error = name + ": " + std::string(arg) + " needs a file name";
                break;
            }
            (arg == "--ppm" ? cl.ppmFile : cl.pngFile) = argv[++i];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and is tested as a file name. Without
            // headless, --ppm ends here.
            cl.error = name + ": unknown option '" + std::string(arg) + "' (see " + name + " --help)";
        } else if (!cl.designFile.empty()) {
            // Tested ahead of the file kind, so after one.LPD a further name gets this message,
            // even notes.txt.
            cl.error = name + ": a second design file '" + std::string(arg) + "': only one can be opened";
        } else if (parameterFileKind(arg) == ParameterFileKind::None) {
            cl.error = name + ": '" + std::string(arg) + "' is not a design file (NAME.LPD or NAME.LPA)";
        } else {
            cl.designFile = arg;
        }
    }
    return cl;
}

std::optional<int> answerCommandLine(const CommandLine& cl, bool headless) {
    // An error outranks help, and help outranks version: --help --bogus gives the error and status
    // 2, not the usage.
    if (!cl.error.empty()) {
        std::cerr << cl.error << '\n';
        return 2;
    }
    if (cl.help) {
        printUsage(headless);
        return 0;
    }
    if (cl.version) {
        std::cout << "torva " << kVersion << '\n';
        return 0;
    }
    return std::nullopt;
}

}  // namespace torva
