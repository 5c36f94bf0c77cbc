// A hostile client over the in-memory transport answers what nobody offered it: an alliance it was
// not invited into, a proposal with other terms, a peace offer made to another, an answer given
// twice. The host relays only the answer to an offer it passed on to that client's country, once;
// and only proposals the country may make now, with counts the convoy holds.
#include "../core/WorkFolder.h"
#include "ServerWorld.h"
#include "country/diplomacy/Treaty.h"
#include "events/net/NetAuthority.h"
#include "events/servers/OpenOffers.h"
#include "military/Convoy.h"
#include "platform/NetTransportMemory.h"

#include <sstream>

namespace {

// Offsets typed from the record tables of the wire layouts.
// Diplomatic action (240 bytes): action, status, actor, target, answer, created object, terms.
constexpr size_t kDipAction = 26, kDipStatus = 30, kDipActor = 34, kDipTarget = 38, kDipObject = 46,
                 kDipFirstTerm = 54, kDipFirstAmount = 214;
// Alliance change (43 bytes): first country, alliance, second country.
constexpr size_t kAllyFirst = 26, kAllyAlliance = 30, kAllySecond = 38;
// Peace answer (42 bytes): the offering country, the offer, the answering country.
constexpr size_t kPeaceOther = 26, kPeaceOffer = 30, kPeaceAnswering = 38;
// Convoy request (38 bytes): the convoy, the count.
constexpr size_t kConvoyObject = 26, kConvoyCount = 34;

// One row of the attacker's table: what it sends and whether the host relays it.
struct SAttack {
    const char* what;
    std::vector<uint8_t> block;
    bool relayed;
};

class ClientAnswerAuthorityTest : public CServerWorldTest {
protected:
    static constexpr int kClient = kFrance;  // the attacker's country, played by a human

    void SetUp() override {
        CServerWorldTest::SetUp();
        m_folder = std::make_unique<CWorkFolder>();
        m_peer.SetTransportFactory([this] { return m_wire.MakeTransport(); });
        ASSERT_TRUE(m_peer.StartHost("Host", 0));
        m_attacker = m_wire.MakeTransport();
        m_observer = m_wire.MakeTransport();
        const uint8_t hello[] = {kNetMessageHello, 'x'};
        for (CMemoryTransport* client : {m_attacker.get(), m_observer.get()}) {
            client->Connect("127.0.0.1", m_peer.GetTransport()->GetPort(), 1, 0);
            m_peer.PumpNetwork();
            client->Send(client->GetHostConnection(), hello);
            m_peer.PumpNetwork();
        }
        ASSERT_EQ(m_peer.m_playerCount, 3);
        m_peer.m_slots[1].country = kClient;
        m_peer.m_slots[2].country = kEngland;
        g_humanPlayerFlags[kClient] = 1;
        while (m_observer->Receive()) {
        }
    }
    void TearDown() override {
        g_humanPlayerFlags[kClient] = 0;
        m_peer.LeaveNetworkGame();
        m_attacker.reset();
        m_observer.reset();
        m_folder.reset();
        CServerWorldTest::TearDown();
    }

    // Whether the block the attacker sent reached the observer; the host runs nothing of it.
    bool Relayed(std::span<const uint8_t> block) {
        const auto length = static_cast<uint16_t>(block.size() + 2);
        std::vector<uint8_t> message{kNetMessageEvent, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        message.insert(message.end(), block.begin(), block.end());
        m_attacker->Send(m_attacker->GetHostConnection(), message);
        m_peer.PumpNetwork();
        g_scheduler.RemoveAll();
        bool seen = false;
        while (std::optional<SNetPacket> packet = m_observer->Receive()) seen = seen || packet->data[0] == kNetMessageEvent;
        return seen;
    }
    void ExpectRelays(const std::vector<SAttack>& attacks) {
        for (const SAttack& attack : attacks) EXPECT_EQ(Relayed(attack.block), attack.relayed) << attack.what;
    }
    std::string LastNetLine() const {
        std::istringstream log(m_folder->Read("netlog.txt"));
        std::string last;
        for (std::string line; std::getline(log, line);) last = line;
        return last;
    }

    static std::vector<uint8_t> AllianceBlock(uint16_t type, int first, const CVQID& alliance, int second) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kAllyFirst, first).SetID(kAllyAlliance, alliance).SetI32(kAllySecond, second);
        return {event.GetData().begin(), event.GetData().end()};
    }
    static std::vector<uint8_t> PeaceBlock(uint16_t type, int other, const CVQID& offer, int answering) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kPeaceOther, other).SetID(kPeaceOffer, offer).SetI32(kPeaceAnswering, answering);
        return {event.GetData().begin(), event.GetData().end()};
    }
    static std::vector<uint8_t> ActionBlock(int action, int status, int actor, int target, float oil = 0.0f,
                                            const CVQID& object = CVQID()) {
        CVQRecordEvent event(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kDipAction, action).SetI32(kDipStatus, status).SetI32(kDipActor, actor).SetI32(kDipTarget, target);
        event.SetID(kDipObject, object).SetI32(kDipFirstTerm, 7).SetF32(kDipFirstAmount + 4, oil);
        return {event.GetData().begin(), event.GetData().end()};
    }

    // The host's own request (its computer countries, its player) run by the server.
    static void OnHost(std::span<const uint8_t> block) {
        CVQRecordEvent event(EventBytes::ReadU16(block, 0), CVQID(kIdTypeServer, kServerDiplomacy), block);
        g_server->HandleEvent(&event);
        g_scheduler.RemoveAll();
    }

    CMemoryNetwork m_wire;
    std::unique_ptr<CWorkFolder> m_folder;
    std::unique_ptr<CMemoryTransport> m_attacker;
    std::unique_ptr<CMemoryTransport> m_observer;
};


