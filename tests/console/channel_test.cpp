// Replacing a file: what may be replaced and what the replacement keeps, for
// the user the program runs as. Tests run as root here and in CI, where
// permission bits do not bind; the cases of an ordinary user run in a forked
// child that has given up root for the user nobody.
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/channel.h"
#include "files/screens.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

// The user a case writes as: the ordinary user nobody when the tests run as
// root (the child gives up root for it), otherwise the tests' own user.
struct Writer {
    uid_t uid;
    gid_t gid;
};
Writer ordinaryUser() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    return nobody ? Writer{nobody->pw_uid, nobody->pw_gid} : Writer{65534, 65534};
}

// Runs `work` in a forked child as `writer`, with the umask given, and
// returns what it wrote to its result (or why it could not run).
std::string runAs(const Writer& writer, mode_t mask, const std::function<std::string()>& work) {
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        umask(mask);
        std::string said;
        if (geteuid() != writer.uid && (setgroups(0, nullptr) != 0 || setgid(writer.gid) != 0 || setuid(writer.uid) != 0))
            said = "could not become the user";
        else
            said = work();
        (void)!::write(result[1], said.data(), said.size());
        _exit(0);
    }
    close(result[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(result[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return said;
}

std::string written(const std::string& name, const std::string& bytes) {
    std::string reason;
    return writeFileAtomically(name, bytes, reason) ? "written" : reason;
}

// Every case in a folder that every user may write in, like a shared one.
// `owner` 0 leaves a prepared file to root, otherwise to the writer.
TEST(FileReplace, RefusesWhatTheUserMayNotWriteAndKeepsTheMode) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const Writer user = ordinaryUser();
    const bool asRoot = geteuid() == 0;
    const std::string longName(255, 'L');
    struct Case {
        std::string what;
        std::string name;
        bool exists;
        mode_t mode;        // of the file before
        bool othersFile;    // prepared as another user's (only possible as root)
        bool root;          // written as root instead of the ordinary user
        mode_t mask;
        std::string said;   // "written" or the reason
        mode_t modeAfter;
    };
    const Case cases[] = {
        {"own read-only file", "mine.CSV", true, 0444, false, false, 022, "Permission denied", 0444},
        {"another user's read-only file", "theirs.CSV", true, 0644, true, false, 022, "Permission denied", 0644},
        {"own writable file", "open.CSV", true, 0640, false, false, 022, "written", 0640},
        {"another user's file that others may write", "shared.CSV", true, 0606, true, false, 022, "written", 0606},
        {"new file", "new.CSV", false, 0, false, false, 022, "written", 0644},
        {"new file, tighter umask", "private.CSV", false, 0, false, false, 027, "written", 0640},
        {"255-byte name", longName, false, 0, false, false, 022, "written", 0644},
        {"root writes a read-only file", "root.CSV", true, 0444, false, true, 022, "written", 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if ((c.othersFile || c.root) && !asRoot) continue;
        if (c.exists) {
            std::ofstream(c.name) << "keep\n";
            if (!c.othersFile && !c.root && chown(c.name.c_str(), user.uid, user.gid) != 0) FAIL() << "chown";
            fs::permissions(c.name, fs::perms(c.mode));
        }
        const Writer writer = c.root ? Writer{0, 0} : user;
        EXPECT_EQ(runAs(writer, c.mask, [&] { return written(c.name, "new\n"); }), c.said);
        const bool replaced = c.said == "written";
        EXPECT_EQ(readFile(c.name), replaced ? "new\n" : "keep\n");
        EXPECT_EQ(modeOf(c.name), c.modeAfter);
    }
    // No temporary file is left beside them.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(entry.path().filename().string().find(".torva-"), std::string::npos) << entry.path();
    }
    size_t expected = 0;
    for (const Case& c : cases) expected += (c.othersFile || c.root) && !asRoot ? 0 : 1;
    EXPECT_EQ(files, expected);
}

// The parameter-file save, as a user saving over their own read-only file:
// the reason in place of the confirmation, the file as it was.
TEST(FileReplace, ParameterFileSaveRefusesAReadOnlyFile) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const Writer user = ordinaryUser();
    std::ofstream("MINE.LPD") << "keep\n";
    ASSERT_EQ(chown("MINE.LPD", user.uid, user.gid), 0);
    fs::permissions("MINE.LPD", fs::perms(0444));
    const std::string row = runAs(user, 022, [] {
        Design d = workedCalculated(274);
        return runScreen(saveMenu, d, "DMINE\n\n").rows[4];
    });
    EXPECT_EQ(row, " Could not write MINE.LPD: Permission denied");
    EXPECT_EQ(readFile("MINE.LPD"), "keep\n");
    EXPECT_EQ(modeOf("MINE.LPD"), 0444u);
}

}  // namespace
}  // namespace torva::testing
