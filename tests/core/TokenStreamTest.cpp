/*
 * Feeds short texts and temporary files to CTokenStream and compares the tokens, line numbers and
 * paths it reports with expected values. Most inputs go through Tokenize, which opens a string and
 * drains it by pairs of Peek and Next until the end token appears. The fixture builds the keyword
 * map before a test runs, because expected ids such as 12 for "convoy" depend on it. Option
 * directives also depend on the global settings pointer, and file tests on the global data root
 * and mod folder, so teardown puts these back. The last tests check how CToken formats numbers,
 * and how streams read real files.
 */
#include "core/TokenStream.h"

#include "core/ModFolder.h"
#include "platform/DataPath.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Pairs an id with an owned copy of the text. The defaulted equality compares both fields, and
// lets whole vectors of tokens be compared in one expectation.
struct SExpectedToken {
    int32_t id;
    std::string text;
    bool operator==(const SExpectedToken&) const = default;
};

// GoogleTest finds this operator when it prints a failed comparison, so a mismatch shows ids and
// texts instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const SExpectedToken& token) {
    return out << "{" << token.id << ", \"" << token.text << "\"}";
}

// Every token up to the end of input, as a reader sees them (Peek, then Next). The count is
// bounded so that a tokenizer that stops making progress fails instead of hanging.
std::vector<SExpectedToken> ReadAllTokens(CTokenStream& stream) {
    std::vector<SExpectedToken> tokens;
    for (int guard = 0; guard < 1000000; ++guard) {
        const CToken& token = stream.Peek();
        // The end token is not stored, so an empty input gives an empty vector.
        if (token.Is(kTokenEnd)) break;
        // The text becomes a std::string here, before Next moves the stream on, so the result does
        // not depend on what the reference shows later. It is read as a C string, so a token with
        // a NUL byte in it is recorded only up to that byte.
        tokens.push_back({token.GetId(), token.GetText()});
        EXPECT_EQ(stream.Next(), 1);
    }
    return tokens;
}

std::vector<SExpectedToken> Tokenize(const std::string& text) {
    CTokenStream stream;
    stream.OpenText(text, "test.txt");
    return ReadAllTokens(stream);
}

class TokenStreamTest : public ::testing::Test {
protected:
    // The keyword map has to exist before tokens are read: the tables expect "yes" as 290 but the
    // quoted "yes" as a plain word.
    void SetUp() override { BuildKeywordMap(); }
    // The option test points g_settings at a local object. Clearing it here keeps a later test
    // from reading a destroyed object, even if the test left early.
    void TearDown() override { g_settings = nullptr; }
};

constexpr int32_t W = kTokenWord;
constexpr int32_t N = kTokenNumber;

