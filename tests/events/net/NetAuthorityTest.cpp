#include "events/net/NetAuthority.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventClasses.h"
#include "events/EventRecords.h"
#include "events/net/Network.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using A = ENetAuthority;

EventBlock Block(uint16_t type, CVQID addressee, size_t offset = 0, int32_t field = 0) {
    const SEventTypeInfo* info = FindEventType(type);
    EventBlock block(info && info->dataLength > 0 ? info->dataLength : kEventHeaderSize, 0);
    WriteEventHeader(block, {type, {}, addressee});
    if (offset != 0) EventBytes::WriteI32(block, offset, field);
    return block;
}

TEST(NetAuthorityTest, RowsNameTypesThatTravelAndFieldsInsideTheirRecords) {
    std::set<int> seen;
    for (const SNetAuthorityRule& rule : NetAuthorityTable()) {
        EXPECT_TRUE(seen.insert(rule.type).second) << "type " << rule.type << " twice";
        EXPECT_TRUE(HasNetworkForm(rule.type)) << rule.type;
        const SEventTypeInfo* info = FindEventType(rule.type);
        ASSERT_NE(info, nullptr);
        if (rule.actor != ENetActor::kNone) {
            EXPECT_GE(rule.actorOffset, kEventHeaderSize) << rule.type;
            EXPECT_LE(rule.actorOffset + 4u, info->dataLength) << rule.type;
        }
        EXPECT_EQ(FindNetAuthorityRule(rule.type), &rule);
    }
    // Outcomes, executions, the clock and the lobby's announcements come from the host alone.
    for (int type : {9, 52, 53, 57, 66, 83, 85, 104, 148, 149, 152, 192, 227, 240, 311, 313, 317, 318, 480, 493})
        EXPECT_EQ(FindNetAuthorityRule(type), nullptr) << type;
}

TEST(NetAuthorityTest, ClientMaySendOnlyForItsOwnPlayerAndCountry) {
    SPlayerSlot slot;
    slot.playerNumber = 2;
    slot.country = 7;
    SPlayerSlot renumbered = slot;
    renumbered.playerNumber = 5;  // a number kept from before the slots moved
    SPlayerSlot noCountry = slot;
    noCountry.country = -1;
    const CVQID diplomacy(2, 7);
    struct Case {
        const char* label;
        EventBlock block;
        const SPlayerSlot& slot;
        A answer;
    } kCases[] = {
        {"own chat line", Block(0, g_everyoneID, 26, 2), slot, A::kAccepted},
        {"chat in another's name", Block(0, g_everyoneID, 26, 1), slot, A::kNotSendersPlayer},
        {"system chat line", Block(0, g_everyoneID, 26, -1), slot, A::kNotSendersPlayer},
        {"own country choice", Block(3, g_everyoneID, 26, 2), slot, A::kAccepted},
        {"another's country choice", Block(3, g_everyoneID, 26, 0), slot, A::kNotSendersPlayer},
        {"ready by slot", Block(12, g_everyoneID, 26, 2), renumbered, A::kAccepted},
        {"ready by the slot's number", Block(12, g_everyoneID, 26, 5), renumbered, A::kAccepted},
        {"ping for another", Block(319, g_clientID, 26, 3), slot, A::kNotSendersPlayer},
        {"bare unpause", Block(194, g_everyoneID), slot, A::kAccepted},
        {"own diplomatic action", Block(144, diplomacy, 34, 7), slot, A::kAccepted},
        {"action for another country", Block(144, diplomacy, 34, 8), slot, A::kNotSendersCountry},
        {"action past the server", Block(144, CVQID(3, 8), 34, 7), slot, A::kWrongAddressee},
        {"action before choosing", Block(144, diplomacy, 34, -1), noCountry, A::kNotSendersCountry},
        {"own peace offer", Block(224, diplomacy, 26, 7), slot, A::kAccepted},
        {"peace offer for another", Block(224, diplomacy, 26, 1), slot, A::kNotSendersCountry},
        {"kill an object", Block(192, CVQID(4712, 3), 26, 4712), slot, A::kHostOnly},
        {"start the game", Block(83, g_everyoneID), slot, A::kHostOnly},
        {"date step", Block(318, g_clientID, 26, 1), slot, A::kHostOnly},
        {"player data", Block(9, g_everyoneID, 32, 2), slot, A::kHostOnly},
        {"an execution", Block(227, CVQID(3, 7), 26, 7), slot, A::kHostOnly},
        {"a header cut short", EventBlock(10, 0), slot, A::kHostOnly},
    };
    for (const Case& c : kCases) EXPECT_EQ(CheckNetAuthority(c.block, 2, c.slot), c.answer) << c.label;
}

}  // namespace
