// Refusing expeditionary forces: the country's own event sets or clears its flag toward one
// country, and nothing else does.
#include "CountryTestSupport.h"

#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"

namespace {

constexpr int kRefOwn = 4;
constexpr int kRefOther = 5;

class ExpeditionaryRefusalTest : public ::testing::Test {
protected:
    // The scheduler is global, so it is emptied on both sides of a test: no event of an earlier
    // test is waiting at the start, and none is left for the next.
    void SetUp() override {
        g_scheduler.RemoveAll();
        own = &m_world.AddCountry(kRefOwn);
        other = &m_world.AddCountry(kRefOther);
    }
    void TearDown() override { g_scheduler.RemoveAll(); }
    // The refusal record as a peer would receive it, run by the addressed country.
    int Deliver(CVQCountry& to, int target, int actor, uint8_t flag) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_REFUSE_EXP_FORCES_, to.GetID());
        // The target is the country whose forces are refused and the actor is the country
        // refusing; the addressee is given apart from both, so a record can name an actor other
        // than its receiver.
        event->SetI32(Rec::kRefuseOther, target).SetI32(Rec::kRefuseOwn, actor).SetU8(Rec::kRefuseFlag, flag);
        return to.HandleEvent(event.get());
    }

    CCountryWorld m_world;
    CVQCountry* own = nullptr;
    CVQCountry* other = nullptr;
};

TEST_F(ExpeditionaryRefusalTest, RecordHasTheCatalogueLength) {
    const SEventTypeInfo* info = FindEventType(_CVQEVT_REFUSE_EXP_FORCES_);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<size_t>(info->dataLength), Rec::kRefuseLength);
    EXPECT_LT(Rec::kRefuseFlag, Rec::kRefuseLength);
}

TEST_F(ExpeditionaryRefusalTest, OnlyTheCountrysOwnRefusalChangesItsFlag) {
    struct Case {
        const char* name;
        int target;
        int actor;
        uint8_t flag;
        bool refused;
    };
    const Case cases[] = {
        {"own refusal", kRefOther, kRefOwn, 1, true},
        {"in another's name", kRefOther, kRefOther, 1, false},
        {"a target beyond the ids", 444, kRefOwn, 1, false},
        {"a negative target", -1, kRefOwn, 1, false},
        {"accepted again", kRefOther, kRefOwn, 0, false},
    };
    for (const Case& c : cases) {
        // For flag 1 it starts false, so a rejected record must leave it false; for flag 0 it
        // starts true, so the expected false proves that the record cleared it.
        SCOPED_TRACE(c.name);
        // A refusal starts from no flag, an acceptance from a flag set.
        own->dontWantExpForces[kRefOther] = c.flag == 0;
        // Rejected records are consumed too, so only the flag tells whether one took effect.
        EXPECT_EQ(Deliver(*own, c.target, c.actor, c.flag), kEventConsumed);
        EXPECT_EQ(own->dontWantExpForces[kRefOther], c.refused);
    }
}

TEST_F(ExpeditionaryRefusalTest, SinglePlayerRunsThePostAtOnce) {
    own->PostRefuseExpeditionaryForces(kRefOther, true);
    EXPECT_TRUE(own->dontWantExpForces[kRefOther]);
    // The flag has a direction: country 4 refusing 5 leaves 5's flag toward 4 alone.
    EXPECT_FALSE(other->dontWantExpForces[kRefOwn]);
    own->PostRefuseExpeditionaryForces(kRefOther, false);
    EXPECT_FALSE(own->dontWantExpForces[kRefOther]);
}

}  // namespace
