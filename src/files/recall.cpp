#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "design/screens.h"
#include "files/paramfile.h"
#include "files/screens.h"
#include "version.h"

namespace torva {

namespace {

// A parameter file is one short line; a hand-made one may be spread over
// a few lines. Reading stops here so that a device or a huge file named by
// mistake cannot stall the recall.
constexpr std::size_t kMostBytesRead = 1 << 20;

// Reads the start of a file; false with the system's reason when the file
// cannot be opened or read (no such file, a directory, no permission).
bool readFileStart(const std::string& name, std::string& bytes, std::string& reason) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    char chunk[4096];
    while (bytes.size() < kMostBytesRead) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) break;  // a pipe with nothing in it
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        bytes.append(chunk, std::size_t(n));
    }
    ::close(fd);
    return true;
}

// Lists the ordinary files of the working directory of one kind (by their
// extension in any letter case), in the order the directory yields them;
// hidden files and directories are left out. No match leaves one empty line.
void listParameterFiles(Screen& s, ParameterFileKind kind) {
    bool any = false;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name[0] == '.' || !it->is_regular_file(typeError)) continue;
        if (parameterFileKind(name) != kind) continue;
        s.print(name);
        any = true;
    }
    if (!any) s.print("");
}

// The file could not be read: one line with its name and the system's
// reason, then the closing pause.
void reportUnreadable(Screen& s, const std::string& name, const std::string& reason) {
    s.print(" Could not read " + name + ": " + reason);
    s.print(" ");
    s.continuePrompt();
}

void recallFile(Screen& s, Design& d, bool full) {
    s.clear();
    listParameterFiles(s, full ? ParameterFileKind::Full : ParameterFileKind::Short);
    s.print(full ? "No more LPD files found" : "No more LPA files found");
    s.print("");
    s.print(" ");
    const std::string title = s.askText("Enter filename (no extension) to recall:  ");
    const std::string name = title + (full ? ".LPD" : ".LPA");
    s.print(name);

    std::string reason;
    if (!recallParameterFile(d, name, title, full, reason)) {
        reportUnreadable(s, name, reason);
        return;
    }
    s.print("Finished recalling parameters.");
    s.print("  ");
    s.askText("PRESS 'ENTER' TO EDIT OR REVIEW PARAMETERS");
    reviewParameters(s, d);
}

}  // namespace

bool recallParameterFile(Design& d, const std::string& name, const std::string& title, bool full,
                         std::string& reason) {
    std::string bytes;
    // Nothing read, nothing changed: the design in memory stays as it was.
    if (!readFileStart(name, bytes, reason)) return false;
    const std::vector<float> v = readParameterValues(bytes, full ? kFullFileValues : kShortFileValues);
    d.TITLE = title;
    const auto fields = parameterFields(d);
    for (std::size_t i = 0; i < v.size(); ++i) *fields[i] = v[i];
    if (full) {
        d.FULLFORMAT = true;  // later parameter saves of this run write .LPD
    } else {
        // The short file keeps one diameter for every element.
        d.DIAF = d.DIA;
        d.DIAR = d.DIA;
    }
    // The recalled parameters have no element geometry yet.
    d.ENTERED = 1;
    d.CALCULATED = 0;
    return true;
}

void recallAtStartUp(Screen& s, Design& d, const std::string& path) {
    const bool full = parameterFileKind(path) == ParameterFileKind::Full;
    // The title is the file's name as the file manager shows it, without
    // its folder and extension.
    const std::string title = std::filesystem::path(path).stem().string();
    std::string reason;
    if (recallParameterFile(d, path, title, full, reason)) return;
    s.clear();
    reportUnreadable(s, path, reason);
}

void recallMenu(Screen& s, Design& d) {
    s.clear();
    s.print("  ");
    s.print(std::string("                        TORVA ") + kShortVersion + " RECALL MENU");
    s.print("  ");
    s.print("  ");
    s.print("                    Recall TOR-VA (.LPA) file   = L");
    s.print("  ");
    s.print("                    Recall TOR-VA (.LPD) file   = D");
    s.print("  ");
    s.print("                    Return to Main Menu         = M");
    s.print("  ");
    s.print("  ");
    s.print("           WARNING: If no files exist, data will be input as zero");
    s.print("  ");
    switch (s.waitForOneOf("LlDdMm")) {
        case 'L': case 'l': recallFile(s, d, false); break;
        case 'D': case 'd': recallFile(s, d, true); break;
        default: break;
    }
}

}  // namespace torva
