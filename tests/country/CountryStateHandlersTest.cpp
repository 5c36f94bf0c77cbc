// The relation, core, standing-order, manpower, election and espionage-setting handlers, white
// peace and a country's collapse.
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "shell/GameMessages.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The ids double as table indices: countries, relation entries, spy_priority and
// g_humanPlayerFlags are addressed with them, so the four must stay distinct and within those
// tables.
constexpr int kStateGer = 3;
constexpr int kStateFra = 2;
constexpr int kStateIta = 6;
constexpr int kStateEng = 7;

// Fixture with four countries, a rules object and a started clock. The tests hand events straight
// to a country, so the effect of a handler can be read as soon as Run returns. Wars, treaties,
// queued events and posted messages live in globals, which is why TearDown has to empty them
// between tests.
class CountryStateHandlersTest : public ::testing::Test {
protected:
    // Rules comes first because it sets g_global, which NewWar and TearDown use without a check.
    // Start must run before SetDate, since the date is set through g_gameClock.
    void SetUp() override {
        m_world.Rules();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 4, 8, 1939));
        // Added without a controller kind, each country ends with its human flag at 0, so nobody
        // counts as the player until a test sets a flag.
        for (int id : {kStateFra, kStateGer, kStateIta, kStateEng}) m_world.AddCountry(id);
    }
    // Runs before m_world is destroyed, while g_global still points to the rules object that holds
    // both lists.
    void TearDown() override {
        // The list holds plain pointers. Deleting the value leaves the node intact, so reading
        // node->next afterwards is valid; RemoveAll then drops the nodes with their stale
        // pointers.
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->wars.RemoveAll();
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->treaties.RemoveAll();
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        CGameClock::Stop();
    }

    // Dereferences without a null check, so the id must belong to a country that SetUp added.
    CVQCountry& C(int id) { return *GetCountry(id); }

    // Builds an event addressed to the country itself, lets the caller write the payload, and
    // delivers it directly without the scheduler. The numbers the callers pass to the Set calls
    // are places in the record. The handler's own result is returned, for example kEventConsumed.
    int Run(int country, uint16_t code, const std::function<void(CVQRecordEvent&)>& fill) {
        CVQRecordEvent event(code, C(country).GetID());
        fill(event);
        return C(country).HandleEvent(&event);
    }

    // Makes a war between two sides and enters it in g_global->wars. The member lists and the
    // countries' own war state are filled separately; a handler under test may read either, so
    // both have to agree.
    CVQWar* NewWar(std::initializer_list<int> attackers, std::initializer_list<int> defenders) {
        auto* war = new CVQWar();
        war->GetAttackers().AssignNewID();
        war->GetDefenders().AssignNewID();
        war->GetAttackers().m_warSide = war->GetDefenders().m_warSide = true;
        for (int id : attackers) war->GetAttackers().GetMembers().AddTail(id);
        for (int id : defenders) war->GetDefenders().GetMembers().AddTail(id);
        for (int a : attackers)
            for (int d : defenders) {
                // War is entered in both directions, because the tests ask each side about the
                // other. Two attackers against two defenders give four pairs and eight calls.
                C(a).StartWarWith(d);
                C(d).StartWarWith(a);
            }
        g_global->wars.AddTail(war);
        return war;
    }

    // The id is assigned before the country takes ownership, since order events name a unit by id.
    // The plain pointer returned stays usable only while the owner keeps the unit.
    CVQUnit* NewUnit(int owner) {
        auto unit = std::make_unique<CVQLandUnit>(owner);
        unit->AssignNewID();
        return C(owner).AdoptUnit(std::move(unit));
    }

    CCountryWorld m_world;
};

// The event adds to the receiver's relation, clamps the sum to the range -200 to 200, and copies
// the result to the other country.
TEST_F(CountryStateHandlersTest, RelationEventClampsAndOverwritesTheOtherSide) {
    C(kStateGer).GetRelation(kStateFra).relation = 180.0f;
    C(kStateFra).GetRelation(kStateGer).relation = -30.0f;
    // 180 + 50 is 230, cut to 200. France's -30 is replaced by that 200; adding the change to it
    // would have given 20.
    Run(kStateGer, _CVQEVT_EXEC_RELATION_, [](CVQRecordEvent& e) { e.SetF32(26, 50.0f).SetI32(38, kStateFra); });
    EXPECT_FLOAT_EQ(C(kStateGer).GetRelation(kStateFra).relation, 200.0f);
    EXPECT_FLOAT_EQ(C(kStateFra).GetRelation(kStateGer).relation, 200.0f);
    // 200 - 450 is -250, cut to -200 at the lower end.
    Run(kStateGer, _CVQEVT_EXEC_RELATION_, [](CVQRecordEvent& e) { e.SetF32(26, -450.0f).SetI32(38, kStateFra); });
    EXPECT_FLOAT_EQ(C(kStateFra).GetRelation(kStateGer).relation, -200.0f);
}

