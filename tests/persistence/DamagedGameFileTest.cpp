// Damaged game files are reported where they are damaged, and none sets the program off its
// tracks: a value the reader cannot take gets a line of the parsing-error report with its file
// line, a file that cannot start a game is refused.
#include "SavedGameSession.h"

namespace {

class DamagedGameFileTest : public SaveRoundTripTest {
protected:
    void SetUp() override {
        SaveRoundTripTest::SetUp();
        CloseLogFiles();
        OpenParsingErrorLog();
    }
};

TEST_F(DamagedGameFileTest, DamagedValuesAreReportedAtTheirLines) {
    const std::string sample = Sample();
    struct SCase {
        const char* name;
        SDamagedText damaged;
        const char* report;  // in the new report rows, the error lines or the fatal error
        bool refused;        // no game starts on it
    };
    std::string deep = "globaldata = { flags = ";
    for (int level = 0; level < 20000; ++level) deep += "{ a = ";
    const SCase cases[] = {
        {"empty file", {"", 0}, "empty", true},
        {"money not a number", Damage(sample, "\tmoney = 105", "\tmoney = nan"), "number", false},
        {"money infinite", Damage(sample, "\tmoney = 105", "\tmoney = inf"), "number", false},
        {"money a block", Damage(sample, "\tmoney = 105", "\tmoney = { }"), "number", false},
        {"capital beyond the map", Damage(sample, "\tcapital = 1805", "\tcapital = 99999"), "capital", false},
        {"leader skill out of range", Damage(sample, "\t\t\tskill = 4", "\t\t\tskill = 99"), "skill", false},
        {"header month out of range",
         Damage(sample, "\tstartdate = { year = 1936 month = january day = 0", "\tstartdate = { year = 1936 month = 40 day = 0"),
         "date field out of range", false},
        {"division of no type", Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" type = dragon"), "dragon", false},
        {"division strength a word",
         Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" strength = \"strong\" type = armor"), "number",
         false},
        {"unknown key in a building",
         Damage(sample, "\tic = 2", "\tic = { size = 2 colour = red }"), "building block",
         false},
        {"unknown key in a province", Damage(sample, "\tid = 410\n\tic = 2", "\tid = 410\n\tdragons = 2"), "dragons", false},
        {"army name longer than a token",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"" + std::string(600, 'W') + "\""), "511", false},
        {"last brace missing", {sample.substr(0, sample.rfind('}')), 0}, "The file ends inside", false},
        {"deep nesting", {sample + deep, 0}, "The file ends inside", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.damaged.line, 0) << "the damage finds its place";
        const SOutcome outcome = LoadText(c.damaged.text);
        const std::string all = outcome.reported + outcome.fatal;
        EXPECT_NE(all.find(c.report), std::string::npos) << all;
        EXPECT_EQ(outcome.started, !c.refused && outcome.fatal.empty()) << all;
        if (c.damaged.line > 0 && outcome.fatal.empty()) {
            EXPECT_NE(outcome.reported.find("\t" + std::to_string(c.damaged.line) + "\t"), std::string::npos)
                << "the report names line " << c.damaged.line << ":\n" << outcome.reported;
        }
    }

}

}  // namespace
