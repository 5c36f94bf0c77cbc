// The command block reader: the type keyword table, the word rules in their order, the action
// list's own keys and the reader's failures.
#include "CommandSupport.h"
#include "TriggerWorld.h"

#include "core/Keywords.h"
#include "scripted/Command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

class CommandReaderTest : public ::testing::Test {
protected:
    static CVQCommandList ReadList(const std::string& body) { return ReadCommandText<CVQCommandList>(body); }
    static CVQCommand ReadOne(const std::string& body) { return ReadCommandText<CVQCommand>(body); }
    // Returns the message of a parse failure, or an empty string when the text reads without one.
    // An expected message is never found in the empty string, so a missing failure fails the test
    // too. Exceptions of other kinds pass through.
    static std::string FailureOf(const std::string& body) {
        try {
            ReadOne(body);
        } catch (const CTriggerParseFailure& failure) {
            return failure.what();
        }
        return "";
    }

    CTriggerWorld m_world;
};

// The type keywords as the data gives them, one line per "type word".
const char* const kCommandKeywordTable =
#include "CommandKeywordTable.inc"
    ;

TEST_F(CommandReaderTest, TypeKeywordTableBothWays) {
    std::istringstream lines(kCommandKeywordTable);
    int type = 0;
    std::string word;
    std::set<int> seen;
    // Reading stops at the first pair that is not a number followed by a word, so a damaged table
    // would end the loop quietly; the count after the loop catches that.
    while (lines >> type >> word) {
        SCOPED_TRACE(word);
        EXPECT_EQ(CommandTypeFromKeyword(LookupKeywordId(word)), type);
        // Must stop the test on null, because the next line builds a std::string from the pointer.
        ASSERT_NE(CommandTypeKeyword(type), nullptr);
        EXPECT_EQ(std::string(CommandTypeKeyword(type)), word);
        EXPECT_EQ(ReadOne("type = " + word).type, type);
        seen.insert(type);
    }
    // The set counts a repeated type once, so this demands 282 different types, not just 282
    // lines.
    EXPECT_EQ(seen.size(), 282u);
    // Numbers without a keyword must give null, not an empty word.
    for (int none : {13, 66, 70, 79, 103, 242, 243, 292, 295}) EXPECT_EQ(CommandTypeKeyword(none), nullptr) << none;
}

