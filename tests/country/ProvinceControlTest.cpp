/*
 * Checks what happens when a province passes from one country to another: the changes
 * SetController and SetOwner make, the events they leave with the scheduler, and the choice of the
 * country that ends up in control. ProvinceControlTest starts with province 2 and the capital 3 in
 * the old controller's hands and gives one of them, or both, to the newcomer. CaptorTest deals out
 * five linked provinces and puts the question to GetCaptor alone. The scheduler and the area graph
 * live outside the fixtures, so teardown has to clear what a test leaves in them.
 */
#include "CountryTestSupport.h"

#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

#include <array>
#include <functional>

namespace {

// These numbers serve both to add the countries and to index their relation records.
constexpr int kPcNew = 4;
constexpr int kPcOld = 5;
constexpr int kPcLender = 6;

// Province 2 held by the old controller; the new one takes it.
class ProvinceControlTest : public ::testing::Test {
public:
    void SetUp() override {
        CVQGlobal& rules = m_world.Rules();
        // The ID numbering lies outside the fixture; it is restarted so that a test's IDs do not
        // depend on the tests run before it.
        SetIDGenerator(CVQID(), 0);
        rules.miscEconomy[30] = 2.0f;
        rules.miscEconomy[31] = 0.5f;
        m_world.MakeProvinces(6);
        newcomer = &m_world.AddCountry(kPcNew);
        old = &m_world.AddCountry(kPcOld);
        m_world.AddCountry(kPcLender);
        Hold(2, old);
        Hold(3, old);
        // Losing a capital costs stocks as well. With the capital at 3, tests that take province 2
        // stay clear of that.
        old->capital = 3;
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        DestroyAllAreas();
    }

    // Owner and controller, the areas following the controller as in play.
    void Hold(int id, CVQCountry* country) {
        CProvince& p = m_world.Province(id);
        p.AssignOwner(country);
        if (p.GetController() == country) return;
        // The areas are updated while the province still names its old controller, because the
        // call needs both countries; only then does control change. Hold bypasses SetController,
        // so it brings none of the damage, looting or resets that the tests measure.
        UpdateAreasOnControllerChange(&p, country, p.GetController());
        p.AssignController(country);
    }

