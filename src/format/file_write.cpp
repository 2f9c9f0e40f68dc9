#include "format/file_write.h"

#include <climits>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// Putting a file in place whole: a temporary file beside the target, synced,
// then renamed over it. What is not a file (a pipe, a terminal, a device, a
// descriptor the caller holds open) is written in place, and what cannot
// take a file's bytes is refused before anything is written.

namespace torva {

namespace {

// The folder part of a path with its slash ("dir/", "/"), "" for a bare name.
std::string folderPrefix(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The folder a path's last name is in, as a path of its own.
std::string folderOf(const std::string& path) {
    const std::string prefix = folderPrefix(path);
    if (prefix.empty()) return ".";
    return prefix == "/" ? prefix : prefix.substr(0, prefix.size() - 1);
}

// Digits only, at least one.
bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// True when `folder` is a process's table of open descriptors: /proc/PID/fd
// or /proc/PID/task/TID/fd once its links are followed (so /dev/fd and
// /proc/self/fd too). Its entries look like symbolic links but open the
// descriptor's own file, pipe or terminal, whatever their text says.
bool isDescriptorFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr) return false;
    std::string_view path = resolved;
    if (!path.starts_with("/proc/") || !path.ends_with("/fd")) return false;
    path = path.substr(6, path.size() - 6 - 3);
    const size_t task = path.find("/task/");
    if (task == std::string_view::npos) return allDigits(path);
    return allDigits(path.substr(0, task)) && allDigits(path.substr(task + 6));
}

// What stands at an output's name and how it is written.
enum class Way {
    New,       // nothing there: a new file, put in place by rename
    Replace,   // a regular file, replaced by rename
    InPlace,   // a regular file in a folder where the user may not replace it
    Stream,    // a pipe, a character device or an open descriptor
    Refused,
};

struct Target {
    Way way = Way::Refused;
    std::string path;   // where the bytes go: a symbolic link's end
    struct stat st {};  // of what stands there (Replace, InPlace, Stream)
    bool descriptor = false;  // path names an open descriptor (/proc/self/fd/N)
    std::string reason;       // Refused
};

Target refused(std::string reason) {
    Target t;
    t.reason = std::move(reason);
    return t;
}

// Follows the symbolic links of `name` to where the bytes go: the first
// name that is not a link (or is not there), or an entry of a descriptor
// table, which is opened by its own name. Returns 0, or the system's error.
int followLinks(const std::string& name, std::string& path, bool& descriptor) {
    path = name;
    descriptor = false;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (isDescriptorFolder(folderOf(path))) {
            descriptor = true;
            return 0;
        }
        if (hops == 40) return ELOOP;
        std::string target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return errno;
        if (size_t(n) >= target.size()) return ENAMETOOLONG;
        target.resize(size_t(n));
        path = target.starts_with('/') ? target : folderPrefix(path) + target;
    }
}

// True when the user may rename over `path` in its folder: the folder
// writable and searchable for the effective ids, and a sticky folder (as
// /tmp) reserving the rename to the file's or the folder's owner.
bool mayReplaceIn(const std::string& path, const struct stat& file) {
    const std::string folder = folderOf(path);
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return false;
    const uid_t user = geteuid();
    return !(st.st_mode & S_ISVTX) || user == 0 || user == file.st_uid || user == st.st_uid;
}

// Looks at what a save to `name` would write to. A file the user may not
// write is refused with the system's reason, as writing it in place would
// be (the rename needs only the folder's permission, so it would otherwise
// replace a read-only file, or another user's, without a word). The checks
// use the effective ids, as opening the file for writing does; root may
// write anything.
Target lookAt(const std::string& name) {
    Target t;
    if (const int err = followLinks(name, t.path, t.descriptor); err != 0) return refused(std::strerror(err));
    if (stat(t.path.c_str(), &t.st) != 0) {
        if (errno != ENOENT) return refused(std::strerror(errno));
        // A descriptor table's name of a descriptor not open.
        if (isDescriptorFolder(folderOf(t.path))) return refused(std::strerror(EBADF));
        t.way = Way::New;
        return t;
    }
    const mode_t type = t.st.st_mode & S_IFMT;
    if (type == S_IFDIR) return refused(std::strerror(EISDIR));
    if (type == S_IFBLK) return refused("Is a block device");
    if (type == S_IFSOCK) return refused("Is a socket");
    if (type != S_IFREG && type != S_IFIFO && type != S_IFCHR)
        return refused("Is not a file, a pipe or a character device");
    if (faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) return refused(std::strerror(errno));
    if (type != S_IFREG || t.descriptor) t.way = Way::Stream;
    else t.way = mayReplaceIn(t.path, t.st) ? Way::Replace : Way::InPlace;
    return t;
}

// All of `bytes` to an open descriptor; 0 or the system's error.
int writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return 0;
}

// The temporary file's name: a short hidden name in the target's folder, so
// that the final rename stays on one file system, and never longer than a
// name the folder already takes (a name that fits must not fail because of
// a suffix added to it).
std::string temporaryBeside(const std::string& name) { return folderPrefix(name) + ".torva-XXXXXX"; }

