#pragma once
#include <optional>
#include <string>

namespace torva {

// What the command line of torva or torva-headless asks for. Both take one
// design file to recall at start-up, --help and --version; torva-headless
// also --ppm FILE and --png FILE for its final picture.
struct CommandLine {
    std::string designFile;  // .LPD or .LPA, empty for none
    std::string ppmFile;     // torva-headless only
    std::string pngFile;     // torva-headless only
    bool help = false;
    bool version = false;
    std::string error;       // the one line for standard error (usage fault)
};

CommandLine parseCommandLine(int argc, char** argv, bool headless);

// Answers --help (usage on standard output), --version (one line) and a
// usage fault (one line on standard error naming the argument); returns the
// exit status then (0, 0, 2), nothing when the program is to run.
std::optional<int> answerCommandLine(const CommandLine& commandLine, bool headless);

}  // namespace torva
