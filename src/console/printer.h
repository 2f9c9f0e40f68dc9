#pragma once
#include <string>
#include <string_view>

#include "console/channel.h"

namespace torva {

// The system's default printer as an output channel: the lines are collected
// and sent by close() as one plain-text print job through the CUPS library.
// A form feed ends the page; closing the channel ends the job.
class PrinterChannel : public Channel {
public:
    // `title` names the job in the print queue; `timeoutSeconds` bounds every
    // wait for the print service, so a scheduler that stops answering cannot
    // hang the program.
    explicit PrinterChannel(std::string title, double timeoutSeconds = 15.0)
        : title_(std::move(title)), timeoutSeconds_(timeoutSeconds) {}
    void write(std::string_view text) override { text_ += text; }
    // A line feed, except straight after a form feed: the form feed already
    // puts the paper at the top of the next page, and a line feed there would
    // start a blank page at the end of the job.
    void endLine() override;
    // Sends the job to the default printer and returns once the print service
    // has accepted it (not once it is printed). On failure returns false and
    // `reason` says why; nothing is left half-queued.
    bool close(std::string& reason);
    const std::string& text() const { return text_; }

private:
    std::string title_;
    double timeoutSeconds_;
    std::string text_;
};

// The one line shown in place of the print confirmation when the job could
// not be handed to the printer.
std::string printerFailureLine(const std::string& reason);

}  // namespace torva