TEST_F(ClientAnswerAuthorityTest, AnInvitationIsConsentToItsOwnAllianceOnce) {
    for (int id : {kGermany, kEngland, kFrance}) Country(id).policy->interventionism = 5;
    CVQAlliance* german = AddAlliance({kGermany});
    CVQAlliance* english = AddAlliance({kEngland});
    // Germany's leader invites France: the server passes the invitation on and keeps it open.
    OnHost(AllianceBlock(_CVQEVT_REQ_INVITE_ALLIANCE_, kClient, german->GetID(), kGermany));
    ASSERT_NE(FindOpenOffer(EOpenOffer::kInvitation, kGermany, kClient, german->GetID()), nullptr);
    const std::vector<SAttack> attacks = {
        {"France pulls Germany into an alliance", AllianceBlock(215, kClient, german->GetID(), kGermany), false},
        {"France joins England's alliance", AllianceBlock(215, kEngland, english->GetID(), kClient), false},
        {"France joins through another alliance", AllianceBlock(215, kGermany, english->GetID(), kClient), false},
        {"France declines for England", AllianceBlock(220, kEngland, german->GetID(), kGermany), false},
        {"France joins the alliance it was invited into", AllianceBlock(215, kGermany, german->GetID(), kClient), true},
        {"and again", AllianceBlock(215, kGermany, german->GetID(), kClient), false},
        {"a decline after the answer", AllianceBlock(220, kClient, german->GetID(), kGermany), false},
    };
    ExpectRelays(attacks);
    EXPECT_EQ(LastNetLine(), "Refused event 220 (_CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_) from player 1: the game state "
                             "does not allow it: no open offer to the country that it answers");

    // France asks to join England's alliance; England's answer is England's machine's, not France's.
    g_humanPlayerFlags[kEngland] = 1;
    OnHost(AllianceBlock(_CVQEVT_REQ_ASKJOIN_ALLIANCE_, kClient, english->GetID(), kClient));
    g_humanPlayerFlags[kEngland] = 0;
    ASSERT_NE(FindOpenOffer(EOpenOffer::kJoinRequest, kClient, kEngland, english->GetID()), nullptr);
    EXPECT_FALSE(Relayed(AllianceBlock(215, kEngland, english->GetID(), kClient)));
    EXPECT_FALSE(Relayed(AllianceBlock(221, kEngland, english->GetID(), kClient)));
    // A client invites only into its own alliance.
    EXPECT_FALSE(Relayed(AllianceBlock(217, kEngland, german->GetID(), kClient)));
}

TEST_F(ClientAnswerAuthorityTest, AnAnswerNeedsTheOpenProposalItAnswers) {
    // Germany, computer-run, offers France a trade and asks for military control.
    OnHost(ActionBlock(18, 0, kGermany, kClient, 10.0f));
    OnHost(ActionBlock(11, 0, kGermany, kClient));
    ASSERT_EQ(OpenOfferCount(), 2u);
    const std::vector<SAttack> attacks = {
        {"a trade nobody offered", ActionBlock(18, 2, kEngland, kClient, 10.0f), false},
        {"the offered trade with more oil", ActionBlock(18, 2, kGermany, kClient, 20.0f), false},
        {"a pact nobody offered", ActionBlock(19, 2, kGermany, kClient), false},
        {"an answer of no known kind", ActionBlock(18, 3, kGermany, kClient, 10.0f), false},
        {"military control the wrong way round", ActionBlock(11, 2, kGermany, kClient), false},
        {"the offered trade", ActionBlock(18, 2, kGermany, kClient, 10.0f), true},
        {"the offered trade again", ActionBlock(18, 2, kGermany, kClient, 10.0f), false},
        {"declining it afterwards", ActionBlock(18, 1, kGermany, kClient, 10.0f), false},
        {"military control, the answering country first", ActionBlock(11, 2, kClient, kGermany), true},
    };
    ExpectRelays(attacks);
    EXPECT_EQ(OpenOfferCount(), 0u);

    // An offer the answer pop-up has let expire is answered no more.
    OnHost(ActionBlock(17, 0, kGermany, kClient));
    CGameDate later = GetCurrentDate();
    later.AddHours(kOpenOfferHours + 1);
    g_gameClock->SetDate(later);
    EXPECT_FALSE(Relayed(ActionBlock(17, 2, kClient, kGermany)));
    // A computer-run country's proposals wait for no client.
    OnHost(ActionBlock(18, 0, kClient, kGermany, 10.0f));
    EXPECT_EQ(OpenOfferCount(), 0u);
}

