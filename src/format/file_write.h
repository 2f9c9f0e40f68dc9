#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace torva {

// Writes `bytes` to `name`, by what stands there:
// - nothing, or a regular file: replaced atomically (temporary file beside
//   it, then rename). An existing file is replaced only when the user may
//   write it, as writing it in place would be judged (otherwise `reason` is
//   the system's, "Permission denied"), and keeps its mode; a new file gets
//   the usual permissions under the umask. A file the user may write in a
//   folder where they may not replace it is rewritten in place.
// - a symbolic link: written through; the link stays and what it leads to
//   is written by these rules (a file replaced beside itself).
// - a pipe, a character device, or an open descriptor named as /dev/fd/N,
//   /proc/self/fd/N or /dev/stdout: opened without truncating and written
//   in place (a file behind a descriptor is appended to, so `>> log`
//   appends). A pipe no program reads is refused instead of waited on.
// - a directory, a block device, a socket or any other node: refused.
bool writeFileAtomically(const std::string& name, std::string_view bytes, std::string& reason);
// All of `bytes` to standard output, however many writes it takes; false
// with the system's reason (a closed pipe, a full disk).
bool writeStandardOutput(std::string_view bytes, std::string& reason);
// The same for a file that must not exist yet: an existing `name` is left
// alone and `error` is EEXIST (else the system's error number on failure).
bool writeNewFileAtomically(const std::string& name, std::string_view bytes, int& error);

// Why writeFileAtomically would refuse `name` before it writes a byte (the
// folder missing or closed to the user, the file not writable, a directory
// or a block device in the way), or "" when it could be written. Nothing is
// opened: a pipe's reader is not disturbed, so a pipe no program reads yet
// passes here and is refused when written.
std::string outputRefusal(const std::string& name);

// Where an output lands: the file it reaches after following symbolic
// links (its device and inode), or for a name not there yet, its folder and
// the name in it. Nothing when even the folder is not there.
struct OutputPlace {
    dev_t device = 0;
    ino_t inode = 0;
    std::string newName;  // "" for a file that is there
    bool operator==(const OutputPlace&) const = default;
};
std::optional<OutputPlace> outputPlace(const std::string& name);
// The place an open descriptor writes to (standard output: 1).
std::optional<OutputPlace> outputPlace(int descriptor);

}  // namespace torva