TEST_F(CountryStateHandlersTest, StandingOrdersToggleOnlyOnTheCountrysOwnOrCommandedUnits) {
    using Flag = bool CVQUnit::*;
    struct Case {
        uint16_t code;
        Flag flag;
    };
    const Case cases[] = {
        {_CVQEVT_STAND_UNIT_, &CVQUnit::m_standGround},   {_CVQEVT_SCORCH_UNIT_, &CVQUnit::m_scorchGround},
        {_CVQEVT_PRIO_UNIT_, &CVQUnit::m_prioritized},    {_CVQEVT_CAN_REINFORCE_UNIT_, &CVQUnit::m_canReinforce},
        {_CVQEVT_CAN_UPGRADE_UNIT_, &CVQUnit::m_canUpgrade},
    };
    CVQUnit* own = NewUnit(kStateGer);
    CVQUnit* commanded = NewUnit(kStateIta);
    // Italy remains the owner and only command passes to Germany, so this unit shows that command
    // alone is enough to accept the order.
    commanded->m_controller = kStateGer;
    CVQUnit* foreign = NewUnit(kStateFra);
    for (const Case& c : cases) {
        for (CVQUnit* unit : {own, commanded, foreign}) {
            const bool before = unit->*c.flag;
            const CVQID id = unit->GetID();
            Run(kStateGer, c.code, [&](CVQRecordEvent& e) { e.SetID(26, id); });
            EXPECT_EQ(unit->*c.flag, unit == foreign ? before : !before) << c.code;
            // The second event shows that the order flips the flag instead of setting it. It also
            // puts the flag back, so the next row starts from the unit's original state.
            Run(kStateGer, c.code, [&](CVQRecordEvent& e) { e.SetID(26, id); });
            EXPECT_EQ(unit->*c.flag, before) << c.code;
        }
    }
    // A unit that is gone changes nothing.
    EXPECT_EQ(Run(kStateGer, _CVQEVT_PRIO_UNIT_, [](CVQRecordEvent& e) { e.SetID(26, CVQID(4712, 99999)); }),
              kEventConsumed);
}

// Four slots make provinces 1 to 3. Germany holds 1 and France 2, while 99999 is far outside the
// map and must be passed over before it is used as an index.
TEST_F(CountryStateHandlersTest, ProvincePriorityTogglesOnlyProvincesTheCountryHolds) {
    m_world.MakeProvinces(4);
    m_world.Map().SetOwner(1, kStateGer);
    m_world.Map().SetController(1, kStateGer);
    m_world.Map().SetOwner(2, kStateFra);
    m_world.Map().SetController(2, kStateFra);
    for (int id : {1, 2, 99999})
        Run(kStateGer, _CVQEVT_PRIO_PROVINCE_, [&](CVQRecordEvent& e) { e.SetI32(26, id); });
    EXPECT_EQ(m_world.Province(1).prioritized, 1);
    EXPECT_EQ(m_world.Province(2).prioritized, 0);
}

TEST_F(CountryStateHandlersTest, CoresManpowerAndElectionsKeepTheirListsUnique) {
    m_world.MakeProvinces(6);
    C(kStateGer).nationalprovinces = {3};
    // 3 is already a core, the second 4 repeats the first, and -1 is no province, so only one
    // entry is added.
    for (int id : {3, 4, 4, -1}) Run(kStateGer, _CVQEVT_ADD_CORE_, [&](CVQRecordEvent& e) { e.SetI32(26, id); });
    EXPECT_EQ(C(kStateGer).nationalprovinces, (std::vector<int>{3, 4}));
    // Removing 3 works, while 5 is not listed and leaves the list as it is.
    for (int id : {3, 5}) Run(kStateGer, _CVQEVT_REMOVE_CORE_, [&](CVQRecordEvent& e) { e.SetI32(26, id); });
    EXPECT_EQ(C(kStateGer).nationalprovinces, (std::vector<int>{4}));

    C(kStateGer).manpower = 10.0f;
    Run(kStateGer, _CVQEVT_GAIN_MANPOWER_, [](CVQRecordEvent& e) { e.SetI32(26, 5); });
    EXPECT_FLOAT_EQ(C(kStateGer).manpower, 15.0f);
    // 15 - 40 would be -25; manpower stops at zero.
    Run(kStateGer, _CVQEVT_GAIN_MANPOWER_, [](CVQRecordEvent& e) { e.SetI32(26, -40); });
    EXPECT_FLOAT_EQ(C(kStateGer).manpower, 0.0f);

    // The repeated 7 is dropped and the order of first arrival is kept, giving 7, 9.
    for (int election : {7, 9, 7}) Run(kStateGer, _CVQEVT_PAST_ELECTION_, [&](CVQRecordEvent& e) { e.SetI32(26, election); });
    EXPECT_EQ(C(kStateGer).pastElections, (std::vector<int>{7, 9}));
}