TEST_F(ClientAnswerAuthorityTest, APeaceAnswerNeedsTheOfferMadeToTheCountry) {
    CVQWar* war = AddWar({kGermany}, {kClient, kEngland});
    CVQCreatePeaceOfferEventData offer;
    offer.header = {_CVQEVT_REQ_CREATE_PEACE_OFFER_, {}, CVQID(kIdTypeServer, kServerDiplomacy)};
    offer.proposer = kGermany;
    offer.peaceOffer = CVQID(4712, 77);
    offer.war = war->GetID();
    offer.otherParty = kClient;
    OnHost(*EncodeRecord(offer));
    const CVQID made = offer.peaceOffer;
    const std::vector<SAttack> attacks = {
        {"another offer", PeaceBlock(222, kGermany, CVQID(4712, 78), kClient), false},
        {"the offer, for England", PeaceBlock(222, kGermany, made, kEngland), false},
        {"the offer, from England", PeaceBlock(222, kEngland, made, kClient), false},
        {"the offer accepted", PeaceBlock(222, kGermany, made, kClient), true},
        {"accepted again", PeaceBlock(222, kGermany, made, kClient), false},
        {"declined after", PeaceBlock(223, kGermany, made, kClient), false},
    };
    ExpectRelays(attacks);
}

TEST_F(ClientAnswerAuthorityTest, ProposalsOnlyOfWhatTheCountryMayDoNow) {
    Country(kClient).money = 1000.0f;
    auto* foreignTreaty = AddObject<CVQTreaty>();
    foreignTreaty->m_country1 = kEngland;
    foreignTreaty->m_country2 = kGermany;
    auto* ownTreaty = AddObject<CVQTreaty>();
    ownTreaty->m_country1 = kGermany;
    ownTreaty->m_country2 = kClient;
    Country(kClient).GetRelation(kGermany).trade = 1;
    const std::vector<SAttack> attacks = {
        {"annex a country at peace", ActionBlock(15, 0, kClient, kEngland), false},
        {"a puppet of a country at peace", ActionBlock(16, 0, kClient, kEngland), false},
        {"release another's puppet", ActionBlock(25, 0, kClient, kEngland), false},
        {"an action past the table", ActionBlock(28, 0, kClient, kEngland), false},
        {"cancel a treaty of two others", ActionBlock(22, 0, kClient, kGermany, 0.0f, foreignTreaty->GetID()), false},
        {"cancel a peace of two others", ActionBlock(23, 0, kClient, kGermany, 0.0f, foreignTreaty->GetID()), false},
        {"cancel its own trade agreement", ActionBlock(22, 0, kClient, kGermany, 0.0f, ownTreaty->GetID()), true},
        {"influence a neighbour", ActionBlock(6, 0, kClient, kGermany), true},
    };
    ExpectRelays(attacks);
}

TEST_F(ClientAnswerAuthorityTest, ConvoyCountsWithinWhatThePoolAndTheConvoyHold) {
    auto* convoy = AddObject<CConvoy>();
    convoy->m_owner = kClient;
    convoy->m_escorts = 3;
    Country(kClient).escorts = 2.9f;
    auto block = [&](uint16_t type, int32_t count) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerUnitOrganisation));
        event.SetID(kConvoyObject, convoy->GetID()).SetI32(kConvoyCount, count);
        return std::vector<uint8_t>(event.GetData().begin(), event.GetData().end());
    };
    const std::vector<SAttack> attacks = {
        {"remove -5 escorts", block(_CVQEVT_ADD_ESCORTS_ + 2, -5), false},
        {"add -5 escorts", block(_CVQEVT_ADD_ESCORTS_, -5), false},
        {"add 3 escorts from 2.9", block(_CVQEVT_ADD_ESCORTS_, 3), false},
        {"add 2 escorts from 2.9", block(_CVQEVT_ADD_ESCORTS_, 2), true},
        {"remove 4 of 3 escorts", block(_CVQEVT_ADD_ESCORTS_ + 2, 4), false},
        {"remove 3 of 3 escorts", block(_CVQEVT_ADD_ESCORTS_ + 2, 3), true},
        {"add a transport from none", block(_CVQEVT_ADD_ESCORTS_ + 1, 1), false},
    };
    ExpectRelays(attacks);
    EXPECT_EQ(LastNetLine(), "Refused event 252 (_CVQEVT_ADD_TRANSPORTS_) from player 1: the game state does not "
                             "allow it: field 34: a count below 0 or more than the pool or the convoy holds");
}

}  // namespace
