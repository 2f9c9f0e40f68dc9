#include "console/channel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/screen.h"

namespace torva {

void ScreenChannel::write(std::string_view text) { screen_.print(text, false); }
void ScreenChannel::endLine() { screen_.print("", true); }

bool FileChannel::commit(std::string& reason) { return writeFileAtomically(name_, bytes_, reason); }

namespace {

// Writes `bytes` to a new temporary file beside `name` (so that the final
// rename stays on one file system and replaces or creates the target in one
// step), synced, with the usual permissions instead of mkstemp's 0600.
// Returns 0 with the temporary file's name in `temp`, or the system's error.
int writeTemporary(const std::string& name, std::string_view bytes, std::string& temp) {
    temp = name + ".tmp-XXXXXX";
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
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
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
    std::string temp;
    if (int err = writeTemporary(name, bytes, temp)) {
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
    if ((error = writeTemporary(name, bytes, temp)) != 0) return false;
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

std::string fileFailureLine(const std::string& name, const std::string& reason) {
    return " Could not write " + name + ": " + reason;
}

}  // namespace torva
