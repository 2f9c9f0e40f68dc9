// Replacing a file: what may be replaced and what the replacement keeps, for
// the user the program runs as. Tests run as root here and in CI, where
// permission bits do not bind; the cases of an ordinary user run in a forked
// child that has given up root for the user nobody.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "format/file_write.h"
#include "support/run_as.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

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

// ---- Places that are not plain files, and folders the user may not write ----

struct stat statOf(const std::string& name, bool follow = true) {
    struct stat st {};
    if ((follow ? stat(name.c_str(), &st) : lstat(name.c_str(), &st)) != 0) st.st_mode = 0;
    return st;
}

// A device node of `type` (S_IFCHR, S_IFBLK) in the test's folder, with the
// numbers of the system's device `like`, so that the system's own /dev is
// never written. Making one needs root, which CI has; a test that cannot
// make its node fails.
::testing::AssertionResult makeNode(const std::string& name, mode_t type, const char* like) {
    const struct stat device = statOf(like);
    if (device.st_mode == 0) return ::testing::AssertionFailure() << like << " is not there";
    if (mknod(name.c_str(), type | 0666, device.st_rdev) != 0 || chmod(name.c_str(), 0666) != 0)
        return ::testing::AssertionFailure() << "cannot make the device node " << name << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult makePipe(const std::string& name) {
    if (mkfifo(name.c_str(), 0666) != 0 || chmod(name.c_str(), 0666) != 0)
        return ::testing::AssertionFailure() << "cannot make the pipe " << name << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult makeSocket(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= sizeof address.sun_path) return ::testing::AssertionFailure() << "socket name too long";
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (!bound) return ::testing::AssertionFailure() << "cannot make the socket " << name;
    return ::testing::AssertionSuccess();
}

// A program reading a pipe: opened for reading at once (so that a writer
// finds a reader), read on a thread until the writer closes it, for ten
// seconds at most; a writer that never comes leaves it empty.
class PipeReader {
public:
    explicit PipeReader(const std::string& name) : fd_(open(name.c_str(), O_RDONLY | O_NONBLOCK)) {
        thread_ = std::thread([this] { readUntilClosed(); });
    }
    ~PipeReader() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;
    std::string text() {
        if (thread_.joinable()) thread_.join();
        return text_;
    }

private:
    void readUntilClosed() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (fd_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) text_.append(buffer, size_t(n));
            else if (n == 0) return;  // the writer has closed it
        }
    }
    int fd_;
    std::string text_;
    std::thread thread_;
};

std::string linkText(const std::string& name) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(name, ec);
    return ec ? "(not a link)" : target.string();
}

