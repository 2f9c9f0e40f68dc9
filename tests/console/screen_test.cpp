/*
 * Drives the text and graphics screen with scripted keys and checks what it leaves behind: row
 * text, cursor, input buffer and single pixels. Keys go from a backend through the screen's line
 * editor into the answer, which is then read as text or as a number. A script that runs dry while
 * a key is awaited throws KeysExhausted, and several tests use this to stop in the middle of an
 * answer and look at the screen. The window keys are tested with a backend of their own that
 * records what the screen hands to the desktop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/backend_script.h"
#include "console/screen.h"
#include "support/scenario.h"

namespace torva {
namespace {

// The colours are set before the clear because clearing fills the picture with the current
// background: untouched pixels are 9 and drawn ones 15 in the tests below.
struct Fixture {
    explicit Fixture(const std::string& keys = "") : backend(keys), screen(backend) {
        screen.setColours(15, 9);
        screen.clear();
    }
    // Declared before the screen, since members are built in declaration order and the screen is
    // constructed from the backend.
    ScriptBackend backend;
    Screen screen;
};

TEST(ScreenPrint, WrapsAfterColumn80AndLeavesEmptyRowAfterFullLine) {
    Fixture f;
    f.screen.print(std::string(80, 'a'));
    f.screen.print("next");
    EXPECT_EQ(f.screen.rowText(1), std::string(80, 'a'));
    // The 80th character already moves the cursor to row 2, and the line end of the same print
    // then moves it on to row 3.
    EXPECT_EQ(f.screen.rowText(2), "");
    EXPECT_EQ(f.screen.rowText(3), "next");

    // Without a line end the cursor stays behind the text: 80 of the 85 letters fill row 4, five
    // go to row 5, and column 6 is next.
    f.screen.print(std::string(85, 'b'), false);
    EXPECT_EQ(f.screen.rowText(5), "bbbbb");
    EXPECT_EQ(f.screen.cursorRow(), 5);
    EXPECT_EQ(f.screen.cursorColumn(), 6);
}

TEST(ScreenPrint, LineEndOnLastRowScrollsOnlyWithTheNextText) {
    Fixture f;
    for (int i = 1; i <= 30; ++i) f.screen.print("row " + std::to_string(i));
    EXPECT_EQ(f.screen.rowText(1), "row 1");
    EXPECT_EQ(f.screen.rowText(30), "row 30");
    // The line end of row 30 was only noted; this print carries out the scroll first and then
    // writes on the freed bottom row.
    f.screen.print("after", false);
    EXPECT_EQ(f.screen.rowText(1), "row 2");
    EXPECT_EQ(f.screen.rowText(29), "row 30");
    EXPECT_EQ(f.screen.rowText(30), "after");
}

TEST(ScreenPrint, LocateCancelsThePendingScroll) {
    Fixture f;
    for (int i = 1; i <= 30; ++i) f.screen.print("row " + std::to_string(i));
    f.screen.locate(5, 10);
    f.screen.print("X", false);
    EXPECT_EQ(f.screen.rowText(1), "row 1");
    EXPECT_EQ(f.screen.rowText(5), "row 5    X");
}

TEST(ScreenPrint, ScrollingMovesDrawingsWithText) {
    Fixture f;
    f.screen.line(0, 40, 639, 40);  // in text row 3
    ASSERT_EQ(f.screen.picture().at(100, 40), 15);
    // The first 30 prints fill the screen and the 31st scrolls once. With the scroll before "y"
    // that makes two text rows of 16 pixels, so the line moves from y = 40 to y = 8.
    for (int i = 0; i < 31; ++i) f.screen.print("x");  // one row of scroll, pending mark set
    f.screen.print("y", false);                         // second row of scroll
    EXPECT_EQ(f.screen.picture().at(100, 40 - 32), 15);
    EXPECT_EQ(f.screen.picture().at(100, 40), 9);
}

TEST(ScreenPrint, ClearFillsWithBackgroundAndHomesCursor) {
    Fixture f;
    f.screen.print("text");
    f.screen.line(0, 0, 639, 479);
    f.screen.clear();
    EXPECT_EQ(f.screen.rowText(1), "");
    EXPECT_EQ(f.screen.cursorRow(), 1);
    EXPECT_EQ(f.screen.cursorColumn(), 1);
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 13) ASSERT_EQ(f.screen.picture().at(x, y), 9);
}

TEST(KeyRing, HoldsFifteenKeysAndDropsTheOldest) {
    KeyRing ring;
    for (int i = 0; i < 20; ++i) ring.push(std::string(1, char('a' + i)));
    // Of the 20 keys a to t the first five are dropped, so f is the oldest left and comes out
    // first.
    EXPECT_EQ(ring.size(), 15);
    EXPECT_EQ(ring.pop(), "f");
}

struct EditCase {
    const char* keys;
    const char* line;
};

TEST(LineEditor, EditingKeys) {
    // Backspace removes the character before the edit position and Delete the one on it; typed
    // text is inserted, not written over. Tab fills with blanks to the next multiple of 8, counted
    // from the start of the answer and not from the screen column: after "ab" it adds six,
    // although the prompt takes two columns.
    const EditCase cases[] = {
        {"abc\n", "abc"},
        {"abc{LEFT}{BS}X\n", "aXc"},
        {"abc{HOME}{DEL}\n", "bc"},
        {"abc{HOME}Z{END}Y\n", "ZabcY"},
        {"abc{ESC}de\n", "de"},
        {"ab{TAB}c\n", "ab      c"},
        {"{TAB}{TAB}x\n", "                x"},
        {"abc{F1}{F11}{UP}{DOWN}\n", "abc"},
        {"{RIGHT}{LEFT}{BS}q\n", "q"},
        {"{LBRACE}x}\n", "{x}"},
    };
    for (const auto& c : cases) {
        Fixture f(c.keys);
        f.screen.input("? ");
        EXPECT_EQ(f.screen.inputBuffer(), c.line) << c.keys;
        EXPECT_EQ(f.screen.rowText(1), std::string("? ") + c.line) << c.keys;
    }
}

TEST(LineEditor, UpAndDownMoveByOneRowWithinALongAnswer) {
    std::string keys(100, 'a');
    keys += "{UP}X{DOWN}Y\n";  // position 100 -> 20, insert; 21 -> 101, insert
    Fixture f(keys);
    f.screen.input("");
    std::string expected(100, 'a');
    expected.insert(20, "X");
    // The index counts in the text already lengthened by X: Down goes from 21 to 101, which is the
    // end of the 101 characters.
    expected.insert(101, "Y");
    EXPECT_EQ(f.screen.inputBuffer(), expected);
}

TEST(LineEditor, DeleteAtTheEndBeeps) {
    Fixture f("ab{DEL}{LEFT}{DEL}\n");
    f.screen.input("");
    EXPECT_EQ(f.screen.inputBuffer(), "a");
    // The first Delete finds nothing at the end of the line and beeps; after Left the second one
    // removes the b silently.
    EXPECT_EQ(f.backend.beeps(), 1);
}

TEST(PromptedInput, QuestionMarkAndLineEndPlacement) {
    Fixture f("42\n");
    f.screen.input("Diameter", true);
    EXPECT_EQ(f.screen.rowText(1), "Diameter? 42");
    EXPECT_EQ(f.screen.cursorRow(), 2);
    EXPECT_EQ(f.screen.readNumber(), 42.0f);
}

TEST(PromptedInput, AnswerOnTheLastRowScrollsWithTheNextText) {
    Fixture f("7\n");
    f.screen.locate(30, 1);
    f.screen.print("first row", false);
    f.screen.locate(1, 1);
    f.screen.print("top");
    f.screen.locate(30, 1);
    f.screen.input("N? ");
    EXPECT_EQ(f.screen.rowText(1), "top");
    // The prompt and the 7 cover only the first four letters of "first row". Enter on row 30
    // leaves the scroll pending, so the top row is still there.
    EXPECT_EQ(f.screen.rowText(30), "N? 7t row");
    f.screen.print("next", false);
    EXPECT_EQ(f.screen.rowText(29), "N? 7t row");
    EXPECT_EQ(f.screen.rowText(30), "next");
}

TEST(PromptedInput, ReaderTakesOnlyTheFirstValue) {
    Fixture f("12,34\n56\n");
    // The ",34" is dropped with its line and does not become the answer to the next question.
    EXPECT_EQ(f.screen.askNumber("A "), 12.0f);
    EXPECT_EQ(f.screen.askNumber("B "), 56.0f);
}

// The program's own questions: Enter alone takes the value the prompt
// shows, and where it shows none is refused; an answer that is not one
// finite number is refused in one line and the question asked again, as is
// a number the caller refuses; Escape leaves, even with text typed. The
// original reader beside it still takes "1,5" as 1 and Enter alone as 0.
TEST(PromptedInput, ProgramsOwnQuestionsReadTheWholeAnswer) {
    // The caller's check returns an empty string to accept a value, otherwise the line to show. It
    // is asked only after the test for a finite number: nan and inf would fail it too, yet they
    // get the "Please type a number" line.
    const auto belowHundred = [](double v) { return v < 100 ? std::string() : std::string(" Less than 100, please."); };
    struct Case {
        const char* keys;
        std::optional<double> shown;
        std::optional<double> value;  // nothing: Escape
        const char* screen;           // the rows, each ended by a line feed
    } cases[] = {
        {"\n", 13, 13, "Q?\n"},
        {"  \n", 13, 13, "Q?\n"},
        {"1,5\n12abc\nnan\ninf\n2\n", 13, 2,
         "Q? 1,5\n Please type a number, or press Enter alone for the value shown.\nQ? 12abc\n"
         " Please type a number, or press Enter alone for the value shown.\nQ? nan\n"
         " Please type a number, or press Enter alone for the value shown.\nQ? inf\n"
         " Please type a number, or press Enter alone for the value shown.\nQ? 2\n"},
        {"\n1e308\n-4.5\n", std::nullopt, -4.5,
         "Q?\n Please type a number.\nQ? 1e308\n Less than 100, please.\nQ? -4.5\n"},
        {"{ESC}", 13, std::nullopt, "Q?\n"},
        {"12{ESC}", 13, std::nullopt, "Q? 12\n"},
        {"x\n{ESC}", std::nullopt, std::nullopt, "Q? x\n Please type a number.\nQ?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Fixture f(c.keys);
        std::optional<double> value;
        ASSERT_NO_THROW(value = f.screen.askValue("Q? ", c.shown, belowHundred));
        EXPECT_EQ(value, c.value);
        std::string rows;
        // Collects rows down to the first empty one, which works because questions and refusals
        // follow each other from row 1 without a gap.
        for (int r = 1; r <= 30 && !f.screen.rowText(r).empty(); ++r) rows += f.screen.rowText(r) + "\n";
        EXPECT_EQ(rows, std::string(c.screen));
    }
    Fixture original("1,5\n\n");
    EXPECT_EQ(original.screen.askNumber("A "), 1.0f);
    EXPECT_EQ(original.screen.askNumber("B "), 0.0f);
}

TEST(Keys, WaitingForAKeyTheScriptDoesNotHaveEndsTheRun) {
    Fixture f("x");
    EXPECT_EQ(f.screen.waitKey(), "x");
    // Polling an empty script returns an empty key, while waiting on it throws.
    EXPECT_EQ(f.screen.pollKey(), "");
    EXPECT_THROW(f.screen.waitKey(), KeysExhausted);
}


// The close button's question, over a prompt answered on the bottom row: the
// row under the question (prompt, typed digits, edit-position mark) comes
// back pixel for pixel, and the answer goes on being typed.
struct BottomRowAnswer {
    std::vector<std::string> rows;
    Framebuffer picture;
    std::string answer;
    bool exhausted = false;
};

BottomRowAnswer answerOnTheBottomRow(const std::string& keys) {
    Fixture f(keys);
    // Fills 29 rows so that the prompt lands on row 30, the row the close question uses.
    for (int i = 1; i <= 29; ++i) f.screen.print("row " + std::to_string(i));
    BottomRowAnswer out;
    try {
        // The exception ends only the input call; the fixture lives on outside the try block, so
        // rows and picture can still be read as they stood.
        f.screen.input("Enter Rear Element Diameter (inches):");
        out.answer = f.screen.inputBuffer();
    } catch (const KeysExhausted&) {
        out.exhausted = true;
    }
    for (int r = 1; r <= kRows; ++r) out.rows.push_back(f.screen.rowText(r));
    out.picture = f.screen.picture();
    return out;
}

TEST(CloseQuestion, StandsOnTheBottomRowAndNoOrEscapePutsTheRowBack) {
    const BottomRowAnswer typed = answerOnTheBottomRow("1.");
    ASSERT_TRUE(typed.exhausted);
    EXPECT_EQ(typed.rows[29], "Enter Rear Element Diameter (inches):1.");

    const BottomRowAnswer asked = answerOnTheBottomRow("1.{CLOSE}");
    EXPECT_EQ(asked.rows[29], "Quit TORVA? Anything not saved is lost. (Y/N)");
    EXPECT_EQ(std::vector<std::string>(asked.rows.begin(), asked.rows.end() - 1),
              std::vector<std::string>(typed.rows.begin(), typed.rows.end() - 1));

    // Other keys, and the close button again, leave the question standing.
    for (const char* answer : {"n", "N", "{ESC}", "x{F1}\n{CLOSE}n"}) {
        // The script ends right after the question is answered, so the run is again waiting for a
        // key of the answer, just as in the reference run.
        const BottomRowAnswer back = answerOnTheBottomRow(std::string("1.{CLOSE}") + answer);
        EXPECT_TRUE(back.exhausted) << answer;
        EXPECT_EQ(back.rows, typed.rows) << answer;
        EXPECT_TRUE(back.picture.pixels == typed.picture.pixels) << answer;
        // Typing 5 and Enter must give 1.5: none of the keys pressed at the question reach the
        // answer, and its Escape does not clear the "1." as it would in the editor.
        const BottomRowAnswer done = answerOnTheBottomRow(std::string("1.{CLOSE}") + answer + "5\n");
        EXPECT_EQ(done.answer, "1.5") << answer;
        EXPECT_TRUE(done.picture.pixels == answerOnTheBottomRow("1.5\n").picture.pixels) << answer;
    }
}

TEST(CloseQuestion, YesEndsTheProgram) {
    for (const char* answer : {"y", "Y", "q{F12}Y"}) {
        testing::TempDir dir;  // F12 writes a screenshot
        Fixture f(std::string("1.{CLOSE}") + answer + "5\n");
        // The exception leaves input() itself, so the 5 and Enter still in the script are not
        // used.
        EXPECT_THROW(f.screen.input("?"), ClosedByUser) << answer;
    }
}

// A backend with a desktop: it records the notes for the window's title
// and the text put on the clipboard. Keys are given as a list, so that the
// copy key, which no script names, can be among them.
class DesktopBackend : public Backend {
public:
    explicit DesktopBackend(std::vector<Key> keys) : keys_(std::move(keys)) {}
    // Hands over one key per call. Once the list is used up, a waiting call throws and a polling
    // call adds nothing.
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer&) override {
        if (next_ < keys_.size()) ring.push(keys_[next_++]);
        else if (wait) throw KeysExhausted{};
    }
    void showNote(const std::string& note) override { notes.push_back(note); }
    bool copyToClipboard(const std::string& text, std::string&) override {
        clipboard = text;
        return true;
    }
    std::vector<std::string> notes;
    std::string clipboard;

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
};

TEST(WindowKeys, ScreenshotAndCopyNeverReachAScreen) {
    testing::TempDir dir;
    const Key f12 = extendedKey(keycode::kF12), copy = extendedKey(keycode::kCopy);
    // Waiting passes over the first F12 and copy and returns a; the poll then handles the second
    // copy and F12. That makes four notes and two screenshot files.
    DesktopBackend backend({f12, copy, Key(1, 'a'), copy, f12});
    Screen screen(backend);
    screen.setColours(15, 9);
    screen.clear();
    screen.print("caf\xE9 table   ");
    screen.locate(30, 1);
    screen.print("last row", false);
    EXPECT_EQ(screen.waitKey(), "a");
    EXPECT_EQ(screen.pollKey(), "");  // the copy and F12 after it are taken, nothing is left
    ASSERT_EQ(backend.notes.size(), 4u);
    EXPECT_TRUE(backend.notes[0].starts_with("saved torva-") && backend.notes[0].ends_with(".png")) << backend.notes[0];
    EXPECT_EQ(backend.notes[1], "screen text copied");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
    // The 30 rows in UTF-8, trailing blanks removed, one line feed each.
    EXPECT_EQ(backend.clipboard, "caf\u00e9 table\n" + std::string(28, '\n') + "last row\n");
    EXPECT_EQ(backend.clipboard, screen.text());
}

TEST(WindowKeys, AScreenshotThatCannotBeSavedIsNoted) {
    testing::TempDir dir;
    std::filesystem::create_directory("gone");
    // Removing the folder while the process stands in it leaves no place to create a file, so the
    // save fails with "No such file or directory".
    std::filesystem::current_path("gone");
    std::filesystem::remove(dir.path() / "gone");
    DesktopBackend backend({extendedKey(keycode::kF12), Key(1, 'a')});
    Screen screen(backend);
    // The failed save is only noted; the key after it still arrives.
    EXPECT_EQ(screen.waitKey(), "a");
    ASSERT_EQ(backend.notes.size(), 1u);
    EXPECT_TRUE(backend.notes[0].starts_with("could not save torva-")) << backend.notes[0];
    EXPECT_TRUE(backend.notes[0].ends_with(".png: No such file or directory")) << backend.notes[0];
}

TEST(Drawing, LinesIncludeBothEndsAndCirclesAreRound) {
    Fixture f;
    f.screen.line(10, 10, 20, 10);
    EXPECT_EQ(f.screen.picture().at(10, 10), 15);
    EXPECT_EQ(f.screen.picture().at(20, 10), 15);
    EXPECT_EQ(f.screen.picture().at(21, 10), 9);
    f.screen.circle(100, 100, 10);
    for (auto [x, y] : {std::pair{110, 100}, {90, 100}, {100, 110}, {100, 90}})
        EXPECT_EQ(f.screen.picture().at(x, y), 15) << x << "," << y;
    EXPECT_EQ(f.screen.picture().at(100, 100), 9);
    // Far-off end points are clipped, not walked.
    f.screen.line(-2000000000, 200, 2000000000, 200);
    // The end points lie 4,000,000,000 apart, more than a 32-bit int can hold, and the visible
    // part must still reach both edges of the picture.
    EXPECT_EQ(f.screen.picture().at(0, 200), 15);
    EXPECT_EQ(f.screen.picture().at(639, 200), 15);
}

}  // namespace
}  // namespace torva
