/*
 * Exercises how a country creates and removes units, and what annexation does to everything tied
 * to the annexed country. The fixture builds a small world with the annexer in it; the tests add
 * further countries, give them units, treaties, teams, convoys or battles, call the country's
 * methods and read back the resulting lists and links. Part of the work goes through the scheduler
 * instead of happening at once, so several tests inspect the queued events, and two of them then
 * run the queue. Much of the state is global and outlives a test, so pointers to local objects and
 * player flags have to be put back before the next one.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "country/economy/Development.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "scripted/GameEvent.h"
#include "shell/GameMessages.h"
#include "shell/Settings.h"
#include "platform/Timer.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

namespace {

// Country numbers share their range with province numbers: 5 is the annexed country here and also
// a valid province, which the home province test relies on.
constexpr int kCnAnnexer = 4;
constexpr int kCnAnnexed = 5;
constexpr int kCnThirdParty = 6;
constexpr int kCnVichy = 47;

// Supplies a world with eight provinces, a clock set to 1941, an empty event queue and one
// country, the annexer. Countries that get annexed are added by the tests themselves, often once
// per loop round, because annexation empties their place in the country table.
class CountryUnitsTest : public ::testing::Test {
protected:
    // The rules and the clock come before provinces and countries, and the queue is emptied last,
    // so that events counted in a test come from that test and not from the setup.
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(6, 10, 3, 1941));
        // Valid numbers run from 0 to 7, so 8 is the first one past the end. Number 0 exists but
        // cannot receive a newly created unit.
        m_world.MakeProvinces(8);
        // Province 7 becomes sea, which lets a fleet be placed there without a port.
        m_world.Map().SetRow(7, {kTerrainSea, 3, {}});
        annexer = &m_world.AddCountry(kCnAnnexer);
        g_scheduler.RemoveAll();
    }
    // Runs also when a failed ASSERT leaves a test early. The annexing flag matters most: if it
    // stayed set, every later call to AnnexCountry would return without doing anything.
    void TearDown() override {
        g_scheduler.RemoveAll();
        g_annexing = false;
        g_annexedIdentity = g_annexerIdentity = CVQID();
        DestroyAllAreas();
        CGameClock::Stop();
    }

    // Puts a unit straight into a country without the checks of CreateLandUnit and its siblings,
    // so an army can stand in province 0, which those refuse. The country adopts the unit; callers
    // use the returned pointer only to look at it or to set fields.
    CVQUnit* Make(CVQCountry& country, int kind, int province) {
        CVQUnit* unit = country.AdoptUnit(MakeUnit(kind, country.GetIndex()));
        unit->AssignNewID();
        unit->SetLocation(province);
        return unit;
    }
    // Owner and controller are set separately because many rules depend on the two differing, as
    // with occupied land. Passing null for both leaves the province to nobody.
    void Hold(int id, CVQCountry* owner, CVQCountry* controller) {
        m_world.Province(id).AssignOwner(owner);
        m_world.Province(id).AssignController(controller);
    }

    CCountryWorld m_world;
    // Points to a country of m_world and is set anew by SetUp for each test.
    CVQCountry* annexer = nullptr;
};

TEST_F(CountryUnitsTest, NewUnitsAreDatedPlacedAndGiveMorale) {
    struct Case {
        int country;
        int kind;
        float morale;
    };
    const Case cases[] = {{kCnAnnexer, kUnitLand, 0.5f}, {kRebelCountry, kUnitLand, 1.0f}, {163, kUnitAir, 1.0f},
                          {kCnAnnexer, kUnitNaval, 0.5f}};
    m_world.AddCountry(kRebelCountry);
    m_world.AddCountry(163);
    // Without this base in province 3 the naval case below would get no fleet, as province 2 shows
    // further down.
    m_world.Province(3).AddBuilding(kBuildingTypeNavalBase, 1.0f);
    const CGameDate date(2, 3, 4, 1940);
    // Counted up before each use, so the first unit gets 9001 and no two calls share an identity,
    // including the calls that are refused.
    uint32_t next = 9000;
    for (const Case& c : cases) {
        CVQCountry& country = *GetCountry(c.country);
        const CVQID id(kIdTypeFirstDynamic, ++next);
        CVQUnit* unit = c.kind == kUnitLand  ? country.CreateLandUnit(3, id, date, CVQID(), CVQID(), "Named")
                        : c.kind == kUnitAir ? country.CreateAirUnit(3, id, date, CVQID(), CVQID(), "Named")
                                             : country.CreateNavalUnit(3, id, date, CVQID(), CVQID(), "Named");
        ASSERT_NE(unit, nullptr);
        EXPECT_FLOAT_EQ(unit->m_morale, c.morale);
        EXPECT_EQ(unit->m_date.GetTotalHours(), date.GetTotalHours());
        EXPECT_EQ(unit->GetLocation(), 3);
        EXPECT_TRUE(country.GetUnits().Contains(unit));
        EXPECT_EQ(std::string(unit->GetName()), "Named");
    }
    // Covers the province that exists but takes no units, a negative number, the first number past
    // the end (8, since the world has 0 to 7) and one far beyond it.
    for (int province : {0, -2, 8, 50000})
        EXPECT_EQ(annexer->CreateLandUnit(province, CVQID(kIdTypeFirstDynamic, ++next), date, CVQID(), CVQID(), ""),
                  nullptr)
            << province;
    // A fleet enters a port shown in it, the sea not, and never inland.
    const struct {
        // Province 3 is land with a naval base, 7 is sea and 2 is land without a base. The first
        // two accept a fleet, and only in the first is it shown in port.
        int province;
        bool made, inPort;
    } fleets[] = {{3, true, true}, {7, true, false}, {2, false, false}};
    for (const auto& f : fleets) {
        CVQUnit* fleet = annexer->CreateNavalUnit(f.province, CVQID(kIdTypeFirstDynamic, ++next), date, CVQID(),
                                                  CVQID(), "");
        ASSERT_EQ(fleet != nullptr, f.made) << f.province;
        // Refused fleets end here; the assertion above has already confirmed that null was the
        // expected result.
        if (!fleet) continue;
        EXPECT_EQ(fleet->GetLocation(), f.province);
        EXPECT_EQ(fleet->AsNaval()->m_shownInPort, f.inPort) << f.province;
    }
}

// Rebels rising where the player holds the land, or in the player's own land they hold, tell the
// player: the holder as subject, an empty text and the province's name, going to the province.
TEST_F(CountryUnitsTest, RebelsRisingInThePlayersLandAreAnnounced) {
    CVQCountry& rebels = m_world.AddCountry(kRebelCountry);
    CVQCountry& other = m_world.AddCountry(kCnThirdParty);
    // The message carries the province's name as its second argument, so the province needs one
    // that can be recognised.
    m_world.Province(2).SetName("Highland");
    struct Case {
        const char* name;
        CVQCountry* owner;
        CVQCountry* controller;
        int subject;  // -1: no message
    };
    // The subject is whoever controls the province, not who owns it: in the second case the land
    // is the player's, yet the rebels are named. The last two cases show that neither another
    // country's land nor rebel control of it is reported to the player.
    const Case cases[] = {
        {"held by the player", annexer, annexer, kCnAnnexer},
        {"the player's land held by the rebels", annexer, &rebels, kRebelCountry},
        {"another country's land", &other, &other, -1},
        {"another's land held by the rebels", &other, &rebels, -1},
    };
    // Marks the annexer as played by a human; the land counts as the player's through this flag.
    // It is global and TearDown does not reset it, so the test does so at its end.
    g_humanPlayerFlags[kCnAnnexer] = 1;
    uint32_t next = 9500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(2, c.owner, c.controller);
        // Messages pile up across rounds, and the check for exactly one message needs an empty
        // list to start from.
        ClearPostedMessages();
        ASSERT_NE(rebels.CreateLandUnit(2, CVQID(kIdTypeFirstDynamic, ++next), GetCurrentDate(), CVQID(), CVQID(), ""),
                  nullptr);
        if (c.subject < 0) {
            EXPECT_TRUE(GetPostedMessages().empty());
            continue;
        }
        ASSERT_EQ(GetPostedMessages().size(), 1u);
        const SPostedMessage& message = GetPostedMessages()[0];
        EXPECT_EQ(message.kind, 125);
        EXPECT_EQ(message.subject, c.subject);
        EXPECT_EQ(message.args, (std::vector<std::string>{"", "Highland"}));
        EXPECT_EQ(message.target, 2);
    }
    g_humanPlayerFlags[kCnAnnexer] = 0;
    ClearPostedMessages();
}

// Fixes the byte layout of the record that orders a new army. Other code writes and reads these
// records by offset, so a shifted field would put the unit in the wrong place or give it the wrong
// name or leader.
TEST_F(CountryUnitsTest, BuildRecordAtItsOffsetsMakesTheUnit) {
    auto* leader = new CVQLeader();
    leader->SetID(CVQID(6, 321));
    // The record holds only the leader's identity, so the leader must be registered here for the
    // handler to turn that identity back into this object.
    g_leaders.emplace_back(leader);
    const CVQID unitId(kIdTypeFirstDynamic, 4242);
    CVQRecordEvent build(_CVQEVT_CREATE_ARMY_, annexer->GetID());
    // Province at 26, unit identity at 38, leader identity at 46 and the name at 54. The
    // identities take eight bytes each, and the name field of 64 bytes ends at 54 + 64 = 118, the
    // full size checked next.
    build.SetI32(26, 5).SetID(38, unitId).SetID(46, leader->GetID()).SetText(54, 64, "Guards Army");
    ASSERT_EQ(build.GetDataSize(), 118);
    EXPECT_EQ(annexer->HandleEvent(&build), kEventConsumed);
    CVQUnit* unit = CVQUnit::Find(unitId);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetLocation(), 5);
    EXPECT_TRUE(unit->IsArmy());
    EXPECT_EQ(std::string(unit->GetName()), "Guards Army");
    EXPECT_EQ(unit->m_leader, leader);
    g_leaders.pop_back();
}

// Removal takes a unit off its country's list and marks it deleted at once, but only queues its
// destruction. What it carries is queued ahead of it, so that the fleet is not destroyed while
// armies still refer to it as their carrier.
TEST_F(CountryUnitsTest, RemovingAFleetRemovesWhatItCarriesFirst) {
    CVQUnit* fleet = Make(*annexer, kUnitNaval, 7);
    CVQUnit* armies[2] = {Make(*annexer, kUnitLand, 0), Make(*annexer, kUnitLand, 0)};
    // The link has two ends, the army's carrier and the fleet's list, and both are set by hand
    // because no loading order is given here.
    for (CVQUnit* army : armies) {
        army->m_carrier = fleet;
        fleet->m_carried.push_back(army);
    }
    // Copied now because the units no longer exist when these identities are looked up at the end.
    const CVQID ids[3] = {armies[0]->GetID(), armies[1]->GetID(), fleet->GetID()};
    EXPECT_EQ(annexer->RemoveUnit(fleet->GetID()), 0);
    EXPECT_EQ(CountQueued(_CVQEVT_KILL_), 3);
    std::vector<CVQID> order;
    g_scheduler.ForEach([&](CVQEvent* event) { order.push_back(event->GetAddressee()); });
    EXPECT_EQ(order, (std::vector<CVQID>{ids[0], ids[1], ids[2]}));
    EXPECT_TRUE(annexer->GetUnits().IsEmpty());
    EXPECT_TRUE(fleet->m_deleted);

    // The fleet can still be read here, since its kill event has not run yet. The deleted mark
    // keeps the count at 3.
    annexer->RemoveUnit(fleet->GetID());
    EXPECT_EQ(CountQueued(_CVQEVT_KILL_), 3) << "a second removal queues nothing";
    g_scheduler.RunAllDue();
    for (const CVQID& id : ids) EXPECT_EQ(CVQUnit::Find(id), nullptr);
}

// An identity may belong to something other than a unit. A combat, a division inside an army, an
// unknown number and the null identity must all leave the army and the queue untouched.
TEST_F(CountryUnitsTest, RemovalActsOnlyOnUnits) {
    CVQCombat battle(1, CVQID(kIdTypeFirstDynamic, 7777), 3);
    CVQUnit* army = Make(*annexer, kUnitLand, 3);
    army->AddDivision(0, "first");
    const CVQID division = army->m_divisions.front()->GetID();
    // RemoveUnit returns 0 for a successful removal as well, so the return value alone proves
    // nothing; the empty queue and the army still in the list do.
    for (const CVQID& id : {battle.GetID(), division, CVQID(kIdTypeFirstDynamic, 123456), CVQID()})
        EXPECT_EQ(annexer->RemoveUnit(id), 0);
    EXPECT_EQ(CountQueued(_CVQEVT_KILL_), 0);
    EXPECT_TRUE(annexer->GetUnits().Contains(army));
}

// A leader outlives the unit he commands. Both ends of the link are cleared, he joins the dormant
// list, and the province's unit list is empty at once, before the kill event runs.
TEST_F(CountryUnitsTest, RemovedUnitsCommanderBecomesDormant) {
    CVQUnit* army = Make(*annexer, kUnitLand, 3);
    auto* leader = new CVQLeader();
    leader->SetID(CVQID(6, 99));
    g_leaders.emplace_back(leader);
    army->m_leader = leader;
    leader->m_unit = army;
    annexer->RemoveUnit(army->GetID());
    EXPECT_TRUE(annexer->dormant_leaders.Contains(leader));
    EXPECT_EQ(leader->m_unit, nullptr);
    EXPECT_EQ(army->m_leader, nullptr);
    EXPECT_EQ(m_world.Province(3).GetUnitList().GetCount(), 0);
    // The list holds plain pointers, so it is emptied before the leader himself is destroyed by
    // the pop_back below.
    annexer->dormant_leaders.RemoveAll();
    g_scheduler.RunAllDue();
    g_leaders.pop_back();
}

// A leader survives only if he was changed and is not yet in the pool. The others are destroyed,
// and one who was in the pool already must leave it too, or the pool would keep a pointer to a
// destroyed leader.
TEST_F(CountryUnitsTest, AnnexedCountrysLeadersGoToThePoolUnlessUnchangedOrPooledAlready) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    struct Case {
        const char* what;
        bool changed;
        bool pooled;
        bool kept;
    };
    const Case cases[] = {{"changed", true, false, true}, {"as read", false, false, false}, {"pooled", true, true, false}};
    std::vector<CVQLeader*> leaders;
    for (const Case& c : cases) {
        auto* leader = new CVQLeader();
        g_leaders.emplace_back(leader);
        leader->m_changed = c.changed;
        leader->m_country = &annexed;
        leader->m_countryId = kCnAnnexed;
        annexed.dormant_leaders.AddTail(leader);
        if (c.pooled) g_global->leaderPool.AddTail(leader);
        leaders.push_back(leader);
    }
    annexer->AnnexCountry(kCnAnnexed, false, false);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Searches by address alone, because a leader that was not kept has been destroyed and
        // must not be read.
        const bool alive = std::any_of(g_leaders.begin(), g_leaders.end(),
                                       [&](const auto& held) { return held.get() == leaders[i]; });
        EXPECT_EQ(alive, cases[i].kept);
        if (!alive) continue;
        EXPECT_TRUE(g_global->leaderPool.Contains(leaders[i]));
        EXPECT_EQ(leaders[i]->m_country, nullptr);
        EXPECT_EQ(leaders[i]->m_countryId, kCnAnnexed) << "remembers whom it served";
    }
    EXPECT_FALSE(g_global->leaderPool.Contains(leaders[1]));
    EXPECT_FALSE(g_global->leaderPool.Contains(leaders[2]));
    // Taken out of the pool first, so that the pool, which outlives this test, holds no pointer to
    // the leader deleted next.
    g_global->leaderPool.Remove(leaders[0]);
    DeleteLeader(leaders[0]);
}

// Money is added to the annexer's own, debts included, unless the debt is too deep, in which case
// it is dropped. Other stocks are taken in either case: oil goes from 5 to 5 + 30 = 35 in every
// round.
TEST_F(CountryUnitsTest, AnnexationTakesStocksButNotADeepDebt) {
    struct Case {
        float money;
        float after;
    };
    // The annexer starts with 1000. A debt of 200000 is ignored and leaves 1000, a debt of 50000
    // is taken over and gives -49000, and 500 in hand gives 1500.
    const Case cases[] = {{-200000.0f, 1000.0f}, {-50000.0f, -49000.0f}, {500.0f, 1500.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
        annexed.money = c.money;
        annexed.oil = 30.0f;
        annexer->oil = 5.0f;
        annexer->money = 1000.0f;
        annexer->AnnexCountry(kCnAnnexed, false, false);
        EXPECT_FLOAT_EQ(annexer->money, c.after);
        EXPECT_FLOAT_EQ(annexer->oil, 35.0f);
        EXPECT_EQ(GetCountry(kCnAnnexed), nullptr);
        // The country's object can still be read although its place in the table is already empty;
        // the flag is how holders of such a reference can tell.
        EXPECT_TRUE(annexed.annexed);
    }
}

// Without the takeover setting a team lent by a third country returns to it, a changed team of the
// annexed country goes to the global pool, and an unchanged one is deleted. With the setting all
// three pass to the annexer. In both cases they arrive without a project.
TEST_F(CountryUnitsTest, AnnexedTechTeamsGoHomeToThePoolOrWithTakeoverToTheAnnexer) {
    CSettings settings;
    // The global points to a local object, so it is set back to null before the test returns.
    g_settings = &settings;
    for (const bool takeover : {false, true}) {
        SCOPED_TRACE(takeover);
        settings.SetRecordInt(kSettingsTeamTakeover, takeover ? 1 : 0);
        CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
        CVQCountry& third = m_world.AddCountry(kCnThirdParty);
        // One team from the third country, one of the annexed country's own kept by the pool,
        // one of its own that no saved game needs.
        auto* lent = new CTechnologyTeam;
        lent->m_origin = kCnThirdParty;
        auto* pooled = new CTechnologyTeam;
        // This mark is what separates the team kept in the pool from the plain one, which is
        // deleted.
        pooled->m_changed = true;
        auto* plain = new CTechnologyTeam;
        CTechnologyProject project;
        // Puts one team to work, so that the test can see the link between team and project being
        // undone from both ends.
        project.SetTeam(pooled);
        for (CTechnologyTeam* team : {lent, pooled, plain}) {
            team->m_country = kCnAnnexed;
            annexed.tech_team.AddTail(team);
        }
        annexer->AnnexCountry(kCnAnnexed, false, false);
        if (takeover) {
            for (CTechnologyTeam* team : {lent, pooled, plain}) {
                EXPECT_TRUE(annexer->tech_team.Contains(team));
                EXPECT_EQ(team->m_country, kCnAnnexer);
                EXPECT_EQ(team->m_project, nullptr) << "hired idle";
            }
            EXPECT_EQ(lent->m_origin, kCnThirdParty);
            // The test never set an origin for this team, so annexation itself must have written
            // it; otherwise the team could not be sent home later.
            EXPECT_EQ(plain->m_origin, kCnAnnexed) << "its home is recorded";
            // The comma joins both steps into one loop body: each team leaves the list before it
            // is deleted.
            for (CTechnologyTeam* team : {lent, pooled, plain}) annexer->tech_team.Remove(team), delete team;
        } else {
            EXPECT_TRUE(third.tech_team.Contains(lent));
            EXPECT_EQ(lent->m_country, kCnThirdParty);
            EXPECT_TRUE(g_global->techTeamPool.Contains(pooled));
            EXPECT_EQ(pooled->m_project, nullptr) << "pooled idle";
            EXPECT_FALSE(annexer->tech_team.Contains(plain));  // deleted: ASan would see a leak otherwise
            third.tech_team.Remove(lent);
            delete lent;
            g_global->techTeamPool.Remove(pooled);
            project.SetTeam(nullptr);
            delete pooled;
        }
        EXPECT_EQ(project.team, nullptr) << "the annexed country's project keeps no team";
        EXPECT_TRUE(annexed.tech_team.IsEmpty());
        // The third country is not annexed and would survive into the next round. It is destroyed
        // and its table entry cleared so that AddCountry starts with a fresh one.
        m_world.Destroy(third);
        g_countries[kCnThirdParty] = nullptr;
    }
    g_settings = nullptr;
}

// In a battle the annexer takes the annexed country's place on whichever side it stood: {5, 6}
// becomes {4, 6} and {5} becomes {4}. In the list of selectable countries the number is simply
// dropped, since the annexer is already there.
TEST_F(CountryUnitsTest, AnnexationLeavesTheChoiceOfCountriesAndHandsBattlesToTheAnnexer) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    CVQScenarioInformation information;
    information.selectable = {kCnAnnexer, kCnAnnexed, kCnThirdParty};
    g_scenarioInformation = &information;
    auto* battle = new CVQCombat(1, CVQID(kIdTypeFirstDynamic, 7700), 2);
    m_world.Province(2).MakeCombatList().AddTail(battle);
    battle->GetSide(true).m_countries = {kCnAnnexed, kCnThirdParty};
    battle->GetSide(false).m_countries = {kCnAnnexed};
    annexer->AnnexCountry(kCnAnnexed, false, false);
    EXPECT_EQ(information.selectable, (std::vector<int>{kCnAnnexer, kCnThirdParty}));
    EXPECT_EQ(battle->GetSide(true).m_countries, (std::vector<int>{kCnAnnexer, kCnThirdParty}));
    EXPECT_EQ(battle->GetSide(false).m_countries, std::vector<int>{kCnAnnexer});
    // Battles are deleted by hand, as the province's list does not outlive the test's use of them.
    CProvinceFixture::DeleteCombats();
    EXPECT_TRUE(annexed.annexed);
    g_scenarioInformation = nullptr;
}

// Ships change hands only when the annexed country's regular_id names the annexer. Otherwise the
// annexer's transports and escorts stay at 0 and the convoys remain in the annexed country's list,
// unlike oil and money, which are taken either way.
TEST_F(CountryUnitsTest, TheSameCountryUnderAnotherTagBringsItsConvoysShipsHome) {
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same);
        CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
        annexed.regular_id = same ? kCnAnnexer : 0;
        annexed.transports = 3.5f;
        annexed.escorts = 1.0f;
        for (int ships : {4, 6}) {
            auto* convoy = new CConvoy(kCnAnnexed);
            convoy->m_transports = ships;
            convoy->m_escorts = 1;
            annexed.convoys.AddTail(convoy);
        }
        annexer->transports = 0.0f;
        annexer->escorts = 0.0f;
        annexer->AnnexCountry(kCnAnnexed, false, false);
        // 3 whole transports of the pool and the 10 of the convoys; 1 escort and 2.
        EXPECT_FLOAT_EQ(annexer->transports, same ? 13.0f : 0.0f);
        EXPECT_FLOAT_EQ(annexer->escorts, same ? 3.0f : 0.0f);
        EXPECT_EQ(annexed.convoys.IsEmpty(), same);
        // Does nothing in the first round, where annexation emptied the list. In the second it
        // deletes the convoys while the nodes stay intact, so reading node->next is still valid;
        // the nodes go afterwards.
        for (auto* node = annexed.convoys.GetHeadNode(); node; node = node->next) delete node->value;
        annexed.convoys.RemoveAll();
    }
}

TEST_F(CountryUnitsTest, TheSameCountryUnderAnotherTagTakesItsArmiesBackRefitted) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    annexed.regular_id = kCnAnnexer;
    CVQUnit* army = Make(annexed, kUnitLand, 2);
    army->AddDivision(0, "Infantry");
    // Command given to a third country, so that the check at the end can tell a refitted army from
    // one that merely changed owner.
    army->m_controller = kCnThirdParty;
    annexer->AnnexCountry(kCnAnnexed, false, false);
    EXPECT_EQ(army->m_owner, kCnAnnexer);
    EXPECT_TRUE(annexer->GetUnits().Contains(army));
    EXPECT_EQ(army->m_controller, CVQUnit::kNoController) << "a refit hands the command back to the owner";
}

// AnnexCountry has to refuse numbers outside the table, with kCountryCount as the first one past
// the end, and also the rebels. While g_annexing is set it refuses a valid country as well, which
// stops one annexation from starting another inside itself.
TEST_F(CountryUnitsTest, AnnexationIgnoresBadIdsAndNestedCalls) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    for (int id : {-1, kCountryCount, 5000, kRebelCountry}) annexer->AnnexCountry(id, false, false);
    EXPECT_EQ(GetCountry(kCnAnnexer), annexer);
    g_annexing = true;
    annexer->AnnexCountry(kCnAnnexed, false, false);
    EXPECT_EQ(GetCountry(kCnAnnexed), &annexed);
    g_annexing = false;
}

// The only test that passes true as the second argument. Land the annexed country owned goes to
// the annexer, while land it merely occupied returns to its owner.
TEST_F(CountryUnitsTest, ProvincesGoToTheAnnexerBackdated) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    CVQCountry& third = m_world.AddCountry(kCnThirdParty);
    Hold(1, &annexed, &annexed);
    Hold(2, &annexed, &annexed);
    Hold(3, &third, &annexed);
    annexer->AnnexCountry(kCnAnnexed, true, false);
    for (int id : {1, 2}) {
        EXPECT_EQ(m_world.Province(id).GetOwner(), annexer);
        EXPECT_EQ(m_world.Province(id).GetController(), annexer);
        // The date is set back by 25920 hours, which is 1080 days of 24 hours, counted from the
        // current date rather than from any earlier owner's date.
        EXPECT_EQ(m_world.Province(id).nationalismDate.GetTotalHours(), GetCurrentDate().GetTotalHours() - 25920);
    }
    EXPECT_EQ(m_world.Province(3).GetController(), &third) << "held land goes back to its owner";
    // Only provinces 1 and 2 count, as 3 was controlled but not owned: 2 / 2 = 1.0.
    EXPECT_FLOAT_EQ(annexer->belligerence, 1.0f) << "half the provinces the annexed country owned";
}

// The province belongs to the annexed country, is occupied by a country of another alliance, and
// is national land of the annexer's ally. The third argument decides who owns it afterwards: the
// ally when true, the occupier when false. The occupier keeps control either way.
TEST_F(CountryUnitsTest, ForeignHeldProvinceOfAnAlliesNation) {
    CVQAlliance ours;
    CVQAlliance theirs;
    CVQCountry& member = m_world.AddCountry(kCnThirdParty);
    CVQCountry& holder = m_world.AddCountry(7);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
        // Each round rebuilds the same two members, so the second does not depend on what the
        // first left.
        ours.GetMembers().RemoveAll();
        ours.GetMembers().AddTail(kCnAnnexer);
        ours.GetMembers().AddTail(kCnThirdParty);
        annexer->alliance = member.alliance = &ours;
        holder.alliance = &theirs;
        member.nationalprovinces = {4};
        Hold(4, &annexed, &holder);
        annexer->AnnexCountry(kCnAnnexed, false, keep);
        EXPECT_EQ(m_world.Province(4).GetOwner(), keep ? &member : &holder);
        EXPECT_EQ(m_world.Province(4).GetController(), &holder);
        // Clears owner and controller so the next round starts from unowned land.
        Hold(4, nullptr, nullptr);
    }
    annexer->alliance = nullptr;
}

// Here it is the annexer whose regular_id names the annexed country, the reverse of the other
// tests. Units then normally pass over, but not those of country 47: they end in province 0 with
// owner -1.
TEST_F(CountryUnitsTest, StandInOfVichyTakesNoUnits) {
    for (int annexedId : {kCnVichy, kCnAnnexed}) {
        SCOPED_TRACE(annexedId);
        CVQCountry& annexed = m_world.AddCountry(annexedId);
        annexer->regular_id = annexedId;
        CVQUnit* army = Make(annexed, kUnitLand, 2);
        army->AddDivision(0, "division");
        annexer->AnnexCountry(annexedId, false, false);
        EXPECT_EQ(annexer->GetUnits().Contains(army), annexedId != kCnVichy);
        if (annexedId == kCnVichy) {
            EXPECT_EQ(army->GetLocation(), 0);
            EXPECT_EQ(army->m_owner, -1);
        }
    }
}

// One annexation must undo every tie at once: treaty and trade mark, alliance membership, war,
// overlord and queued events. Whatever kept the number 5 would later refer to a country that no
// longer exists.
TEST_F(CountryUnitsTest, AnnexationEndsTiesAndQueuedEvents) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    CVQCountry& third = m_world.AddCountry(kCnThirdParty);
    CVQGlobal& rules = m_world.Rules();
    auto* treaty = new CVQTreaty();
    treaty->m_type = CVQTreaty::kTrade;
    treaty->m_country1 = kCnThirdParty;
    treaty->m_country2 = kCnAnnexed;
    rules.treaties.AddTail(treaty);
    third.GetRelation(kCnAnnexed).trade = annexed.GetRelation(kCnThirdParty).trade = 1;
    // The alliance is a local object, so only its membership may change; it is still read after
    // the annexation and is taken out of the global list at the end.
    CVQAlliance pact;
    CVQAlliance* alliance = &pact;
    alliance->GetMembers().AddTail(kCnAnnexed);
    alliance->GetMembers().AddTail(kCnThirdParty);
    rules.alliances.AddTail(alliance);
    // The annexed country is the only attacker, so its departure leaves that side empty and the
    // whole war disappears, along with the annexer's own war mark.
    auto* war = new CVQWar();
    war->GetAttackers().GetMembers().AddTail(kCnAnnexed);
    war->GetAttackers().m_warSide = true;
    war->GetDefenders().GetMembers().AddTail(kCnAnnexer);
    rules.wars.AddTail(war);
    annexer->GetRelation(kCnAnnexed).war = 1;
    third.overlord = kCnAnnexed;

    auto queued = std::make_unique<CVQRecordEvent>(_CVQEVT_ADD_VP_, annexed.GetID());
    // Dated after the clock's 1941, so the event is still waiting when the annexation happens.
    queued->StampDate(CGameDate(0, 0, 0, 1942));
    g_scheduler.Push(std::move(queued), false);
    auto other = std::make_unique<CVQRecordEvent>(_CVQEVT_ADD_VP_, third.GetID());
    other->StampDate(CGameDate(0, 0, 0, 1942));
    g_scheduler.Push(std::move(other), false);

    annexer->AnnexCountry(kCnAnnexed, false, false);
    EXPECT_TRUE(rules.treaties.IsEmpty());
    EXPECT_EQ(third.GetRelation(kCnAnnexed).trade, 0);
    EXPECT_FALSE(alliance->Holds(kCnAnnexed));
    EXPECT_TRUE(rules.wars.IsEmpty());
    EXPECT_EQ(annexer->GetRelation(kCnAnnexed).war, 0);
    EXPECT_EQ(third.overlord, 0);
    std::vector<CVQID> addressees;
    g_scheduler.ForEach([&](CVQEvent* event) { addressees.push_back(event->GetAddressee()); });
    EXPECT_EQ(addressees.size(), 2u);
    // The annexed country's event stays in the queue but is addressed to the null identity, so
    // nobody receives it. The other country's event keeps its addressee.
    EXPECT_EQ(std::count(addressees.begin(), addressees.end(), CVQID()), 1);
    EXPECT_EQ(std::count(addressees.begin(), addressees.end(), third.GetID()), 1);
    rules.alliances.RemoveAll();
}

// Annexation fits every division in a unit to its model again under the country that holds it,
// keeping the strength and organisation it has.
TEST_F(CountryUnitsTest, AnnexationFitsDivisionsInUnitsToTheirModelsAgain) {
    constexpr int kInfantry = 0, kMaxSpeedValue = 4;
    m_world.AddCountry(kCnAnnexed);
    // This country takes no part in the annexation, yet its army is refitted as well: the pass
    // covers units beyond those that change hands.
    CVQCountry& third = m_world.AddCountry(kCnThirdParty);
    auto model = std::make_unique<CLandDivisionTemplate>();
    model->type = kInfantry;
    model->values[kMaxSpeedValue] = 7.0f;
    m_world.Rules().divisionModels[kInfantry].push_back(std::move(model));
    CVQUnit* army = Make(third, kUnitLand, 2);
    CDivision* division = army->AddDivision(kInfantry, "Worn");
    // Index into the list of models for this type, which holds just the one added above.
    division->m_model = 0;
    division->m_maxSpeed = 1.0f;  // values from before
    division->m_strength = 40.0f;
    division->m_organisation = 12.0f;
    annexer->AnnexCountry(kCnAnnexed, false, false);
    EXPECT_FLOAT_EQ(division->m_maxSpeed, 7.0f);
    // The refit may set a maximum below 40, and strength may not exceed it, hence the smaller of
    // the two.
    EXPECT_FLOAT_EQ(division->m_strength, std::min(40.0f, division->m_maxStrength));
    EXPECT_FLOAT_EQ(division->m_organisation, 12.0f);
    m_world.Rules().divisionModels[kInfantry].clear();
}

// The annexed country's own units and those it lent forget their home country; the province a
// unit falls back to is another thing, and stays, also where its number is the annexed
// country's.
TEST_F(CountryUnitsTest, AnnexationEndsHomeCountriesAndKeepsHomeProvinces) {
    m_world.AddCountry(kCnAnnexed);
    CVQCountry& third = m_world.AddCountry(kCnThirdParty);
    CVQUnit* lentByAnnexed = Make(third, kUnitLand, 2);
    lentByAnnexed->m_homeCountry = kCnAnnexed;
    lentByAnnexed->m_home = 2;
    CVQUnit* homeInProvinceFive = Make(third, kUnitLand, 5);
    // Province 5 has the same number as the annexed country. Code that mixed up the two fields
    // would clear it.
    homeInProvinceFive->m_home = kCnAnnexed;
    annexer->AnnexCountry(kCnAnnexed, false, false);
    // The home country is replaced by 164, while the other unit, which was never lent, keeps its
    // 0.
    EXPECT_EQ(lentByAnnexed->m_homeCountry, 164) << "the annexed country still lends it";
    EXPECT_EQ(lentByAnnexed->m_home, 2);
    EXPECT_EQ(homeInProvinceFive->m_homeCountry, 0);
    EXPECT_EQ(homeInProvinceFive->m_home, kCnAnnexed) << "its home province was taken for a country";
}

// A trade agreement that ends with the annexation takes its convoy off the sea: the servers are
// asked to cancel it.
TEST_F(CountryUnitsTest, AnAnnexedCountrysTradeConvoyIsCancelled) {
    m_world.AddCountry(kCnAnnexed);
    m_world.AddCountry(kCnThirdParty);
    auto* treaty = new CVQTreaty();
    treaty->m_type = CVQTreaty::kTrade;
    treaty->m_country1 = kCnThirdParty;
    treaty->m_country2 = kCnAnnexed;
    treaty->m_isOversea = true;
    // Only the treaty knows the convoy here, by identity; no convoy object is needed for the
    // request to be sent.
    treaty->m_tradeConvoyId = CVQID(kIdTypeFirstDynamic, 4243);
    m_world.Rules().treaties.AddTail(treaty);
    annexer->AnnexCountry(kCnAnnexed, false, false);
    std::vector<CVQID> cancelled;
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event->GetType() == _CVQEVT_CONVOY_CANCEL_) {
            EXPECT_EQ(event->GetAddressee(), g_allServersID);
            // The convoy's identity sits at offset 26 of the event data. Other kinds of events may
            // be queued too, so the loop picks by type before reading it.
            cancelled.push_back(ReadIdentity(event->GetData(), 26));
        }
    });
    EXPECT_EQ(cancelled, std::vector<CVQID>{CVQID(kIdTypeFirstDynamic, 4243)});
}

// The same country under another tag hands its waiting divisions and its production to the
// annexer, which owns them from then on, also while the annexed country stays as the local
// player's until its game ends.
TEST_F(CountryUnitsTest, SameCountryUnderAnotherTagHandsPoolAndProductionToTheAnnexer) {
    for (const bool localHuman : {false, true}) {
        SCOPED_TRACE(localHuman);
        CVQCountry& annexed = m_world.AddCountry(kCnAnnexed, localHuman ? 1 : -1);
        annexed.regular_id = kCnAnnexer;
        annexed.divisions.push_back(MakeDivision(0, "pooled"));
        annexed.divisions.back()->m_owner = &annexed;
        // Kept as a plain pointer so the test can recognise the same division after its ownership
        // has moved to the annexer's list; the object itself does not move.
        CDivision* pooled = annexed.divisions.back().get();
        annexed.developments.push_back(std::make_unique<CProvinceDevelopment>());
        annexed.developments.back()->owner = &annexed;
        CDevelopment* item = annexed.developments.back().get();
        annexer->AnnexCountry(kCnAnnexed, false, false);
        ASSERT_FALSE(annexer->divisions.empty());
        EXPECT_EQ(annexer->divisions.back().get(), pooled);
        EXPECT_EQ(pooled->GetOwner(), annexer);
        ASSERT_FALSE(annexer->developments.empty());
        EXPECT_EQ(annexer->developments.back().get(), item);
        // The stored owner has to follow the item. If it still named the annexed country, it would
        // point to a country that is gone, or, in the local player's case, to one that no longer
        // has the item.
        EXPECT_EQ(item->owner, annexer);
        EXPECT_EQ(item->GetOwnerId(), kCnAnnexer);
        annexer->divisions.clear();
        annexer->developments.clear();
        g_scheduler.RemoveAll();
        // The local player's country survives its annexation, so it has to be destroyed here; in
        // the other round it has already left the table.
        if (localHuman) m_world.Destroy(annexed);
    }
}

// A treaty whose partner is gone leaves the annexed country's own list as well as the global one.
TEST_F(CountryUnitsTest, TreatyWithAVanishedPartnerLeavesTheAnnexedCountrysList) {
    // The partner, country 7, is never added to this world, so the cleanup cannot go by way of
    // both partners. The same treaty is in two lists, and leaving it in one would keep a pointer
    // to a treaty already deleted.
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    auto* treaty = new CVQTreaty();
    treaty->m_type = CVQTreaty::kNonAggression;
    treaty->m_country1 = 7;  // gone before the annexation
    treaty->m_country2 = kCnAnnexed;
    m_world.Rules().treaties.AddTail(treaty);
    annexed.treaties.AddTail(treaty);
    // The local player's country stays after its annexation, with its lists.
    g_humanPlayerFlags[kCnAnnexed] = 1;
    annexer->AnnexCountry(kCnAnnexed, false, false);
    g_scheduler.RemoveAll();
    EXPECT_TRUE(m_world.Rules().treaties.IsEmpty());
    // Compares addresses only, as the treaty itself no longer exists.
    EXPECT_FALSE(annexed.treaties.Contains(treaty));
}

// A scripted event fired for a country and still waiting for its choice outlives the country's
// annexation: it names the country no more (the country object is deleted), while an event of
// another country keeps its own.
TEST_F(CountryUnitsTest, AWaitingScriptedEventForgetsTheAnnexedCountry) {
    CVQCountry& annexed = m_world.AddCountry(kCnAnnexed);
    CVQCountry& third = m_world.AddCountry(kCnThirdParty);
    // The server is local, so the global pointer to it is cleared before the test ends.
    CVQGameEventServer server;
    g_gameEventServer = &server;
    struct Case {
        int id;
        CVQCountry* country;
        CVQCountry* after;
    } const cases[] = {{901, &annexed, nullptr}, {902, &third, &third}, {903, nullptr, nullptr}};
    std::vector<CVQGameEvent*> events;
    for (const Case& c : cases) {
        auto event = std::make_unique<CVQGameEvent>(c.id);
        event->random = true;  // filed in its table, no checks scheduled
        event->active = true;
        event->country = c.country;
        // The server takes ownership on the next line, so the plain pointer is saved first for the
        // checks after the annexation.
        events.push_back(event.get());
        server.AddEvent(std::move(event));
    }
    annexer->AnnexCountry(kCnAnnexed, false, false);
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(events[i]->country, cases[i].after);
        EXPECT_TRUE(events[i]->active) << "the event still waits";
    }
    g_gameEventServer = nullptr;
}

}  // namespace
