// A client may send the choice of a scripted event for its own country only, to the event and
// naming one of its four actions; the firing of an event comes from the host alone.
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/NetAuthority.h"
#include "events/net/Peer2Peer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kClientCountry = 12;

// The event is a local whose bytes go away with it, so they are copied into a vector of their own.
// The value is the chosen action for a selection and a plain number for an execution.
std::vector<uint8_t> ChoiceBlock(uint16_t type, const CVQID& addressee, int country, int32_t value) {
    CVQGameEventEvent event(type, addressee, CVQID(kIdTypeScriptedEvent, 40), CVQID(kIdTypeCountry, country), value);
    return {event.GetData().begin(), event.GetData().end()};
}

TEST(EventChoiceAuthorityTest, OnlyAClientsOwnChoiceToItsEventPasses) {
    SPlayerSlot slot;
    slot.playerNumber = 2;
    slot.country = kClientCountry;
    const CVQID event(kIdTypeScriptedEvent, 40);
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        ENetAuthority answer;
    };
    // The refusals down to the server case each change one argument of the accepted first block,
    // so the answer can only come from that argument. Values 0 and 3 are the two ends of the
    // accepted range, -1 and 4 the nearest values outside it. An execution sent to a server
    // answers kHostOnly rather than kWrongAddressee, which shows that its type settles the matter
    // before its addressee does.
    const Case cases[] = {
        {"own choice", ChoiceBlock(_CVQEVT_SET_EVENTSELECTION_, event, kClientCountry, 0), ENetAuthority::kAccepted},
        {"action D", ChoiceBlock(_CVQEVT_SET_EVENTSELECTION_, event, kClientCountry, 3), ENetAuthority::kAccepted},
        {"another country", ChoiceBlock(_CVQEVT_SET_EVENTSELECTION_, event, 13, 0), ENetAuthority::kForeignObject},
        {"index 4", ChoiceBlock(_CVQEVT_SET_EVENTSELECTION_, event, kClientCountry, 4), ENetAuthority::kWrongValue},
        {"index -1", ChoiceBlock(_CVQEVT_SET_EVENTSELECTION_, event, kClientCountry, -1), ENetAuthority::kWrongValue},
        {"to a server", ChoiceBlock(_CVQEVT_SET_EVENTSELECTION_, CVQID(kIdTypeServer, 6), kClientCountry, 0),
         ENetAuthority::kWrongAddressee},
        {"a firing", ChoiceBlock(_CVQEVT_EXECUTE_EVENT_, event, kClientCountry, 77), ENetAuthority::kHostOnly},
        {"a check", ChoiceBlock(_CVQEVT_EXECUTE_EVENT_, CVQID(kIdTypeServer, 6), kClientCountry, 77),
         ENetAuthority::kHostOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckNetAuthority(c.block, 2, slot), c.answer);
    }
    // Starts from the block accepted above, so the one extra byte is the sole reason for the
    // refusal.
    std::vector<uint8_t> longer = cases[0].block;
    longer.push_back(0);
    EXPECT_EQ(CheckNetAuthority(longer, 2, slot), ENetAuthority::kWrongLength);
}

}  // namespace