// What stands at each name: a device stays the device, a pipe a pipe, a
// link a link with its target written; a directory, a block device and a
// socket are refused with their reason, and the check made before any work
// refuses the same ones. As root and as the user nobody.
TEST(FileReplace, PlacesThatAreNotFilesAreWrittenInPlaceOrRefused) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    for (const Writer& writer : {Writer{0, 0}, ordinaryUser()}) {
        const std::string base = writer.uid == 0 ? "root/" : "user/";
        SCOPED_TRACE(base);
        fs::create_directories(base + "real");
        fs::create_directories(base + "links");
        fs::create_directories(base + "FOLDER.CSV");
        std::ofstream(base + "FOLDER.CSV/inside") << "kept\n";
        ASSERT_TRUE(makeNode(base + "NULL.CSV", S_IFCHR, "/dev/null"));
        ASSERT_TRUE(makeNode(base + "FULL.CSV", S_IFCHR, "/dev/full"));
        ASSERT_TRUE(makeNode(base + "DISK.CSV", S_IFBLK, "/dev/null"));
        ASSERT_TRUE(makePipe(base + "PIPE.CSV"));
        ASSERT_TRUE(makePipe(base + "LONELY.CSV"));
        ASSERT_TRUE(makeSocket(base + "SOCKET.CSV"));
        std::ofstream(base + "real/T.CSV") << "old\n";
        ASSERT_EQ(chown((base + "real/T.CSV").c_str(), writer.uid, writer.gid), 0);
        fs::permissions(base + "real/T.CSV", fs::perms(0640));
        fs::create_symlink("../real/T.CSV", base + "links/R.CSV");
        fs::create_symlink("links/R.CSV", base + "CHAIN.CSV");
        fs::create_symlink("real/NEW.CSV", base + "DANGLING.CSV");
        fs::create_symlink("NULL.CSV", base + "TONULL.CSV");
        for (const char* folder : {"", "real", "links"}) fs::permissions(base + folder, fs::perms::all);
        const struct stat null = statOf(base + "NULL.CSV"), full = statOf(base + "FULL.CSV");

        struct Case {
            std::string name;
            std::string said;      // by the writer: "written" or the reason
            std::string refusal;   // by the check before any work
        };
        const std::vector<Case> cases = {
            {"NULL.CSV", "written", ""},
            {"FULL.CSV", "No space left on device", ""},
            {"PIPE.CSV", "written", ""},
            {"LONELY.CSV", "No program is reading the pipe", ""},
            {"FOLDER.CSV", "Is a directory", "Is a directory"},
            {"DISK.CSV", "Is a block device", "Is a block device"},
            {"SOCKET.CSV", "Is a socket", "Is a socket"},
            {"links/R.CSV", "written", ""},
            {"CHAIN.CSV", "written", ""},
            {"DANGLING.CSV", "written", ""},
            {"TONULL.CSV", "written", ""},
        };
        PipeReader reader(base + "PIPE.CSV");
        const std::string said = runAs(writer, 022, [&] {
            std::string all;
            for (const Case& c : cases)
                all += c.name + ": " + written(base + c.name, "to " + c.name + "\n") + " / " +
                       outputRefusal(base + c.name) + "\n";
            return all;
        });
        std::string expected;
        for (const Case& c : cases) expected += c.name + ": " + c.said + " / " + c.refusal + "\n";
        EXPECT_EQ(said, expected);

        EXPECT_EQ(reader.text(), "to PIPE.CSV\n");
        EXPECT_TRUE(S_ISFIFO(statOf(base + "PIPE.CSV", false).st_mode));
        EXPECT_TRUE(S_ISFIFO(statOf(base + "LONELY.CSV", false).st_mode));
        for (const auto& [node, device] : {std::pair{"NULL.CSV", null}, std::pair{"FULL.CSV", full}}) {
            const struct stat now = statOf(base + node, false);
            EXPECT_TRUE(S_ISCHR(now.st_mode)) << node;
            EXPECT_EQ(now.st_rdev, device.st_rdev) << node;
        }
        EXPECT_TRUE(S_ISBLK(statOf(base + "DISK.CSV", false).st_mode));
        EXPECT_TRUE(S_ISSOCK(statOf(base + "SOCKET.CSV", false).st_mode));
        EXPECT_EQ(readFile(base + "FOLDER.CSV/inside"), "kept\n");
        // The links stay links; the file at their end got the last bytes
        // written through them and kept its mode.
        EXPECT_EQ(linkText(base + "links/R.CSV"), "../real/T.CSV");
        EXPECT_EQ(linkText(base + "CHAIN.CSV"), "links/R.CSV");
        EXPECT_EQ(linkText(base + "DANGLING.CSV"), "real/NEW.CSV");
        EXPECT_EQ(linkText(base + "TONULL.CSV"), "NULL.CSV");
        EXPECT_EQ(readFile(base + "real/T.CSV"), "to CHAIN.CSV\n");
        EXPECT_EQ(modeOf(base + "real/T.CSV"), 0640u);
        EXPECT_EQ(readFile(base + "real/NEW.CSV"), "to DANGLING.CSV\n");
        // No temporary file left anywhere.
        for (const auto& entry : fs::recursive_directory_iterator(base))
            EXPECT_EQ(entry.path().filename().string().find(".torva-"), std::string::npos) << entry.path();
    }
}

// A descriptor the program holds open, named as /proc/self/fd/N, /dev/fd/N
// or through a link to one (as /dev/stdout is; the test's own link, so
// that a writer that replaced links could not touch the system's /dev),
// is opened again without truncating: a file opened to append (the
// shell's >>) keeps what it held and gets the bytes after it, one opened
// afresh (>) gets them alone, a pipe passes them on. A descriptor not open
// is refused. As root and as the user nobody.
TEST(FileReplace, OpenDescriptorsAreWrittenWithoutTruncating) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    for (const Writer& writer : {Writer{0, 0}, ordinaryUser()}) {
        const std::string base = writer.uid == 0 ? "root-" : "user-";
        SCOPED_TRACE(base);
        for (const char* name : {"LOG.TXT", "FRESH.TXT", "OUT.TXT"}) {
            std::ofstream(base + name) << "old\n";
            ASSERT_EQ(chown((base + name).c_str(), writer.uid, writer.gid), 0);
        }
        fs::create_symlink("/proc/self/fd/1", base + "STDOUT");
        const ino_t logInode = statOf(base + "LOG.TXT").st_ino;
        const std::string said = runAs(writer, 022, [&] {
            const int log = open((base + "LOG.TXT").c_str(), O_WRONLY | O_APPEND);
            const int fresh = open((base + "FRESH.TXT").c_str(), O_WRONLY | O_TRUNC);
            const int out = open((base + "OUT.TXT").c_str(), O_WRONLY | O_APPEND);
            int pipeEnds[2];
            if (log < 0 || fresh < 0 || out < 0 || pipe(pipeEnds) != 0 || dup2(out, STDOUT_FILENO) < 0)
                return std::string("could not open");
            const int closed = dup(log);
            close(closed);
            std::string all;
            all += written("/proc/self/fd/" + std::to_string(log), "one\n") + "\n";
            all += written("/dev/fd/" + std::to_string(log), "two\n") + "\n";
            all += written("/dev/fd/" + std::to_string(fresh), "new\n") + "\n";
            all += written(base + "STDOUT", "out\n") + "\n";
            all += written("/proc/self/fd/" + std::to_string(pipeEnds[1]), "piped\n") + "\n";
            all += written("/dev/fd/" + std::to_string(closed), "lost\n") + " / " +
                   outputRefusal("/dev/fd/" + std::to_string(closed)) + "\n";
            close(pipeEnds[1]);  // so that the read ends even when nothing came
            char buffer[64];
            const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            all += "the pipe passed on: " + std::string(buffer, size_t(n > 0 ? n : 0));
            return all;
        });
        EXPECT_EQ(said,
                  "written\nwritten\nwritten\nwritten\nwritten\nBad file descriptor / Bad file descriptor\n"
                  "the pipe passed on: piped\n");
        EXPECT_EQ(readFile(base + "LOG.TXT"), "old\none\ntwo\n");
        EXPECT_EQ(statOf(base + "LOG.TXT").st_ino, logInode);
        EXPECT_EQ(readFile(base + "FRESH.TXT"), "new\n");
        EXPECT_EQ(readFile(base + "OUT.TXT"), "old\nout\n");
        EXPECT_EQ(fs::read_symlink(base + "STDOUT"), "/proc/self/fd/1");
    }
}

