// Damaged game files are reported where they are damaged, and none sets the program off its
// tracks: a value the reader cannot take gets a line of the parsing-error report with its file
// line, a file that cannot start a game is refused.
#include "SavedGameSession.h"

#include "military/Unit.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Fixture for the tests on damaged files. Its tests damage a text, load it through the inherited
// helpers and judge the load by three things: the rows added to the parsing-error report, the
// fatal message, and whether a game started.
class DamagedGameFileTest : public SaveRoundTripTest {
protected:
    // Opening the report belongs to the set-up because the tests find out what a load complained
    // about by reading the report's text. It has to be open before the first load of a test body.
    void SetUp() override {
        SaveRoundTripTest::SetUp();
        // The logs are closed before the parsing-error report is opened, so opening it is the last
        // step and the test body begins with the report ready for rows.
        CloseLogFiles();
        OpenParsingErrorLog();
    }
};

// One row of the damage table: the text to load and the verdict its load must give. The rows are
// filled by position, so the order of the fields matters, and linesIn stands last so that a row
// whose report falls on the damaged line itself can leave it out.
struct SDamagedValueCase {
    // Shown as the trace of a failing check. Many cases share one test, so this text is what tells
    // which of them failed.
    const char* name;
    // The whole text to load together with the line of the damage. The test reads a negative line
    // as a damage that found no place in the sample, 0 as a case without a line to check, and a
    // positive line as the one the report is measured from.
    SDamagedText damaged;
    const char* report;  // in the new report rows, the error lines or the fatal error
    // True for a text that must not start a game. With false the game has to start despite the
    // damage, unless the load ended in a fatal error.
    bool refused;        // no game starts on it
    int linesIn = 0;     // the damage's report stands this many lines below its place
};

