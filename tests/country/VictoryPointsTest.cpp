/*
 * Follows an award of victory points from its byte layout to its effect on a country. The
 * fixture's helper builds the event that the handling and authority tests share, while the layout
 * test encodes a record itself and reads it back. A country keeps both separate entries and a
 * running total, and the tests hold the two in step.
 */
#include "CountryTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/net/NetAuthority.h"
#include "events/net/Peer2Peer.h"

namespace {

class VictoryPointsTest : public ::testing::Test {
protected:
    static std::unique_ptr<CVQVpEvent> VpEvent(int country, int index, float amount) {
        CVQVpEventData record;
        record.header.type = _CVQEVT_ADD_VP_;
        record.header.addressee = CVQID(kIdTypeCountry, country);
        record.index = index;
        record.amount = amount;
        return std::make_unique<CVQVpEvent>(record);
    }

    CWorkFolder m_folder;
    CCountryWorld m_world;
};

TEST_F(VictoryPointsTest, RecordCarriesTheAmountAtTwentySixAndTheIndexAtThirty) {
    CVQVpEventData record;
    record.header.type = _CVQEVT_ADD_VP_;
    record.header.addressee = CVQID(kIdTypeCountry, 4);
    record.amount = 2.5f;
    record.index = 3;
    const EventBlock block = EncodeRecord(record);
    ASSERT_EQ(block.size(), 34u);
    float amount = 0.0f;
    std::memcpy(&amount, block.data() + 26, sizeof amount);
    EXPECT_FLOAT_EQ(amount, 2.5f);
    // The amount fills bytes 26 to 29 and the index 30 to 33, hence 34 in all; this reads the
    // index's lowest byte.
    EXPECT_EQ(block[30], 3);
    CVQVpEventData decoded;
    ASSERT_TRUE(DecodeRecord(block, decoded));
    EXPECT_EQ(decoded, record);
}

TEST_F(VictoryPointsTest, EventsAddToTheEntryAndTheTotal) {
    CVQCountry& country = m_world.AddCountry(4);
    country.victoryPoints = 1.0f;
    // Two awards of 5 bring entry 1 to 10, and the total from 1 to 11.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(country.HandleEvent(VpEvent(4, 1, 5.0f).get()), kEventConsumed);
    EXPECT_FLOAT_EQ(country.vp.values[1], 10.0f);
    EXPECT_FLOAT_EQ(country.victoryPoints, 11.0f);
    // Entries outside 0..5 arrive only from faulty peers and change nothing.
    for (int index : {-1, 6, 1 << 30}) country.HandleEvent(VpEvent(4, index, 5.0f).get());
    EXPECT_FLOAT_EQ(country.victoryPoints, 11.0f);
    country.vp.Add(2, 0.5f);
    EXPECT_FLOAT_EQ(country.vp.values[2], 0.5f);
    EXPECT_FLOAT_EQ(country.victoryPoints, 11.5f);
}

TEST_F(VictoryPointsTest, ClientsMayNotSendVictoryPoints) {
    SPlayerSlot slot;
    // The sender plays the very country addressed, so the refusal comes from the kind of event and
    // not from a foreign addressee.
    slot.country = 4;
    auto event = VpEvent(4, 1, 5.0f);
    EXPECT_EQ(CheckNetAuthority(event->GetData(), 1, slot), ENetAuthority::kHostOnly);
}

}  // namespace
