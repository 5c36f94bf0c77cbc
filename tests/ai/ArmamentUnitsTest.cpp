// The armament minister's divisions: the build scheme and the choice of type, the run lengths
// and limits of new production runs, and when no run is started at all.
#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "country/economy/Development.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"

namespace {

using namespace ai_world;

// Checks how CAIArmamentMinister turns a country's weights, queue and resources into a choice of
// division type and into production requests. The fixture gives the country one model for each
// type used, a far end date and ample manpower, and each test then changes what it is about. Some
// tests call CountDivisionsByType and PickDivisionType and read the minister's held, wanted and
// divisionTotal. Others call BuildUnits, let RunImmediate deliver the requests, and read them from
// m_recorder.
constexpr int kArmor = 5, kInterceptor = 13, kDestroyerType = 25;


class ArmamentUnitsTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        Country().ai = std::make_unique<CVQPreferences>();
        // With all weights at zero, a type enters the scheme only when a test gives it a weight.
        std::fill(std::begin(Prefs().military.divisionWeights), std::end(Prefs().military.divisionWeights), 0.0f);
        std::fill(std::begin(Country().allowed_divisions), std::end(Country().allowed_divisions), true);
        AddModel(0, kUnitLand, 1.0f, 10);
        AddModel(kArmor, kUnitLand, 2.0f, 10);
        AddModel(kInterceptor, kUnitAir, 1.0f, 10);
        AddModel(kDestroyerType, kUnitNaval, 1.0f, 10);
        // The end lies 3000 days ahead, converted to hours for AddHours, so that time does not
        // limit a run unless a test moves the date closer.
        CGameDate end = GetCurrentDate();
        end.AddHours(24 * 3000);
        g_global->endDate = end;
        Country().manpower = 1000.0f;
        Country().controlledprovinces.clear();  // no manpower income
        Country().homePortCount = 1;
        Country().airBaseCount = 1;
        m_minister = std::make_unique<CAIArmamentMinister>(&King(kFirst));
    }
    void TearDown() override {
        // The minister was built on the address of the king, so it goes before the base class
        // takes its turn.
        m_minister.reset();
        Country().developments.clear();
        Country().GetDivisions().clear();
        CMinisterWorldTest::TearDown();
    }
    CVQAI& Country() { return AI(kFirst); }
    CVQPreferences& Prefs() { return *Country().ai; }
    // Any kind other than air or naval becomes a land template. The model is appended to the list
    // of its type.
    void AddModel(int type, int kind, float cost, int days) {
        std::unique_ptr<CDivisionTemplate> model;
        if (kind == kUnitAir)
            model = std::make_unique<CAirDivisionTemplate>();
        else if (kind == kUnitNaval)
            model = std::make_unique<CNavalDivisionTemplate>();
        else
            model = std::make_unique<CLandDivisionTemplate>();
        model->type = type;
        model->cost = cost;
        model->buildTime = days;
        model->manpower = 1.0f;
        g_global->divisionModels[type].push_back(std::move(model));
    }
    // A division run of the queue: size divisions, done of them finished.
    CDevelopment* QueueDivisions(int type, int size, int done) {
        auto item = std::make_unique<CDivisionDevelopment>();
        item->AssignNewID();
        item->type = type;
        item->size = size;
        item->done = done;
        item->cost = 1.0f;
        item->date = GetCurrentDate();
        // The pointer is taken before the move, which leaves item null. The queue owns the run, so
        // the pointer is good until developments is cleared.
        CDevelopment* raw = item.get();
        Country().developments.push_back(std::move(item));
        return raw;
    }
    // Convoys stand for queue items that are no divisions: they add to divisionTotal but to no
    // type's held count.
    void QueueConvoys(int size) {
        auto item = std::make_unique<CConvoyDevelopment>();
        item->size = size;
        item->cost = 1.0f;
        Country().developments.push_back(std::move(item));
    }
    // A finished division put straight into the country's own list, without a unit. Owner and
    // country are filled in by hand.
    void PoolDivision(int type) {
        std::unique_ptr<CDivision> made = MakeDivision(type, "pooled");
        made->m_owner = &Country();
        made->m_country = kFirst;
        Country().GetDivisions().push_back(std::move(made));
    }
    size_t SentCount(uint16_t type) const {
        return static_cast<size_t>(std::count_if(m_recorder.sent.begin(), m_recorder.sent.end(),
                                                 [&](const SSentRequest& request) { return request.type == type; }));
    }
    // RunImmediate has to come first, as the requests are read from the recorder afterwards.
    // Nothing is cleared here, so a test with several rounds empties m_recorder itself.
    std::vector<CVQDevelopmentEventData> Runs() {
        RunImmediate();
        return Sent<CVQDevelopmentEventData>(_CVQEVT_START_DEVELOPMENT_);
    }

    std::unique_ptr<CAIArmamentMinister> m_minister;
};

