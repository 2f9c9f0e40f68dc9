/*
 * Keeps a grid of characters and a picture of pixels in step, and runs the keyboard dialogues on
 * top of them. Text reaches both through drawCell; lines and circles change pixels only, so they
 * never show up in the text read back. Keys come from the backend through the ring, and pollKey
 * and waitKey deal with the window's own keys before a caller sees one. The input calls print a
 * prompt, let editLine collect the answer into buffer_ and set bufferPos_ to its start for the
 * readers.
 */
#include "console/screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "console/font.h"
#include "console/picture.h"
#include "format/readers.h"

namespace torva {

Screen::Screen(Backend& backend) : backend_(backend) {
    // The grid is created full of zeros, which rowText would not trim as blanks.
    for (auto& r : grid_) r.fill(' ');
}

void Screen::open() {
    row_ = column_ = 1;
    pendingScroll_ = false;
}

void Screen::setColours(int foreground, int background) {
    foreground_ = foreground & 15;
    background_ = background & 15;
}

void Screen::clear() {
    backend_.step();
    fb_.pixels.fill(std::uint8_t(background_));
    for (auto& r : grid_) r.fill(' ');
    row_ = column_ = 1;
    pendingScroll_ = false;
    touch();
}

void Screen::locate(int row, int column) {
    backend_.step();
    // Positions off the screen are pulled to the nearest edge: row 0 becomes 1 and column 99
    // becomes 80.
    row_ = std::clamp(row, 1, kRows);
    column_ = std::clamp(column, 1, kColumns);
    pendingScroll_ = false;
}

void Screen::scrollUp() {
    const size_t rowBytes = size_t(kScreenWidth) * kCellHeight;
    // Moves the picture up by one text row, 16 pixel lines of 640 bytes. Source and target
    // overlap, hence memmove. The grid follows below, so that text and pixels still agree.
    std::memmove(fb_.pixels.data(), fb_.pixels.data() + rowBytes, fb_.pixels.size() - rowBytes);
    std::fill(fb_.pixels.end() - rowBytes, fb_.pixels.end(), std::uint8_t(background_));
    for (int r = 0; r + 1 < kRows; ++r) grid_[r] = grid_[r + 1];
    grid_[kRows - 1].fill(' ');
    touch();
}

void Screen::newRow() {
    column_ = 1;
    if (row_ == kRows) scrollUp();
    else ++row_;
}

// Writes the character to the grid and its glyph to the picture in the current colours, without
// moving the cursor. Row and column count from 1 and must be on the screen: row 2, column 3 starts
// at pixel x 16, y 16. The top bit of a glyph byte is the leftmost pixel.
void Screen::drawCell(int row, int column, unsigned char c) {
    grid_[row - 1][column - 1] = c;
    const unsigned char* glyph = kFontGlyphs[c];
    const int x0 = (column - 1) * kCellWidth;
    const int y0 = (row - 1) * kCellHeight;
    for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* p = &fb_.pixels[size_t(y0 + y) * kScreenWidth + x0];
        for (int x = 0; x < kCellWidth; ++x)
            p[x] = std::uint8_t((glyph[y] & (0x80 >> x)) ? foreground_ : background_);
    }
    touch();
}

void Screen::putChar(unsigned char c) {
    drawCell(row_, column_, c);
    // Wrapping is immediate, unlike a line end: a character in column 80 of the last row scrolls
    // the screen at once.
    if (++column_ > kColumns) newRow();
}

void Screen::print(std::string_view text, bool lineEnd) {
    backend_.step();
    // Carries out the scroll that an earlier line end on the last row put off. The flag is cleared
    // first and the cursor then stands on the fresh bottom row.
    if (pendingScroll_) {
        pendingScroll_ = false;
        newRow();
    }
    for (char c : text) putChar(static_cast<unsigned char>(c));
    if (lineEnd) {
        if (row_ == kRows) {
            // The scroll waits for the next text, so a prompt answered on the
            // last row does not push the screen up by itself.
            pendingScroll_ = true;
            column_ = 1;
        } else {
            newRow();
        }
    }
}

