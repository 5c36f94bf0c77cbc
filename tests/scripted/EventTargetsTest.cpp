// Preparing an event's commands at firing: team and stolen-technology picks, building sites, and
// the checks that drop commands whose target is gone, locked, destroyed or out of time.
#include "GameEventSupport.h"

#include "core/Diagnostics.h"
#include "core/Identity.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"
#include "world/Building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Parses events from script text, prepares them for Germany with a fixed random seed, and checks
// what the preparation wrote into the commands and which commands then count as valid. The fixture
// builds two countries and six provinces, the first four of them German. Each test adds the teams,
// technologies, forts or divisions it needs, reads an event with Add and goes through First or
// Prepare, because targets have to be resolved before a command can be judged. Verdicts come from
// IsCommandValid for a single command, or from CheckActionsValid and PruneInvalidCommands, which
// also take invalid commands out of the action.
constexpr int kTgtGerman = 3;
constexpr int kTgtFrench = 2;

class EventTargetsTest : public CGameEventTest {
protected:
    EventTargetsTest() {
        m_german = &m_world.AddCountry(kTgtGerman);
        m_french = &m_world.AddCountry(kTgtFrench);
        m_world.MakeProvinces(6);
        // Ownership is recorded on both sides, in the province and in the country's list, so the
        // two have to change together. Provinces 5 and 6 stay without an owner.
        for (int id = 1; id <= 4; ++id) {
            m_world.Province(id).SetOwner(m_german);
            m_world.Province(id).SetController(m_german);
            m_german->ownedprovinces.push_back(id);
        }
        m_world.Rules().miscResearch[8] = 2.0f;  // two research slots
    }

    // A team of the country's, working from `start` to `end`; the country owns it.
    CTechnologyTeam& AddTeam(CVQCountry& country, int id, int start, int end, bool slotted) {
        auto* team = new CTechnologyTeam();
        team->SetID(CVQID(kIdTypeTechTeam, id));
        team->m_country = country.GetIndex();
        team->m_startYear = start;
        team->m_endYear = end;
        // From here the country holds the raw pointer; the reference returned below is good only
        // while the country keeps the team.
        country.tech_team.AddTail(team);
        // The slot list holds the team's id, not the team. A team left out of it belongs to the
        // country but is not researching, which is the difference the picks -2 and -3 turn on.
        if (slotted) country.team_slots.push_back(team->GetID());
        return *team;
    }

    // The event's first action after preparation with the seed.
    CVQCommandList& Prepare(CVQGameEvent& event, uint32_t seed) {
        // The country and the seed must both be set before the targets are resolved: the picks are
        // made from this country's point of view, and the seed makes a random one repeatable.
        event.country = m_german;
        VQSrand(seed);
        event.ResolveAllCommandTargets();
        return event.GetAction(0);
    }
    // Each call prepares the event afresh. A pick does not use up the -1 written in the script, so
    // one event can be run through many seeds. An action without commands makes at() throw.
    CVQCommand& First(CVQGameEvent& event, uint32_t seed) { return *Prepare(event, seed).commands.at(0); }

    CVQCountry* m_german = nullptr;
    CVQCountry* m_french = nullptr;
};

// The world's date lies in 1936. Teams 9001 and 9002 work from 1930 to 1950 and qualify; 9003
// shows that the end year itself no longer counts, and 9004 that a later start year rules a team
// out. Of the two that remain, -1 takes either, -2 the one in a slot and -3 the one outside.
TEST_F(EventTargetsTest, TeamPicksFollowTheYearAndTheResearchSlots) {
    AddTeam(*m_german, 9001, 1930, 1950, true);
    AddTeam(*m_german, 9002, 1930, 1950, false);
    AddTeam(*m_german, 9003, 1920, 1936, true);  // its last year is over
    AddTeam(*m_german, 9004, 1937, 1950, false);  // not yet at work
    struct Case {
        const char* which;
        std::set<int> allowed;
    };
    const Case cases[] = {
        {"-1", {9001, 9002}},
        {"-2", {9001}},
        {"-3", {9002}},
    };
    int id = 300;
    // Every row gets an event id of its own, 301 to 303, because the counter is raised before use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        CVQGameEvent& event = Add("id = " + std::to_string(++id) +
                                  " country = GER action_a = { command = { type = set_team_skill which = " + c.which +
                                  " value = 5 } }");
        std::set<int> seen;
        // The set must match exactly, so the row fails both when an unfit team turns up and when a
        // fit one never does in twenty seeds.
        for (uint32_t seed = 1; seed <= 20; ++seed) seen.insert(First(event, seed).which);
        EXPECT_EQ(seen, c.allowed);
        EXPECT_TRUE(event.IsCommandValid(*event.GetAction(0).commands[0]));
    }
}