TEST_F(CommandReaderTest, FailuresNameTheirCause) {
    struct SCase {
        const char* body;
        const char* message;
    };
    // An unknown word fails with the same message in which and in value; an unknown type and an
    // unknown key each have a message of their own.
    const SCase cases[] = {
        {"type = marsh", "Illegal Command Type"},
        {"type = vp kind = 3", "unknown lhs in command"},
        {"type = vp which = marsh", "Unrecognisable which or value"},
        {"type = vp value = forest", "Unrecognisable which or value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Only a part of the message is compared, so the reader may add further detail around it.
        EXPECT_NE(FailureOf(c.body).find(c.message), std::string::npos) << FailureOf(c.body);
    }
}

TEST_F(CommandReaderTest, WordRulesInOrder) {
    // The expected fields of one command after reading. Fields the text does not mention are
    // expected at 0 or empty.
    struct SCase {
        const char* body;
        int which;
        float value;
        int when;
        int where;
        uint8_t brigade;
        uint8_t category;
        const char* text;
    };
    // The type decides what a word means: supplies is 5 for resource but 8 for money. For speed,
    // land and naval set category 1, infantry and armor give a division type, and artillery sets
    // brigade. A name for remove_division goes into text, while a number stays in which. Fractions
    // are cut in which and where, so 12.5 becomes 12 and 2.9 becomes 2, but value keeps them.
    const SCase cases[] = {
        // A tag before the type still names its country.
        {"which = GER type = relation value = 12.5", 3, 12.5f, 0, 0, 0, 0, ""},
        {"type = relation which = 12.5 where = 2.9", 12, 0.0f, 0, 2, 0, 0, ""},
        {"type = resource which = supplies", 5, 0.0f, 0, 0, 0, 0, ""},
        {"type = money which = supplies", 8, 0.0f, 0, 0, 0, 0, ""},
        {"type = speed which = land value = 5", 0, 5.0f, 0, 0, 0, 1, ""},
        {"type = speed which = naval", 1, 0.0f, 0, 0, 0, 1, ""},
        {"type = speed which = infantry", 0, 0.0f, 0, 0, 0, 0, ""},
        {"type = speed which = armor", 5, 0.0f, 0, 0, 0, 0, ""},
        {"type = speed which = artillery", 1, 0.0f, 0, 0, 1, 0, ""},
        {"type = remove_division which = 4712 value = 3", 4712, 3.0f, 0, 0, 0, 0, ""},
        {"type = remove_division which = Guards", 0, 0.0f, 0, 0, 0, 0, "Guards"},
        {"type = setflag which = infantry", 0, 0.0f, 0, 0, 0, 0, "infantry"},
        {"type = convoy_prod_mod which = escorts", 1, 0.0f, 0, 0, 0, 0, ""},
        {"type = convoy_prod_mod which = transports", 0, 0.0f, 0, 0, 0, 0, ""},
        {"type = convoy_prod_mod which = anything", 2, 0.0f, 0, 0, 0, 0, ""},
        {"type = convoy_prod_mod which = 1", 1, 0.0f, 0, 0, 0, 0, ""},
        {"type = enable_task which = naval_strike", 17, 0.0f, 0, 0, 0, 0, ""},
        {"type = domestic which = free_market value = -1", 3, -1.0f, 0, 0, 0, 0, ""},
        {"type = add_leader_trait which = 7 value = panzer_leader", 7, 7.0f, 0, 0, 0, 0, ""},
        {"type = new_model which = infantry value = 2 when = on_upgrade where = relative", 0, 2.0f, 1, 1, 0, 0, ""},
        {"type = add_prov_resource which = 5 where = rare_materials", 5, 0.0f, 0, 3, 0, 0, ""},
        {"type = construct which = ic", 1, 0.0f, 0, 0, 0, 0, ""},
        {"type = peace which = GER value = now", 3, 0.0f, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const CVQCommand command = ReadOne(c.body);
        EXPECT_EQ(command.which, c.which);
        // The parsed copies must equal the working fields directly after reading, so that the
        // values as read are still known if the working ones change.
        EXPECT_EQ(command.parsedWhich, c.which);
        EXPECT_FLOAT_EQ(command.value, c.value);
        EXPECT_FLOAT_EQ(command.parsedValue, c.value);
        EXPECT_EQ(command.when, c.when);
        EXPECT_EQ(command.where, c.where);
        EXPECT_EQ(command.parsedWhere, c.where);
        EXPECT_EQ(command.brigade, c.brigade);
        EXPECT_EQ(command.category, c.category);
        EXPECT_EQ(command.text, c.text);
    }
}

TEST_F(CommandReaderTest, TypeAndTokens) {
    // A block without a type is not a failure; the type stays at -1.
    const CVQCommand none = ReadOne("value = 3");
    EXPECT_EQ(none.type, -1);
    const CVQCommand defence = ReadOne("type = plains_defense which = infantry");
    EXPECT_EQ(defence.type, 205);
    // The tokens keep the keyword ids of the words as written, beside the numbers they were turned
    // into. A key that is absent leaves its token at 0, as value does here.
    EXPECT_EQ(defence.typeToken, LookupKeywordId("plains_defense"));
    EXPECT_EQ(defence.whichToken, LookupKeywordId("infantry"));
    EXPECT_EQ(defence.valueToken, 0);
    EXPECT_EQ(ReadOne("type = plains_attack").type, 190);
}

TEST_F(CommandReaderTest, LongWordKeepsTheField) {
    // Far longer than an ordinary flag name. The read must succeed and keep the first kMaxText
    // characters, and the expected text is cut by that same constant.
    const std::string word(600, 'f');
    const CVQCommand command = ReadOne("type = setflag which = " + word);
    EXPECT_EQ(command.text, word.substr(0, CVQCommand::kMaxText));
}

TEST_F(CommandReaderTest, ActionCaptionChanceAndCommands) {
    // The caption is looked up by the name, so the key must be stored before the list is read. A
    // name without a stored text, as in the second list, is itself the caption.
    g_text.Store("ACTION_OK", "Agreed");
    const CVQCommandList list = ReadList(
        "name = ACTION_OK ai_chance = 70 command = { type = vp value = 5 } command = { type = dissent value = 2 }");
    EXPECT_EQ(list.caption, "Agreed");
    EXPECT_EQ(list.aiChance, 70);
    ASSERT_EQ(list.commands.size(), 2u);
    // The commands keep the order of the text: vp is 12 and dissent is 52.
    EXPECT_EQ(list.commands[0]->type, 12);
    EXPECT_EQ(list.commands[1]->type, 52);

    const CVQCommandList plain = ReadList("name = \"Refuse them\"");
    EXPECT_EQ(plain.caption, "Refuse them");
    // Without ai_chance the value is -1, which tells "not given" apart from a chance of 0.
    EXPECT_EQ(plain.aiChance, -1);

    // A second read appends.
    CVQCommandList twice;
    // Each pass uses a new reader but the same list. Parse does not empty the commands first, so
    // one command read twice makes two. The closing brace is written out here because the text
    // does not go through ReadCommandText.
    for (int i = 0; i < 2; ++i) {
        CScriptReader reader;
        reader.OpenText("command = { type = vp } }", "events.txt");
        twice.Parse(reader);
    }
    EXPECT_EQ(twice.commands.size(), 2u);
}

}  // namespace
