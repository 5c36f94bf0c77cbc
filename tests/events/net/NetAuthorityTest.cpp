#include "events/net/NetAuthority.h"

#include "core/Identity.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/EventClasses.h"
#include "events/EventRecords.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerRequestAuthority.h"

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

// A peer whose game is starting up: the load order sent, the timer not yet started.
struct SStartingPeer {
    SStartingPeer() {
        peer.m_lobbyClosed = 1;
        g_peer = &peer;
    }
    ~SStartingPeer() { g_peer = nullptr; }
    CPeer2Peer peer;
};

TEST(NetAuthorityTest, ClientMaySendOnlyForItsOwnPlayerAndCountry) {
    SStartingPeer starting;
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
        {"ready by a slot index that is another's number", Block(12, g_everyoneID, 26, 2), renumbered, A::kNotSendersPlayer},
        {"ready by the slot's number", Block(12, g_everyoneID, 26, 5), renumbered, A::kAccepted},
        {"ping for another", Block(319, g_clientID, 26, 3), slot, A::kNotSendersPlayer},
        {"bare unpause", Block(194, g_everyoneID), slot, A::kHostOnly},
        {"unpause", Block(194, g_everyoneID, 26, 2), slot, A::kHostOnly},
        {"pause added", Block(195, g_everyoneID, 26, 2), slot, A::kHostOnly},
        {"own diplomatic action toward no country", Block(144, diplomacy, 34, 7), slot, A::kNotAllowed},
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
        {"an army's sea-transport marks", Block(_CVQEVT_SET_INVASION_MARKS_, CVQID(kIdTypeFirstDynamic, 3), 26, 7), slot,
         A::kHostOnly},
        {"a fleet's next raid", Block(_CVQEVT_SET_NEXT_RAID_, CVQID(kIdTypeFirstDynamic, 3), 26, 9000), slot, A::kHostOnly},
        {"a header cut short", EventBlock(10, 0), slot, A::kHostOnly},
    };
    for (const Case& c : kCases) EXPECT_EQ(CheckNetAuthority(c.block, 2, c.slot), c.answer) << c.label;
}

// Ready and started belong to the game's start-up: in the lobby, and once the timer has started
// (a started report then would have the host start the clock again on every machine), they are
// refused; a chat line is taken throughout.
TEST(NetAuthorityTest, ReadyAndStartedAreTakenOnlyWhileTheGameStartsUp) {
    SStartingPeer starting;
    SPlayerSlot slot;
    slot.playerNumber = 2;
    slot.country = 7;
    const struct {
        const char* phase;
        uint8_t lobbyClosed, timerStarted;
        A answer;
    } kCases[] = {
        {"lobby", 0, 0, A::kNotAllowed},
        {"starting up", 1, 0, A::kAccepted},
        {"running", 1, 1, A::kNotAllowed},
    };
    for (const auto& c : kCases) {
        starting.peer.m_lobbyClosed = c.lobbyClosed;
        starting.peer.m_gameTimerStarted = c.timerStarted;
        for (const uint16_t type : {_CVQEVT_BOOTUP_READY_, _CVQEVT_PLAYER_START_}) {
            const char* detail = nullptr;
            EXPECT_EQ(CheckNetAuthority(Block(type, g_everyoneID, 26, 2), 2, slot, &detail), c.answer)
                << c.phase << " " << type;
            EXPECT_STREQ(detail, c.answer == A::kNotAllowed ? "the game is not starting" : nullptr) << c.phase;
        }
        EXPECT_EQ(CheckNetAuthority(Block(0, g_everyoneID, 26, 2), 2, slot), A::kAccepted) << c.phase;
    }
}

// Every type the game sends from a client's machine, by its sender. A type with a row that is not
// here, or a type here without a row, fails: a new client type gets its row and its line here.
const std::set<int> kClientSentTypes = {
    // The lobby, the clock's pauses, pings and the game file's transfer.
    0, 3, 12, 193, 312, 319, 320, 323,
    // Commands the country gives itself on every machine.
    53, 59, 60, 63, 64, 94, 108, 109, 111, 113, 114, 118, 119, 138, 140, 141, 186, 201, 247, 262, 263, 264, 283, 307,
    308, 333, 335, 344, 371, 372, 405, 406, 443, 444, 454, 455, 456, 457, 458, 459, 469, 498, 499,
    // Requests to the servers: units and convoys, leaders, production and research, diplomacy, espionage.
    38, 50, 58, 70, 79, 93, 143, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 285, 336, 337, 338,
    339, 340, 341, 150, 151, 155, 103, 163, 165, 167, 169, 171, 173, 199, 328, 329, 330, 334, 408, 409, 410, 411,
    413, 414, 415, 463, 495, 144, 204, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225,
    226, 265, 266, 267, 268, 269, 270, 271, 272, 281, 342, 478, 479,
};

TEST(NetAuthorityTest, EveryTypeAClientSendsHasItsRowAndNoOtherHasOne) {
    for (int type = 0; type < 1000; ++type) {
        const auto t = static_cast<uint16_t>(type);
        if (!FindEventType(t)) continue;
        const bool row = FindNetAuthorityRule(type) || IsClientCountryCommand(t) || IsClientServerRequest(t);
        EXPECT_EQ(row, kClientSentTypes.contains(type)) << type << " " << EventTypeName(t);
    }
}

}  // namespace
