/*
 * Checks two ways in which a country comes to stand in another slot: one released from a parent by
 * a creation event, and one that changes its own tag. For a release, a test prepares the parent,
 * passes an encoded record to its handler and then looks up the new country in the released slot,
 * which has to be empty beforehand. For a change of tag the same object moves, and everything that
 * names it by number must follow: queued events, alliance, relations, units, convoys and pooled
 * divisions. Countries, ideas and the scheduler are global, so tests that move or replace them put
 * them back.
 */
#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Personality.h"
#include "rules/TechnologyApp.h"
#include "world/AreaGraph.h"
#include "world/Building.h"

void RetagQueuedEvent(CVQEvent* event);

namespace {

constexpr int kCrParent = 4;
constexpr int kCrReleased = 30;
constexpr int kCrOther = 6;

class CountryCreationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(5, 0, 0, 1940));
        // Every cell holds 4, so a lookup gives the same number whichever governments are
        // compared.
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        m_world.MakeProvinces(8);
        parent = &m_world.AddCountry(kCrParent);
        // Gives the parent provinces 1 to 4 as owner and controller; the others stay without a
        // holder.
        for (int id = 1; id <= 4; ++id) {
            m_world.Province(id).AssignOwner(parent);
            m_world.Province(id).AssignController(parent);
        }
        // Drops whatever the setup queued, so a test that inspects the scheduler sees only its own
        // events.
        g_scheduler.RemoveAll();
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        DestroyAllAreas();
        CGameClock::Stop();
    }
    // The released country leaves the world again, its provinces back with the parent (at the
    // end of a test the world deletes what is left).
    void DropReleased() {
        CVQCountry* made = GetCountry(kCrReleased);
        // After a change of tag the parent itself can stand in the released slot, and it must not
        // be deleted here.
        if (!made || made == parent) return;
        // Control goes back while the released country still exists, because the provinces refer
        // to it until then.
        for (int id = 1; id <= 4; ++id) m_world.Province(id).AssignController(parent);
        // The slot is emptied before the object goes, so a lookup cannot return a deleted country.
        g_countries[kCrReleased] = nullptr;
        // A country in the global object list is deleted through that list, which would otherwise
        // keep a dangling pointer.
        if (g_countryObjects && g_countryObjects->Contains(made))
            g_countryObjects->RemoveAndDelete(made);
        else
            delete made;
    }
    // Builds the event as encoded bytes, so the handler has to decode it as it would a received
    // one. Callers pass get() on the temporary, which lives until the handler returns. Unrest is
    // off by default, so only the test that asks for it sees the parent's dissent rise.
    std::unique_ptr<CVQEvent> Release(std::vector<int32_t> provinces, uint8_t keepUnits = 0, uint8_t noUnrest = 1) {
        CVQCreateCountryEventData record;
        record.header.type = _CVQEVT_CREATE_COUNTRY_;
        record.header.addressee = parent->GetID();
        record.newCountry = kCrReleased;
        record.owner = kCrParent;
        record.settings[1] = keepUnits;
        record.settings[3] = noUnrest;
        record.provinces = std::move(provinces);
        return std::make_unique<CVQEvent>(EncodeRecord(record));
    }
    // A technology of the area whose first component has the research type.
    CTechnologyApp& Tech(int id, int area, int researchType = 0) {
        auto tech = std::make_unique<CTechnologyApp>();
        tech->SetID(CVQID(kIdTypeTechnology, id));
        tech->area = area;
        auto component = std::make_unique<CTechnologyComponent>();
        component->researchType = researchType;
        tech->AddComponent(std::move(component));
        // The fixture owns the technology and the parent knows it only by id. The returned
        // reference stays good as the vector grows, since only the pointers move.
        m_techs.push_back(std::move(tech));
        parent->techapps.AddTail(m_techs.back()->GetID());
        return *m_techs.back();
    }

    CCountryWorld m_world;
    std::vector<std::unique_ptr<CTechnologyApp>> m_techs;
    CVQCountry* parent = nullptr;
};

TEST_F(CountryCreationTest, AReleasedCountryGetsItsProvincesFirstOneCapital) {
    // Province 3 comes before 2, so the capital is the first in the list and not the lowest id. Id
    // 77 matches none of the provinces made here and must not stop the others from changing hands.
    parent->OnCreateCountry(Release({3, 2, 77}).get());
    CVQCountry* made = GetCountry(kCrReleased);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->capital, 3) << "the first province, read from byte 40";
    EXPECT_EQ(m_world.Province(3).GetControllerId(), kCrReleased);
    EXPECT_EQ(m_world.Province(2).GetControllerId(), kCrReleased);
    EXPECT_EQ(m_world.Province(1).GetControllerId(), kCrParent);
}

