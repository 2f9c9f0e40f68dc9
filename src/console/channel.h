#pragma once
#include <string>
#include <string_view>

#include "format/file_write.h"  // writeFileAtomically
#include "format/text.h"        // fileFailureLine

namespace torva {

class Screen;

// An output channel: the screen, a file or a printer. Lines are written in
// pieces and ended with endLine (a new row on the screen, CR LF elsewhere).
class Channel {
public:
    virtual ~Channel() = default;
    virtual void write(std::string_view text) = 0;
    virtual void endLine() = 0;
    void line(std::string_view text) {
        write(text);
        endLine();
    }
};

// The screen as an output channel: same wrapping and scrolling as printing.
class ScreenChannel : public Channel {
public:
    explicit ScreenChannel(Screen& screen) : screen_(screen) {}
    void write(std::string_view text) override;
    void endLine() override;

private:
    Screen& screen_;
};

// A text file, built whole in memory and written by commit(): to a temporary
// file beside the target, then renamed over it, so a failed save never leaves
// a half file or destroys the previous one.
class FileChannel : public Channel {
public:
    explicit FileChannel(std::string name) : name_(std::move(name)) {}
    void write(std::string_view text) override { bytes_ += text; }
    void endLine() override { bytes_ += "\r\n"; }
    // True when the whole file is in place; otherwise `reason` holds the
    // system's reason and the previous file of that name is untouched.
    bool commit(std::string& reason);
    const std::string& name() const { return name_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string name_;
    std::string bytes_;
};

}  // namespace torva
