/*
 * Checks the event type table against numbers, names, classes and lengths written out by hand, so
 * a change to the table has to be repeated here. The first test ties a row's index to its type
 * number; the later ones walk the rows or look up single types and compare them with sets and case
 * lists. The name and network lookups are held against the same rows, and also tried with numbers
 * that have no row. The tests share two set helpers and no state.
 */
#include "events/EventCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Both ends are included, so Range(442, 445) holds 442, 443, 444 and 445; a first above last gives
// an empty set.
std::set<int> Range(int first, int last) {
    std::set<int> out;
    for (int t = first; t <= last; ++t) out.insert(t);
    return out;
}

// Merges the sets and drops duplicates. A bare list such as {7, 153} in the argument becomes a set
// of its own, so single numbers and ranges can stand side by side.
std::set<int> Union(std::initializer_list<std::set<int>> sets) {
    std::set<int> out;
    for (const auto& s : sets) out.insert(s.begin(), s.end());
    return out;
}

TEST(EventCatalogueTest, HoldsOneRowPerTypeNumber) {
    const auto catalogue = EventCatalogue();
    ASSERT_EQ(catalogue.size(), 503u);
    for (size_t i = 0; i < catalogue.size(); ++i) EXPECT_EQ(catalogue[i].type, i);
    // With 503 rows the valid numbers are 0 to 502, so 503 is the first one past the end. 65535 is
    // the largest value a 16-bit type field can carry.
    EXPECT_EQ(FindEventType(-1), nullptr);
    EXPECT_EQ(FindEventType(503), nullptr);
    EXPECT_EQ(FindEventType(65535), nullptr);
    // Type 495 has a row although it has no name; a missing name and a missing row are different
    // answers.
    ASSERT_NE(FindEventType(495), nullptr);
    EXPECT_EQ(FindEventType(495)->type, 495);
}

TEST(EventCatalogueTest, UnnamedTypesAreExactlyTheDocumentedOnes) {
    // The list comes to 27 types: 5 single ones, 4 from 442 to 445 and 18 from 478 to 495.
    // Comparing whole sets reports a type that lost its name as well as one that gained one.
    const std::set<int> expected = Union({{7, 153, 226, 404, 412}, Range(442, 445), Range(478, 495)});
    std::set<int> unnamed;
    for (const SEventTypeInfo& row : EventCatalogue())
        if (row.name == nullptr) unnamed.insert(row.type);
    EXPECT_EQ(unnamed, expected);
}

TEST(EventCatalogueTest, NamesFollowTheirFamiliesAndAreUnique) {
    std::set<std::string> seen;
    for (const SEventTypeInfo& row : EventCatalogue()) {
        // A std::string must not be built from a null pointer, so unnamed rows leave before the
        // copy.
        if (row.name == nullptr) continue;
        const std::string name = row.name;
        SCOPED_TRACE(row.type);
        EXPECT_TRUE(seen.insert(name).second) << name;
        if (row.type <= 4) {
            EXPECT_EQ(name.rfind("APPMSG_", 0), 0u) << name;
        } else if (row.type <= 6) {
            EXPECT_EQ(name.rfind("APPSET_", 0), 0u) << name;
        } else if (row.type == 351) {
            // This name has neither the leading nor the trailing underscore, so its branch has to
            // come before the general one.
            EXPECT_EQ(name, "CVQEVT_CHANGE_TEAM_PICTURE");
        } else {
            EXPECT_EQ(name.rfind("_CVQEVT_", 0), 0u) << name;
            EXPECT_EQ(name.back(), '_') << name;
        }
    }
}