// The core test answers from marks kept per country; after each change of the cores or the map
// every province's answer equals a look through the list.
TEST_F(CountryStateHandlersTest, CoreAnswersFollowEachChangeOfTheCores) {
    m_world.MakeProvinces(6);
    CVQCountry& ger = C(kStateGer);
    const auto core = [&](uint16_t code, int id) { Run(kStateGer, code, [&](CVQRecordEvent& e) { e.SetI32(26, id); }); };
    // The steps run in this order on one country and build on each other: a core can be dropped
    // only after it was added, and province 8 exists only once the larger map is made.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a core added", [&] { core(_CVQEVT_ADD_CORE_, 3); }},
        {"another added", [&] { core(_CVQEVT_ADD_CORE_, 5); }},
        {"the first dropped", [&] { core(_CVQEVT_REMOVE_CORE_, 3); }},
        {"one added where one was dropped", [&] { core(_CVQEVT_ADD_CORE_, 2); }},
        {"a larger map made", [&] { m_world.MakeProvinces(9); }},
        {"a core on the larger map", [&] { core(_CVQEVT_ADD_CORE_, 8); }},
        {"the last dropped", [&] { core(_CVQEVT_REMOVE_CORE_, 8); }},
    };
    for (const auto& [name, change] : changes) {
        // Asking about each id before the change makes the country build its marks from the old
        // state. Without this, marks first built after the change would be right by chance and a
        // missed refresh would go unnoticed. The range runs past both ends of either map, so ids
        // without a province are asked about too.
        for (int id = -1; id <= 10; ++id) (void)ger.IsNationalProvince(id);
        change();
        for (int id = -1; id <= 10; ++id) {
            const bool listed = std::find(ger.nationalprovinces.begin(), ger.nationalprovinces.end(), id) !=
                                ger.nationalprovinces.end();
            EXPECT_EQ(ger.IsNationalProvince(id), listed) << name << ", province " << id;
        }
    }
    // The list goes 3; 3, 5; 5; 5, 2; unchanged by the new map; 5, 2, 8; and ends as 5, 2.
    EXPECT_EQ(ger.nationalprovinces, (std::vector<int>{5, 2}));
}

TEST_F(CountryStateHandlersTest, SpySettingsGoToTheNamedSpyingCountryWithinTheirRanges) {
    struct Case {
        uint16_t code;
        int target;
        int value;
        int stored;
    };
    // The rows run in order on the same entry. Code 478 clamps: 15 becomes 10 and -3 becomes 0.
    // Code 479 refuses values outside its range, so 17 and -1 leave the 8 from the row before.
    // Targets 5000 and -2 are no countries and also leave the last stored value.
    const Case cases[] = {
        {478, kStateFra, 15, 10}, {478, kStateFra, -3, 0}, {478, kStateFra, 6, 6}, {478, 5000, 6, 6},
        {479, kStateFra, 8, 8},   {479, kStateFra, 17, 8}, {479, kStateFra, -1, 8}, {479, -2, 3, 8},
    };
    for (const Case& c : cases) {
        // Addressed to the target, written into the spying country.
        Run(kStateFra, c.code, [&](CVQRecordEvent& e) {
            // Place 26 holds the target, 30 the spying country, 34 the setting and 38 the
            // mission's own target.
            e.SetI32(26, c.target).SetI32(30, kStateGer).SetI32(34, c.value).SetI32(38, 42);
        });
        const int stored = c.code == 478 ? C(kStateGer).spy_priority[kStateFra] : C(kStateGer).spy_mission[kStateFra];
        EXPECT_EQ(stored, c.stored) << c.code << " " << c.value;
    }
    EXPECT_EQ(C(kStateGer).spy_mission_target[kStateFra], 42);
    // France handled the events, yet its own entry stays at 0. Writing into the receiver instead
    // of the country at place 30 would show here.
    EXPECT_EQ(C(kStateFra).spy_priority[kStateFra], 0);
}

