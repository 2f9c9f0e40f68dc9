#include <filesystem>

#include "design/screens.h"
#include "files/screens.h"
#include "format/paramfile.h"
#include "version.h"

namespace torva {

namespace {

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

void recallAtStartUp(Screen& s, Design& d, const std::string& path) {
    std::string reason;
    if (recallDesignFile(d, path, reason)) return;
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