Key Screen::pollKey() {
    backend_.step();
    for (;;) {
        // The backend is asked for more only when the ring is empty, so keys come out in order. If
        // it is still empty after that, the empty key goes back to the caller; a window key is
        // handled and the next one tried.
        if (ring_.empty()) backend_.collectKeys(ring_, false, fb_);
        Key key = ring_.pop();
        if (key.empty() || !takeWindowKey(key)) return key;
    }
}

bool Screen::escapePressed() {
    backend_.step();
    // When the backend settles the question itself, the ring is left untouched.
    if (const std::optional<bool> next = backend_.takeEscapeIfNext()) return *next;
    bool escape = false;
    // Runs until no key is left instead of stopping at Escape, so that keys typed during the work
    // do not answer the next prompt.
    for (Key key = pollKey(); !key.empty(); key = pollKey())
        if (key == Key(1, kEscape)) escape = true;
    return escape;
}

Key Screen::waitKey() {
    backend_.step();
    for (;;) {
        while (ring_.empty()) backend_.collectKeys(ring_, true, fb_);
        Key key = ring_.pop();
        if (!takeWindowKey(key)) return key;
    }
}

bool Screen::takeWindowKey(const Key& key) {
    // Extended keys are two characters, a zero and then the key code; anything else belongs to the
    // caller.
    if (key.size() != 2 || key[0] != '\0') return false;
    switch (key[1]) {
    case keycode::kClose: closeQuestion(); return true;
    case keycode::kF12: saveScreenshot(); return true;
    case keycode::kCopy: copyText(); return true;
    default: return false;
    }
}

// The question stands on the bottom row in reversed colours over whatever
// is there; the row (text and pixels, an edit-position mark included) is
// kept and put back, so the screen below carries on exactly where it was.
void Screen::closeQuestion() {
    static constexpr std::string_view kQuestion = "Quit TORVA? Anything not saved is lost. (Y/N)";
    const auto keptText = grid_[kRows - 1];
    const std::size_t rowStart = std::size_t(kRows - 1) * kCellHeight * kScreenWidth;
    const std::vector<std::uint8_t> keptPixels(fb_.pixels.begin() + std::ptrdiff_t(rowStart), fb_.pixels.end());

    // drawCell paints in the current colours, so swapping them reverses the row. They are swapped
    // back before the wait, because the answer Y leaves by an exception.
    std::swap(foreground_, background_);
    for (int c = 1; c <= kColumns; ++c)
        drawCell(kRows, c, c <= int(kQuestion.size()) ? static_cast<unsigned char>(kQuestion[c - 1]) : ' ');
    std::swap(foreground_, background_);

    for (;;) {
        backend_.step();
        while (ring_.empty()) backend_.collectKeys(ring_, true, fb_);
        const Key key = ring_.pop();
        if (key == "Y" || key == "y") throw ClosedByUser{};
        if (key == "N" || key == "n" || key == Key(1, kEscape)) break;
        // A screenshot or a copy of the question is allowed; another click
        // of the close button, and every other key, is ignored.
        if (key.size() == 2 && key[0] == '\0' && key[1] != keycode::kClose) takeWindowKey(key);
    }
    // Grid and pixels are put back together. The cursor needs no restoring, since drawCell does
    // not move it.
    grid_[kRows - 1] = keptText;
    std::copy(keptPixels.begin(), keptPixels.end(), fb_.pixels.begin() + std::ptrdiff_t(rowStart));
    touch();
}

void Screen::saveScreenshot() {
    std::string name, reason;
    // The qualifier is needed: the member of the same name would otherwise hide the function that
    // writes the file.
    if (torva::saveScreenshot(fb_, std::time(nullptr), name, reason)) backend_.showNote("saved " + name);
    else backend_.showNote("could not save " + name + ": " + reason);
}

void Screen::copyText() {
    std::string reason;
    if (backend_.copyToClipboard(text(), reason)) backend_.showNote("screen text copied");
    else backend_.showNote("could not copy the screen text: " + reason);
}

