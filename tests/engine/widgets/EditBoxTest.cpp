// The one-line text field: typing within its length and filters, moving the caret, Enter,
// focus by clicks, the blinking caret and what it draws.
#include "engine/widgets/EditBox.h"

#include "WidgetTestSupport.h"
#include "engine/draw/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Key codes share one number range with the characters a box is sent, and these lie below the
// space character, 32. Enter is also tested as code 10.
constexpr int kKeyLeft = 3;
constexpr int kKeyRight = 4;
constexpr int kDelete = 7;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kHome = 16;
constexpr int kEnd = 17;

class EditBoxTest : public CWidgetTest {
protected:
    // The box stands at (100, 100) and draws into the back buffer. With no text given it starts
    // empty; either way the caret begins at 0.
    std::unique_ptr<CEditBox> MakeBox(int maxLength, const char* text = nullptr, int width = 200) {
        return std::make_unique<CEditBox>(100, 100, width, maxLength, &g_font14, g_backBuffer, text);
    }
    // Expects 3 for every key, even one that changes nothing, because a focused box consumes keys
    // it ignores. An unfocused box returns 0, so tests of that case call SendKey directly.
    static void Type(CEditBox& box, const std::vector<int>& keys) {
        for (const int key : keys) EXPECT_EQ(SendKey(box, key), 3) << key;
    }
    static std::vector<int> Chars(const std::string& text) { return {text.begin(), text.end()}; }
};

TEST_F(EditBoxTest, KeysEditTheTextWithinItsLimitsAndFilters) {
    // The mode decides which of the box's two filters is switched on before typing; kPlain leaves
    // both off.
    enum EMode { kPlain, kFileName, kDigits };
    struct Case {
        const char* name;
        int maxLength;
        EMode mode;
        std::vector<int> keys;
        std::string text;
        int caret;
    };
    // Joins runs of characters and single key codes into one sequence, so a case reads in the
    // order the keys are pressed.
    auto typed = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> keys;
        for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
        return keys;
    };
    // The length stops at the first zero byte, so the case with a zero key has to list its codes
    // one by one.
    const auto C = [](const char* text) {
        return std::vector<int>(text, text + std::char_traits<char>::length(text));
    };
    // In the third case "abcd" and two lefts put the caret at 2; x goes in and makes "abxcd" with
    // the caret at 3. The text now has its five characters, so y is refused instead of pushing d
    // off the end.
    const Case cases[] = {
        {"typing", 10, kPlain, C("abc"), "abc", 3},
        {"a sixth character does not fit five", 5, kPlain, C("abcdef"), "abcde", 5},
        {"nothing goes in at the last place", 5, kPlain, typed({C("abcd"), {kKeyLeft, kKeyLeft}, C("xy")}), "abxcd",
         3},
        {"a file name takes no full stop", 10, kFileName, C("a.b"), "ab", 2},
        {"a file name takes no separators", 10, kFileName, C("a,/:;\\b"), "ab", 2},
        {"digits only", 10, kDigits, C("1a2-3"), "123", 3},
        {"left, then insert", 10, kPlain, typed({C("ac"), {kKeyLeft}, C("b")}), "abc", 2},
        {"home and end", 10, kPlain, typed({C("bc"), {kHome}, C("a"), {kEnd}, C("d")}), "abcd", 4},
        {"backspace", 10, kPlain, typed({C("abc"), {kBackspace, kBackspace}}), "a", 1},
        {"backspace at the start", 10, kPlain, typed({C("abc"), {kHome, kBackspace}}), "abc", 0},
        {"delete", 10, kPlain, typed({C("abc"), {kHome, kDelete}}), "bc", 0},
        {"delete at the end", 10, kPlain, typed({C("abc"), {kDelete}}), "abc", 3},
        {"right stops at the end", 10, kPlain, typed({C("ab"), {kHome, kKeyRight, kKeyRight, kKeyRight}}), "ab", 2},
        {"left stops at the start", 10, kPlain, typed({C("ab"), {kKeyLeft, kKeyLeft, kKeyLeft}}), "ab", 0},
        {"F1 is the character 255", 10, kPlain, {255}, "\xff", 1},
        {"page and function codes are no characters", 10, kPlain, {260, 261, 266, 267, 354, 346}, "", 0},
        {"pause is no character", 10, kPlain, {19}, "", 0},
        {"codes of the fonts and of other keys are ignored",
         10,
         kPlain,
         {-89, 1, 2, 5, 9, 14, 18, 27, 34, 37, 92, 124, 167},
         "",
         0},
        {"a zero byte would end the text", 10, kPlain, {'a', 0, 'b'}, "ab", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text, caret and filters belong to the box, so each case gets a new one.
        auto box = MakeBox(c.maxLength);
        box->SetFileNameMode(c.mode == kFileName);
        box->SetDigitsOnly(c.mode == kDigits);
        Type(*box, c.keys);
        EXPECT_EQ(box->GetText(), c.text);
        EXPECT_EQ(box->GetCaret(), c.caret);
        EXPECT_LE(static_cast<int>(box->GetText().size()), c.maxLength);
    }
}