TEST_F(ArmamentUnitsTest, TheChosenTypeFollowsTheSchemeWhereTheCountryCanBuildIt) {
    struct Case {
        const char* name;
        int weightedType;
        int ports, airBases;
        bool allowed;
        // Type 0 has no weight in these rows and is still the answer when the weighted type is
        // ruled out, so it also serves as the fallback.
        int chosen;
    } const kCases[] = {
        {"a destroyer with a port", kDestroyerType, 1, 0, true, kDestroyerType},
        {"no port, no naval type", kDestroyerType, 0, 1, true, 0},
        {"an interceptor with an air base", kInterceptor, 0, 1, true, kInterceptor},
        {"no air base, no air type", kInterceptor, 1, 0, true, 0},
        {"a type the country may not build", kArmor, 1, 1, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(Prefs().military.divisionWeights), std::end(Prefs().military.divisionWeights), 0.0f);
        Prefs().military.divisionWeights[c.weightedType] = 100.0f;
        Country().homePortCount = c.ports;
        Country().airBaseCount = c.airBases;
        Country().allowed_divisions[c.weightedType] = c.allowed;
        // The counts are taken afresh before the choice, so that nothing held over from the row
        // before can sway it.
        m_minister->CountDivisionsByType();
        EXPECT_EQ(m_minister->PickDivisionType(), c.chosen);
        Country().allowed_divisions[c.weightedType] = true;
    }
}

TEST_F(ArmamentUnitsTest, TheRelativeSchemeBuildsWhatIsMostShortAndTiesGoToTheHigherType) {
    Prefs().military.relative_build_scheme = true;
    Prefs().military.divisionWeights[0] = 50.0f;
    Prefs().military.divisionWeights[kArmor] = 50.0f;
    // Total and held are set by hand, without CountDivisionsByType. Each type then wants 10 * 50 /
    // 100 + 1.49 = 6.49, which leaves infantry with 5 held 1.49 short and armor with none 6.49
    // short.
    m_minister->divisionTotal = 10;
    m_minister->held[0] = 5;
    EXPECT_EQ(m_minister->PickDivisionType(), kArmor);
    EXPECT_FLOAT_EQ(m_minister->wanted[0], 10.0f * 50.0f / 100.0f + 1.49f);
    m_minister->held[0] = 0;
    EXPECT_EQ(m_minister->PickDivisionType(), kArmor) << "equal values: the higher type";
    // Armor is now 0.51 over its 6.49 while infantry is still 6.49 short, so the choice turns to
    // type 0.
    m_minister->held[kArmor] = 7;  // beyond what is wanted
    EXPECT_EQ(m_minister->PickDivisionType(), 0);
}