TEST_F(EventTargetsTest, ATeamPickWithoutCandidatesFailsItsCheck) {
    // Holding a slot does not help this team: its years ended in 1930, so -1 finds nobody and the
    // pick becomes 0.
    AddTeam(*m_german, 9011, 1920, 1930, true);
    CVQGameEvent& event = Add("id = 310 country = GER action_a = { command = { type = add_team_skill which = -1 value = 1 }"
                              " command = { type = money value = 1 } }");
    EXPECT_EQ(First(event, 3).which, 0);
    // The check drops the team command and still succeeds, since the money command is left in the
    // action. The type compared below tells which of the two survived.
    EXPECT_TRUE(event.CheckActionsValid());
    ASSERT_EQ(event.GetAction(0).commands.size(), 1u);
    EXPECT_EQ(event.GetAction(0).commands[0]->type, 100);
}

TEST_F(EventTargetsTest, StolenTechnologyIsOneTheThiefLacks) {
    // France knows 51, 52 and 53. Germany knows 51 and has the blueprint of 52, which also counts
    // as having it, so 53 is the only possible loot whatever the seed. The pick is stored in
    // value, while which keeps naming the victim.
    for (int id : {51, 52, 53}) m_french->techapps.AddTail(CVQID(kIdTypeTechnology, id));
    m_german->techapps.AddTail(CVQID(kIdTypeTechnology, 51));
    m_german->blueprints.AddTail(CVQID(kIdTypeTechnology, 52));
    CVQGameEvent& event = Add("id = 320 country = GER action_a = { command = { type = steal_tech which = FRA } }");
    CVQCommand& stolen = First(event, 7);
    EXPECT_FLOAT_EQ(stolen.value, 53.0f);
    EXPECT_TRUE(event.IsCommandValid(stolen));

    // Nothing left to take, or nobody to take it from: the command cannot take effect.
    m_german->techapps.AddTail(CVQID(kIdTypeTechnology, 53));
    EXPECT_FLOAT_EQ(First(event, 7).value, -1.0f);
    EXPECT_FALSE(event.IsCommandValid(*event.GetAction(0).commands[0]));
    CVQGameEvent& nobody = Add("id = 321 country = GER action_a = { command = { type = steal_tech which = 200 } }");
    EXPECT_FLOAT_EQ(First(nobody, 7).value, -1.0f);

    // A value written in the file is the technology itself.
    CVQGameEvent& named = Add("id = 322 country = GER action_a = { command = { type = steal_tech which = FRA value = 52 } }");
    // A written value is kept as it stands: 52 stays although Germany already has its blueprint
    // and a free pick would pass over it.
    EXPECT_FLOAT_EQ(First(named, 7).value, 52.0f);
}

TEST_F(EventTargetsTest, BuildingSitesAreWhereTheCountryMayBuild) {
    for (bool& allowed : m_german->allowed_buildings) allowed = true;
    // Land forts everywhere but province 2, already at the top level.
    m_world.Province(2).AddBuilding(kBuildingTypeLandFort, GetBuildingMaxLevel(kBuildingTypeLandFort));
    // Links the owned provinces into the chain 1-2-3-4. The links and the capital are in place
    // before the land areas are built.
    for (int id = 1; id < 4; ++id) m_world.Map().Link(id, id + 1);
    m_german->capital = 1;
    m_world.BuildLandAreas();
    CVQGameEvent& event = Add("id = 330 country = GER action_a = { command = { type = construct which = land_fort where = -1 value = 1 } }");
    std::set<int> seen;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        const CVQCommand& c = First(event, seed);
        seen.insert(c.where);
        // The site drawn is also left in the global, which has to agree with the command after
        // every preparation.
        EXPECT_EQ(g_lastRandomTarget, c.where);
    }
    EXPECT_EQ(seen.count(2), 0u);
    EXPECT_FALSE(seen.empty());
    // The sites are held against the country's own building rule, not a fixed list; 1, 3 and 4
    // need not all come up in thirty draws.
    for (int site : seen) {
        SCOPED_TRACE(site);
        EXPECT_TRUE(m_german->CanBuildInProvince(kBuildingTypeLandFort, site));
    }
}

