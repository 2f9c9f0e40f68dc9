#include "console/printer.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace torva {

namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

// Why the last request on `http` failed, in the library's words where it
// has some.
std::string lastCupsError(http_t* http) {
    if (http && httpError(http) == ETIMEDOUT) return "the print service did not answer in time";
    // After a failed connection the library's text can be a stale "Success".
    const char* text = cupsLastErrorString();
    if (text && *text && std::strcmp(text, std::strerror(0)) != 0) return text;
    if (http && httpError(http) != 0) return std::strerror(httpError(http));
    return ippErrorString(cupsLastError());
}

// Gives up on a wait that has run past the connection's timeout.
int stopWaiting(http_t*, void*) { return 0; }

// Whether the print service knows the destination "name" or "name/instance".
bool destinationExists(http_t* http, const std::string& destination) {
    const size_t slash = destination.find('/');
    const std::string name = destination.substr(0, slash);
    const std::string instance = slash == std::string::npos ? "" : destination.substr(slash + 1);
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const bool found =
        cupsGetDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), count, dests) != nullptr;
    cupsFreeDests(count, dests);
    return found;
}

}  // namespace

void PrinterChannel::endLine() {
    if (text_.empty() || text_.back() != '\f') text_ += '\n';
}

bool PrinterChannel::close(std::string& reason) {
    const std::string server = cupsServer();
    Connection http(httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                 1, int(timeoutSeconds_ * 1000), nullptr));
    if (!http) {
        reason = "the print service at " + server + " does not answer (" + lastCupsError(nullptr) + ")";
        return false;
    }
    httpSetTimeout(http.get(), timeoutSeconds_, stopWaiting, nullptr);

    // The library names a default even when no such printer exists (from the
    // environment or a user's options file), so the name is checked too.
    const char* defaultName = cupsGetDefault2(http.get());
    if (!defaultName) {
        reason = lastCupsError(http.get());
        return false;
    }
    const std::string printer = defaultName;
    if (!destinationExists(http.get(), printer)) {
        reason = "the default printer \"" + printer + "\" is not known to the print service";
        return false;
    }
    const std::string queue = printer.substr(0, printer.find('/'));

    const int job = cupsCreateJob(http.get(), queue.c_str(), title_.c_str(), 0, nullptr);
    if (job == 0) {
        reason = lastCupsError(http.get());
        return false;
    }
    // A job that did not get its whole text must not print a part of it.
    auto cancel = [&] {
        reason = lastCupsError(http.get());
        cupsCancelJob2(http.get(), queue.c_str(), job, 0);
        return false;
    };
    if (cupsStartDocument(http.get(), queue.c_str(), job, title_.c_str(), CUPS_FORMAT_TEXT, 1) !=
        HTTP_STATUS_CONTINUE)
        return cancel();
    if (cupsWriteRequestData(http.get(), text_.data(), text_.size()) != HTTP_STATUS_CONTINUE)
        return cancel();
    if (cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK) return cancel();
    return true;
}

std::string printerFailureLine(const std::string& reason) {
    return " Could not print the report: " + reason;
}

}  // namespace torva