    CCountryWorld m_world;
    CVQCountry* newcomer = nullptr;
    CVQCountry* old = nullptr;
};

TEST_F(ProvinceControlTest, SameControllerChangesNothing) {
    CProvince& p = m_world.Province(2);
    p.effectivity = 0.8f;
    p.AddBuilding(kBuildingTypeIndustry, 8.0f);
    const int changes = g_controlChangeCount;
    // Run as a real change, this call would leave effectivity at 0.4 and industry at 6. The
    // counter also shows a change that happened to leave both values alone.
    p.SetController(old, false);
    EXPECT_FLOAT_EQ(p.effectivity, 0.8f);
    EXPECT_FLOAT_EQ(p.GetBuilding(kBuildingTypeIndustry).currentSize, 8.0f);
    EXPECT_EQ(g_controlChangeCount, changes);
}

TEST_F(ProvinceControlTest, ChangeOfControlResetsTheProvince) {
    struct Case {
        const char* name;
        bool byTreaty;
        bool national;      // a national province of the new controller
        bool atWar;
        float effectivity;  // after, from 0.8
        float revoltRisk;   // after, from 3 with manpower 4
        float newBelligerence, oldBelligerence;  // from 1 and 1
    };
    // On 10 points a treaty moves belligerence by +0.7 for the new controller and by -0.525, three
    // quarters of that, for the old one. A national province of the new controller counts a third:
    // 0.2333 and 0.175. Without a treaty neither moves, even in war. Revolt risk goes from 3 to 4,
    // the figure of the manpower, but to 0 on national soil.
    const Case cases[] = {
        {"peaceful handover halves effectivity", false, false, false, 0.4f, 4.0f, 1.0f, 1.0f},
        {"capture in war zeroes it", false, false, true, 0.0f, 4.0f, 1.0f, 1.0f},
        {"treaty, national 10-point province", true, true, false, 0.0f, 0.0f, 1.0f + 0.7f / 3.0f, 1.0f - 0.175f},
        {"treaty, foreign province", true, false, false, 0.0f, 4.0f, 1.7f, 1.0f - 0.525f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handing the province back also takes it off the newcomer's list, so the exact list
        // checks below hold in each round.
        Hold(2, old);
        CProvince& p = m_world.Province(2);
        p.effectivity = 0.8f;
        p.revoltRisk = 3.0f;
        p.manpower = 4.0f;
        p.points = 10;
        p.oil = p.metal = 5.0f;
        newcomer->nationalprovinces.clear();
        if (c.national) newcomer->nationalprovinces.push_back(2);
        newcomer->GetRelation(kPcOld).war = old->GetRelation(kPcNew).war = c.atWar;
        newcomer->belligerence = old->belligerence = 1.0f;
        p.SetController(newcomer, c.byTreaty);
        EXPECT_EQ(p.GetController(), newcomer);
        EXPECT_FLOAT_EQ(p.effectivity, c.effectivity);
        EXPECT_FLOAT_EQ(p.revoltRisk, c.revoltRisk);
        EXPECT_NEAR(newcomer->belligerence, c.newBelligerence, 1e-5);
        EXPECT_NEAR(old->belligerence, c.oldBelligerence, 1e-5);
        EXPECT_FLOAT_EQ(p.oil + p.metal, 0.0f);
        EXPECT_EQ(newcomer->controlledprovinces, std::vector<int>{2});
        EXPECT_EQ(old->controlledprovinces, std::vector<int>{3});
    }
}

TEST_F(ProvinceControlTest, BuildingsAreDamagedAndReactorsDismantled) {
    CProvince& p = m_world.Province(2);
    p.AddBuilding(kBuildingTypeIndustry, 8.0f);
    p.AddBuilding(kBuildingTypeAntiAir, 8.0f);
    p.AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    p.AddBuilding(9, 2.0f);   // nuclear reactor
    p.AddBuilding(10, 1.0f);  // rocket test site
    newcomer->supplies = 10.0f;
    // The damage leaves three quarters of industry and infrastructure, 8 to 6 and 1 to 0.75, but a
    // tenth of the other three. Types 9 and 10 then go for supplies: 0.2 × 2000 + 0.1 × 1000 = 500
    // on top of the 10 held. Dismantling them before the damage would pay 5000.
    p.SetController(newcomer, false);
    EXPECT_FLOAT_EQ(p.GetBuilding(kBuildingTypeIndustry).currentSize, 6.0f);
    EXPECT_FLOAT_EQ(p.GetBuilding(kBuildingTypeAntiAir).currentSize, 0.8f);
    EXPECT_FLOAT_EQ(p.GetBuilding(kBuildingTypeInfrastructure).currentSize, 0.75f);
    // Type 0 is what GetBuilding returns once the building is gone.
    EXPECT_EQ(p.GetBuilding(9).type, 0);
    EXPECT_EQ(p.GetBuilding(10).type, 0);
    // Dismantled after the damage: a tenth of each is left to salvage.
    EXPECT_FLOAT_EQ(newcomer->supplies, 10.0f + 0.2f * 2000.0f + 0.1f * 1000.0f);
}

TEST_F(ProvinceControlTest, CapturedCapitalLosesAQuarterOfItsStocksButNoMoney) {
    old->supplies = 100.0f;
    old->oil = 40.0f;
    old->rare_materials = 20.0f;
    old->metal = 8.0f;
    old->energy = 4.0f;
    old->money = 1000.0f;
    m_world.Province(3).SetController(newcomer, false);
    // A quarter moves and the rest stays, so taken and kept add up to the stock before: 25 + 75 =
    // 100 supplies.
    const float taken[] = {25.0f, 10.0f, 5.0f, 2.0f, 1.0f};
    const float kept[] = {75.0f, 30.0f, 15.0f, 6.0f, 3.0f};
    const int resources[] = {kResourceSupplies, kResourceOil, kResourceRareMaterials, kResourceMetal, kResourceEnergy};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(newcomer->GetStock(resources[i]), taken[i]) << resources[i];
        EXPECT_FLOAT_EQ(old->GetStock(resources[i]), kept[i]) << resources[i];
    }
    EXPECT_FLOAT_EQ(old->money, 1000.0f);
    EXPECT_FLOAT_EQ(newcomer->money, 0.0f);

    // Another province than the capital loots nothing.
    m_world.Province(2).SetController(newcomer, false);
    EXPECT_FLOAT_EQ(old->supplies, 75.0f);
}

TEST_F(ProvinceControlTest, ProvincesHeadedFromTheTakenOneFindTheirHeadBeforeTheAreasSplit) {
    // The old controller's line 1-2-3-4, its capital 5 apart; only province 1 holds supplies.
    for (int id = 1; id <= 3; ++id) m_world.Map().Link(id, id + 1);
    for (int id : {1, 4, 5}) Hold(id, old);
    // The capital moves out of the line, so taking province 3 does not also count as the loss of a
    // capital.
    old->capital = 5;
    m_world.BuildLandAreas();
    m_world.Province(1).supplyStock = 50.0f;
    // Provinces 2 and 4 are headed from 3, which the newcomer takes.
    m_world.Province(2).landAreaMainProvince = 3;
    m_world.Province(4).landAreaMainProvince = 3;
    m_world.Province(3).SetController(newcomer, false);
    // They look for their head while 3 still joins the whole line to 1: province 4 finds 1 too,
    // although the area update then leaves it an area of its own.
    const struct {
        // Province 4 is the telling case. Province 2 still touches 1 after the cut and would find
        // it in either order, but 4 is then alone in its area and could no longer reach 1.
        int province, head;
    } cases[] = {{2, 1}, {4, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(m_world.Province(c.province).landAreaMainProvince, c.head) << c.province;
    ASSERT_NE(m_world.Province(4).area, nullptr);
    EXPECT_NE(m_world.Province(4).area, m_world.Province(1).area) << "the line is cut at 3";
}

TEST_F(ProvinceControlTest, WorksOfTheOldControllerAreCancelled) {
    auto item = std::make_unique<CProvinceDevelopment>();
    item->AssignNewID();
    item->location = 2;
    // The ID is read now because the move below leaves item empty.
    const CVQID itemId = item->GetID();
    old->developments.push_back(std::move(item));
    auto elsewhere = std::make_unique<CProvinceDevelopment>();
    elsewhere->AssignNewID();
    elsewhere->location = 3;
    old->developments.push_back(std::move(elsewhere));
    // The scheduler is emptied first, so the events counted below come from this change of
    // control.
    g_scheduler.RemoveAll();
    m_world.Province(2).SetController(newcomer, false);
    std::vector<CVQID> cancelled;
    // The cancelling is looked for while it still waits as an event, which carries the ID of the
    // development; the events are not run here. The work in province 3 must not be among them.
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event && event->GetType() == _CVQEVT_CANCEL_DEVELOPMENT_) cancelled.push_back(FieldID(*event, Rec::kIdentityObject));
    });
    EXPECT_EQ(cancelled, std::vector<CVQID>{itemId});
}