TEST_F(EditBoxTest, EnterMarksTheTextOnlyWithTheCaretPastTheStart) {
    auto box = MakeBox(10, "abc");
    EXPECT_EQ(box->GetCaret(), 0);  // a given text leaves the caret at the start
    // The text is "abc" but the caret is at 0, and Enter looks at the caret, not at whether there
    // is text.
    Type(*box, {kEnter});
    EXPECT_FALSE(box->IsEntered());
    Type(*box, {kEnd, kEnter});
    EXPECT_TRUE(box->IsEntered());
    // The mark is taken away by hand here so that the next check sees only what the second Enter
    // code does.
    box->ClearEntered();
    Type(*box, {kHome, 10});
    EXPECT_FALSE(box->IsEntered());
    // One step right, to caret 1, is enough; the caret need not be at the end.
    Type(*box, {kKeyRight, 10});
    EXPECT_TRUE(box->IsEntered());
    box->Clear();
    EXPECT_EQ(box->GetText(), "");
    EXPECT_EQ(box->GetCaret(), 0);
    EXPECT_FALSE(box->IsEntered());
}

TEST_F(EditBoxTest, GivenTextsAreCutToTheMaximumLength) {
    auto box = MakeBox(5, "abcdefghij");
    EXPECT_EQ(box->GetText(), "abcde");
    // Puts the caret at 5, so that the later, shorter text has to pull it back.
    Type(*box, {kEnd});
    box->SetText("much too long for it");
    // The cut is by characters, not words, so the space in fifth place stays.
    EXPECT_EQ(box->GetText(), "much ");
    box->SetText("xy");
    EXPECT_EQ(box->GetText(), "xy");
    EXPECT_EQ(box->GetCaret(), 2);  // kept within the shorter text
    Type(*box, Chars("z"));
    EXPECT_EQ(box->GetText(), "xyz");
    // A null text empties the box just as an empty one would.
    box->SetText(nullptr);
    EXPECT_EQ(box->GetText(), "");
}

TEST_F(EditBoxTest, ANewBoxHasTheFocusUntilAClickElsewhere) {
    auto box = MakeBox(10);
    EXPECT_TRUE(box->IsFocused());
    EXPECT_TRUE(box->IsCaretShown());
    // A release outside takes the focus away but returns 0, leaving the event free for other
    // widgets.
    EXPECT_EQ(Release(*box, 50, 50), 0);
    EXPECT_FALSE(box->IsFocused());
    EXPECT_EQ(SendKey(*box, 'a'), 0);
    EXPECT_EQ(box->GetText(), "");
    // Strictly inside: the edges do not count.
    EXPECT_EQ(Release(*box, 100, 105), 0);
    // The left edge is x = 100, so 101 is the first column that counts. The release gives the
    // focus back without a press before it.
    EXPECT_EQ(Release(*box, 101, 105), 3);
    EXPECT_TRUE(box->IsFocused());
    EXPECT_EQ(box->GetBottom(), 100 + g_font14.GetCellHeight());
}

