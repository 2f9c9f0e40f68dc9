#include "format/paramfile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "format/readers.h"
#include "format/text.h"

namespace torva {

namespace {

// A parameter file is one short line; a hand-made one may be spread over
// a few lines. Reading stops here so that a device or a huge file named by
// mistake cannot stall the recall.
constexpr std::size_t kMostBytesRead = 1 << 20;

// Reads the start of a file; false with the system's reason when the file
// cannot be opened or read (no such file, a directory, no permission).
bool readFileStart(const std::string& name, std::string& bytes, std::string& reason) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    char chunk[4096];
    while (bytes.size() < kMostBytesRead) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) break;  // a pipe with nothing in it
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        bytes.append(chunk, std::size_t(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

ParameterFileKind parameterFileKind(std::string_view name) {
    if (name.size() < 4 || name[name.size() - 4] != '.') return ParameterFileKind::None;
    std::string ending(name.substr(name.size() - 3));
    for (char& c : ending) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ending == "LPA") return ParameterFileKind::Short;
    if (ending == "LPD") return ParameterFileKind::Full;
    return ParameterFileKind::None;
}

std::string parameterLine(const Design& d, bool full) {
    const auto fields = parameterFields(d);
    std::string line;
    for (int i = 0; i < (full ? kFullFileValues : kShortFileValues); ++i) {
        std::string text = cat(*fields[size_t(i)]);
        // A non-negative value brings its own blank; a negative one gets one
        // here, or it would read back joined to the value before it.
        if (text.empty() || text.front() != ' ') line += ' ';
        line += text;
    }
    return line;
}

std::vector<float> readParameterValues(std::string_view text, int count) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<float> values;
    std::size_t pos = 0;
    while (int(values.size()) < count) {
        if (pos >= text.size()) {
            values.push_back(0);  // the file ended early
            continue;
        }
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != ',' && text[pos] != '\r' &&
               text[pos] != '\n')
            ++pos;
        const std::string_view field = text.substr(start, pos - start);
        std::size_t fieldPos = 0;
        values.push_back(field.empty() ? 0.0f : readNumberFrom(field, fieldPos));
        // One separator: blanks and tabs, then at most one comma or one line end.
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos < text.size()) {
            if (text[pos] == ',' || text[pos] == '\n') {
                ++pos;
            } else if (text[pos] == '\r') {
                ++pos;
                if (pos < text.size() && text[pos] == '\n') ++pos;
            }
        }
    }
    return values;
}

bool recallParameterFile(Design& d, const std::string& name, const std::string& title, bool full,
                         std::string& reason) {
    std::string bytes;
    // Nothing read, nothing changed: the design in memory stays as it was.
    if (!readFileStart(name, bytes, reason)) return false;
    const std::vector<float> v = readParameterValues(bytes, full ? kFullFileValues : kShortFileValues);
    d.TITLE = title;
    const auto fields = parameterFields(d);
    for (std::size_t i = 0; i < v.size(); ++i) *fields[i] = v[i];
    if (full) {
        d.FULLFORMAT = true;  // later parameter saves of this run write .LPD
    } else {
        // The short file keeps one diameter for every element.
        d.DIAF = d.DIA;
        d.DIAR = d.DIA;
    }
    // The recalled parameters have no element geometry yet.
    d.ENTERED = 1;
    d.CALCULATED = 0;
    return true;
}

namespace {

// A field of a parameter file written as a number, whole.
bool numberField(std::string_view f) {
    size_t i = 0;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
    std::string word(f.substr(i));
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (word == "nan" || word == "inf" || word == "infinity") return true;
    // &H, &O and &B forms, which the reader takes too.
    if (word.size() > 2 && word[0] == '&') {
        const std::string_view digits = word[1] == 'h' ? "0123456789abcdef" : word[1] == 'o' ? "01234567"
                                      : word[1] == 'b' ? "01" : "";
        return !digits.empty() && word.find_first_not_of(digits, 2) == std::string::npos;
    }
    auto digits = [&] {
        const size_t start = i;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
        return i - start;
    };
    size_t mantissa = digits();
    if (i < f.size() && f[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < f.size() && (f[i] == 'e' || f[i] == 'E' || f[i] == 'd' || f[i] == 'D')) {
        ++i;
        if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == f.size();
}

}  // namespace

bool holdsParameterValues(std::string_view text, bool full) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const int count = full ? kFullFileValues : kShortFileValues;
    size_t pos = 0;
    for (int n = 0; n < count; ++n) {
        // Separators as the recall takes them: blanks and tabs around at
        // most one comma or line end.
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (n > 0 && pos < text.size()) {
            if (text[pos] == ',' || text[pos] == '\n') {
                ++pos;
            } else if (text[pos] == '\r') {
                ++pos;
                if (pos < text.size() && text[pos] == '\n') ++pos;
            }
            while (pos < text.size() && isBlank(text[pos])) ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n')
            ++pos;
        if (!numberField(text.substr(start, pos - start))) return false;
    }
    return true;
}

DesignFileRead readDesignFile(Design& d, const std::string& path, std::string& reason) {
    const bool full = parameterFileKind(path) == ParameterFileKind::Full;
    std::string bytes;
    if (!readFileStart(path, bytes, reason)) return DesignFileRead::Unreadable;
    if (!holdsParameterValues(bytes, full)) {
        reason = cat("it does not begin with the", float(full ? kFullFileValues : kShortFileValues),
                     full ? " numbers of a .LPD parameter file" : " numbers of a .LPA parameter file");
        return DesignFileRead::NotParameterFile;
    }
    return recallDesignFile(d, path, reason) ? DesignFileRead::Read : DesignFileRead::Unreadable;
}

bool recallDesignFile(Design& d, const std::string& path, std::string& reason) {
    const bool full = parameterFileKind(path) == ParameterFileKind::Full;
    // The title is the file's name as the file manager shows it, without
    // its folder and extension.
    const std::string title = std::filesystem::path(path).stem().string();
    return recallParameterFile(d, path, title, full, reason);
}

}  // namespace torva
