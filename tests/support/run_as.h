#pragma once
// Work done as an ordinary user: the cases of a file the user may or may not
// write, run in a forked child that gives up root when the tests run as root.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace torva::testing {

inline mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : mode_t(07777);
}

// The user a case writes as: the ordinary user nobody when the tests run as
// root (the child gives up root for it), otherwise the tests' own user.
struct Writer {
    uid_t uid;
    gid_t gid;
};
inline Writer ordinaryUser() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* nobody = getpwnam("nobody");
    return nobody ? Writer{nobody->pw_uid, nobody->pw_gid} : Writer{65534, 65534};
}

// Runs `work` in a forked child as `writer`, with the umask given, and
// returns what it wrote to its result (or why it could not run).
inline std::string runAs(const Writer& writer, mode_t mask, const std::function<std::string()>& work) {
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

}  // namespace torva::testing