TEST_F(CountryStateHandlersTest, WhitePeaceMakesEveryPairMakePeaceAndEndsTheWar) {
    CVQWar* war = NewWar({kStateGer, kStateIta}, {kStateFra, kStateEng});
    // The id is copied first because the war pointer may no longer be valid once the handler has
    // ended the war.
    const CVQID id = war->GetID();
    Run(kStateGer, _CVQEVT_WHITE_PEACE_, [&](CVQRecordEvent& e) { e.SetID(26, id); });
    EXPECT_EQ(FindWar(id), nullptr);
    for (int a : {kStateGer, kStateIta})
        for (int b : {kStateFra, kStateEng}) {
            EXPECT_FALSE(C(a).IsAtWarWith(b)) << a << " " << b;
            EXPECT_FALSE(C(b).IsAtWarWith(a)) << b << " " << a;
        }
    // Four pairs make peace but only one message is posted for the whole war. Its kind is 50
    // because no country here is played by a human.
    ASSERT_EQ(GetPostedMessages().size(), 1u);
    EXPECT_EQ(GetPostedMessages()[0].kind, 50);
}

TEST_F(CountryStateHandlersTest, WhitePeaceNamesThePlayersSideFirst) {
    CVQWar* war = NewWar({kStateGer}, {kStateFra, kStateEng});
    const CVQID id = war->GetID();
    C(kStateGer).SetName("Germany");
    C(kStateFra).SetName("France");
    C(kStateEng).SetName("England");
    // England is a defender and the event goes to the attacker Germany, so the player's side comes
    // first in the text only if the handler looks at this flag. With a player involved the kind is
    // 49 instead of 50.
    g_humanPlayerFlags[kStateEng] = 1;
    Run(kStateGer, _CVQEVT_WHITE_PEACE_, [&](CVQRecordEvent& e) { e.SetID(26, id); });
    ASSERT_EQ(GetPostedMessages().size(), 1u);
    const SPostedMessage& message = GetPostedMessages()[0];
    EXPECT_EQ(message.kind, 49);
    EXPECT_EQ(message.subject, kStateGer);
    ASSERT_EQ(message.args.size(), 3u);
    // The player's side first, the other side second.
    EXPECT_NE(message.args[1].find("England"), std::string::npos);
    EXPECT_NE(message.args[1].find("France"), std::string::npos);
    EXPECT_EQ(message.args[2], "Germany");
}

// A country's collapse settles each province by who owns and who holds it, then takes the country
// out of its war. The four provinces cover the capital under occupation, occupied land, land still
// held, and land the country occupies itself.
TEST_F(CountryStateHandlersTest, ACollapsedCountryKeepsItsCapitalLosesWhatEnemiesHoldAndLeavesItsWar) {
    m_world.MakeProvinces(6);
    // Germany owns 1 (capital, held by France), 2 (held by France), 3 (its own); it occupies
    // France's 4.
    for (int id : {1, 2, 3}) m_world.Map().SetOwner(id, kStateGer);
    m_world.Map().SetController(1, kStateFra);
    m_world.Map().SetController(2, kStateFra);
    m_world.Map().SetController(3, kStateGer);
    m_world.Map().SetOwner(4, kStateFra);
    m_world.Map().SetController(4, kStateGer);
    // The countries' province lists are kept apart from the map's owners and controllers, so they
    // are filled by hand to match the map above.
    C(kStateGer).ownedprovinces = {1, 2, 3};
    C(kStateGer).controlledprovinces = {3, 4};
    C(kStateFra).ownedprovinces = {4};
    C(kStateFra).controlledprovinces = {1, 2};
    C(kStateGer).capital = 1;
    C(kStateGer).victoryPoints = 150.0f;
    CVQWar* war = NewWar({kStateGer}, {kStateFra});
    const CVQID id = war->GetID();
    // Set to 1 beforehand so that the handler's reset to 0 can be seen.
    C(kStateGer).GetRelation(kStateFra).refuseTrade = 1;

    Run(kStateGer, _CVQEVT_COUNTRY_BROKEN_, [](CVQRecordEvent&) {});
    // The capital comes back under German control, while province 2 passes to its occupier France.
    // Province 3 stays as it was, and province 4 returns to the control of its owner.
    EXPECT_EQ(m_world.Province(1).GetController(), &C(kStateGer));
    EXPECT_EQ(m_world.Province(1).GetOwner(), &C(kStateGer));
    EXPECT_EQ(m_world.Province(2).GetOwner(), &C(kStateFra));
    EXPECT_EQ(m_world.Province(3).GetController(), &C(kStateGer));
    EXPECT_EQ(m_world.Province(4).GetController(), &C(kStateFra));
    EXPECT_FLOAT_EQ(C(kStateGer).victoryPoints, 50.0f);
    EXPECT_EQ(C(kStateGer).GetRelation(kStateFra).refuseTrade, 0);
    // Its side emptied: the war is gone and the two are at peace.
    EXPECT_EQ(FindWar(id), nullptr);
    EXPECT_FALSE(C(kStateGer).IsAtWarWith(kStateFra));
    EXPECT_FALSE(C(kStateFra).IsAtWarWith(kStateGer));
}

}  // namespace