TEST_F(EditBoxTest, TheCaretBlinksEveryTenthAnimationTick) {
    auto box = MakeBox(10);
    std::vector<bool> shown;
    for (int i = 0; i < 21; ++i) {
        CVQAnimTickEvent tick(1);
        box->HandleEvent(&tick);
        shown.push_back(box->IsCaretShown());
    }
    // Index i is tick i + 1: the caret shows for ticks 1 to 9, goes out on the 10th and comes back
    // on the 20th, which is index 19.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], i < 9 || i >= 19) << i;
}

TEST_F(EditBoxTest, TheViewFollowsTheCaretAlongATextWiderThanTheField) {
    auto box = MakeBox(100, nullptr, 40);
    Type(*box, Chars("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(box->GetViewStart(), 0);  // typing alone does not move the view
    Type(*box, {kEnd});
    const int start = box->GetViewStart();
    EXPECT_GT(start, 0);
    int width = 0;
    // A letter takes its glyph width and one pixel of spacing. The letters from the view start to
    // the end of the text must fit into the 40 pixels.
    for (int i = start; i < 26; ++i) width += g_font14.GetGlyphWidth(static_cast<unsigned char>('a' + i)) + 1;
    EXPECT_LE(width, 40);
    Type(*box, {kHome});
    EXPECT_EQ(box->GetViewStart(), 0);
    // Left past the view start pulls the view along.
    Type(*box, {kEnd});
    // Makes 28 - start presses from caret 26, ending two letters left of the old view start. With
    // a start of 20, that is 8 presses and caret 18.
    for (int i = 26; i > start - 2; --i) Type(*box, {kKeyLeft});
    EXPECT_EQ(box->GetViewStart(), box->GetCaret());
}

TEST_F(EditBoxTest, TheTextAndTheCaretAreDrawnIntoTheTarget) {
    // A black ground lets the white caret and the green text be told apart by exact colour.
    g_backBuffer->Fill(Argb(0, 0, 0));
    auto box = MakeBox(20, "ab");
    box->SetTextColour(CVideo::MapColour(0, 200, 0));
    Type(*box, {kEnd});
    box->Draw(0);
    // The caret stands directly after the text, so its column is the box's left plus the width of
    // "ab".
    const int caretX = 100 + g_font14.GetTextWidth("ab");
    EXPECT_EQ(Rgb(g_backBuffer, caretX, 100), RgbOf(255, 255, 255));
    // The probes at rows 100 and 111 are white and the one at row 112 is black, so the caret ends
    // at row 111; this one also shows it is at least two pixels wide.
    EXPECT_EQ(Rgb(g_backBuffer, caretX + 1, 100 + 14 - 3), RgbOf(255, 255, 255));
    EXPECT_EQ(Rgb(g_backBuffer, caretX, 100 + 14 - 2), RgbOf(0, 0, 0));
    int green = 0;
    for (int y = 100; y < 114; ++y)
        for (int x = 100; x < caretX; ++x)
            if (Rgb(g_backBuffer, x, y) == RgbOf(0, 200, 0)) ++green;
    // Any green pixel will do; the test does not depend on the shapes of the glyphs.
    EXPECT_GT(green, 0);
    // Without the focus no caret.
    g_backBuffer->Fill(Argb(0, 0, 0));
    // A release outside the box drops the focus, and the refill before it removed the caret drawn
    // earlier.
    Release(*box, 10, 10);
    box->Draw(0);
    EXPECT_EQ(Rgb(g_backBuffer, caretX, 100), RgbOf(0, 0, 0));
}

}  // namespace