TEST_F(TokenStreamTest, TurnsBytesIntoTokens) {
    // Both long inputs exceed the 511 characters a token keeps. The 89 surplus characters must be
    // swallowed, not returned as a second token, which the "next" after them shows.
    const std::string long600(600, 'w');
    const std::string long511(511, 'w');
    // Some literals are split, as in "\xA4" "ELSE", because a hex escape takes every hex digit
    // that follows and would swallow the E. The NUL case passes its length of 6, since a
    // std::string built from the bare literal would stop after "a".
    const struct Case {
        const char* name;
        std::string input;
        std::vector<SExpectedToken> tokens;
    } kCases[] = {
        {"assignment without blanks", "a=b", {{W, "a"}, {1, "="}, {W, "b"}}},
        {"punctuation", "{}(),= ", {{3, "{"}, {4, "}"}, {5, "("}, {6, ")"}, {8, ","}, {1, "="}}},
        {"comment after a word", "abc#def ghi\nxyz", {{W, "abc"}, {W, "xyz"}}},
        {"three comment characters", "! one\n# two\n; three\nend", {{W, "end"}}},
        {"comment at the end", "a ;no line end", {{W, "a"}}},
        {"numbers", "-12.5 7 ... 4-5 - 1.2.3", {{N, "-12.5"}, {N, "7"}, {N, "..."}, {N, "4-5"}, {N, "-"}, {N, "1.2.3"}}},
        {"words that look like numbers", "+5 1e5 12a", {{W, "+5"}, {W, "1e5"}, {W, "12a"}}},
        {"keywords in any case", "Convoy CONVOY convoy", {{12, "Convoy"}, {12, "CONVOY"}, {12, "convoy"}}},
        {"quoted keyword is a word", "\"yes\" yes no", {{W, "yes"}, {290, "yes"}, {291, "no"}}},
        {"quoted text keeps blanks and delimiters", "\"a = { b }\"x", {{W, "a = { b }"}, {kKeywordX, "x"}}},
        {"quoted text over lines", "\"one\ntwo\" x", {{W, "one\ntwo"}, {kKeywordX, "x"}}},
        {"quoted text left open", "a \"rest of\nthe file", {{W, "a"}, {W, "rest of\nthe file"}}},
        {"CR LF inside quotes is LF", "\"a\r\nb\"", {{W, "a\nb"}}},
        {"lone CR inside quotes stays", "\"a\rb\"", {{W, "a\rb"}}},
        {"CR LF between tokens", "a\r\nb\r\n", {{W, "a"}, {W, "b"}}},
        {"empty quotes", "\"\"", {{W, ""}}},
        {"word at the very end", "key = other", {{W, "key"}, {1, "="}, {W, "other"}}},
        {"number at the very end", "x = 12", {{468, "x"}, {1, "="}, {N, "12"}}},
        {"delimiter ends a word", "tag{x}", {{279, "tag"}, {3, "{"}, {468, "x"}, {4, "}"}}},
        {"empty file", "", {}},
        {"white space only", " \t\r\n\v\f", {}},
        {"long word cut, rest consumed", long600 + " next", {{W, long511}, {W, "next"}}},
        {"long quoted text cut, rest consumed", "\"" + long600 + "\" next", {{W, long511}, {W, "next"}}},
        {"long word at the end", long600, {{W, long511}}},
        {"directive E skips to the next 0xA4", "a \xA4" "ELSE\nb c\xA4 d", {{W, "a"}, {W, "d"}}},
        {"directive with L second skips", "\xA4?L\nb\xA4" "d", {{W, "d"}}},
        {"other directive skips nothing", "\xA4ZZ\nb", {{W, "b"}}},
        {"0xA4 alone ends the input", "a \xA4\nb c", {{W, "a"}}},
        {"0xA4 with one character ends the input", "a \xA4X\nb", {{W, "a"}}},
        {"0xA4 with one character and CR LF ends the input", "a \xA4X\r\nb", {{W, "a"}}},
        {"directive at the end of the file", "a \xA4ZZ", {{W, "a"}}},
        {"skipped section never closed", "a \xA4" "ELSE\nb c", {{W, "a"}}},
        {"I without an option name ends the input", "a \xA4IF short\nb", {{W, "a"}}},
        {"long directive line cut, rest consumed", "\xA4ZZ" + std::string(9000, 'q') + "\nafter", {{W, "after"}}},
        {"NUL and high bytes are word bytes", std::string("a\0b \xFF\x85", 6), {{W, "a"}, {W, "\xFF\x85"}}},
    };
    // The case name is added to the message because the inputs hold control and high bytes that
    // are hard to recognise in a failure report.
    for (const Case& c : kCases) EXPECT_EQ(Tokenize(c.input), c.tokens) << c.name;
}

