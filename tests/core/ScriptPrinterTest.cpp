/*
 * Checks how script trees print as text and that the printed text reads back. The fixture points
 * the data root at a temporary folder, and its Print helper writes one node to a file there and
 * answers the bytes, which the golden cases compare exactly, blanks and line ends included. A
 * second test prints a whole object and compares its tokens, and a third covers the error code of
 * a writer with no open file. Nodes start without references, so a test takes one before printing
 * and gives it back to free the tree.
 */
#include "core/ScriptPrinter.h"

#include "core/TokenStream.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "platform/DataPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

CLSymbol* Sym(int32_t key, CLScript* value) { return new CLSymbol(key, value); }
CLSymbol* Int(int32_t key, int32_t value) { return Sym(key, new CLInteger(value)); }

// Add takes the list's own reference to each element, so the caller hands over fresh nodes and
// frees the whole tree by releasing the list.
CLSList* List(std::initializer_list<CLScript*> elements) {
    auto* list = new CLSList;
    for (CLScript* element : elements) list->Add(element);
    return list;
}

// A list of four symbols whose first holds the given value.
CLSList* FourSymbols(CLScript* first) {
    // Four is the smallest count at which the cases below see a list spread over lines; three
    // symbols stay inline.
    return List({Sym(kKeywordName, first), Int(kKeywordX, 1), Int(kKeywordY, 2), Int(kKeywordId, 3)});
}

class ScriptPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep tests that run side by side out of each other's
        // folder.
        m_root = fs::temp_directory_path() / (std::string("vq_printer_") + info->name() + "_" + std::to_string(getpid()));
        // An interrupted run with the same process id may have left files here, so the folder
        // starts empty.
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        SetDataRoot(m_root);
    }
    void TearDown() override {
        SetDataRoot({});
        fs::remove_all(m_root);
    }

    // Prints the node at the depth into a file and answers the file's bytes. The node is
    // released afterwards.
    std::string Print(CLScript* node, int depth = 0) {
        // A fresh node has count 0. This reference makes the Release below bring it from 1 back to
        // 0, which deletes the tree.
        CLScript::AddRef(node);
        CScriptWriter writer;
        EXPECT_TRUE(writer.Open("out.txt"));
        EXPECT_EQ(node->Write(writer, depth), 0);
        // Closed before the file is read, so that buffered output has reached it.
        EXPECT_TRUE(writer.Close());
        CLScript::Release(node);
        // Binary mode, because the expected texts spell out each \r\n.
        std::ifstream in(m_root / "out.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
};

// The cases pin down when a list spreads over lines: it holds four symbols, starts with a symbol
// and sits at a depth below 3; the others stay on one line. Elements and the closing brace are
// both indented by depth + 1 tabs, so depth 2 gives three. In the nested case the fourth list sits
// at depth 3 and is therefore inline.
TEST_F(ScriptPrinterTest, PrintsGoldenTexts) {
    const struct Case {
        const char* name;
        // A builder instead of a node, so that a tree exists only while its case runs and Print
        // can free it.
        std::function<CLScript*()> build;
        int depth;
        std::string text;
    } kCases[] = {
        {"text symbol", [] { return Sym(kKeywordName, new CLString("Foo")); }, 0, "name = \"Foo\" "},
        {"integer", [] { return new CLInteger(-17); }, 0, "-17 "},
        {"float with four decimals", [] { return new CLFloat(2.5f); }, 0, "2.5000 "},
        {"booleans", [] { return List({new CLBool(true), new CLBool(false)}); }, 0, "{ yes no } "},
        {"keyword identifier", [] { return new CLIdentifier(12); }, 0, "convoy "},
        {"free word", [] { return new CLIdentifier("infantry_brigade"); }, 0, "infantry_brigade "},
        {"country identity prints its tag", [] { return new CLID(CVQID(3, 3)); }, 0, "GER "},
        {"unknown country prints MIN", [] { return new CLID(CVQID(3, 444)); }, 0, "MIN "},
        {"other identity", [] { return new CLID(CVQID(4, 100)); }, 0, "{ type = 4 id = 100 } "},
        {"quote inside a text becomes a single quote",
         [] { return new CLString("say \"hi\" now"); }, 0, "\"say 'hi' now\" "},
        {"four symbols spread",
         [] { return List({Int(kKeywordX, 1), Int(kKeywordY, 2), Sym(kKeywordName, new CLString("n")),
                           Sym(kKeywordTag, new CLIdentifier("GER"))}); },
         0, "{ \r\n\tx = 1 \r\n\ty = 2 \r\n\tname = \"n\" \r\n\ttag = GER \r\n\t} "},
        {"three symbols inline", [] { return List({Int(kKeywordX, 1), Int(kKeywordY, 2), Int(kKeywordId, 3)}); },
         0, "{ x = 1 y = 2 id = 3 } "},
        {"literal first stays inline",
         [] { return List({new CLInteger(1), Int(kKeywordX, 1), Int(kKeywordY, 2), Int(kKeywordId, 3)}); },
         0, "{ 1 x = 1 y = 2 id = 3 } "},
        {"spread list at depth 2 indents three tabs", [] { return FourSymbols(new CLInteger(0)); }, 2,
         "{ \r\n\t\t\tname = 0 \r\n\t\t\tx = 1 \r\n\t\t\ty = 2 \r\n\t\t\tid = 3 \r\n\t\t\t} "},
        {"depth 3 stays inline", [] { return FourSymbols(new CLInteger(0)); }, 3,
         "{ name = 0 x = 1 y = 2 id = 3 } "},
        {"nested lists", [] { return FourSymbols(FourSymbols(FourSymbols(FourSymbols(new CLInteger(0))))); }, 0,
         "{ \r\n"
         "\tname = { \r\n"
         "\t\tname = { \r\n"
         "\t\t\tname = { name = 0 x = 1 y = 2 id = 3 } \r\n"
         "\t\t\tx = 1 \r\n\t\t\ty = 2 \r\n\t\t\tid = 3 \r\n\t\t\t} \r\n"
         "\t\tx = 1 \r\n\t\ty = 2 \r\n\t\tid = 3 \r\n\t\t} \r\n"
         "\tx = 1 \r\n\ty = 2 \r\n\tid = 3 \r\n\t} "},
        {"point", [] { return List({Int(kKeywordX, 3), Int(kKeywordY, 7)}); }, 0, "{ x = 3 y = 7 } "},
        {"empty list", [] { return new CLSList; }, 0, "{ } "},
        {"assignment", [] { return new CLAssignment(new CLIdentifier(kKeywordTag), new CLInteger(4)); }, 0,
         "tag = 4 "},
        {"line end inside a text", [] { return new CLString("a\nb"); }, 0, "\"a\r\nb\" "},
    };
    for (const Case& c : kCases) EXPECT_EQ(Print(c.build(), c.depth), c.text) << c.name;
}

struct Tok {
    int32_t id;
    std::string text;
    // EXPECT_EQ on the token vectors needs this comparison, and the operator<< below makes a
    // mismatch readable.
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tok& token) {
    return out << "{" << token.id << ", \"" << token.text << "\"}";
}

// Everything the printer writes reads back through the tokenizer as the same values.
TEST_F(ScriptPrinterTest, PrintedTreeReadsBack) {
    // Some values change form on the way: double quotes come back as single ones, identity (3, 3)
    // as the word GER, identity (4712, 33) as a block of type and id, and the free word "name" as
    // keyword 244.
    CLSList* tree = List({
        Sym(kKeywordName, new CLString("Foo \"the\" Bar")),
        Int(kKeywordX, -12),
        Sym(kKeywordY, new CLFloat(0.125f)),
        Sym(kKeywordStatus, new CLBool(true)),
        Sym(kKeywordOption, new CLBool(false)),
        Sym(kKeywordTag, new CLID(CVQID(3, 3))),
        Sym(kKeywordId, new CLID(CVQID(4712, 33))),
        Sym(12, List({new CLInteger(1), new CLInteger(2), new CLInteger(3)})),
        Sym(kKeywordType, new CLIdentifier("name")),  // a free word that is a keyword
        Sym(kKeywordName, new CLString("two\nlines")),
    });
    CLScript::AddRef(tree);
    CScriptWriter writer;
    ASSERT_TRUE(writer.Open("save.txt"));
    EXPECT_EQ(writer.WriteTopLevelObject(kKeywordName, tree), 0);
    EXPECT_EQ(tree->GetRefCount(), 1);  // the writer released only its own reference
    ASSERT_TRUE(writer.Close());
    CLScript::Release(tree);

    CTokenStream stream;
    ASSERT_TRUE(stream.Open("save.txt", "r"));
    std::vector<Tok> tokens;
    while (!stream.Peek().Is(kTokenEnd)) {
        tokens.push_back({stream.Peek().GetId(), stream.Peek().GetText()});
        stream.Next();
    }
    const int32_t N = kTokenNumber, W = kTokenWord;
    // Keyword ids are written as numbers here, so a shifted keyword table also fails the test. The
    // outer name and brace come from WriteTopLevelObject, and the last brace closes that object.
    const std::vector<Tok> expected = {
        {244, "name"}, {1, "="}, {3, "{"},
        {244, "name"}, {1, "="}, {W, "Foo 'the' Bar"},
        {468, "x"}, {1, "="}, {N, "-12"},
        {469, "y"}, {1, "="}, {N, "0.1250"},
        {474, "status"}, {1, "="}, {290, "yes"},
        {643, "option"}, {1, "="}, {291, "no"},
        {279, "tag"}, {1, "="}, {W, "GER"},
        {1458, "id"}, {1, "="}, {3, "{"}, {348, "type"}, {1, "="}, {N, "4712"}, {1458, "id"}, {1, "="}, {N, "33"}, {4, "}"},
        {12, "convoy"}, {1, "="}, {3, "{"}, {N, "1"}, {N, "2"}, {N, "3"}, {4, "}"},
        {348, "type"}, {1, "="}, {244, "name"},
        {244, "name"}, {1, "="}, {W, "two\nlines"},
        {4, "}"},
    };
    EXPECT_EQ(tokens, expected);
    // 0.125 is exact in binary and fits into four decimals, so printing and parsing give back the
    // same float.
    EXPECT_EQ(ParseScriptFloat("0.1250"), 0.125f);
    EXPECT_EQ(ParseScriptInt("-12"), -12);
}

TEST_F(ScriptPrinterTest, PrintingWithoutAFileAnswersTheWriterError) {
    CScriptWriter writer;  // never opened
    CLScript* tree = FourSymbols(new CLString("x"));
    CLScript::AddRef(tree);
    EXPECT_EQ(tree->Write(writer, 0), -2);
    // Lives on the stack, so it is never released.
    CLScript bare(kScriptForwarded);
    EXPECT_EQ(bare.Write(writer, 0), 0);  // a bare node prints nothing, so nothing fails
    CLScript::Release(tree);
}

}  // namespace