TEST_F(ProvinceControlTest, NewOwnerTakesTheOldOwnersOwnUnitsButSparesLentOnes) {
    // Each has had an hour: its home province is the one it stands in, whose number is no
    // country's lending.
    CVQUnit* own = old->AdoptUnit(MakeUnit(kUnitLand, kPcOld));
    own->AssignNewID();
    own->SetLocation(2);
    own->m_home = 2;
    own->AddDivision(0, "own");
    CVQUnit* lent = old->AdoptUnit(MakeUnit(kUnitLand, kPcOld));
    lent->AssignNewID();
    // This unit also belongs to old and stands in the same province as the first. Only the home
    // country sets it apart, and that is what spares it.
    lent->m_homeCountry = kPcLender;
    lent->SetLocation(2);
    lent->m_home = 2;
    CVQUnit* away = old->AdoptUnit(MakeUnit(kUnitLand, kPcOld));
    away->AssignNewID();
    away->SetLocation(3);
    // The unit does not survive the events run below, so it is looked up by ID afterwards and the
    // pointer is not used again.
    const CVQID ownId = own->GetID();

    m_world.Province(2).SetOwner(newcomer, false);
    g_scheduler.RunAllDue();
    EXPECT_EQ(CVQUnit::Find(ownId), nullptr);
    EXPECT_TRUE(old->GetUnits().Contains(lent));
    EXPECT_TRUE(old->GetUnits().Contains(away));
    EXPECT_EQ(m_world.Province(2).GetOwner(), newcomer);
    EXPECT_EQ(m_world.Province(2).GetController(), newcomer) << "the old owner held it";
    EXPECT_EQ(newcomer->ownedprovinces, std::vector<int>{2});
}

