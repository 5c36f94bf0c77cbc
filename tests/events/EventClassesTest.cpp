/*
 * Holds the class table against the type catalogue and against hand-written rules for single
 * classes. The first test fixes the row order and the lookup that the others rely on, and the
 * second joins the two tables through the type-to-class pairs. The remaining tests cover facts
 * kept per class: the record name, the place of the entry count, the source of the second identity
 * and whether the class has an identity of its own.
 */
#include "events/EventClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "events/EventCatalogue.h"

namespace {

TEST(EventClassesTest, TableHoldsEveryClassOnceInEnumOrder) {
    const auto table = EventClassTable();
    ASSERT_EQ(table.size(), 187u);
    std::set<std::string> names;
    for (size_t i = 0; i < table.size(); ++i) {
        // Ids start at 1, so row 0 has id 1 and row 186 has id 187; kNone gets no row.
        EXPECT_EQ(static_cast<size_t>(table[i].id), i + 1);
        EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name;
        EXPECT_EQ(FindEventClass(table[i].id), &table[i]);
        EXPECT_GE(table[i].dataLength, 26) << table[i].name;
    }
    EXPECT_EQ(FindEventClass(EEventClass::kNone), nullptr);
    EXPECT_STREQ(FindEventClass(EEventClass::CVQChatEvent)->name, "CVQChatEvent");
    EXPECT_STREQ(FindEventClass(EEventClass::CTeamPictureEvent)->record, "CTeamPictureEventData");
}

// The catalogue (per type) and the class table (per class) are two statements of the same mapping;
// they must agree on every type, class and length.
TEST(EventClassesTest, ClassTableAndCatalogueAgree) {
    std::map<int, EEventClass> fromClassTable;
    // emplace leaves an existing entry alone and returns false in second, which is how a type
    // listed under two classes shows up.
    for (const SEventClassType& pair : EventClassTypes())
        EXPECT_TRUE(fromClassTable.emplace(pair.type, pair.eventClass).second)
            << "type listed twice: " << pair.type;

    for (const SEventTypeInfo& row : EventCatalogue()) {
        SCOPED_TRACE(row.type);
        const auto listed = fromClassTable.find(row.type);
        if (row.eventClass == EEventClass::kNone) {
            // Agreement is checked both ways: a row without a class must be absent from the pairs,
            // and a row with one must be present with the same class.
            EXPECT_EQ(listed, fromClassTable.end());
            continue;
        }
        ASSERT_NE(listed, fromClassTable.end());
        EXPECT_EQ(listed->second, row.eventClass);
        const SEventClassInfo* info = FindEventClass(row.eventClass);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->dataLength, row.dataLength);
        EXPECT_EQ(info->bytesPerCount, row.bytesPerCount);
    }
    // Every class carries at least one type.
    std::set<EEventClass> used;
    for (const auto& [type, eventClass] : fromClassTable) used.insert(eventClass);
    EXPECT_EQ(used.size(), 187u);
}