TEST_F(EventTargetsTest, ValidityRows) {
    AddTeam(*m_german, 9021, 1930, 1950, true);
    AddTeam(*m_french, 9022, 1930, 1950, true);
    // Neither this object nor the divisions below are put into a country or unit. Having an id is
    // enough for the commands to find them.
    CIdentity component;
    component.SetID(CVQID(kIdTypeTechnology, 777));
    CDivision locked(0, "Locked");
    locked.SetID(CVQID(4712, 21));
    locked.m_locked = true;
    CDivision free(0, "Free");
    free.SetID(CVQID(4712, 22));
    CDivision sunk(0, "Sunk");
    sunk.SetID(CVQID(4712, 23));
    m_world.Rules().sunkShips.AddTail(&sunk);
    // France has guaranteed Germany since the start of 1931 (five years by 1936) and England
    // (country 1, made here) since the middle of 1932.
    m_world.AddCountry(1);
    // A guarantee lasts five years, and months count from 0. The one for Germany has run out by
    // 1936, so it can be given again but not ended. The one for England runs until the middle of
    // 1937, so it can be ended but not given again.
    m_french->GetRelation(kTgtGerman).SetGuaranteedDate(CGameDate(0, 0, 0, 1931));
    m_french->GetRelation(1).SetGuaranteedDate(CGameDate(0, 0, 6, 1932));

    struct Case {
        const char* command;
        bool valid;
    };
    // The target's place differs by command: change_team_picture names its team in value, the
    // other team commands in which, and the division commands split the id over which and value. A
    // team need not be German, as the row with 9022 and set_team_skill shows. Locking needs an
    // unlocked division and unlocking a locked one.
    const Case cases[] = {
        {"type = sleepteam which = 9021", true},
        {"type = waketeam which = 9099", false},
        {"type = set_team_skill which = 9022 value = 3", true},
        {"type = remove_team_research_type which = 9099 value = 3", false},
        {"type = change_team_picture which = x value = 9021", true},
        {"type = change_team_picture which = x value = 9099", false},
        {"type = giveteam which = 9022 where = 3", true},
        {"type = giveteam which = 9021 where = 3", false},   // already Germany's
        {"type = giveteam which = 9022 where = 200", false},  // nobody to take it
        {"type = info_may_cause which = 777", true},
        {"type = info_may_cause which = 778", false},
        {"type = lock_division which = 4712 value = 22", true},
        {"type = lock_division which = 4712 value = 21", false},
        {"type = unlock_division which = 4712 value = 21", true},
        {"type = unlock_division which = 4712 value = 22", false},
        {"type = damage_division which = 4712 value = 22 where = 10", true},
        {"type = damage_division which = 4712 value = 23 where = 10", false},
        {"type = remove_division which = 4712 value = 23", false},
        {"type = disorg_division which = 4712 value = 99 where = 10", false},
        {"type = guarantee which = FRA where = GER", true},
        {"type = end_guarantee which = FRA where = GER", false},
        {"type = guarantee which = FRA where = ENG", false},
        {"type = end_guarantee which = FRA where = ENG", true},
        {"type = guarantee which = FRA where = 200", false},
    };
    int id = 340;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CVQGameEvent& event =
            Add("id = " + std::to_string(++id) + " country = GER action_a = { command = { " + c.command + " } }");
        EXPECT_EQ(event.IsCommandValid(First(event, 1)), c.valid);
    }
    // The list points at a local division, so it is emptied before that division goes out of
    // scope.
    m_world.Rules().sunkShips.RemoveAll();
}

// A number no whole-number field can hold is reported as the file is read and leaves a command
// that is never valid: its action drops it, or its random event fails.
TEST_F(EventTargetsTest, NumbersNoWholeNumberHoldsMakeTheCommandInvalid) {
    struct Case {
        const char* command;
        bool valid;
    };
    // With 720 hours to a month, 2982616 months make 2147483520 hours, just under the 32-bit limit
    // of 2147483647; one month more gives 2147484240 and passes it. The other rows put too large
    // or too small a number into each field in turn.
    const Case cases[] = {
        {"type = revoltrisk which = 2982616 value = 5", true},  // the most months hours can count
        {"type = revoltrisk which = 2982617 value = 5", false},
        {"type = revoltrisk which = 10000000000 value = 5", false},
        {"type = revoltrisk which = 3 value = 10000000000", false},
        {"type = revoltrisk which = 3 value = -3000000000", false},
        {"type = revoltrisk which = 3 value = 5 when = 1000000000000", false},
        {"type = convoy which = 1 value = 2 where = -1000000000000", false},
        {"type = convoy which = 1 value = 1000000000000000000000000000000", false},
        {"type = change_team_picture which = x value = 100000000000000000000", false},
        {"type = change_team_picture which = x value = 10000000000000000000000000000000000000000", false},  // past every float
    };
    int id = 380;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto outOfRange = [this] {
            const std::vector<std::string> texts = Reports();
            return std::count_if(texts.begin(), texts.end(), [](const std::string& text) {
                return text.find("Command value out of range") != std::string::npos;
            });
        };
        // Reports pile up over the rows, so only the difference counts. It is taken before First
        // runs, which ties the report to the reading of the event.
        const auto before = outOfRange();
        CVQGameEvent& event =
            Add("id = " + std::to_string(++id) + " country = GER action_a = { command = { " + c.command + " } }");
        EXPECT_EQ(outOfRange() - before, c.valid ? 0 : 1) << "reported once read";
        EXPECT_EQ(event.IsCommandValid(First(event, 1)), c.valid);
        // Pruning returns true even when it leaves the action empty.
        EXPECT_EQ(event.PruneInvalidCommands(event.GetAction(0)), true);
        EXPECT_EQ(event.GetAction(0).commands.size(), c.valid ? 1u : 0u);
        ResetParsingErrorBoxCount();
    }
}

}  // namespace