char Screen::waitForOneOf(std::string_view keys) {
    for (;;) {
        const Key k = waitKey();
        if (k.size() == 1 && k[0] != '\0' && keys.find(k[0]) != std::string_view::npos) return k[0];
    }
}

bool Screen::waitForYesOrNo() {
    const char k = waitForOneOf("YyNn");
    return k == 'Y' || k == 'y';
}

void Screen::input(std::string_view prompt, bool questionMark) {
    print(prompt, false);
    if (questionMark) print("? ", false);
    buffer_ = editLine(true);
    bufferPos_ = 0;
}

std::string Screen::askTextBelow(std::string_view prompt) {
    print(prompt, false);
    buffer_ = editLine(false);
    bufferPos_ = 0;
    return readText();
}

float Screen::readNumber() { return readNumberFrom(buffer_, bufferPos_); }
std::string Screen::readText() { return readTextFrom(buffer_, bufferPos_); }

float Screen::askNumber(std::string_view prompt, bool questionMark) {
    input(prompt, questionMark);
    return readNumber();
}

std::string Screen::askText(std::string_view prompt, bool questionMark) {
    input(prompt, questionMark);
    return readText();
}

bool Screen::dialogueAnswer(std::string_view prompt) {
    print(prompt, false);
    bool left = false;
    buffer_ = editLine(true, &left);
    // The whole answer is used at once by the caller, so the read position goes to its end and
    // leaves nothing for a later readNumber or readText.
    bufferPos_ = buffer_.size();
    return !left;
}

std::optional<double> Screen::askValue(std::string_view prompt, std::optional<double> shownDefault,
                                      const std::function<std::string(double)>& refusal) {
    for (;;) {
        if (!dialogueAnswer(prompt)) return std::nullopt;
        // Two levels of optional: the outer one is empty for an answer that is no number, the
        // inner one for Enter alone.
        const std::optional<std::optional<double>> typed = typedValue(buffer_);
        if (!typed || (!*typed && !shownDefault)) {
            print(shownDefault ? " Please type a number, or press Enter alone for the value shown."
                               : " Please type a number.");
            continue;
        }
        // The 0 is never the result, because an empty answer without a default was refused above.
        const double value = typed->value_or(shownDefault.value_or(0));
        if (refusal) {
            if (const std::string line = refusal(value); !line.empty()) {
                print(line);
                continue;
            }
        }
        return value;
    }
}

std::optional<std::string> Screen::askLine(std::string_view prompt,
                                          const std::function<std::string(const std::string&)>& refusal) {
    for (;;) {
        if (!dialogueAnswer(prompt)) return std::nullopt;
        // Called without a test for an empty function, unlike in askValue, so the caller must pass
        // a real one.
        if (const std::string line = refusal(buffer_); !line.empty()) {
            print(line);
            continue;
        }
        return buffer_;
    }
}

void Screen::continuePrompt(std::string_view lead) {
    askText(std::string(lead) + "PRESS ENTER TO CONTINUE:");
}

// Draws the answer being edited from its start cell, blanking what a longer
// earlier version left behind, with the edit position underlined. Cells past
// the answer keep what was on the screen.
void Screen::showEditLine(int startRow, int startColumn, const std::string& text,
                          size_t shownBefore, size_t cursor, bool showCursor) {
    // Turns an index into the answer into a screen cell, wrapping at column 80, and tells whether
    // that row is on the screen. With start column 75, index 10 gives offset 84: one row down,
    // column 5.
    auto cellOf = [&](size_t i, int& r, int& c) {
        const int offset = startColumn - 1 + int(i);
        r = startRow + offset / kColumns;
        c = offset % kColumns + 1;
        return r >= 1 && r <= kRows;
    };
    const size_t cells = std::max(shownBefore, text.size());
    int r, c;
    for (size_t i = 0; i < cells; ++i)
        if (cellOf(i, r, c)) drawCell(r, c, i < text.size() ? static_cast<unsigned char>(text[i]) : ' ');
    // The edit-position mark of the last round is drawn over, not into, the grid.
    if (editMarkRow_ >= 1) drawCell(editMarkRow_, editMarkColumn_, grid_[editMarkRow_ - 1][editMarkColumn_ - 1]);
    editMarkRow_ = 0;
    if (showCursor && cellOf(cursor, r, c)) {
        // The mark is two pixel lines at the foot of the cell and is not entered in the grid, so
        // the next round can redraw the character from there.
        const int x0 = (c - 1) * kCellWidth;
        const int y0 = (r - 1) * kCellHeight;
        for (int y = kCellHeight - 2; y < kCellHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x)
                fb_.pixels[size_t(y0 + y) * kScreenWidth + x0 + x] = std::uint8_t(foreground_);
        editMarkRow_ = r;
        editMarkColumn_ = c;
    }
}