TEST(EventClassesTest, ClassesThatShareARecord) {
    struct Case {
        EEventClass eventClass;
        const char* record;
    };
    // Eleven classes use five record layouts, so a change to one of these layouts reaches more
    // than one class.
    const Case cases[] = {
        {EEventClass::CVQAccessEvent, "CVQCountryIDEventData"},
        {EEventClass::CVQPeaceEvent, "CVQCountryIDEventData"},
        {EEventClass::CVQDeactivateTechEvent, "CVQDeactivateTechData"},
        {EEventClass::CVQDeDeactivateTechEvent, "CVQDeactivateTechData"},
        {EEventClass::CVQLeaderSkillEvent, "CVQLeaderValueEventData"},
        {EEventClass::CVQSetLeaderLoyaltyEvent, "CVQLeaderValueEventData"},
        {EEventClass::CVQSetMinisterSkillEvent, "CVQMinisterValueEventData"},
        {EEventClass::CVQSetMinisterLoyaltyEvent, "CVQMinisterValueEventData"},
        {EEventClass::CVQIdentityEvent, "CVQIdentityEventData"},
        {EEventClass::CVQRevealLeaderLoyaltyEvent, "CVQIdentityEventData"},
        {EEventClass::CVQRevealMinisterLoyaltyEvent, "CVQIdentityEventData"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FindEventClass(c.eventClass)->record, c.record);
}

TEST(EventClassesTest, VariableRecordsKnowWhereTheirCountIs) {
    struct Case {
        EEventClass eventClass;
        // Offset of the 16-bit count; in the rows below the first entry follows directly, two
        // bytes later.
        uint16_t countOffset;
        uint16_t firstEntry;
        // Bytes that must follow the last entry for a block to pass as complete. For
        // CVQBattleWonEvent the base length of 50 is 43 + 7; the chat record has 3 bytes after its
        // text that may be absent, hence 0.
        uint16_t bytesAfterEntries = 0;
    };
    // clang-format off
    const Case cases[] = {
        {EEventClass::CVQChatEvent, 38, 40},
        {EEventClass::CVQBattleWonEvent, 41, 43, 7},
        {EEventClass::CVQUnitMovePathEvent, 36, 38},
        {EEventClass::CVQConvoyPathEvent, 36, 38},
        {EEventClass::CVQCreateCountryEvent, 38, 40, 6},
        {EEventClass::CVQCreatePeaceOfferEvent, 81, 83},
        {EEventClass::CVQOptionsEvent, 26, 28},
    };
    // clang-format on
    std::set<EEventClass> withCount;
    for (const Case& c : cases) {
        const SEventCount* count = EventClassCount(c.eventClass);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->countOffset, c.countOffset);
        EXPECT_EQ(count->firstEntry, c.firstEntry);
        EXPECT_EQ(count->bytesAfterEntries, c.bytesAfterEntries);
        withCount.insert(c.eventClass);
    }
    // Exactly the classes whose length grows with a count have one, and it lies inside the base length.
    for (const SEventClassInfo& info : EventClassTable()) {
        SCOPED_TRACE(info.name);
        const SEventCount* count = EventClassCount(info.id);
        EXPECT_EQ(count != nullptr, info.bytesPerCount != 0);
        // Seen with the line above, this makes the seven listed classes the complete set: an
        // eighth class with a count fails here until it is added to the cases.
        EXPECT_EQ(withCount.count(info.id) == 1, count != nullptr);
        if (count != nullptr) {
            EXPECT_LE(count->countOffset + 2, info.dataLength);
        }
    }
}

TEST(EventClassesTest, SecondIdentityRulesAndOwnIdentity) {
    struct Case {
        EEventClass eventClass;
        ESecondIdentity rule;
    };
    // Convoy paths use the same layout as unit move paths but a different rule, so the rule goes
    // by class and not by record.
    const Case cases[] = {
        {EEventClass::CVQAllianceEvent, ESecondIdentity::kCountryAt38},
        {EEventClass::CVQPeaceOfferEvent, ESecondIdentity::kCountryAt38},
        {EEventClass::CVQAnnexationEvent, ESecondIdentity::kCountryAt26},
        {EEventClass::CVQWarEvent, ESecondIdentity::kCountryAt50},
        {EEventClass::CVQUnitMovePathEvent, ESecondIdentity::kUnitServer},
        {EEventClass::CVQConvoyPathEvent, ESecondIdentity::kNull},
        {EEventClass::CVQGenericEvent, ESecondIdentity::kNull},
        {EEventClass::kNone, ESecondIdentity::kNull},
    };
    for (const Case& c : cases) EXPECT_EQ(EventClassSecondIdentity(c.eventClass), c.rule);

    int withOwnIdentity = 0;
    for (const SEventClassInfo& info : EventClassTable())
        withOwnIdentity += EventClassHasOwnIdentity(info.id);
    // Each true adds 1, so a total of 1 together with the next check leaves CVQDivisionEvent as
    // the only class with its own identity.
    EXPECT_EQ(withOwnIdentity, 1);
    EXPECT_TRUE(EventClassHasOwnIdentity(EEventClass::CVQDivisionEvent));
}

}  // namespace
