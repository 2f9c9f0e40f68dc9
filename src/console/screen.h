#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/framebuffer.h"
#include "console/keys.h"

namespace torva {

// The text screen and keyboard: an 80x30 grid of 8x16 cells on a 640x480
// picture, with line graphics on the same surface, the keyboard ring, the
// line editor and the two readers. Screens talk only to this class.
class Screen {
public:
    explicit Screen(Backend& backend);

    // Window services.
    void open();                        // cursor to row 1, column 1
    void setColours(int foreground, int background);
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    void clear();                       // fills with the background colour
    void locate(int row, int column);   // 1-based; clears the pending scroll
    // Prints text at the cursor, wrapping after column 80 and scrolling text
    // and drawings together; a line end on row 30 only marks a pending scroll.
    void print(std::string_view text, bool lineEnd = true);

    // Keyboard. The window's own keys never reach a screen: the close button
    // asks on the bottom row whether to quit (see ClosedByUser), F12 saves a
    // screenshot, the copy key puts the text rows on the clipboard; the
    // screen then goes on waiting for its key.
    Key pollKey();  // next waiting key or "" (never waits for a key of its own)
    Key waitKey();  // next key, blocking until one arrives (no spinning)
    // While a screen is busy: true when the user has pressed Escape since
    // the last look. Keys typed meanwhile in the window are dropped (its own
    // keys still work); a script gives up a key here only when it is Escape.
    bool escapePressed();
    // A menu's key loop: waits until one of the one-character keys listed
    // arrives; every other key, extended keys included, is taken and ignored.
    char waitForOneOf(std::string_view keys);
    // A yes/no question answered by one key: waits for Y or N in either case;
    // true for Y.
    bool waitForYesOrNo();
    // Prints the prompt (and "? " when asked), reads one edited line into the
    // input buffer and prints a line end.
    void input(std::string_view prompt, bool questionMark = false);
    float readNumber();       // next number from the input buffer
    std::string readText();   // next text from the input buffer
    // One dialogue step: prompted input followed by one reader.
    float askNumber(std::string_view prompt, bool questionMark = false);
    std::string askText(std::string_view prompt, bool questionMark = false);
    // A text asked for below a picture that must stay: the answer takes no
    // more than fits from the prompt to the bottom row, so nothing scrolls.
    std::string askTextBelow(std::string_view prompt);
    // A number asked by the program's own dialogues (the ground, the
    // optimiser's limits), read strictly from the whole answer (typedValue):
    // Enter alone takes `shownDefault`, the value the prompt shows, and is
    // refused where it shows none; an answer that is not one finite number
    // ("12abc", "1,5", "nan") is refused in one line, as is a number that
    // `refusal` gives a line for, and the question is asked again. Escape
    // leaves the question: nothing.
    std::optional<double> askValue(std::string_view prompt, std::optional<double> shownDefault,
                                   const std::function<std::string(double)>& refusal = {});
    // A line of text asked by the program's own dialogues: the answer as
    // typed, or when `refusal` gives a line for it, that line and the
    // question again. Escape leaves the question: nothing.
    std::optional<std::string> askLine(std::string_view prompt,
                                       const std::function<std::string(const std::string&)>& refusal);
    // The pause at the end of a screen, "PRESS ENTER TO CONTINUE:" after
    // `lead` (some screens indent it by a blank).
    void continuePrompt(std::string_view lead = "");

    // Line graphics in the foreground colour, pixel coordinates.
    void line(int x1, int y1, int x2, int y2);
    void circle(int x, int y, int radius);

    // Shows the picture now while a screen is busy (progress displays).
    void present() { backend_.present(fb_); }

    // What is on the screen, for tests and the headless runner.
    std::string rowText(int row) const;  // trailing blanks removed
    // The 30 rows as UTF-8, trailing blanks removed, each ended by a line
    // feed: what the copy key puts on the clipboard.
    std::string text() const;
    const Framebuffer& picture() const { return fb_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    const std::string& inputBuffer() const { return buffer_; }

private:
    bool takeWindowKey(const Key& key);  // true when the key was the window's own
    void closeQuestion();
    void saveScreenshot();
    void copyText();
    void putChar(unsigned char c);
    void newRow();           // cursor to column 1 of the next row, scrolling
    void scrollUp();
    void drawCell(int row, int column, unsigned char c);
    void setPixel(int x, int y);
    // One edited answer; with `left` given, Escape ends it and sets *left
    // (otherwise Escape clears what was typed).
    std::string editLine(bool mayScroll, bool* left = nullptr);
    // The prompt of one of the program's own dialogues and the answer typed
    // after it, in the input buffer; false when Escape left the question.
    bool dialogueAnswer(std::string_view prompt);
    void showEditLine(int startRow, int startColumn, const std::string& text,
                      size_t shownBefore, size_t cursor, bool showCursor);
    void touch() { ++fb_.version; }

    Backend& backend_;
    KeyRing ring_;
    Framebuffer fb_;
    std::array<std::array<unsigned char, kColumns>, kRows> grid_{};
    int row_ = 1;
    int column_ = 1;
    bool pendingScroll_ = false;
    int foreground_ = 15;
    int background_ = 9;
    std::string buffer_;
    size_t bufferPos_ = 0;
    int editMarkRow_ = 0;  // cell under the line editor's edit-position mark (0: none)
    int editMarkColumn_ = 0;
};

// Thrown when the user answers Y to the close question: the program ends
// there, with exit status 0, wherever it was.
struct ClosedByUser {};

// A typed answer that means yes: exactly Y or y.
inline bool isYes(std::string_view answer) { return answer == "Y" || answer == "y"; }

}  // namespace torva