std::string Screen::editLine(bool mayScroll, bool* left) {
    if (pendingScroll_) {
        pendingScroll_ = false;
        newRow();
    }
    int startRow = row_;
    const int startColumn = column_;
    // The answer always fits on the screen, with one cell left for the
    // edit position after its last character; when the screen may not
    // scroll, it fits on the rows from its start to the bottom.
    const int rowsForAnswer = mayScroll ? kRows : kRows - startRow + 1;
    // Example without scrolling: from row 29, column 21, two rows give 160 - 21 = 139 characters,
    // and the edit position after the last one falls on column 80 of row 30.
    const size_t maxLength = size_t(std::max(0, rowsForAnswer * kColumns - startColumn));
    std::string text;
    size_t pos = 0;
    size_t shown = 0;
    auto insert = [&](const std::string& s) {
        // Text beyond the room left is cut off silently, which keeps the answer within maxLength.
        size_t room = maxLength - text.size();
        std::string part = s.substr(0, room);
        text.insert(pos, part);
        pos += part.size();
    };
    for (;;) {
        // Scroll up while the answer and its cursor run past the last row.
        while (startRow + (startColumn - 1 + int(text.size())) / kColumns > kRows) {
            scrollUp();
            // The start row and the old mark move up with the picture. An answer begun at row 30,
            // column 71 scrolls on its tenth character and then starts at row 29. A mark pushed
            // off row 1 becomes 0, meaning none.
            --startRow;
            if (editMarkRow_ >= 1) --editMarkRow_;
        }
        showEditLine(startRow, startColumn, text, shown, pos, true);
        shown = text.size();
        Key key = waitKey();
        if (key.size() == 1) {
            const unsigned char c = static_cast<unsigned char>(key[0]);
            if (c == '\r' || c == '\n') break;
            if (c == kBackspace) {
                if (pos > 0) text.erase(--pos, 1);
            } else if (c == kEscape && left) {
                *left = true;
                break;
            } else if (c == kEscape) {
                text.clear();
                pos = 0;
            } else if (c == kTab) {
                // Tab stops count from the start of the answer, not from the screen column: at
                // position 3 it inserts 5 blanks, at position 8 a full 8.
                insert(std::string(8 - pos % 8, ' '));
            } else if (c >= 32 && c != 127) {
                insert(std::string(1, char(c)));
            }
        } else if (key.size() == 2 && key[0] == '\0') {
            switch (key[1]) {
            case keycode::kLeft: if (pos > 0) --pos; break;
            case keycode::kRight: if (pos < text.size()) ++pos; break;
            case keycode::kHome: pos = 0; break;
            case keycode::kEnd: pos = text.size(); break;
            // Up and Down move by 80 characters, which is one screen row in the same column, and
            // do nothing if that would leave the answer.
            case keycode::kUp: if (pos >= size_t(kColumns)) pos -= kColumns; break;
            case keycode::kDown: if (pos + kColumns <= text.size()) pos += kColumns; break;
            case keycode::kDelete:
                if (pos < text.size()) text.erase(pos, 1);
                else backend_.beep();
                break;
            default: break;
            }
        }
    }
    // Redraws without the mark, so that no underline stays behind once editing is over.
    showEditLine(startRow, startColumn, text, shown, pos, false);
    // Echo the answer through the ordinary print rules so the line end
    // lands exactly where printed text would put it.
    row_ = startRow;
    column_ = startColumn;
    print(text, true);
    return text;
}