// A file the user may write in a folder where they may not replace it (a
// folder closed to them, or a sticky one such as /tmp holding another
// user's file) is written in place: the same file, its mode kept. A file
// they may not write there is refused, and so is a new file in the closed
// folder, by the writer and by the check before any work alike. Root
// replaces all of them.
TEST(FileReplace, WritableFileInAFolderTheUserMayNotWriteIsWrittenInPlace) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    for (const Writer& writer : {Writer{0, 0}, ordinaryUser()}) {
        const bool root = writer.uid == 0;
        const std::string base = root ? "root/" : "user/";
        SCOPED_TRACE(base);
        fs::create_directories(base + "closed");
        fs::create_directories(base + "sticky");
        for (const char* name : {"closed/OPEN.CSV", "closed/SHUT.CSV", "sticky/THEIRS.CSV"})
            std::ofstream(base + name) << "old text\n";
        fs::permissions(base + "closed/OPEN.CSV", fs::perms(0666));
        fs::permissions(base + "closed/SHUT.CSV", fs::perms(0644));
        fs::permissions(base + "sticky/THEIRS.CSV", fs::perms(0646));
        fs::create_symlink("closed/OPEN.CSV", base + "LINK.CSV");
        fs::permissions(base, fs::perms::all);
        fs::permissions(base + "closed", fs::perms(0755));
        fs::permissions(base + "sticky", fs::perms(01777));
        struct Case {
            std::string name;
            std::string said;  // "written" or the reason, as the user nobody
            bool inPlace;      // the same file afterwards, as nobody
        };
        const std::vector<Case> cases = {
            {"closed/OPEN.CSV", "written", true},
            {"LINK.CSV", "written", true},
            {"sticky/THEIRS.CSV", "written", true},
            {"closed/SHUT.CSV", "Permission denied", true},
            {"closed/NEW.CSV", "Permission denied", false},
        };
        std::vector<ino_t> before;
        for (const Case& c : cases) before.push_back(statOf(base + c.name).st_ino);
        const std::string said = runAs(writer, 022, [&] {
            std::string all;
            for (const Case& c : cases) {
                const std::string refusal = outputRefusal(base + c.name);
                all += c.name + ": " + written(base + c.name, "new\n") + " / " + refusal + "\n";
            }
            return all;
        });
        std::string expected;
        for (const Case& c : cases)
            expected += c.name + ": " + (root ? "written" : c.said) + " / " + (root || c.said == "written" ? "" : c.said) + "\n";
        EXPECT_EQ(said, expected);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const bool writtenNow = root || c.said == "written";
            EXPECT_EQ(readFile(base + c.name), writtenNow ? "new\n" : c.inPlace ? "old text\n" : "");
            if (!root && c.inPlace) {
                EXPECT_EQ(statOf(base + c.name).st_ino, before[i]);
            }
        }
        EXPECT_EQ(modeOf(base + "closed/OPEN.CSV"), 0666u);
        EXPECT_EQ(modeOf(base + "sticky/THEIRS.CSV"), 0646u);
        EXPECT_EQ(linkText(base + "LINK.CSV"), "closed/OPEN.CSV");
    }
}

}  // namespace
}  // namespace torva::testing