// Follows one directive through the three states an option can have: status 1 skips the section,
// while status 0 and an unlisted name let it be read.
TEST_F(TokenStreamTest, OptionDirectiveSkipsBySettingsStatus) {
    CSettings settings;
    // The stored names begin with a blank, as does the name cut from the directive line. The case
    // differs between " ruleA" and "RULEA" on purpose, since the match ignores it.
    settings.GetParseOptions().push_back({" ruleA", "", 1});
    settings.GetParseOptions().push_back({" ruleB", "", 0});
    // The name starts at the first blank at or after the eleventh character of the line.
    const std::string onA = "\xA4IFOPTION_1 RULEA\nskipped\xA4 kept";
    // With status 0 the text after the line is read, so the second 0xA4 opens a new directive
    // instead of closing a section. That is why " kept" is not expected as a token here.
    const std::string onB = "\xA4IFOPTION_1 ruleb\nread\xA4 kept";
    const std::string unknown = "\xA4IFOPTION_1 other\nread";

    // Without a settings object no option is set; the closing 0xA4 then starts a directive line
    // that the end of the file ends.
    EXPECT_EQ(Tokenize(onA), (std::vector<SExpectedToken>{{W, "skipped"}})) << "without settings object";
    // The same string that gave "skipped" a moment ago must now give "kept", so the pointer is
    // consulted while tokenizing and not once at startup.
    g_settings = &settings;
    EXPECT_EQ(Tokenize(onA), (std::vector<SExpectedToken>{{W, "kept"}}));
    EXPECT_EQ(Tokenize(onB), (std::vector<SExpectedToken>{{W, "read"}}));
    EXPECT_EQ(Tokenize(unknown), (std::vector<SExpectedToken>{{W, "read"}}));

    // The skip flag holds until the next directive; E turns it round.
    EXPECT_EQ(Tokenize("\xA4IFOPTION_1 ruleA\nno\xA4 still \xA4" "ELSE\nyes"),
              (std::vector<SExpectedToken>{{W, "still"}, {kKeywordYes, "yes"}}));
    // Without the settings object the status 1 of ruleA no longer counts, and the section is read
    // again.
    g_settings = nullptr;
    EXPECT_EQ(Tokenize("\xA4IFOPTION_1 ruleA\nread"), (std::vector<SExpectedToken>{{W, "read"}}));
}