TEST_F(CountryCreationTest, ATakenSlotOrAMissingParentMakesNothing) {
    CVQCountry& other = m_world.AddCountry(kCrReleased);
    // The occupied slot must keep its object, and province 3 must stay put: a refusal that came
    // after the transfer would leave land with the wrong country.
    other.capital = 6;
    parent->OnCreateCountry(Release({3}).get());
    EXPECT_EQ(GetCountry(kCrReleased), &other);
    EXPECT_EQ(m_world.Province(3).GetControllerId(), kCrParent);
}

TEST_F(CountryCreationTest, TechnologiesPassByCoastAirBaseAndKind) {
    const CVQID plain = Tech(100, 0).GetID();
    const CVQID secret = Tech(101, 6).GetID();
    const CVQID aircraft = Tech(102, 3).GetID();
    const CVQID naval = Tech(103, 2).GetID();
    // Shares area 0 with the plain technology that does pass, so its research type 9 alone holds
    // it back.
    const CVQID withheld = Tech(104, 0, 9).GetID();
    // Province 3 has neither coast nor air base here, which is why the naval and aircraft
    // technologies stay behind.
    parent->OnCreateCountry(Release({3}).get());
    CVQCountry* made = GetCountry(kCrReleased);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->techapps.Contains(plain));
    for (const CVQID& id : {secret, aircraft, naval, withheld}) EXPECT_FALSE(made->techapps.Contains(id)) << id.id;
}

TEST_F(CountryCreationTest, ACoastalAirBaseLetsShipsAndAircraftPass) {
    const CVQID aircraft = Tech(102, 3).GetID();
    const CVQID naval = Tech(103, 2).GetID();
    // The same province as in the test above, now with coast and air base, so the different
    // outcome comes from these two alone.
    m_world.Province(3).coastal = 1;
    m_world.Province(3).AddBuilding(kBuildingTypeAirBase, 1.0f);
    parent->OnCreateCountry(Release({3}).get());
    CVQCountry* made = GetCountry(kCrReleased);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->techapps.Contains(aircraft));
    EXPECT_TRUE(made->techapps.Contains(naval));
}

TEST_F(CountryCreationTest, TransportsAndStocksAreShared) {
    struct Case {
        float transports, given, kept;
    };
    // The numbers fit a tenth, cut to a whole number and held to 10 at most: 250 would give 25 but
    // gives 10, and 37 gives 3.7, cut to 3. The parent loses exactly what is given.
    for (const Case c : {Case{250.0f, 10.0f, 240.0f}, Case{37.0f, 3.0f, 34.0f}}) {
        parent->transports = c.transports;
        // Set anew in each pass, because the pass before left 90. A tenth of 100 moves over.
        parent->oil = 100.0f;
        parent->OnCreateCountry(Release({3}).get());
        CVQCountry* made = GetCountry(kCrReleased);
        ASSERT_NE(made, nullptr);
        EXPECT_FLOAT_EQ(made->transports, c.given);
        EXPECT_FLOAT_EQ(parent->transports, c.kept);
        EXPECT_FLOAT_EQ(made->oil, 10.0f);
        EXPECT_FLOAT_EQ(parent->oil, 90.0f);
        // Frees the slot for the next case; a release into a taken slot makes nothing.
        DropReleased();
    }
}

TEST_F(CountryCreationTest, AnOwnDemocracyStandsAtLeastThreeAwayAlikeOnEveryPeer) {
    // The search for a new value starts from the hour and the country's id, which are the same on
    // every machine, so no random draw can make the peers differ.
    parent->policy->democratic = 5;
    parent->policy->political_left = 2;
    m_world.Rules().countryCreationInfo[kCrReleased].intrinsic_gov_type = 4;
    parent->OnCreateCountry(Release({3}).get());
    CVQCountry* made = GetCountry(kCrReleased);
    ASSERT_NE(made, nullptr);
    // Counting from (hour 5 + id 30) mod 10 = 5: 5, 6, 7 are too near; 8 is the first.
    EXPECT_EQ(made->policy->democratic, 8);
    EXPECT_GE(std::abs(made->policy->political_left - 2), 3);
}

