// torva-headless: the program on a virtual screen, keys from standard input.
#include <iostream>
#include <iterator>
#include <string>

#include "engine/processes/process.h"
#include "console/channel.h"
#include "console/picture.h"
#include "shell/command_line.h"
#include "shell/headless.h"

namespace {

// The final picture into `name`, replaced atomically; false after one line
// on standard error.
bool writePicture(const std::string& name, const std::string& bytes) {
    std::string reason;
    if (torva::writeFileAtomically(name, bytes, reason)) return true;
    std::cerr << "torva-headless: cannot write " << name << ": " << reason << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const torva::CommandLine commandLine = torva::parseCommandLine(argc, argv, true);
    // Comes before standard input is read, so --help never waits for a key script.
    if (auto status = torva::answerCommandLine(commandLine, true)) return *status;

    torva::endOnSignals();

    // Reads to the end of input before the program starts, so a pipe has to be closed first. The
    // extra parentheses keep the line from being parsed as a function declaration.
    std::string script((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    torva::HeadlessRun run = torva::runHeadless(script, commandLine.designFile);
    for (const std::string& row : run.rows) std::cout << row << '\n';
    std::cout.flush();
    bool written = true;
    if (!commandLine.ppmFile.empty()) written = writePicture(commandLine.ppmFile, torva::encodePpm(run.picture)) && written;
    if (!commandLine.pngFile.empty()) {
        std::string png, reason;
        if (torva::encodePng(run.picture, png, reason)) {
            // The write stands left of && so that this picture is attempted even after the other
            // one failed, while the earlier failure still counts.
            written = writePicture(commandLine.pngFile, png) && written;
        } else {
            std::cerr << "torva-headless: cannot make the PNG: " << reason << '\n';
            written = false;
        }
    }
    // The text rows are already out by now; only the closing line is withheld. Exhausted keys
    // still give status 0.
    if (!written) return 1;
    std::cerr << (run.quit ? "end: quit" : "end: keys exhausted") << '\n';
    return 0;
}
