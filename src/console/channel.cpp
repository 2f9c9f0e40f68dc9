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

bool writeFileAtomically(const std::string& name, std::string_view bytes, std::string& reason) {
    // The temporary file lies in the target's own directory so that the
    // rename stays on one file system and replaces the target in one step.
    std::string temp = name + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    auto fail = [&](int err) {
        reason = std::strerror(err);
        close(fd);
        unlink(temp.c_str());
        return false;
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
    // Files the user saves get the usual permissions, not mkstemp's 0600.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) {
        reason = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), name.c_str()) != 0) {
        reason = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string fileFailureLine(const std::string& name, const std::string& reason) {
    return " Could not write " + name + ": " + reason;
}

}  // namespace torva