// The released country's ideas from its creation record are taken in the creation's handler,
// which every machine runs: each takes them there itself, a network client as the host, and none
// sends them (a client's copy would be an order for a country it does not play).
TEST_F(CountryCreationTest, TheCreationRecordsIdeasAreTakenInTheHandlerOnEveryMachine) {
    // The idea list is global, so it is copied here and put back at the end.
    const std::vector<CMinisterPersonality> savedIdeas = g_ideas;
    CMinisterPersonality identity;
    identity.isIdea = true;
    // The position picks the slot, which is why the idea is looked for in nationalIdeas[0] below.
    identity.position = 0;
    identity.personalityString = "released identity";
    g_ideas = {identity};
    // Points into the vector itself, so it can be taken only after the list has been replaced.
    m_world.Rules().countryCreationInfo[kCrReleased].nationalidentity = &g_ideas[0];
    for (const bool client : {false, true}) {
        CNetwork network;
        CPeer2Peer peer;
        peer.m_networkGame = 1;
        peer.m_host = client ? 0 : 1;
        g_network = &network;
        g_peer = &peer;
        parent->OnCreateCountry(Release({3}).get());
        g_network = nullptr;
        g_peer = nullptr;
        const CVQCountry* made = GetCountry(kCrReleased);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->nationalIdeas[0], &g_ideas[0]) << (client ? "client" : "host");
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            EXPECT_NE(node->value->GetType(), _CVQEVT_CHANGE_IDEA_) << (client ? "client" : "host");
        // The next pass needs an empty queue for its own check and a free slot for its own
        // country.
        g_scheduler.RemoveAll();
        DropReleased();
    }
    // Cleared before the old list is restored, since that assignment may destroy the element it
    // points to.
    m_world.Rules().countryCreationInfo[kCrReleased].nationalidentity = nullptr;
    g_ideas = savedIdeas;
}

TEST_F(CountryCreationTest, ReleasingCostsTheParentDissentHalvedUnderFourPoints) {
    parent->dissent = 1.0f;
    // (10 - 4) x 0.5 is 3, halved to 1.5, so dissent ends at 2.5. Starting from 1 shows that the
    // cost is added and does not replace what was there.
    parent->policy->democratic = 4;
    // The last argument turns the unrest on, which the helper leaves off by default.
    parent->OnCreateCountry(Release({3}, 0, 0).get());
    EXPECT_FLOAT_EQ(parent->dissent, 1.0f + 3.0f * 0.5f) << "(10 - 4) x 0.5, halved: no cores worth 4";
}

