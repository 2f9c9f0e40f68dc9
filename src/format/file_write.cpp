#include "format/file_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Putting a file in place whole: a temporary file beside the target, synced,
// then renamed over it.

namespace torva {

namespace {

// What an existing file at `name` asks of its replacement.
struct Existing {
    bool present = false;
    struct stat st {};
};

// Looks at the file a save would replace. A file the user may not write is
// refused with the system's reason, as writing it in place would be (the
// rename below needs only the folder's permission, so it would otherwise
// replace a read-only file, or another user's, without a word). The check
// uses the effective ids, as opening the file for writing does; root may
// write anything. A folder in the way is left to the rename, which names it.
// Returns 0, or the system's error number.
int lookAtTarget(const std::string& name, Existing& existing) {
    if (stat(name.c_str(), &existing.st) != 0) return errno == ENOENT ? 0 : errno;
    existing.present = true;
    if (S_ISDIR(existing.st.st_mode)) return 0;
    if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// The temporary file's name: a short hidden name in the target's folder, so
// that the final rename stays on one file system, and never longer than a
// name the folder already takes (a name that fits must not fail because of
// a suffix added to it).
std::string temporaryBeside(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    return folder + ".torva-XXXXXX";
}

// Writes `bytes` to a new temporary file beside `name` (so that the final
// rename replaces or creates the target in one step), synced, with the
// permissions of the file it replaces (else the usual ones, instead of
// mkstemp's 0600). Returns 0 with the temporary file's name in `temp`, or
// the system's error.
int writeTemporary(const std::string& name, std::string_view bytes, const Existing& existing, std::string& temp) {
    temp = temporaryBeside(name);
    int fd = mkstemp(temp.data());
    if (fd < 0) return errno;
    auto fail = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        return err;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += size_t(n);
    }
    if (existing.present && S_ISREG(existing.st.st_mode)) {
        // Owner and group as before where the user may give them (root
        // replacing another user's file keeps it theirs), then the mode.
        if (fchown(fd, existing.st.st_uid, existing.st.st_gid) != 0 && fchown(fd, uid_t(-1), existing.st.st_gid) != 0) {
            // Neither may be given: the file becomes the user's own.
        }
        fchmod(fd, existing.st.st_mode & 0777);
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

}  // namespace

bool writeFileAtomically(const std::string& name, std::string_view bytes, std::string& reason) {
    Existing existing;
    std::string temp;
    int err = lookAtTarget(name, existing);
    if (err == 0) err = writeTemporary(name, bytes, existing, temp);
    if (err != 0) {
        reason = std::strerror(err);
        return false;
    }
    if (std::rename(temp.c_str(), name.c_str()) != 0) {
        reason = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool writeNewFileAtomically(const std::string& name, std::string_view bytes, int& error) {
    std::string temp;
    if ((error = writeTemporary(name, bytes, Existing{}, temp)) != 0) return false;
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

}  // namespace torva
