#include "core/Identity.h"

#include "WorkFolder.h"
#include "core/NewIdentity.h"
#include "core/VQObj.h"
#include "platform/MessageBox.h"
#include "world/Province.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override { ResetIdentityMaps(); }
    void TearDown() override { ResetIdentityMaps(); }
    // Critical errors write Error.txt; keep it out of the build folder.
    CWorkFolder m_folder;
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};
};

TEST_F(IdentityTest, GeneratorTypeCarriesThePlayerNumber) {
    struct Case {
        int player;
        CVQID headerEntry;  // the null identity: none
        CVQID first;
    };
    const Case cases[] = {
        {0, {}, {4712, 1}},
        {2, {}, {4714, 1}},
        {0, {4712, 57}, {4712, 58}},  // this machine's own counter is restored
        {1, {4712, 57}, {4713, 1}},   // another machine's counter changes nothing
    };
    for (const Case& c : cases) {
        SetIDGenerator(g_nullID, c.player);
        if (!c.headerEntry.IsNull()) SetIDGenerator(c.headerEntry, 0);
        CVQDynamicObject a;
        CIdentity b;
        a.AssignNewID();
        b.AssignNewId();
        EXPECT_EQ(a.GetID(), c.first) << c.player;
        EXPECT_EQ(b.GetID(), CVQID(c.first.type, c.first.id + 1));
        EXPECT_EQ(LookupDynamicObject(a.GetID()), &a);
        EXPECT_EQ(LookupIdentity(b.GetID()), &b);
    }
}

// The game file's objects are numbered in the host's type on every peer; after the set-up each
// peer gives out its own type, after its saved counter and every identity of that type in use.
TEST_F(IdentityTest, AfterTheSetUpEachPeerNumbersInItsOwnType) {
    struct Case {
        int player;
        int32_t remembered;  // the saved game's entry of the peer's own type, 0 for none
        CVQID inUse;         // a registered object of the peer's own type, null for none
        CVQID next;
    };
    const Case cases[] = {
        {0, 0, {}, {4712, 3}},            // the host keeps numbering where the file left it
        {1, 0, {}, {4713, 1}},
        {1, 40, {}, {4713, 41}},
        {1, 40, {4713, 90}, {4713, 91}},  // a client's object read from the file
        {3, 0, {4713, 90}, {4715, 1}},    // another peer's objects do not count
    };
    for (const Case& c : cases) {
        SetIDGenerator(g_nullID, 0);
        CVQDynamicObject read1, read2, own;
        read1.AssignNewID();
        read2.AssignNewID();
        if (!c.inUse.IsNull()) own.SetID(c.inUse);
        if (c.remembered) RememberPlayerIdentityCounter(c.remembered);
        UsePlayerIdentityType(c.player);
        CVQDynamicObject made;
        made.AssignNewID();
        EXPECT_EQ(made.GetID(), c.next) << c.player << " " << c.remembered;
        EXPECT_EQ(read2.GetID(), CVQID(4712, 2));
    }
}

// The sample scenario's treaties, wars and alliances hold host-type identities from 9001 on: the
// host's counter, reaching them after some 9,000 identities, passes over every one in use (as
// object or identity) instead of taking it over and reporting a mismatch.
TEST_F(IdentityTest, TheCounterPassesOverIdentitiesTheGameFileHolds) {
    SetIDGenerator(g_nullID, 0);
    CVQDynamicObject treaty, war;
    CIdentity alliance;
    treaty.SetID(CVQID(4712, 9001));
    alliance.SetID(CVQID(4712, 9002));
    war.SetID(CVQID(4712, 9004));
    SetIDGenerator(CVQID(4712, 9000), 0);
    CVQDynamicObject first, second;
    CIdentity third;
    first.AssignNewID();
    second.AssignNewID();
    third.AssignNewId();
    EXPECT_EQ(first.GetID(), CVQID(4712, 9003));
    EXPECT_EQ(second.GetID(), CVQID(4712, 9005));
    EXPECT_EQ(third.GetID(), CVQID(4712, 9006));
    EXPECT_EQ(TakeNewIdentity(), CVQID(4712, 9007)) << "the identity handed to a posted creation";
    EXPECT_EQ(LookupDynamicObject(CVQID(4712, 9001)), &treaty);
    EXPECT_EQ(LookupIdentity(CVQID(4712, 9002)), &alliance);
    EXPECT_TRUE(m_boxes.GetShown().empty()) << "no identity was taken twice";
}