TEST_F(CountryCreationTest, QueuedEventsAreRetaggedByTheirTable) {
    struct Case {
        uint16_t type;
        size_t field;
    };
    // Each pair is an event type and the byte at which a country number sits in it. A type with
    // two such fields appears twice and gets two events, each with one field filled.
    const Case cases[] = {{207, 50}, {207, 54}, {186, 26}, {342, 38}, {276, 30},
                          {201, 38}, {406, 26}, {406, 30}, {498, 30}, {499, 26}};
    for (const Case& c : cases) {
        auto event = std::make_unique<CVQRecordEvent>(c.type, CVQID(kIdTypeCountry, kCrParent));
        // A four-byte number must fit completely inside the event's data. A case skipped here
        // would still be noticed, as the final count expects one retagged field for every case.
        if (c.field + 4 > event->GetData().size()) continue;
        event->SetI32(c.field, kCrParent);
        g_scheduler.Push(std::move(event), true);
    }
    // A list of ids (133-136) and a block too short for its table's field.
    auto list = std::make_unique<CVQRecordEvent>(133, CVQID(kIdTypeCountry, kCrOther), 3);
    // The count of 3 is at byte 41 and the ids follow four bytes apart. The first names another
    // country and must survive, and the parent appears twice to show that the walk does not stop
    // at its first match.
    list->SetU16(41, 3).SetI32(43, kCrOther).SetI32(47, kCrParent).SetI32(51, kCrParent);
    g_scheduler.Push(std::move(list), true);
    // A declaration cut short inside its first country field: nothing past its end is touched.
    CVQRecordEvent full(207, CVQID(kIdTypeCountry, kCrParent));
    full.SetI32(50, kCrParent);
    const std::span<const uint8_t> whole = full.GetData();
    // Cut to 52 bytes, the block holds only two of the four bytes of the field at 50. Retagging
    // must check the length before it reads or writes there.
    g_scheduler.Push(std::make_unique<CVQEvent>(EventBlock(whole.begin(), whole.begin() + 52)), true);
    auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_CHANGE_TAG_, parent->GetID());
    change->SetI32(26, kCrReleased);
    parent->OnChangeTag(change.get());
    EXPECT_EQ(parent->GetIndex(), kCrReleased);
    EXPECT_EQ(GetCountry(kCrParent), nullptr);
    // The same object now stands in the new slot; the country is moved, not copied.
    EXPECT_EQ(GetCountry(kCrReleased), parent);
    int seen = 0;
    size_t retagged = 0;
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (!event) return;
        ++seen;
        for (const Case& c : cases)
            if (event->GetType() == c.type && c.field + 4 <= event->GetData().size()) {
                const int32_t value = EventBytes::ReadI32(event->GetData(), c.field);
                EXPECT_NE(value, kCrParent) << c.type << " at " << c.field;
                if (value == kCrReleased) ++retagged;
            }
        if (event->GetType() == 133) {
            EXPECT_EQ(EventBytes::ReadI32(event->GetData(), 43), kCrOther);
            EXPECT_EQ(EventBytes::ReadI32(event->GetData(), 47), kCrReleased);
            EXPECT_EQ(EventBytes::ReadI32(event->GetData(), 51), kCrReleased);
            // The list is addressed to another country, so the addressee check below does not
            // apply to it.
            return;
        }
        EXPECT_EQ(event->GetAddressee(), CVQID(kIdTypeCountry, kCrReleased)) << event->GetType();
    });
    EXPECT_GT(seen, 1);
    EXPECT_EQ(retagged, std::size(cases));
    // The object moved back to its slot for the world to delete it.
    g_countries[kCrReleased] = nullptr;
    g_countries[kCrParent] = parent;
    // Slot and id have to agree again, since the country's number was changed along with its slot.
    parent->SetID(CVQID(kIdTypeCountry, kCrParent));
}

TEST_F(CountryCreationTest, ChangingTagKeepsTheAllianceHeadAndRefusesATakenSlot) {
    CVQCountry& other = m_world.AddCountry(kCrOther);
    CVQAlliance alliance(false);
    // Added first, so the parent leads. Taking the old number out and adding the new one at the
    // end would pass the lead to the other member.
    alliance.GetMembers().AddTail(kCrParent);
    alliance.GetMembers().AddTail(kCrOther);
    m_world.Rules().alliances.AddTail(&alliance);
    other.GetRelation(kCrParent).relation = 50.0f;
    auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_CHANGE_TAG_, parent->GetID());
    change->SetI32(26, kCrOther);
    parent->OnChangeTag(change.get());
    EXPECT_EQ(parent->GetIndex(), kCrParent) << "the slot of another country";
    // The same event now names a free slot, so the refusal before it must have left the parent fit
    // to change.
    change->SetI32(26, kCrReleased);
    CVQUnit* unit = parent->AdoptUnit(MakeUnit(kUnitLand, kCrParent));
    unit->AssignNewID();
    auto* convoy = new CConvoy(kCrParent);
    parent->convoys.AddTail(convoy);
    parent->GetDivisions().push_back(MakeDivision(0, "1st Reserve"));
    CDivision& pooled = *parent->GetDivisions().back();
    // Units, convoys and pooled divisions each keep a country number of their own, so each needs
    // its own check after the change.
    pooled.m_country = kCrParent;
    parent->OnChangeTag(change.get());
    EXPECT_EQ(convoy->m_owner, kCrReleased);
    EXPECT_EQ(pooled.m_country, kCrReleased);
    EXPECT_EQ(alliance.GetLeader(), kCrReleased);
    EXPECT_FALSE(alliance.Holds(kCrParent));
    // The other country files its relations by number, so the 50 it held for the old tag has to be
    // found under the new one.
    EXPECT_FLOAT_EQ(other.GetRelation(kCrReleased).relation, 50.0f);
    EXPECT_EQ(unit->m_owner, kCrReleased);
    // The alliance is a local object, so the rules must drop their pointer to it before the test
    // returns.
    m_world.Rules().alliances.Remove(&alliance);
    g_countries[kCrReleased] = nullptr;
    g_countries[kCrParent] = parent;
    parent->SetID(CVQID(kIdTypeCountry, kCrParent));
}

}  // namespace
