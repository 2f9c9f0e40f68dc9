/*
 * Passes screen output to Screen's printing and a file's collected bytes to writeFileAtomically.
 */
#include "console/channel.h"

#include "console/screen.h"

namespace torva {

void ScreenChannel::write(std::string_view text) { screen_.print(text, false); }
void ScreenChannel::endLine() { screen_.print("", true); }

bool FileChannel::commit(std::string& reason) { return writeFileAtomically(name_, bytes_, reason); }

}  // namespace torva