// A bare 0xA4 ends the input although "b c d" still follows. Further calls must not resume behind
// it, so Next is repeated three times before Peek is checked.
TEST_F(TokenStreamTest, EndedInputStaysEnded) {
    CTokenStream stream;
    stream.OpenText("a \xA4\nb c d", "test.txt");
    EXPECT_EQ(stream.Next(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stream.Next(), 0);
    EXPECT_TRUE(stream.Peek().Is(kTokenEnd));
}

// Peek looks ahead without moving, so two calls in a row give the same token; Next makes that
// token the current one. Before the first Next the current token has the id kTokenNone.
TEST_F(TokenStreamTest, PeekAndNextPairUp) {
    CTokenStream stream;
    stream.OpenText("first second", "test.txt");
    EXPECT_EQ(stream.GetCurrent().GetId(), kTokenNone);
    EXPECT_STREQ(stream.Peek().GetText(), "first");
    EXPECT_STREQ(stream.Peek().GetText(), "first");
    EXPECT_EQ(stream.Next(), 1);
    EXPECT_STREQ(stream.GetCurrent().GetText(), "first");
    EXPECT_EQ(stream.Next(), 1);
    EXPECT_STREQ(stream.GetCurrent().GetText(), "second");
    EXPECT_EQ(stream.Next(), 0);
    // At the end only the id changes, so a caller must test the id: the text "second" alone would
    // look like one more word.
    const CToken& end = stream.Peek();
    EXPECT_EQ(end.GetId(), kTokenEnd);
    EXPECT_STREQ(end.GetText(), "second");  // the text is left as it was
    EXPECT_EQ(stream.Next(), 0);
    EXPECT_EQ(stream.Next(), 0);
}

// Peek comes before Next here, so the end has to be recognised by looking ahead, with no token
// ever read.
TEST_F(TokenStreamTest, EmptyInputPeeksEndAndNextGivesZero) {
    CTokenStream stream;
    stream.OpenText("", "test.txt");
    EXPECT_EQ(stream.Peek().GetId(), kTokenEnd);
    EXPECT_EQ(stream.Next(), 0);
}

// The line number depends on how far the stream has read, not on where the token began. After "a"
// in "a\nb" the line end is already consumed and the number is 2, but in "a}\nb" the brace stops
// the reading and it stays 1.
TEST_F(TokenStreamTest, CountsLinesAsReadersReportThem) {
    const struct Case {
        const char* name;
        std::string input;
        int reads;
        int line;
    } kCases[] = {
        {"fresh stream", "a", 0, 1},
        {"first line", "a b", 1, 1},
        {"after a comment line", "# comment\nx", 1, 2},
        {"white space after a word is consumed", "a\nb", 1, 2},
        {"delimiter after a word is not", "a}\nb", 1, 1},
        {"line ends inside quotes are not counted", "\"one\ntwo\nthree\" x", 2, 1},
        {"CR LF counts once", "a\r\n\r\nb", 2, 3},
        {"CR LF after a word ends its line at once", "a\r\nb", 1, 2},
        {"as does LF", "a\nb", 1, 2},
        {"CR LF after a number too", "12\r\n", 1, 2},
        {"a lone CR is white space, no line end", "a\rb", 1, 1},
        {"directive line and skipped section",
         "\xA4"
         "ELSE\nskip\nskip\xA4 x",
         1, 3},
    };
    for (const Case& c : kCases) {
        CTokenStream stream;
        stream.OpenText(c.input, "test.txt");
        // A failed read ends the test, since the line number after fewer reads than planned would
        // say nothing about the case.
        for (int i = 0; i < c.reads; ++i) ASSERT_EQ(stream.Next(), 1) << c.name;
        EXPECT_EQ(stream.GetLineNumber(), c.line) << c.name;
    }
}

TEST_F(TokenStreamTest, ClassifiesCharactersAndWords) {
    EXPECT_EQ(CTokenStream::ClassifyChar('='), 1);
    EXPECT_EQ(CTokenStream::ClassifyChar('"'), 2);
    EXPECT_EQ(CTokenStream::ClassifyChar('!'), 9);
    EXPECT_EQ(CTokenStream::ClassifyChar(';'), 9);
    EXPECT_EQ(CTokenStream::ClassifyChar(0xA4), 10);
    EXPECT_EQ(CTokenStream::ClassifyChar('a'), 0);
    // A blank gets the same class 0 as a letter, so this class alone cannot tell white space from
    // word characters.
    EXPECT_EQ(CTokenStream::ClassifyChar(' '), 0);
    EXPECT_EQ(CTokenStream::ClassifyWord("ID"), kKeywordId);
    EXPECT_EQ(CTokenStream::ClassifyWord("-3"), kTokenNumber);
    // A keyword must match as a whole: "x" is one, but "x1" is an ordinary word.
    EXPECT_EQ(CTokenStream::ClassifyWord("x1"), kTokenWord);
}

TEST_F(TokenStreamTest, TokenSettersFormatTheirValues) {
    CToken token;
    token.SetInteger(-42);
    EXPECT_EQ(token.GetId(), kTokenNumber);
    EXPECT_STREQ(token.GetText(), "-42");
    token.SetFloat(2.5f);
    EXPECT_EQ(token.GetId(), kTokenFloat);
    EXPECT_STREQ(token.GetText(), "2.5000");
    // Four decimals where they read back as the same value, else as many more as it takes.
    const struct FloatCase {
        float value;
        // For 995.68536f four decimals would give 995.6854, which reads back as a neighbouring
        // float, so a fifth is needed. 0.2f already survives with four and keeps its trailing
        // zeros.
        const char* text;
    } floats[] = {{0.2f, "0.2000"}, {-3.0f, "-3.0000"}, {995.68536f, "995.68536"}, {1.0f / 3.0f, "0.33333334"},
                  {1.0e-6f, "0.000001"}};
    for (const FloatCase& c : floats) {
        token.SetFloat(c.value);
        EXPECT_STREQ(token.GetText(), c.text);
        EXPECT_EQ(std::strtof(token.GetText(), nullptr), c.value) << c.text;
    }
    token.SetBool(true);
    EXPECT_TRUE(token.Is(kTokenBool));
    EXPECT_STREQ(token.GetText(), "yes");
    token.SetBool(false);
    EXPECT_STREQ(token.GetText(), "no");
    // The setter cuts at the same 511 characters as the tokenizer does.
    token.Set(kTokenWord, std::string(700, 'z'));
    EXPECT_EQ(std::string(token.GetText()), std::string(511, 'z'));
}

// Every float, from the smallest to the largest and of every sign, prints as "%.*f" does with the
// fewest decimals, at least four, that read back as the same float; what is no number prints as
// "%.4f" prints it.
TEST_F(TokenStreamTest, FloatsPrintAsPrintfWithTheFewestDecimalsThatReadBack) {
    CToken token;
    char expected[CToken::kTextSize];
    // The counter has 64 bits because a 32-bit one would wrap round before exceeding 0xFFFFFFFF
    // and the loop would not end. The odd step takes roughly 65,000 samples, varying the low bits
    // of the mantissa as well as sign and exponent.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65521) {
        const auto pattern = static_cast<uint32_t>(bits);
        float value;
        // Copying the bytes reinterprets the pattern as a float without breaking the aliasing
        // rules.
        std::memcpy(&value, &pattern, sizeof value);
        token.SetFloat(value);
        const char* dot = std::strchr(token.GetText(), '.');
        // Infinities and NaN print without a decimal point, so they must be handled before the
        // assertion that a dot was found.
        if (!std::isfinite(value)) {
            std::snprintf(expected, sizeof expected, "%.4f", static_cast<double>(value));
            EXPECT_STREQ(token.GetText(), expected);
            continue;
        }
        ASSERT_NE(dot, nullptr) << token.GetText();
        // The number of decimals is taken from the printed text itself, then printf with that
        // precision serves as the reference for every digit.
        const int decimals = static_cast<int>(std::strlen(dot + 1));
        std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
        ASSERT_STREQ(token.GetText(), expected);
        EXPECT_LE(decimals, 60) << expected;
        if (decimals == 60) continue;  // the very smallest read back as 0
        EXPECT_EQ(static_cast<float>(std::strtod(expected, nullptr)), value) << expected;
        // One decimal fewer must read back as a different float, which proves the count is the
        // smallest possible. Four is the lower bound, so there is nothing to try below it.
        if (decimals > 4) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals - 1, static_cast<double>(value));
            EXPECT_NE(static_cast<float>(std::strtod(expected, nullptr)), value) << expected;
        }
    }
}