TEST_F(ProvinceControlTest, ChangeOfControlEventNamesAProvinceOfTheMap) {
    // MakeProvinces(6) gives the numbers 0 to 5, so 6 is the first past the end, and 0 is not a
    // province to be held either. Such an event is still consumed but changes no control.
    const int ids[] = {-1, 0, 6, 99999};
    for (int id : ids) {
        CVQRecordEvent event(_CVQEVT_PROVCHANGECONTROL_, newcomer->GetID());
        event.SetI32(26, id);
        EXPECT_EQ(newcomer->HandleEvent(&event), kEventConsumed);
    }
    EXPECT_TRUE(newcomer->controlledprovinces.empty());
    CVQRecordEvent event(_CVQEVT_PROVCHANGECONTROL_, newcomer->GetID());
    // Field 26 carries the province number. This one is valid, so the same handler now changes
    // control.
    event.SetI32(26, 2);
    newcomer->HandleEvent(&event);
    EXPECT_EQ(m_world.Province(2).GetController(), newcomer);
}

TEST_F(ProvinceControlTest, CapturedAirBaseSendsItsPlanesAway) {
    struct Case {
        const char* name;
        bool otherBase;
        bool inCombat;
        int base;           // after; 0 when the unit is lost
        int divisionsLeft;
    };
    const Case cases[] = {
        {"lost without another base", false, false, 0, 0},
        {"flees to the other base, the disorganised division lost", true, false, 3, 1},
        {"left alone while it fights", true, true, 2, 2},
    };
    uint32_t next = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(2, old);
        Hold(3, old);
        old->GetRelation(kPcNew).war = newcomer->GetRelation(kPcOld).war = 1;
        // The air base in province 3 stays there for later rounds, so the case without another
        // base has to come first.
        if (c.otherBase) m_world.Province(3).AddBuilding(kBuildingTypeAirBase, 1.0f);
        CVQUnit* wing = old->AdoptUnit(MakeUnit(kUnitAir, kPcOld));
        wing->AssignNewID();
        wing->SetLocation(2);
        wing->m_base = 2;
        CDivision* broken = wing->AddDivision(12, "broken");
        // The negative organisation marks the division that does not survive the flight. The other
        // starts at 50 and arrives with 0.
        broken->m_organisation = -1.0f;
        CDivision* sound = wing->AddDivision(12, "sound");
        sound->m_maxOrganisation = sound->m_organisation = 50.0f;
        CVQCombat battle(3, CVQID(kIdTypeFirstDynamic, ++next), 2);
        // Being in a battle is enough to leave the wing alone: its base stays 2 and both divisions
        // remain, although the province still changes hands.
        if (c.inCombat) wing->m_battles.AddTail(&battle);
        const CVQID id = wing->GetID();
        m_world.Province(2).ResolveCapture(newcomer);
        EXPECT_EQ(m_world.Province(2).GetController(), newcomer);
        g_scheduler.RunAllDue();
        CVQUnit* left = CVQUnit::Find(id);
        // A lost unit ends the round here, before the pointers to it or its divisions are read.
        if (c.base == 0) {
            EXPECT_EQ(left, nullptr);
            continue;
        }
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->m_base, c.base);
        EXPECT_EQ(left->GetDivisionCount(), c.divisionsLeft);
        if (!c.inCombat) {
            EXPECT_TRUE(left->m_retreating);
            // The bound is on what is left: at most 75 of 100, with 0.01 allowed for rounding.
            EXPECT_LT(sound->m_strength, 100.0f * 0.75f + 0.01f) << "at least a quarter lost";
            EXPECT_FLOAT_EQ(sound->m_organisation, 0.0f);
        }
        // The battle is a local of this round, so the unit lets go of it before it is deleted.
        // Deleting the unit leaves the next round with a single wing.
        left->m_battles.RemoveAll();
        old->DeleteUnit(left);
    }
    Hold(2, old);
    // Being at war does not matter here: without an owner the province stays with its controller.
    m_world.Province(2).AssignOwner(nullptr);
    m_world.Province(2).ResolveCapture(newcomer);
    EXPECT_EQ(m_world.Province(2).GetController(), old) << "nothing for a province nobody owns";
}