TEST_F(ArmamentUnitsTest, TheCountTakesEveryDivisionStillToBuildIntoTheTotal) {
    Prefs().military.divisionWeights[0] = 50.0f;
    Prefs().military.divisionWeights[kArmor] = 50.0f;
    struct Case {
        const char* name;
        bool relative;
        int pooled;         // infantry waiting in the deployment pool
        int size, done;     // one infantry run
        int convoys;        // a run of convoy ships
        // The total covers the whole queue, infantry just held[0]. A run counts by what is left of
        // it, 99 - 40 = 59; five convoys add 1 in the relative scheme (10 + 1 = 11) but 5 in the
        // absolute one (10 + 5 = 15).
        int total, infantry;
    } const kCases[] = {
        {"a fresh run, relative", true, 0, 99, 0, 0, 99, 99},
        {"a run half done, relative", true, 0, 99, 40, 0, 59, 59},
        {"the pool counts, relative", true, 3, 10, 0, 0, 13, 13},
        {"other items count once, relative", true, 0, 10, 0, 5, 11, 10},
        {"the pool does not count, absolute", false, 3, 10, 0, 0, 10, 10},
        {"other items count in full, absolute", false, 0, 10, 0, 5, 15, 10},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Country().developments.clear();
        Country().GetDivisions().clear();
        Prefs().military.relative_build_scheme = c.relative;
        for (int i = 0; i < c.pooled; ++i) PoolDivision(0);
        QueueDivisions(0, c.size, c.done);
        if (c.convoys > 0) QueueConvoys(c.convoys);
        m_minister->CountDivisionsByType();
        EXPECT_EQ(m_minister->divisionTotal, c.total);
        EXPECT_EQ(m_minister->held[0], c.infantry);
        EXPECT_EQ(m_minister->held[kArmor], 0);
        // The wanted formula below holds for the relative scheme, so the absolute rows end here.
        if (!c.relative) continue;
        // Half of the total is wanted of each type: armor, with none held, is the most short.
        EXPECT_EQ(m_minister->PickDivisionType(), kArmor);
        // For a total of 99 this is 49.5 + 1.49 = 50.99.
        EXPECT_FLOAT_EQ(m_minister->wanted[kArmor], static_cast<float>(c.total) * 0.5f + 1.49f);
    }
}

TEST_F(ArmamentUnitsTest, AFreshRunOfTheRelativeSchemeIsNeitherShortenedNorCancelledOnTheNextTick) {
    Prefs().military.relative_build_scheme = true;
    Prefs().military.divisionWeights[0] = 50.0f;
    Prefs().military.divisionWeights[kArmor] = 50.0f;
    Country().ic = 50;
    Country().production = 0.1f;
    // Both rows leave more infantry in the queue than the scheme wants: 99 against 50.99, and with
    // 90 done 9 against 4.5 + 1.49 = 5.99. The surplus must still not make the minister cut its
    // own run.
    for (const int done : {0, 90}) {
        SCOPED_TRACE(done);
        m_recorder.sent.clear();
        Country().developments.clear();
        QueueDivisions(0, 99, done);
        m_minister->BuildUnits();
        RunImmediate();
        EXPECT_EQ(SentCount(_CVQEVT_CANCEL_DEVELOPMENT_), 0u);
        int shortened = 0;
        for (const auto& request : m_recorder.sent) {
            CVQItemValueEventData change;
            // The type is tested first, so that only length changes are decoded. A positive value
            // lengthens a run and is allowed.
            if (request.type == _CVQEVT_CHANGE_DEVELOPMENT_LENGTH_ &&
                DecodeRecord(std::span<const uint8_t>(request.data), change) && change.value < 0)
                ++shortened;
        }
        EXPECT_EQ(shortened, 0);
    }
}