// Streams over real files: the mod folder, the path limit and reads across buffer refills.
class TokenStreamFileTest : public TokenStreamTest {
protected:
    void SetUp() override {
        TokenStreamTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite name, test name and process id together keep test processes running side by side
        // out of each other's folders.
        m_root = fs::temp_directory_path() / (std::string("vq_tokens_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "db");
        SetDataRoot(m_root);
    }
    // The globals are reset before the folder is removed, so they do not go on naming a deleted
    // place.
    void TearDown() override {
        g_modFolder.clear();
        SetDataRoot({});
        fs::remove_all(m_root);
        TokenStreamTest::TearDown();
    }
    void Write(const fs::path& relative, const std::string& text) {
        fs::create_directories((m_root / relative).parent_path());
        // Binary mode keeps CR LF as written. The temporary stream closes at the end of the
        // statement, so the file is complete when a test opens it.
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    fs::path m_root;
};

TEST_F(TokenStreamFileTest, OpensUnderTheModFolderFirst) {
    Write("db/rules.txt", "plain");
    Write("MyMod/db/rules.txt", "modded");
    CTokenStream stream;
    ASSERT_TRUE(stream.Open("db\\rules.txt", "r"));
    EXPECT_STREQ(stream.Peek().GetText(), "plain");
    EXPECT_STREQ(stream.GetPath(), "db\\rules.txt");

    g_modFolder = "MyMod";
    // The file on disk is "db/rules.txt", so the lookup must ignore case and accept backslashes.
    // GetPath keeps the caller's spelling behind the mod's name.
    ASSERT_TRUE(stream.Open("DB\\Rules.txt", "r"));
    EXPECT_STREQ(stream.Peek().GetText(), "modded");
    EXPECT_STREQ(stream.GetPath(), "MyMod\\DB\\Rules.txt");

    // No folder of this name exists, so the stream falls back to the plain file, and the reported
    // path carries no mod prefix.
    g_modFolder = "OtherMod";
    ASSERT_TRUE(stream.Open("db\\rules.txt", "r"));
    EXPECT_STREQ(stream.Peek().GetText(), "plain");
    EXPECT_STREQ(stream.GetPath(), "db\\rules.txt");
}

TEST_F(TokenStreamFileTest, MissingFileReadsAsEmpty) {
    CTokenStream stream;
    EXPECT_FALSE(stream.Open("db\\missing.txt", "r"));
    EXPECT_EQ(stream.Peek().GetId(), kTokenEnd);
    EXPECT_EQ(stream.Next(), 0);
}

TEST_F(TokenStreamFileTest, RefusesPathsLongerThanTheFormatAllows) {
    const std::string folder(200, 'f');
    const std::string file = std::string(51, 'n') + ".txt";  // 200 + 1 + 55 = 256 characters
    // The file really exists, so the refusal below can only come from the length of its path.
    Write(fs::path(folder) / file, "content");
    const std::string gamePath = folder + "\\" + file;
    ASSERT_EQ(gamePath.size(), 256u);
    CTokenStream stream;
    EXPECT_FALSE(stream.Open(gamePath.c_str(), "r"));
    EXPECT_EQ(stream.Peek().GetId(), kTokenEnd);
    EXPECT_LE(std::string(stream.GetPath()).size(), 255u);

    // One character less gives 200 + 1 + 54 = 255, the longest path that is accepted.
    const std::string shorter = folder + "\\" + std::string(50, 'n') + ".txt";
    Write(fs::path(folder) / (std::string(50, 'n') + ".txt"), "content");
    ASSERT_TRUE(stream.Open(shorter.c_str(), "r"));
    EXPECT_STREQ(stream.Peek().GetText(), "content");
}

TEST_F(TokenStreamFileTest, ReadsAcrossBufferRefills) {
    // A quoted text whose CR LF straddles the 64 KiB read buffer, then many small tokens.
    std::string text(65533, ' ');
    text += "\"a\r\nb\"";
    // The quote sits at offset 65533 and "a" at 65534, so CR is the last byte of the first 65536
    // and LF the first byte of the next. Joining them needs state that outlives the refill.
    ASSERT_EQ(text.substr(65535, 2), "\r\n");
    for (int i = 0; i < 30000; ++i) text += "x = " + std::to_string(i) + "\r\n";
    text += "last";
    Write("db/big.txt", text);

    CTokenStream stream;
    ASSERT_TRUE(stream.Open("db\\big.txt", "r"));
    const std::vector<SExpectedToken> tokens = ReadAllTokens(stream);
    ASSERT_EQ(tokens.size(), 1u + 3u * 30000u + 1u);
    EXPECT_EQ(tokens[0], (SExpectedToken{W, "a\nb"}));
    EXPECT_EQ(tokens[1], (SExpectedToken{468, "x"}));
    EXPECT_EQ(tokens[3 * 29999 + 3], (SExpectedToken{N, "29999"}));
    EXPECT_EQ(tokens.back(), (SExpectedToken{W, "last"}));
    // The 30000 line ends between tokens raise the number from 1 to 30001; the one inside the
    // quotes does not count.
    EXPECT_EQ(stream.GetLineNumber(), 30001);
}

}  // namespace