// The capture line 1-2-3-4-5: province 3 is the one captured.
class CaptorTest : public ::testing::Test {
public:
    static constexpr int kOwner = 4, kHolder = 5, kCapturer = 6, kOther = 7;
    void SetUp() override {
        m_world.MakeProvinces(6);
        for (int id = 1; id < 5; ++id) m_world.Map().Link(id, id + 1);
        for (int id : {kOwner, kHolder, kCapturer, kOther, kRebelCountry}) m_world.AddCountry(id);
    }
    void TearDown() override { DestroyAllAreas(); }

    // The result is dereferenced at once, so the number must be one of the countries added in
    // SetUp.
    CVQCountry& C(int id) { return *GetCountry(id); }
    // Owner and controller of provinces 1 to 5, then the area graph.
    void Hold(const std::array<std::pair<int, int>, 5>& rows) {
        DestroyAllAreas();
        for (int id = 1; id <= 5; ++id) {
            CProvince& p = m_world.Province(id);
            CVQCountry* holder = GetCountry(rows[id - 1].second);
            // The areas have just been destroyed, so the old controller is passed as null even if
            // the province still has one. Rows count from 0 and provinces from 1. The graph is
            // rebuilt after the loop, when the five holders are in place.
            UpdateAreasOnControllerChange(&p, holder, nullptr);
            p.AssignOwner(GetCountry(rows[id - 1].first));
            p.AssignController(holder);
        }
        BuildSeaAndLakeAreas();
        RebuildAreas();
    }
    static void War(CVQCountry& a, CVQCountry& b) {
        // War is read from a country's own record, so both sides are written.
        a.GetRelation(b.GetIndex()).war = b.GetRelation(a.GetIndex()).war = 1;
    }

    CCountryWorld m_world;
};