TEST(EventCatalogueTest, EventTypeNameGivesNamesAndTheUnknownText) {
    struct Case {
        int type;
        const char* name;
    };
    // Both sides of each border appear: 495 is the last unnamed row of its range and 496 has a
    // name, 502 is the last row and 503 has none. An unnamed row and a number without a row give
    // the same kind of text, compared letter for letter.
    const Case cases[] = {
        {0, "APPMSG_CHATSTRING"},
        {6, "APPSET_OPTIONS"},
        {24, "_CVQEVT_TIMER_HOUR_"},
        {242, "_CVQEVT_EXEC_GUARANTEE_"},
        {351, "CVQEVT_CHANGE_TEAM_PICTURE"},
        {477, "_CVQEVT_NAVAL_COMBAT_STAT_"},
        {7, "Uknown event 7"},
        {153, "Uknown event 153"},
        {490, "Uknown event 490"},
        {495, "Uknown event 495"},
        {496, "_CVQEVT_AIR_BASE_OVERRUN_"},
        {497, "_CVQEVT_CONVOY_RAIDED_"},
        {498, "_CVQEVT_REFUSE_EXP_FORCES_"},
        {499, "_CVQEVT_SET_IMPORT_WEIGHTS_"},
        {500, "_CVQEVT_RESET_CAPITAL_"},
        {501, "_CVQEVT_SET_INVASION_MARKS_"},
        {502, "_CVQEVT_SET_NEXT_RAID_"},
        {503, "Uknown event 503"},
        {-1, "Uknown event -1"},
        {65535, "Uknown event 65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(EventTypeName(c.type), c.name) << c.type;
}

TEST(EventCatalogueTest, UnknownNamesDoNotOverwriteEachOther) {
    const std::string first = EventTypeName(153);
    const std::string second = EventTypeName(490);
    EXPECT_EQ(first, "Uknown event 153");
    EXPECT_EQ(second, "Uknown event 490");
}

TEST(EventCatalogueTest, EnumeratorsCarryTheNumbersOfTheirNames) {
    struct Case {
        EEventType type;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {APPMSG_CHATSTRING, 0, "APPMSG_CHATSTRING"},
        {APPSET_VICTORY, 5, "APPSET_VICTORY"},
        {_CVQEVT_PLAYER_DATA_, 9, "_CVQEVT_PLAYER_DATA_"},
        {_CVQEVT_TIMER_HOUR_, 24, "_CVQEVT_TIMER_HOUR_"},
        {_CVQEVT_TICK_ANIMATIONS_, 29, "_CVQEVT_TICK_ANIMATIONS_"},
        {_CVQEVT_UNITMOVEPATH_, 57, "_CVQEVT_UNITMOVEPATH_"},
        {_CVQEVT_GAME_STARTED_, 83, "_CVQEVT_GAME_STARTED_"},
        {_CVQEVT_DIPLOMATIC_EVENT_, 144, "_CVQEVT_DIPLOMATIC_EVENT_"},
        {_CVQEVT_GIVE_LEADER_, 154, "_CVQEVT_GIVE_LEADER_"},
        {_CVQEVT_KILL_, 192, "_CVQEVT_KILL_"},
        {_CVQEVT_EXEC_GUARANTEE_, 242, "_CVQEVT_EXEC_GUARANTEE_"},
        {_CVQEVT_CONVOY_PATH_, 260, "_CVQEVT_CONVOY_PATH_"},
        {_CVQEVT_TIMER_DATE_, 318, "_CVQEVT_TIMER_DATE_"},
        {_CVQEVT_SET_OPTIONS_, 326, "_CVQEVT_SET_OPTIONS_"},
        {CVQEVT_CHANGE_TEAM_PICTURE, 351, "CVQEVT_CHANGE_TEAM_PICTURE"},
        {_CVQEVT_GIVE_TEAM_, 475, "_CVQEVT_GIVE_TEAM_"},
        {_CVQEVT_NAVAL_COMBAT_STAT_, 477, "_CVQEVT_NAVAL_COMBAT_STAT_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.number) << c.name;
        EXPECT_EQ(EventTypeName(c.type), c.name);
    }
}

// Requests 211 to 226 are answered at +16 and 265 to 272 at +8, under the same name with EXEC for REQ;
// a shifted row in the table breaks this pairing.
TEST(EventCatalogueTest, ExecutionsSitAtFixedDistancesFromTheirRequests) {
    struct Block {
        int first;
        int last;
        int distance;
    };
    // 226 is left out of the first block because it has no name to rewrite; the lines after the
    // loop compare its class with that of 242. An example pair is 224 and 240, which share
    // CVQCreatePeaceOfferEvent.
    for (const Block& b : {Block{211, 225, 16}, Block{265, 272, 8}}) {
        for (int request = b.first; request <= b.last; ++request) {
            std::string name = EventTypeName(request);
            const size_t at = name.find("_REQ_");
            // Stops here when the name lacks the marker, since replace would throw on npos. The 5
            // characters replaced include both underscores, so _CVQEVT_REQ_CREATE_PEACE_OFFER_
            // turns into _CVQEVT_EXEC_CREATE_PEACE_OFFER_.
            ASSERT_NE(at, std::string::npos) << name;
            name.replace(at, 5, "_EXEC_");
            EXPECT_EQ(EventTypeName(request + b.distance), name) << request;
            EXPECT_EQ(FindEventType(request)->eventClass, FindEventType(request + b.distance)->eventClass);
        }
    }
    EXPECT_EQ(FindEventType(226)->name, nullptr);
    EXPECT_EQ(FindEventType(226)->eventClass, FindEventType(242)->eventClass);
}

TEST(EventCatalogueTest, LocalAndRejectedTypesHaveNoNetworkForm) {
    const std::set<int> localOnly =
        Union({{4, 8}, Range(13, 21), {23, 29, 86, 178, 191, 294, 315, 316, 359}});
    std::set<int> local, rejected;
    for (const SEventTypeInfo& row : EventCatalogue()) {
        if (row.netForm == EEventNetForm::kLocalOnly) local.insert(row.type);
        if (row.netForm == EEventNetForm::kRejected) rejected.insert(row.type);
        const bool networked = row.netForm == EEventNetForm::kNetwork;
        EXPECT_EQ(HasNetworkForm(row.type), networked) << row.type;
        // A local-only row may still have a class: type 13 is CVQInputEvent in the table, yet
        // NetworkClassOfType has to answer kNone for it.
        EXPECT_EQ(NetworkClassOfType(row.type) != EEventClass::kNone, networked) << row.type;
    }
    EXPECT_EQ(local, localOnly);
    // Unnamed does not mean rejected: 153, 226 and 404 have no name either and must not turn up
    // here.
    EXPECT_EQ(rejected, (std::set<int>{7, 412}));
    for (int outside : {-1, 503, 1000, 65535}) {
        EXPECT_FALSE(HasNetworkForm(outside));
        EXPECT_EQ(NetworkClassOfType(outside), EEventClass::kNone);
    }
}

TEST(EventCatalogueTest, ClassesAndDataLengths) {
    struct Case {
        int type;
        EEventClass eventClass;
        uint16_t dataLength;
        // Growth per counted entry on top of dataLength, 0 for a fixed record. A move path of
        // three provinces is 42 + 3 x 2 = 48 bytes.
        uint16_t bytesPerCount;
    };
    const Case cases[] = {
        {0, EEventClass::CVQChatEvent, 43, 1},
        {1, EEventClass::CVQGenericEvent, 26, 0},
        {3, EEventClass::CVQSetCountryEvent, 35, 0},
        {4, EEventClass::kNone, 0, 0},
        {7, EEventClass::kNone, 0, 0},
        {9, EEventClass::CVQSendPlayerEvent, 136, 0},
        {13, EEventClass::CVQInputEvent, 42, 0},
        {24, EEventClass::CVQTimeEvent, 34, 0},
        {25, EEventClass::CVQTimerEvent, 42, 0},
        {29, EEventClass::CVQAnimTickEvent, 30, 0},
        {57, EEventClass::CVQUnitMovePathEvent, 42, 2},
        {78, EEventClass::CVQUnitFinishedEvent, 27, 0},
        {112, EEventClass::CVQDivisionEvent, 101, 0},
        {133, EEventClass::CVQBattleWonEvent, 50, 4},
        {134, EEventClass::CVQBattleLostEvent, 41, 0},
        {144, EEventClass::CVQDiplomaticEvent, 240, 0},
        {179, EEventClass::CVQGameEventEvent, 46, 0},
        {180, EEventClass::CVQCreateCountryEvent, 46, 4},
        {191, EEventClass::CVQIntEvent, 30, 0},
        {224, EEventClass::CVQCreatePeaceOfferEvent, 93, 8},
        {240, EEventClass::CVQCreatePeaceOfferEvent, 93, 8},
        {260, EEventClass::CVQConvoyPathEvent, 42, 2},
        {313, EEventClass::CVQVictoryEvent, 42, 0},
        {315, EEventClass::CVQQuestionEvent, 30, 0},
        {316, EEventClass::CVQQuestionEvent, 30, 0},
        {322, EEventClass::CVQPacketEvent, 2082, 0},
        {326, EEventClass::CVQOptionsEvent, 31, 1},
        {335, EEventClass::CVQPromoteLeaderEvent, 35, 0},
        {351, EEventClass::CTeamPictureEvent, 58, 0},
        {404, EEventClass::CVQDeDeactivateTechEvent, 30, 0},
        {412, EEventClass::kNone, 0, 0},
        {490, EEventClass::CVQSetAllowedToSendDateEvent, 46, 0},
        {495, EEventClass::CVQUpgradeDevelopmentEvent, 38, 0},
    };
    for (const Case& c : cases) {
        const SEventTypeInfo* row = FindEventType(c.type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->eventClass, c.eventClass) << c.type;
        EXPECT_EQ(row->dataLength, c.dataLength) << c.type;
        EXPECT_EQ(row->bytesPerCount, c.bytesPerCount) << c.type;
    }
}

TEST(EventCatalogueTest, EveryClassedTypeHoldsAtLeastTheHeader) {
    for (const SEventTypeInfo& row : EventCatalogue()) {
        if (row.eventClass == EEventClass::kNone) {
            EXPECT_EQ(row.dataLength, 0) << row.type;
            EXPECT_NE(row.netForm, EEventNetForm::kNetwork) << row.type;
        } else {
            // 26 bytes is the header: 2 for the type, 16 for the date and 8 for the addressee. The
            // rule above runs one way, as a row with a class can still be local-only.
            EXPECT_GE(row.dataLength, 26) << row.type;
        }
    }
}

}  // namespace