TEST_F(IdentityTest, NewGameEmptiesTheMapsOfThePreviousOne) {
    SetIDGenerator(g_nullID, 0);
    CVQDynamicObject unit;
    unit.AssignNewID();
    ASSERT_EQ(g_dynamicObjectMap.size(), 1u);
    EXPECT_TRUE(g_identityMapsUsed);
    SetIDGenerator(g_nullID, 0);
    EXPECT_TRUE(g_dynamicObjectMap.empty());
    EXPECT_EQ(LookupDynamicObject(unit.GetID()), nullptr);
    CVQDynamicObject next;
    next.AssignNewID();
    EXPECT_EQ(next.GetID(), CVQID(4712, 1));
}

TEST_F(IdentityTest, OldHolderLeavingDoesNotUnregisterTheNewHolder) {
    const CVQID id(4712, 5);
    {
        auto older = std::make_unique<CVQDynamicObject>();
        CVQDynamicObject newer;
        older->SetID(id);
        newer.SetID(id);
        ASSERT_EQ(m_boxes.GetShown().size(), 1u);
        EXPECT_EQ(m_boxes.GetShown()[0].text,
                  "\n---  Database Mismatch (type = 4712 / id 5 ) already used!  ---\nDo you still want to continue?");
        EXPECT_EQ(LookupDynamicObject(id), &newer);
        EXPECT_TRUE(older->ClearID());
        EXPECT_EQ(LookupDynamicObject(id), &newer);
        older->SetID(id);
        older.reset();  // the destructor clears as well
        EXPECT_EQ(LookupDynamicObject(id), nullptr);
    }
    const CVQID leader(6, 12);
    auto older = std::make_unique<CIdentity>();
    CIdentity newer;
    older->SetID(leader);
    newer.SetID(leader);
    EXPECT_EQ(LookupIdentity(leader), &newer);
    older.reset();
    EXPECT_EQ(LookupIdentity(leader), &newer);
}

TEST_F(IdentityTest, ClearingMarksTheIdentityAndAnswersFalseTheSecondTime) {
    CIdentity leader;
    leader.SetId(6, 3);
    EXPECT_TRUE(leader.ClearID());
    EXPECT_EQ(leader.GetID(), CVQID(kIdTypeCleared, 3));
    EXPECT_EQ(LookupIdentity(CVQID(6, 3)), nullptr);
    EXPECT_FALSE(leader.ClearID());

    CIdentity nothing;  // the null identity is marked cleared the same way
    EXPECT_TRUE(nothing.ClearID());
    EXPECT_EQ(nothing.GetID().type, kIdTypeCleared);

    CVQDynamicObject unit;
    EXPECT_FALSE(unit.ClearID());
    unit.SetID(CVQID(4712, 9));
    EXPECT_TRUE(unit.ClearID());
    EXPECT_TRUE(unit.GetID().IsNull());
    EXPECT_FALSE(unit.ClearID());
}

TEST_F(IdentityTest, SettingTheHeldIdentityAgainReportsAndStaysRegistered) {
    CIdentity event;
    event.SetId(7, 100);
    EXPECT_TRUE(m_boxes.GetShown().empty());
    event.SetId(7, 100);
    EXPECT_EQ(m_boxes.GetShown().size(), 1u);
    EXPECT_EQ(LookupIdentity(CVQID(7, 100)), &event);

    CVQDynamicObject unit;
    unit.SetID(CVQID(4713, 4));
    unit.SetID(CVQID(4713, 4));
    EXPECT_EQ(m_boxes.GetShown().size(), 2u);
    EXPECT_EQ(LookupDynamicObject(CVQID(4713, 4)), &unit);
}

TEST_F(IdentityTest, TheNullIdentityIsNeverRegistered) {
    auto unit = std::make_unique<CVQDynamicObject>();
    unit->SetID(CVQID());
    EXPECT_TRUE(unit->GetID().IsNull());
    EXPECT_EQ(LookupDynamicObject(CVQID()), nullptr);
    unit->SetID(CVQID(4712, 5));
    unit->SetID(CVQID());  // giving it up leaves the map too
    EXPECT_EQ(LookupDynamicObject(CVQID(4712, 5)), nullptr);
    EXPECT_EQ(LookupDynamicObject(CVQID()), nullptr);
    unit.reset();
    EXPECT_TRUE(g_dynamicObjectMap.empty());
    EXPECT_TRUE(m_boxes.GetShown().empty());
}

TEST_F(IdentityTest, RegisteredHolderTakingAnUnregisteredIdentityLeavesTheMap) {
    auto holder = std::make_unique<CIdentity>();
    holder->SetId(17, 2);
    holder->SetId(3, 2);
    EXPECT_EQ(LookupIdentity(CVQID(17, 2)), nullptr);
    holder.reset();
    EXPECT_TRUE(g_identityMap.empty());
}