// Writes `bytes` to a new temporary file beside `name` (so that the final
// rename replaces or creates the target in one step), synced, with the
// permissions of the file it replaces (`existing`, else the usual ones,
// instead of mkstemp's 0600). Returns 0 with the temporary file's name in
// `temp`, or the system's error.
int writeTemporary(const std::string& name, std::string_view bytes, const struct stat* existing, std::string& temp) {
    temp = temporaryBeside(name);
    int fd = mkstemp(temp.data());
    if (fd < 0) return errno;
    auto fail = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        return err;
    };
    if (const int err = writeAll(fd, bytes); err != 0) return fail(err);
    if (existing != nullptr) {
        // Owner and group as before where the user may give them (root
        // replacing another user's file keeps it theirs), then the mode.
        if (fchown(fd, existing->st_uid, existing->st_gid) != 0 && fchown(fd, uid_t(-1), existing->st_gid) != 0) {
            // Neither may be given: the file becomes the user's own.
        }
        fchmod(fd, existing->st_mode & 0777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        return err;
    }
    return 0;
}

// A regular file rewritten in place: the new bytes over the old, then cut
// to their length (written first, the old file's blocks are reused, so a
// full disk fails less often than after truncating), synced.
int rewriteInPlace(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = writeAll(fd, bytes);
    if (err == 0 && ftruncate(fd, off_t(bytes.size())) != 0) err = errno;
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    return err;
}

// SIGPIPE held back while a pipe is written, so that a reader that goes
// away is a failure with the system's reason ("Broken pipe") rather than
// the end of the program; a SIGPIPE this write raised is taken back.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t before_{};
    bool alreadyPending_ = false;
};

// A pipe, a character device or an open descriptor written in place,
// nothing truncated: opened without waiting (a pipe with no reader, a
// terminal line without carrier), then written as usual. A file behind a
// descriptor is appended to, as the shell's `>>` asks and as a fresh
// `>` file is the same as.
int writeStream(const Target& t, std::string_view bytes, std::string& reason) {
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (S_ISREG(t.st.st_mode)) flags |= O_APPEND;
    const int fd = open(t.path.c_str(), flags);
    if (fd < 0) {
        const int err = errno;
        if (err == ENXIO && S_ISFIFO(t.st.st_mode)) reason = "No program is reading the pipe";
        return err;
    }
    int err = 0;
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) err = errno;
    if (err == 0) {
        PipeSignalHeld held;
        err = writeAll(fd, bytes);
    }
    if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    return err;
}

}  // namespace

bool writeStandardOutput(std::string_view bytes, std::string& reason) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool writeFileAtomically(const std::string& name, std::string_view bytes, std::string& reason) {
    const Target t = lookAt(name);
    int err = 0;
    switch (t.way) {
    case Way::Refused:
        reason = t.reason;
        return false;
    case Way::InPlace:
        err = rewriteInPlace(t.path, bytes);
        break;
    case Way::Stream:
        reason.clear();
        err = writeStream(t, bytes, reason);
        if (err != 0 && !reason.empty()) return false;
        break;
    case Way::New:
    case Way::Replace: {
        std::string temp;
        err = writeTemporary(t.path, bytes, t.way == Way::Replace ? &t.st : nullptr, temp);
        if (err == 0 && std::rename(temp.c_str(), t.path.c_str()) != 0) {
            err = errno;
            unlink(temp.c_str());
        }
        break;
    }
    }
    if (err != 0) {
        reason = std::strerror(err);
        return false;
    }
    return true;
}

bool writeNewFileAtomically(const std::string& name, std::string_view bytes, int& error) {
    std::string temp;
    if ((error = writeTemporary(name, bytes, nullptr, temp)) != 0) return false;
    int moved = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: look first, then
        // rename (only another program racing for the same name could
        // slip in between).
        if (access(name.c_str(), F_OK) == 0) errno = EEXIST;
        else moved = std::rename(temp.c_str(), name.c_str());
    }
    if (moved != 0) {
        error = errno;
        unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string outputRefusal(const std::string& name) {
    const Target t = lookAt(name);
    if (t.way == Way::Refused) return t.reason;
    // A new file needs a folder the user may add to.
    if (t.way == Way::New && faccessat(AT_FDCWD, folderOf(t.path).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return "";
}

std::optional<OutputPlace> outputPlace(const std::string& name) {
    std::string path;
    bool descriptor = false;
    if (followLinks(name, path, descriptor) != 0) return std::nullopt;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return OutputPlace{st.st_dev, st.st_ino, ""};
    if (errno != ENOENT || stat(folderOf(path).c_str(), &st) != 0) return std::nullopt;
    return OutputPlace{st.st_dev, st.st_ino, path.substr(folderPrefix(path).size())};
}

std::optional<OutputPlace> outputPlace(int descriptor) {
    struct stat st {};
    if (fstat(descriptor, &st) != 0) return std::nullopt;
    return OutputPlace{st.st_dev, st.st_ino, ""};
}

}  // namespace torva