TEST_F(CaptorTest, TheCountryThatTakesControl) {
    CVQAlliance pact;
    struct Case {
        const char* name;
        std::array<std::pair<int, int>, 5> rows;
        int capturer;
        std::function<void(CaptorTest&)> arrange;
        int expected;
    };
    // Each pair is owner, then controller. The owner holds just its capital, 1; the holder
    // occupies 2 and 3, so 3 lies between the holder's 2 and the capturer's 4.
    const std::array<std::pair<int, int>, 5> occupied = {
        {{kOwner, kOwner}, {kOwner, kHolder}, {kOwner, kHolder}, {kCapturer, kCapturer}, {kCapturer, kCapturer}}};
    // Here the owner holds 3 itself, but 2 is in other hands and separates it from the capital at
    // 1.
    const std::array<std::pair<int, int>, 5> ownerHolds = {
        {{kOwner, kOwner}, {kOwner, kOther}, {kOwner, kOwner}, {kCapturer, kCapturer}, {kCapturer, kCapturer}}};
    const Case cases[] = {
        {"peaceful capturer beside the controller: the controller keeps it", occupied, kCapturer,
         [](CaptorTest&) {}, kHolder},
        {"peaceful capturer, allied owner reaching from its capital: the owner", occupied, kCapturer,
         [&](CaptorTest& t) { t.C(kOwner).alliance = t.C(kCapturer).alliance = &pact; }, kOwner},
        {"rebels never leave it to the controller", occupied, kRebelCountry, [](CaptorTest&) {}, kRebelCountry},
        {"capture in war", occupied, kCapturer, [](CaptorTest& t) { War(t.C(kCapturer), t.C(kHolder)); }, kCapturer},
        {"in war, for the allied owner", occupied, kCapturer,
         [&](CaptorTest& t) {
             War(t.C(kCapturer), t.C(kHolder));
             t.C(kOwner).alliance = t.C(kCapturer).alliance = &pact;
         },
         kOwner},
        {"allied owner cut off from its capital, capturer over twice its IC", occupied, kCapturer,
         [&](CaptorTest& t) {
             War(t.C(kCapturer), t.C(kHolder));
             t.C(kOwner).alliance = t.C(kCapturer).alliance = &pact;
             // 21 is just over twice 10, and with capital and fallback at 0 the owner has nothing
             // to reach from. Without these three lines this is the case above, which goes to the
             // owner.
             t.C(kOwner).ic = 10;
             t.C(kCapturer).ic = 21;
             t.C(kOwner).capital = t.C(kOwner).capitalFallback = 0;
         },
         kCapturer},
        {"owner holding it, both at war elsewhere, no access", ownerHolds, kCapturer,
         [](CaptorTest& t) { t.C(kOwner).SetWarSummary(1), t.C(kCapturer).SetWarSummary(1); }, kCapturer},
        {"the same with military access", ownerHolds, kCapturer,
         [](CaptorTest& t) {
             // The capturer took the province in the case before this one. Military access here,
             // or being overlord in the next, is enough by itself to leave it with the owner.
             t.C(kOwner).SetWarSummary(1), t.C(kCapturer).SetWarSummary(1);
             t.C(kCapturer).GetRelation(kOwner).access = 1;
         },
         kOwner},
        {"the same with the capturer as overlord", ownerHolds, kCapturer,
         [](CaptorTest& t) {
             t.C(kOwner).SetWarSummary(1), t.C(kCapturer).SetWarSummary(1);
             t.C(kOwner).overlord = kCapturer;
         },
         kOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : {kOwner, kHolder, kCapturer, kOther, kRebelCountry}) {
            CVQCountry& country = C(id);
            country.alliance = nullptr;
            country.ic = 0;
            country.overlord = 0;
            country.SetWarSummary(0);
            // The cases write to records on both sides, so each of the five countries has its
            // whole row wiped before the next one.
            for (int other = 0; other < kCountryCount; ++other) country.GetRelation(other) = CVQDipRelation();
        }
        // One case clears the capital, so it is set again each round. The arranging comes last
        // because it overrides these defaults.
        C(kOwner).capital = 1;
        Hold(c.rows);
        c.arrange(*this);
        CVQCountry* captor = m_world.Province(3).GetCaptor(&C(c.capturer));
        ASSERT_NE(captor, nullptr);
        EXPECT_EQ(captor->GetIndex(), c.expected);
    }
    // The last round leaves the owner entitled to the province. Taking the owner away turns the
    // answer into null, so callers have to expect no captor at all.
    m_world.Province(3).AssignOwner(nullptr);
    EXPECT_EQ(m_world.Province(3).GetCaptor(&C(kCapturer)), nullptr) << "nobody owns it";
}

}  // namespace
