#pragma once
#include <string>
#include <string_view>

namespace torva {

// Writes `bytes` to `name` atomically (temporary file, then rename). An
// existing file is replaced only when the user may write it, as writing it
// in place would be judged (otherwise `reason` is the system's, "Permission
// denied"), and the new file keeps its mode; a new file gets the usual
// permissions under the umask.
bool writeFileAtomically(const std::string& name, std::string_view bytes, std::string& reason);
// The same for a file that must not exist yet: an existing `name` is left
// alone and `error` is EEXIST (else the system's error number on failure).
bool writeNewFileAtomically(const std::string& name, std::string_view bytes, int& error);

}  // namespace torva