TEST_F(IdentityTest, LookupsByType) {
    CProvinceFixture map(3);
    CIdentity leader, event, tech, agent, country;
    leader.SetId(6, 1);
    event.SetId(7, 1);
    tech.SetId(17, 1);
    agent.SetId(4712, 1);
    country.SetId(3, 1);
    struct Case {
        CVQID id;
        const CIdentity* found;
    };
    const Case cases[] = {
        {{6, 1}, &leader},   {{7, 1}, &event},   {{17, 1}, &tech},     {{4712, 1}, &agent},
        {{6, 2}, nullptr},   {{3, 1}, nullptr},  {{8, 1}, nullptr},    {{0, 0}, nullptr},
        {{4, 0}, &map[0]},                       {{4, 2}, &map[2]},
        {{4, 3}, nullptr},   {{4, -1}, nullptr}, {{4, 1 << 30}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(LookupIdentity(c.id), c.found) << c.id.type << "/" << c.id.id;
    EXPECT_EQ(GetProvince(1)->GetIndex(), 1);
    EXPECT_EQ(g_identityMap.size(), 4u);  // countries and provinces are never registered
}

TEST_F(IdentityTest, InitDynamicTypesTakesTheHighestIdOfEachRunTimeType) {
    CVQDynamicObject a, b, c, d;
    CIdentity e, f, g;
    a.SetID(CVQID(4712, 5));
    b.SetID(CVQID(4712, 9));
    c.SetID(CVQID(4714, -1));  // compared unsigned: the highest of all
    d.SetID(CVQID(4715, 7));   // beyond the records asked for
    e.SetId(4713, 3);
    f.SetId(17, 99);  // not a run-time type
    g.SetId(9423, 1);
    CVQID records[3];
    InitDynamicTypes(records, 3);
    EXPECT_EQ(records[0], CVQID(4712, 9));
    EXPECT_EQ(records[1], CVQID(4713, 3));
    EXPECT_EQ(records[2], CVQID(4714, -1));

    CVQID all[4711];
    InitDynamicTypes(all, 4711);
    EXPECT_EQ(all[4710], CVQID(9422, 0));
}

// A receiver that answers what it is told and counts the events it was offered.
class CReceiver : public CVQObj {
public:
    CReceiver(const char* name, int answer, std::vector<std::string>& log, int* deleted = nullptr)
        : CVQObj(name), m_answer(answer), m_log(log), m_deleted(deleted) {}
    ~CReceiver() override {
        if (m_deleted) ++*m_deleted;
    }
    int HandleEvent(CVQEvent*) override {
        m_log.push_back(GetName());
        return m_answer;
    }
    int m_answer;

private:
    std::vector<std::string>& m_log;
    int* m_deleted;
};

TEST(ObjectListTest, DispatchOffersFromTheTailAndActsOnTheAnswer) {
    std::vector<std::string> log;
    int deleted = 0;
    CVQObjectList list;
    auto* a = new CReceiver("a", 0, log, &deleted);
    auto* b = new CReceiver("b", 2, log, &deleted);
    auto* c = new CReceiver("c", 0, log, &deleted);
    list.AddTail(a);
    list.AddTail(b);
    list.AddTail(c);

    EXPECT_EQ(list.DispatchEvent(nullptr), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(list.GetTailNode()->value, b);  // moved to the end: offered first next time

    log.clear();
    b->m_answer = 0;
    a->m_answer = 1;
    EXPECT_EQ(list.DispatchEvent(nullptr), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(list.GetCount(), 2);

    log.clear();
    EXPECT_EQ(list.DispatchEvent(nullptr), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));

    c->m_answer = 7;
    EXPECT_EQ(list.DispatchEvent(nullptr), 3);
}

TEST(ObjectListTest, ListDeletesItsReceivers) {
    std::vector<std::string> log;
    int deleted = 0;
    {
        CVQObjectList list;
        list.AddTail(new CReceiver("a", 0, log, &deleted));
        list.AddTail(new CReceiver("b", 0, log, &deleted));
    }
    EXPECT_EQ(deleted, 2);
}

TEST(ObjectBaseTest, NamesAndDefaultAnswers) {
    CVQObj plain;
    EXPECT_STREQ(plain.GetName(), "");
    plain.SetName("unit");
    EXPECT_STREQ(plain.GetName(), "unit");
    plain.SetName(nullptr);
    EXPECT_STREQ(plain.GetName(), "");
    EXPECT_EQ(plain.HandleEvent(nullptr), 0);
    EXPECT_EQ(plain.Read(nullptr), -2);
    CDrawable drawable;
    EXPECT_STREQ(drawable.GetName(), "d");
    EXPECT_EQ(drawable.Draw(), 0);
    CVQStaticObject country;
    EXPECT_TRUE(country.SetID(CVQID(3, 5)));
    EXPECT_EQ(country.GetID(), CVQID(3, 5));
    EXPECT_EQ(LookupIdentity(CVQID(3, 5)), nullptr);
}

}  // namespace