TEST_F(ArmamentUnitsTest, TheAbsoluteSchemeRoundsHalvesToEvenAndAddsUpOverChoices) {
    Prefs().military.relative_build_scheme = false;
    Prefs().military.divisionWeights[0] = 5.0f;   // the sum 50 halves the scheme: 2.5
    Prefs().military.divisionWeights[kArmor] = 45.0f;  // 22.5
    m_minister->CountDivisionsByType();
    // The result is ignored; the call is made because choosing is what fills wanted. Rounding
    // halves up would give 3 and 23 here.
    m_minister->PickDivisionType();
    EXPECT_FLOAT_EQ(m_minister->wanted[0], 2.0f);
    EXPECT_FLOAT_EQ(m_minister->wanted[kArmor], 22.0f);
    EXPECT_EQ(m_minister->PickDivisionType(), kArmor);
    // The second choice added another 22 to the 22 already there. PickDivisionType therefore
    // changes state, and an extra call alters later choices.
    EXPECT_FLOAT_EQ(m_minister->wanted[kArmor], 44.0f);
}

TEST_F(ArmamentUnitsTest, RunLengthsByTypeAndIndustry) {
    struct Case {
        // Infantry gets long runs already at 30 IC, while the ship and the aircraft get single
        // ones at 30 and 39 and the ship 99 at 40. Types 9, 11 and 18 stay short even at 100.
        int type, ic, length;
    } const kCases[] = {
        {0, 30, 99}, {kDestroyerType, 30, 1}, {kInterceptor, 39, 1}, {kDestroyerType, 40, 99},
        {9, 100, 3}, {11, 100, 1}, {18, 100, 3},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CAIArmamentMinister::BaseRunLength(c.type, c.ic), c.length) << c.type << " at " << c.ic;
}

TEST_F(ArmamentUnitsTest, WithSmallIndustryShipsAreStartedOneAtATimeUntilProductionIsSpent) {
    Prefs().military.divisionWeights[kDestroyerType] = 100.0f;
    Country().ic = 30;
    Country().production = 0.1f;  // 3 IC a day: three destroyers at 1 a day each
    m_minister->BuildUnits();
    // All three runs come from a single BuildUnits call, which goes on until the 3 IC are used up.
    // At 30 IC the base length for this type is 1, hence a count of 1 each.
    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    for (const auto& run : runs) {
        EXPECT_EQ(run.type, kDestroyerType);
        EXPECT_EQ(run.count, 1);
        EXPECT_FLOAT_EQ(run.cost, 1.0f);
    }
}

TEST_F(ArmamentUnitsTest, NoRunStartsWithoutManpowerOrTimeAndAFreeModelStartsOnlyOne) {
    struct Case {
        const char* name;
        float manpower, manpowerNeed;
        // The row with 95 days starts nothing although the model's buildTime is 10, so the limit
        // is not the bare build time.
        int daysToEnd;
        // Runs at cost 1 use up 5 IC after five starts. A cost of 0 never uses up any, so the
        // budget cannot end the loop and the expected count is 1.
        float cost;
        size_t runs;
    } const kCases[] = {
        {"plenty", 1000.0f, 0.0f, 3000, 1.0f, 5},
        {"no manpower to spare", 0.0f, 0.0f, 3000, 1.0f, 0},
        {"reinforcements need it all", 1000.0f, 1000.0f, 3000, 1.0f, 0},
        {"the scenario ends before a division is done", 1000.0f, 0.0f, 95, 1.0f, 0},
        {"a model that costs nothing", 1000.0f, 0.0f, 3000, 0.0f, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Without this the runs of earlier rows would be counted again, since Runs leaves the
        // recorder as it is.
        m_recorder.sent.clear();
        Prefs().military.divisionWeights[0] = 100.0f;
        g_global->divisionModels[0].front()->cost = c.cost;
        Country().ic = 50;
        Country().production = 0.1f;  // 5 IC a day
        Country().manpower = c.manpower;
        Country().reinforcementManpowerNeed = c.manpowerNeed;
        CGameDate end = GetCurrentDate();
        end.AddHours(24 * c.daysToEnd);
        g_global->endDate = end;
        m_minister->BuildUnits();
        EXPECT_EQ(Runs().size(), c.runs);
    }
}

}  // namespace