void Screen::setPixel(int x, int y) {
    // Lines and circles may run past the edges; this test drops those pixels.
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    fb_.pixels[size_t(y) * kScreenWidth + x] = std::uint8_t(foreground_);
}

void Screen::line(int x1, int y1, int x2, int y2) {
    backend_.step();
    // Clip to a margin around the picture first, so that far-off end points
    // cost no time; lines inside the picture are drawn exactly.
    double ax = x1, ay = y1, bx = x2, by = y2;
    const double lo = -2, hix = kScreenWidth + 1, hiy = kScreenHeight + 1;
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - lo, hix - ax, ay - lo, hiy - ay};
    // Each pass cuts the line at one edge: left, right, top, bottom. A negative p means the line
    // enters across that edge and raises t0, a positive one that it leaves and lowers t1; a
    // parallel line outside is dropped. From (-100,10) to (100,10) the left edge gives t = -98 /
    // -200 = 0.49, so drawing starts at x = -2.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
        } else {
            double t = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) return;
    // An end point is recomputed only if it was cut, so uncut ends keep their exact integers.
    int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (t0 > 0) { cx1 = int(std::lround(ax + t0 * dx)); cy1 = int(std::lround(ay + t0 * dy)); }
    if (t1 < 1) { cx2 = int(std::lround(ax + t1 * dx)); cy2 = int(std::lround(ay + t1 * dy)); }
    int ddx = std::abs(cx2 - cx1), sx = cx1 < cx2 ? 1 : -1;
    int ddy = -std::abs(cy2 - cy1), sy = cy1 < cy2 ? 1 : -1;
    // Integer stepping: err holds the balance between the two directions, and one round may step
    // in x, y or both. From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
    int err = ddx + ddy;
    for (;;) {
        setPixel(cx1, cy1);
        if (cx1 == cx2 && cy1 == cy2) break;
        int e2 = 2 * err;
        if (e2 >= ddy) { err += ddy; cx1 += sx; }
        if (e2 <= ddx) { err += ddx; cy1 += sy; }
    }
    touch();
}

void Screen::circle(int cx, int cy, int radius) {
    backend_.step();
    if (radius < 0) return;
    if (radius > 4 * kScreenWidth) return;  // wholly outside any visible use
    // Walks one eighth of the circle, from the rightmost point to the diagonal, and mirrors each
    // point eight ways. The sign of err decides whether x shrinks as y grows: radius 2 visits
    // (2,0) and (2,1), then stops. Radius 0 sets just the centre.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        setPixel(cx + x, cy + y); setPixel(cx + y, cy + x);
        setPixel(cx - y, cy + x); setPixel(cx - x, cy + y);
        setPixel(cx - x, cy - y); setPixel(cx - y, cy - x);
        setPixel(cx + y, cy - x); setPixel(cx + x, cy - y);
        ++y;
        if (err < 0) err += 2 * y + 1;
        else { --x; err += 2 * (y - x) + 1; }
    }
    touch();
}

std::string Screen::rowText(int row) const {
    const auto& r = grid_[row - 1];
    std::string s(r.begin(), r.end());
    // For a blank row the search returns npos, and adding 1 wraps it to 0, so the whole string is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string Screen::text() const {
    std::string utf8;
    for (int r = 1; r <= kRows; ++r) {
        for (unsigned char c : rowText(r)) {
            // The grid holds Latin-1; a control code has no character to paste.
            if (c < 32 || (c >= 127 && c < 160)) c = ' ';
            if (c < 0x80) {
                utf8 += char(c);
            } else {
                // Latin-1 codes from 160 up equal their Unicode code points and need two bytes:
                // 0xE9 becomes 0xC3 0xA9.
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        utf8 += '\n';
    }
    return utf8;
}

}  // namespace torva