// The damaged variants of the sample save, each with what its load must report.
std::vector<SDamagedValueCase> DamagedValueCases(const std::string& sample) {
    // The text opens 20001 blocks, one for globaldata and 20000 in the loop, and closes none. Put
    // behind the sample, it requires the load to come back with an ordinary report of an
    // unfinished file even at this depth.
    std::string deep = "globaldata = { flags = ";
    for (int level = 0; level < 20000; ++level) deep += "{ a = ";
    // A 1 with 50 zeros, far above the largest float of about 3.4e38. It is written out in digits
    // because the table expects exponent forms such as 1e40 to be reported as no number at all,
    // while this one must get as far as the range check.
    const std::string huge = "1" + std::string(50, '0');
    // Lines count from 1, so a text with N line breaks ends on line N + 1. The case that appends
    // "\ncountry = ..." therefore has its second country on lastLine + 1.
    const int lastLine = 1 + static_cast<int>(std::count(sample.begin(), sample.end(), '\n'));
    // The damaged text, cut off right after the piece put in.
    const auto cutInside = [&sample](const std::string& what, const std::string& with) {
        // The piece is put in as for any other case, so the line of the damage is known before the
        // rest of the text is dropped.
        SDamagedText damaged = Damage(sample, what, with);
        // Keeps the text up to and including the inserted piece. The search takes the first match,
        // so the piece must be one that the sample does not already hold further up. A damage
        // without a place is left alone: the search could then yield npos, and adding the piece's
        // length to it would wrap round to a meaningless size.
        if (damaged.line > 0) damaged.text.resize(damaged.text.find(with) + with.size());
        return damaged;
    };
    // Each row gives the name, the damaged text, the words the load must report, whether the file
    // is refused, and how far below the damage the report stands. Damage within one line leaves
    // the last value at 0. One line break before the faulty part makes it 1, as with the second
    // globaldata, and the second of two added unit orders needs 2. The pattern "\tid = 410\n"
    // includes the line break so that it cannot match a longer number such as 4100. Rows with a
    // bare 0 as their line are checked for words and start only.
    return {
        {"empty file", {"", 0}, "empty", true},
        {"a file of NUL bytes", {std::string(4096, '\0'), 0}, "NUL byte on line 1", true},
        {"a NUL byte in a name", Damage(sample, "\tname = \"2nd Army\"", std::string("\tname = \"2nd") + '\0' + "Army\""),
         "NUL byte on line", true},
        {"money not a number", Damage(sample, "\tmoney = 105", "\tmoney = nan"), "number", false},
        {"money infinite", Damage(sample, "\tmoney = 105", "\tmoney = inf"), "number", false},
        {"money beyond the float range", Damage(sample, "\tmoney = 105", "\tmoney = " + huge), "outside its range",
         false},
        {"money a block", Damage(sample, "\tmoney = 105", "\tmoney = { }"), "number", false},
        {"supplies below nothing", Damage(sample, "\tsupplies = 210", "\tsupplies = -1"), "outside its range", false},
        {"oil in exponent form", Damage(sample, "\toil = 103", "\toil = 1e40"), "number", false},
        {"capital in exponent form", Damage(sample, "\tcapital = 1805", "\tcapital = 1e23"), "number", false},
        {"capital beyond the map", Damage(sample, "\tcapital = 1805", "\tcapital = 99999"), "capital", false},
        {"province industry not a number", Damage(sample, "\tic = 2", "\tic = nan"), "number", false},
        {"leader skill out of range", Damage(sample, "\t\t\tskill = 4", "\t\t\tskill = 99"), "skill", false},
        {"header month out of range",
         Damage(sample, "\tstartdate = { year = 1936 month = january day = 0", "\tstartdate = { year = 1936 month = 40 day = 0"),
         "date field out of range", false},
        {"header year below nothing",
         Damage(sample, "\tstartdate = { year = 1936 month = january day = 0", "\tstartdate = { year = -1 month = january day = 0"),
         "date field out of range", false},
        {"division of no type", Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" type = dragon"), "dragon", false},
        {"division strength a word",
         Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" strength = \"strong\" type = armor"), "number",
         false},
        {"division organisation below nothing",
         Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" organisation = -1 type = armor"),
         "outside its range", false},
        {"division experience in exponent form",
         Damage(sample, "\"1st Panzer\" type = armor", "\"1st Panzer\" experience = 1e40 type = armor"), "number",
         false},
        {"unknown key in a building",
         Damage(sample, "\tic = 2", "\tic = { size = 2 colour = red }"), "building block",
         false},
        {"unknown key in a province", Damage(sample, "\tid = 410\n\tic = 2", "\tid = 410\n\tdragons = 2"), "dragons", false},
        {"unknown key in a unit modifier block",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tmodifiers = { infantry = { dragon_attack = 3 } }"),
         "unit modifier block", false, 1},
        {"unknown key in the computer players' block",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { dragons = 1 }"), "Computer players : Unexpected field",
         false, 1},
        {"a computer player's tick before the calendar",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { agent = { type = \"King\" id = 1 tick = { hours = -5 } } }"),
         "outside its range", false, 1},
        {"the computer players' last identity at the top of the numbers",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { lastagent = 2147483647 }"), "outside its range",
         false, 1},
        {"a computer player's identity not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { agent = { type = \"King\" id = nan } }"), "number",
         false, 1},
        {"the computer players' money not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { money = nan }"), "number", false, 1},
        {"a war prepared against no country",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { warpreparation = { country = 0 weight = 1 } }"),
         "outside its range", false, 1},
        {"a unit held by no agent given a word for its number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { unheld = { type = 4712 id = \"king\" } }"),
         "number", false, 1},
        {"the air marshal's first tick neither yes nor no",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshalticked = 3 }"), "yes or no", false, 1},
        {"unknown key in the admiral's block",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { dragons = 1 } }"),
         "Computer player admiral : Unexpected field", false, 1},
        {"an admiral's fleet in a role of no name",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { fleet = { role = dragon type = 4713 id = 3 } } }"),
         "Unknown role", false, 1},
        {"an admiral's fleet of a negative identity type",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { fleet = { role = held type = -4 id = 3 } } }"),
         "outside its range", false, 1},
        {"an admiral's threat not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { threat = { value = nan area = 3 } } }"),
         "number", false, 1},
        {"an admiral's threat below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { threat = { value = -2 area = 3 } } }"),
         "outside its range", false, 1},
        {"an admiral's plan of a kind it never starts",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { plan = { type = Dragon id = 9 } } }"),
         "Unknown type", false, 1},
        {"an admiral's plan without its kind",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { admiral = { plan = { id = 9 target = 3 } } }"),
         "No type", false, 1},
        {"an admiral's plan's priority infinite",
         Damage(sample, "\ttag = GER",
                "\ttag = GER\n\taistate = { admiral = { plan = { type = NavalASW id = 9 priority = inf } } }"),
         "number", false, 1},
        {"unknown key in the air marshal's block",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { dragons = 1 } }"),
         "Computer player air marshal : Unexpected field", false, 1},
        {"an air plan of a kind no air plan has",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { plan = { type = 56 id = 9 } } }"),
         "Unknown type", false, 1},
        {"a running air plan without its identity",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { plan = { type = 55 state = 2 } } }"),
         "No identity", false, 1},
        {"a waiting air plan without its unit",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { waiting = { type = 57 } } }"),
         "No unit", false, 1},
        {"an air plan's state beyond its steps",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { plan = { type = 58 id = 9 state = 9 } } }"),
         "outside its range", false, 1},
        {"an air unit's identity without its number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { held = { 4712 } } }"),
         "without its number", false, 1},
        {"an air unit of a negative identity type",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { held = { -4 12 } } }"),
         "outside its range", false, 1},
        {"an air modifier of a table of no name",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { modifier = { list = dragon province = 3 } } }"),
         "Unknown list", false, 1},
        {"an air request's factor not a number",
         Damage(sample, "\ttag = GER",
                "\ttag = GER\n\taistate = { airmarshal = { request = { list = navalstrike province = 3 factor = nan } } }"),
         "number", false, 1},
        {"an air task force's range infinite",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { taskforce = { type = 0 range = inf } } }"),
         "number", false, 1},
        {"a paradrop wish before the calendar",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { airmarshal = { wish = { province = 3 wished = -8 } } }"),
         "outside its range", false, 1},
        {"unknown key in the air records",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { strength = { dragons = 1 } }"),
         "Computer player strength : Unexpected field", false, 1},
        {"an air record short of its twelve values",
         Damage(sample, "\ttag = GER",
                "\ttag = GER\n\taistate = { strength = { record = { province = 3 values = { 1 2 3 } } } }"),
         "Twelve numbers wanted", false, 1},
        {"an air record's value not a number",
         Damage(sample, "\ttag = GER",
                "\ttag = GER\n\taistate = { strength = { record = { province = 3 values = { 1 2 3 4 5 6 7 8 9 10 11 nan } } } }"),
         "Twelve numbers wanted", false, 1},
        {"an air record off the map",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { strength = { record = { province = 0 } } }"),
         "outside its range", false, 1},
        {"unknown key in the foreign minister's block",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { foreignminister = { dragons = 1 } }"),
         "Computer player foreign minister : Unexpected field", false, 1},
        {"a foreign minister's war candidate beyond the countries",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { foreignminister = { warcandidate = 99999 } }"),
         "outside its range", false, 1},
        {"a foreign minister's spy budget not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { foreignminister = { spybudget = nan } }"),
         "number", false, 1},
        {"a peace offer remembered as neither demanding nor not",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { foreignminister = { ownpeace = { demanding = 2 } } }"),
         "yes or no", false, 1},
        {"a country's land strength below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { foreignminister = { military = { land = -3 } } }"),
         "outside its range", false, 1},
        {"a front without its identity",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { priority = 1000 } }"),
         "No id", false, 1},
        {"unknown key in a front",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { id = 9 dragons = 1 } }"),
         "Computer player front : Unexpected field", false, 1},
        {"a front's province below the first",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { id = 9 line = { province = -3 } } }"),
         "outside its range", false, 1},
        {"a front's strength not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { id = 9 own = nan } }"),
         "number", false, 1},
        {"a front's regrouping neither yes nor no",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { id = 9 regroup = 3 } }"),
         "yes or no", false, 1},
        {"unknown key in a front's province",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { id = 9 enemyline = { province = 3 dragons = 1 } } }"),
         "front province : Unexpected field", false, 1},
        {"a front's rear not a list",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { front = { id = 9 rear = 411 } }"),
         "No left curly", false, 1},
        {"a general without its area",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { general = { limit = 2 } }"),
         "No place", false, 1},
        {"a general's plan of a kind it never makes",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { general = { place = 410 plan = { type = Dragon id = 9 } } }"),
         "Unknown type", false, 1},
        {"a general's plan in a third attack state",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { general = { place = 410 plan = { type = Invasion id = 9 state = 2 } } }"),
         "outside its range", false, 1},
        {"a general's candidate of infinite priority",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { general = { place = 410 candidate = { type = Invasion id = 9 priority = inf } } }"),
         "number", false, 1},
        {"a request of a sixth kind",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { request = { kind = 7 plan = 9 } }"),
         "outside its range", false, 1},
        {"a request for less than nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { request = { kind = 0 plan = 9 amount = -2 } }"),
         "outside its range", false, 1},
        {"a request without its kind",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { request = { plan = 9 amount = 2 } }"),
         "No kind", false, 1},
        {"unknown key in a request holder",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { holder = { kind = 0 plan = 9 dragons = 1 } }"),
         "holder : Unexpected field", false, 1},
        {"an army's date not a date block",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"2nd Army\" date = 5"), "date block", false},
        {"an army's move time a word",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"2nd Army\" movetime = soon"), "date block", false},
        {"an army's arrival delay a text",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"2nd Army\" arrival_delay = \"dawn\""), "date block", false},
        {"an army's last attack a number",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"2nd Army\" attack = 1936"), "date block", false},
        {"a fleet's last attack not a date block",
         Damage(sample, "\t\tname = \"Home Fleet\"", "\t\tname = \"Home Fleet\" attack = 5"), "date block", false},
        {"a fallback capital beyond the map",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tcapital_fallback = 99999"), "beyond the map", false, 1},
        {"a fallback capital below the first province",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tcapital_fallback = -3"), "beyond the map", false, 1},
        {"a fleet's next raid not a date block",
         Damage(sample, "\t\tname = \"Home Fleet\"", "\t\tname = \"Home Fleet\" next_raid = 5"), "date block", false},
        {"a fleet's next raid month out of range",
         Damage(sample, "\t\tname = \"Home Fleet\"", "\t\tname = \"Home Fleet\" next_raid = { year = 1936 month = 40 }"),
         "date field out of range", false},
        {"a request run before the calendar",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { serve = { hours = -1 kind = 2 } }"),
         "outside its range", false, 1},
        {"unknown key in a transport stop",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { transport = { stop = { province = 3 dragons = 1 } } }"),
         "stop : Unexpected field", false, 1},
        {"a staging escort given a word for its number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { transport = { staging = { province = 3 escort = { type = 4713 id = \"king\" } } } }"),
         "number", false, 1},
        {"a sea transport without the agent it carries for",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { seaplan = { id = 9 target = 3 } }"),
         "No owner or id", false, 1},
        {"a sea transport's route not a list",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { seaplan = { owner = 8 id = 9 route = 3 } }"),
         "No left curly", false, 1},
        {"a king's army not a block",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { kingarmy = 55 }"), "No left curly", false, 1},
        {"a king's army given a word for its number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { kingarmy = { type = 4712 id = \"king\" } }"),
         "number", false, 1},
        {"unknown key in a garrison army",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { garrisonarmy = { type = 4712 dragons = 1 } }"),
         "unit : Unexpected field", false, 1},
        {"unknown key in the day's usage",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\ttoday = { usage = { dragons = 1 } }"), "day's usage", false, 1},
        {"the day's energy use not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\ttoday = { usage = { energy = nan } }"), "number", false, 1},
        {"the day's drawn supplies below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\ttoday = { usage = { supplies_drawn = -1 } }"), "outside its range",
         false, 1},
        {"the last day's used supplies below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\ttoday = { usage = { supplies_used = -0.5 } }"), "outside its range",
         false, 1},
        {"the garrison's empty capital neither yes nor no",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { capitalempty = 1 }"), "yes or no", false, 1},
        {"the day's reinforcement need not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\ttoday = { needs = { reinforcement = nan } }"), "number", false, 1},
        {"unknown key in the day's upkeep needs",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\ttoday = { needs = { dragons = 1 } }"), "dragons", false, 1},
        {"a strength figure not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tstrength = { land = nan }"), "number", false, 1},
        {"ready fighters below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tstrength = { fighters = -1 }"), "outside its range", false, 1},
        {"unknown key in the strength figures",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tstrength = { dragons = 1 }"), "dragons", false, 1},
        {"a strength figure of nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tstrength = { land = 0 }"), "outside its range", false, 1},
        {"a strength figure beyond any count",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tstrength = { naval = 99999999 }"), "outside its range", false, 1},
        {"ready fighters beyond any count",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tstrength = { fighters = 2147483647 }"), "outside its range",
         false, 1},
        {"a supply reach beyond what a search gives",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tsupply_reach = { 12 2147483647 }"), "beyond what a search",
         false, 1},
        {"a fleet's next raid years ahead",
         Damage(sample, "\t\tname = \"Home Fleet\"",
                "\t\tname = \"Home Fleet\" next_raid = { year = 2100 month = january day = 1 hour = 0 }"),
         "longest wait from the game's date for", false},
        {"a province's resistance above a hundred",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\teffective_resistance = 101\n"), "outside its range", false, 1},
        {"a province's resistance below nothing",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\teffective_resistance = -1\n"), "outside its range", false, 1},
        {"a province's supply source beyond the map",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tsupply_source = 99999\n"), "outside its range", false, 1},
        {"a province's supply source below nothing",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tsupply_source = -1\n"), "outside its range", false, 1},
        {"a repair share below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\trepair_share = -1"), "outside its range", false, 1},
        {"a repair share above the whole",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\trepair_share = 2"), "outside its range", false, 1},
        {"a province's unit order that is no list",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tunit_order = 5\n"), "block is expected", false, 1},
        {"a province's unit order naming one unit twice",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tunit_order = { { type = 4712 id = 3 } { type = 4712 id = 3 } }\n"),
         "names no unit, or one twice", false, 1},
        {"a province's unit order holding a number",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tunit_order = { 7 { type = 4712 id = 3 } }\n"),
         "names no unit, or one twice", false, 1},
        {"a province's unit order naming a unit that does not exist",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tunit_order = { { type = 4712 id = 999999 } }\n"),
         "not standing in province", false, 1},
        {"a second unit order in one province",
         Damage(sample, "\tid = 410\n", "\tid = 410\n\tunit_order = { }\n\tunit_order = { }\n"),
         "A second unit order in province", false, 2},
        {"a file ending inside a unit order", cutInside("\tid = 410\n", "\tid = 410\n\tunit_order = { { type = 4712 id = 3 }"),
         "The file ends inside the unit order", true, 1},
        {"a supply reach of a province beyond the map",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tsupply_reach = { 99999 500 }"), "beyond the map", false, 1},
        {"a supply reach below nothing",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tsupply_reach = { 12 -5 }"), "no whole number", false, 1},
        {"a supply reach not a number",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tsupply_reach = { 12 nan 13 500 }"), "no whole number", false,
         1},
        {"a supply reach entry without its value",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tsupply_reach = { 12 500 13 }"), "without its value", false, 1},
        {"a supply reach that is no list",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\tsupply_reach = 12"), "block is expected", false, 1},
        {"a king's strategy province off the map",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { strategy = { 1805 0 } }"), "no such province",
         false, 1},
        {"a trade minister's refusal passed over too long",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { trader = { refused = { country = 5 rounds = 99 } } }"),
         "outside its range", false, 1},
        {"unknown key in the trade minister's memory",
         Damage(sample, "\ttag = GER", "\ttag = GER\n\taistate = { trader = { dragons = 1 } }"),
         "Computer player trader : Unexpected field", false, 1},
        {"global data given twice", Damage(sample, "globaldata = {", "globaldata = { }\nglobaldata = {"),
         "second time", false, 1},
        {"a country given twice", {sample + "\ncountry = { tag = GER }\n", lastLine + 1}, "second time", false},
        {"army name longer than a token",
         Damage(sample, "\tname = \"2nd Army\"", "\tname = \"" + std::string(600, 'W') + "\""), "511", false},
        {"last brace missing", {sample.substr(0, sample.rfind('}')), 0}, "The file ends inside", true},
        {"deep nesting", {sample + deep, 0}, "The file ends inside", true},
    };
}

// Every case loads a whole game, so the table runs as a few entries of neighbouring cases, each
// a process of its own that the test runner can start beside the others.
constexpr int kDamagedValueShards = 6;

// Joins the fixture's set-up with an int parameter, the number of the share of the table to run.
// The loads themselves come from the fixture.
class DamagedValueTest : public DamagedGameFileTest, public ::testing::WithParamInterface<int> {};

// Takes one share of the table and, for each case in it, loads the damaged text and checks the
// words reported, whether a game started and, where the case has a line, that the report names it.
TEST_P(DamagedValueTest, DamagedValuesAreReportedAtTheirLines) {
    // Each share builds the whole table again from the sample and then runs only its own part, so
    // no state has to pass between the shares.
    const std::vector<SDamagedValueCase> cases = DamagedValueCases(Sample());
    // Multiplying before dividing spreads the remainder over the shares and loses no case. With 20
    // cases and 6 shares the bounds are 0, 3, 6, 10, 13, 16 and 20; dividing first would give 3
    // cases to each share and leave the last two unrun.
    const size_t first = cases.size() * static_cast<size_t>(GetParam()) / kDamagedValueShards;
    // The end of one share is computed exactly as the start of the next, so neighbouring shares
    // neither overlap nor leave a gap, and the last share ends at the size of the table.
    const size_t end = cases.size() * static_cast<size_t>(GetParam() + 1) / kDamagedValueShards;
    for (size_t index = first; index < end; ++index) {
        const SDamagedValueCase& c = cases[index];
        SCOPED_TRACE(c.name);
        // Guards against a case that tests nothing. If the sample no longer holds the text to be
        // damaged, the load would run on an undamaged file, so this stops the share here and asks
        // for the case to be brought in line with the sample.
        ASSERT_GE(c.damaged.line, 0) << "the damage finds its place";
        const SOutcome outcome = LoadText(c.damaged.text);
        // The expected words may stand in the report rows or in the fatal message, depending on
        // how far the load came, so both are searched as one text.
        const std::string all = outcome.reported + outcome.fatal;
        EXPECT_NE(all.find(c.report), std::string::npos) << all;
        // Refused cases must not start. The others must start, except when the load ended in a
        // fatal error, where a started game would be wrong too. For a case with refused false and
        // no fatal message the expected value is true.
        EXPECT_EQ(outcome.started, !c.refused && outcome.fatal.empty()) << all;
        if (c.damaged.line > 0 && outcome.fatal.empty()) {
            // A parsing-error row, or the message of a file refused.
            const int line = c.damaged.line + c.linesIn;
            const bool named = outcome.reported.find("\t" + std::to_string(line) + "\t") != std::string::npos ||
                               outcome.reported.find("line " + std::to_string(line)) != std::string::npos;
            EXPECT_TRUE(named) << "the report names line " << line << ":\n" << outcome.reported;
        }
    }
}

// The range excludes its upper bound, so the parameters run from 0 to kDamagedValueShards - 1,
// which is what the bounds in the test expect. Changing the constant alters the split and the
// number of entries together.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedValueTest, ::testing::Range(0, kDamagedValueShards),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives each share a readable name, Share0Of6 to Share5Of6.
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores, hence no slash between the two numbers.
                             return "Share" + std::to_string(info.param) + "Of" + std::to_string(kDamagedValueShards);
                         });

// A saved figure the reader refuses is not taken: the start counts the strength figures afresh,
// the supply search's own value stands, and a raider far ahead of the calendar raids as one
// with no date would.
TEST_F(DamagedGameFileTest, RefusedSavedFiguresAreNotTaken) {
    // Has to be the province named in the supply_reach list of the damaged text below, since that
    // is the entry whose refusal is checked.
    constexpr int kReachProvince = 12;
    // Land at 0 and naval at 99999999 are values the reader refuses. Air and fighters carry
    // plausible values beside them, and the checks below still want all four to equal a fresh
    // count, so none of the saved set may remain. The reach of 2147483647 is likewise beyond what
    // is accepted.
    const SDamagedText strength = Damage(Sample(), "\ttag = GER",
                                         "\ttag = GER\n\tstrength = { land = 0 naval = 99999999 air = 5 fighters = 2 }"
                                         "\n\tsupply_reach = { 12 2147483647 }");
    // Built on the text already damaged above and not on the sample, so that one load meets the
    // strength figures, the supply reach and the raid date together.
    const SDamagedText raid = Damage(strength.text, "\t\tname = \"Home Fleet\"",
                                     "\t\tname = \"Home Fleet\" next_raid = { year = 2100 month = january day = 1 hour = 0 }");
    // Without its place found, the raid date would not be in the text and the check on the fleet
    // at the end would pass without testing anything.
    ASSERT_GT(raid.line, 0) << "the damage finds its place";
    Write("scenarios/damaged.vqg", raid.text);
    StartGame("scenarios\\damaged.vqg");
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    // Taken before the recount, because UpdateMilitaryStrength writes the same fields and would
    // hide what the load left there. The fighters are converted to float so that the four figures
    // fit one array.
    const float loaded[] = {germany->landStrength, germany->navalStrength, germany->airStrength,
                            static_cast<float>(germany->readyFighters)};
    // Counts the figures again from the game as it stands. No game time passes between the load
    // and this call, so a start that counted afresh has to arrive at the same numbers.
    germany->UpdateMilitaryStrength();
    const float counted[] = {germany->landStrength, germany->navalStrength, germany->airStrength,
                             static_cast<float>(germany->readyFighters)};
    // Exact comparison of floats is meant here: the same count over the same units gives the same
    // value. A refused figure that was kept, say land at 0 or naval at 99999999, would differ from
    // the count.
    for (size_t i = 0; i < std::size(loaded); ++i) EXPECT_EQ(loaded[i], counted[i]) << "figure " << i;
    // Only an upper limit is checked, because the exact reach is the search's own result. The
    // refused 2147483647 would lie far above it.
    EXPECT_LE(germany->supplyReach[kReachProvince], 20500);
    CVQUnit* fleet = nullptr;
    // The fleet is looked up by name through the countries' unit lists, as the test does not fix
    // its owner. Empty country slots are passed over, as are nodes marked removed or holding no
    // unit. Once the fleet is found, the condition on it ends the inner loop and keeps the
    // remaining lists from being walked.
    for (CVQCountry* country : g_countries)
        for (auto* node = country ? country->GetUnitList().GetHeadNode() : nullptr; node && !fleet; node = node->next)
            if (!node->removed && node->value && node->value->IsFleet() && std::string(node->value->GetName()) == "Home Fleet")
                fleet = node->value;
    // Stops here if the name is not found, since the next line goes through the pointer.
    ASSERT_NE(fleet, nullptr);
    // Dates are compared in whole hours. The raid may be due at most 28 hours after the current
    // date, whereas the refused date in 2100 lies about 1.4 million hours after the sample's 1936
    // and would keep the fleet from raiding.
    EXPECT_LE(fleet->AsNaval()->m_nextRaidDate.GetTotalHours(), GetCurrentDate().GetTotalHours() + 28);
}

// A unit order naming a unit that stands in another province is said at its line and moves no
// unit: each army stays where the file put it, and only there.
TEST_F(DamagedGameFileTest, AUnitOrderNamingAUnitStandingElsewhereMovesNoUnit) {
    // The order is written into the block of the first province and names the army of the second.
    // Both numbers must agree with where the sample places the two armies, or the checks on the
    // standing units fail.
    constexpr int kOrdered = 1805, kElsewhere = 2675;  // where the two armies stand
    // These must equal the identities written into the text below as type 4712 with 88001 and
    // 88002, because the armies are found and compared by them.
    const CVQID here(kIdTypeFirstDynamic, 88001), elsewhere(kIdTypeFirstDynamic, 88002);
    std::string text = Sample();
    // Gives the army a known identity, so that the unit order can name it and the test can find it
    // again. The identity goes on the line of the name and adds no line break.
    ReplaceAll(text, "\t\tname = \"AFG Home Army\"", "\t\tname = \"AFG Home Army\" id = { type = 4712 id = 88001 }");
    ReplaceAll(text, "\t\tname = \"ALB Home Army\"", "\t\tname = \"ALB Home Army\" id = { type = 4712 id = 88002 }");
    // With N line breaks in the text so far, the appended piece first ends line N + 1, then puts
    // "province = {" on N + 2, the id on N + 3 and the unit order on N + 4. The count must be
    // taken before the piece is appended.
    const int orderLine = 4 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // The order names the army standing elsewhere first and the one really standing here second,
    // so a wrong entry is followed by a right one. The block comes at the very end, after
    // everything else in the file.
    text += "\nprovince = {\n\tid = " + std::to_string(kOrdered) +
            "\n\tunit_order = { { type = 4712 id = 88002 } { type = 4712 id = 88001 } }\n}\n";
    Write("scenarios/damaged.vqg", text);
    // The length of the report before the load. Rows are added at its end, so cutting off this
    // many bytes afterwards leaves just the rows of this load.
    const size_t rowsBefore = ReadText(m_root / "ParsingErrors.csv").size();
    StartGame("scenarios\\damaged.vqg");
    const std::string reported = ReadText(m_root / "ParsingErrors.csv").substr(rowsBefore);
    EXPECT_NE(reported.find("not standing in province"), std::string::npos) << reported;
    // The tabs on both sides make the number match as a whole field of the row and not as part of
    // a longer number.
    EXPECT_NE(reported.find("\t" + std::to_string(orderLine) + "\t"), std::string::npos)
        << "the report names line " << orderLine << ":\n" << reported;
    // Lists the identities of the units a province holds, in the order of its list. Nodes marked
    // removed or without a unit are left out, so the result shows the units really standing there.
    const auto standing = [](int province) {
        std::vector<CVQID> units;
        for (auto* node = GetProvince(province)->GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) units.push_back(node->value->GetID());
        return units;
    };
    // Comparing the whole list checks several things at once: the army is there, it is there only
    // once despite the order naming it, and the army from the other province has not joined it.
    EXPECT_EQ(standing(kOrdered), std::vector<CVQID>{here});
    // The army named by the wrong order must still be in its own province, and alone there. Had it
    // been moved, this list would be empty.
    EXPECT_EQ(standing(kElsewhere), std::vector<CVQID>{elsewhere});
    // A unit's place is kept twice, in the province's list and in the unit itself. The list was
    // checked above; this looks at the unit, since moving only one of the two would leave them in
    // disagreement.
    const CVQUnit* away = CVQUnit::Find(elsewhere);
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->GetLocation(), kElsewhere);
}

// One object given twice by a file (a copied army: its identity and its divisions') is
// reported at the copy's lines, not only as a clash of identities.
TEST_F(DamagedGameFileTest, AnArmyGivenTwiceIsReportedWhereTheCopyStands) {
    // The text to copy from is a save written by the program itself, so the army in it carries the
    // identities of the army and of its divisions, and copying the block gives each of them a
    // second time.
    StartGame("scenarios\\1936.vqg");
    const std::string sample = SaveBytes("scenarios\\save games\\whole.vqg");
    // The game that wrote the save is ended before the doubled text is loaded, so the clash
    // reported comes from within the file and not from units still in play.
    EndGame();
    const size_t start = sample.find("\tlandunit = {");
    ASSERT_NE(start, std::string::npos);
    // The scan starts just behind the block's opening brace, which is why the depth below begins
    // at 1.
    size_t end = start + std::string("\tlandunit = {").size();
    // Walks to the matching closing brace. In "{ a = { } }" the depth goes 1, 2, 1, 0; the step to
    // the next character still runs after the closing brace, so end stands one past it and the
    // block can be cut out as a half-open range. The size check ends the walk if the braces never
    // balance.
    for (int depth = 1; depth > 0 && end < sample.size(); ++end)
        depth += sample[end] == '{' ? 1 : sample[end] == '}' ? -1 : 0;
    const std::string army = sample.substr(start, end - start);
    const int firstLine = 2 + static_cast<int>(std::count(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const int lastLine = firstLine + static_cast<int>(std::count(army.begin(), army.end(), '\n'));
    std::string twice = sample;
    // The copy goes directly behind the original, inside the same enclosing block, so the braces
    // stay balanced and the repeated identities are the only damage.
    twice.insert(end, "\n" + army);
    const SOutcome outcome = LoadText(twice);
    const size_t row = outcome.reported.find("An identity given a second time");
    // The position is used for the arithmetic below, so the test cannot go on without it.
    ASSERT_NE(row, std::string::npos) << outcome.reported;
    // The row is the file's path, its line, the message and what it names, between tabs.
    const size_t rowStart = outcome.reported.rfind('\n', row);
    // Goes from the message back to the start of its row, or to the start of the text if it is in
    // the first row, then past the first tab, which ends the path. In "path\t812\tAn identity..."
    // this arrives at the 8.
    const size_t lineStart = outcome.reported.find('\t', rowStart == std::string::npos ? 0 : rowStart + 1) + 1;
    // Reading stops at the tab behind the number. A field that is no number gives 0, which fails
    // the lower bound below.
    const int line = std::atoi(outcome.reported.c_str() + lineStart);
    // A range is checked and not one line, because the army's own identity and those of its
    // divisions stand on different lines of the copy. A report pointing at the original would fall
    // below firstLine and fail.
    EXPECT_GE(line, firstLine) << outcome.reported;
    EXPECT_LE(line, lastLine) << outcome.reported;
}

}  // namespace
