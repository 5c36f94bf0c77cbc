// A hostile client over the in-memory transport asks for what the game state does not allow, and
// answers what nobody offered it: an alliance it was
// not invited into, a proposal with other terms, a peace offer made to another, an answer given
// twice. The host relays only the answer to an offer it passed on to that client's country, once;
// and only proposals the country may make now, with counts the convoy holds.
#include "../core/WorkFolder.h"
#include "ServerWorld.h"
#include "country/diplomacy/Treaty.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "country/politics/Minister.h"
#include "rules/Personality.h"
#include "country/politics/MinisterReplacement.h"
#include "events/CommandEvents.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "events/net/NetAuthority.h"
#include "events/servers/OpenOffers.h"
#include "military/Convoy.h"
#include "rules/CountryCreation.h"
#include "military/DivisionTemplate.h"
#include "platform/NetTransportMemory.h"
#include "world/AreaGraph.h"

#include <cmath>
#include <functional>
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
    // Printed when the row fails, so that a wrong verdict names the request and not just its
    // bytes.
    const char* what;
    // The encoded event record alone. Relayed puts the network header in front of it when the row
    // is sent.
    std::vector<uint8_t> block;
    // The expected result of Relayed, which is the host's acceptance through TakeClientPacket. An
    // accepted order may reach no other client during the test and still count as relayed here.
    bool relayed;
};

// Joins a host and two clients over an in-memory network: player 1 speaks for France, player 2
// sits at England's slot and just listens. A test puts the game state in place directly or through
// OnHost, then sends blocks as France through Relayed or ExpectRelays. Accepted requests are not
// executed, but answered offers are used up, so the order of the rows in a table matters.
class ClientAnswerAuthorityTest : public CServerWorldTest {
protected:
    static constexpr int kClient = kFrance;  // the attacker's country, played by a human

    // The base world comes first, since the slots and provinces refer to its countries and map.
    // The transport factory has to be set before StartHost, so that the host listens on the same
    // memory network the clients connect to. A failed ASSERT here skips the test body, while
    // TearDown still runs.
    void SetUp() override {
        CServerWorldTest::SetUp();
        // Created before the host starts, because LastNetLine later reads the host's netlog.txt
        // from this folder.
        m_folder = std::make_unique<CWorkFolder>();
        m_peer.SetTransportFactory([this] { return m_wire.MakeTransport(); });
        ASSERT_TRUE(m_peer.StartHost("Host", 0));
        m_attacker = m_wire.MakeTransport();
        m_observer = m_wire.MakeTransport();
        const uint8_t hello[] = {kNetMessageHello, 'x'};
        // The order of this list decides the player numbers: the first to join gets slot 1 and the
        // second slot 2, which the country assignments below and kSender rely on. The host is
        // pumped after the connection and again after the greeting, so that one client is fully in
        // before the next begins.
        for (CMemoryTransport* client : {m_attacker.get(), m_observer.get()}) {
            client->Connect("127.0.0.1", m_peer.GetTransport()->GetPort(), 1, 0);
            m_peer.PumpNetwork();
            client->Send(client->GetHostConnection(), hello);
            m_peer.PumpNetwork();
        }
        // The host plus two clients. Stopping here keeps a failed join from showing up later as a
        // refused request.
        ASSERT_EQ(m_peer.m_playerCount, 3);
        // The countries are written straight into the slots, without going through a choice in the
        // lobby. France's requests are then judged by the country that stands in slot 1.
        m_peer.m_slots[1].country = kClient;
        m_peer.m_slots[2].country = kEngland;
        // France alone is flagged as played by a human, although England's slot is taken too. A
        // test that needs an offer kept open for England raises England's flag itself for that
        // moment.
        g_humanPlayerFlags[kClient] = 1;
        // Each country holds the provinces it owns.
        for (int id = 1; id <= 4; ++id) m_map->SetController(id, id <= 2 ? kGermany : kFrance);
        // Empties what the observer received while the players joined, so that Relayed sees just
        // the packets caused by its own block.
        while (m_observer->Receive()) {
        }
    }
    // The human flag is a global that outlives the fixture, so it is put back by hand. The host
    // leaves the game while both client transports still exist, and the base world goes last
    // because the steps before it may still refer to it.
    void TearDown() override {
        g_humanPlayerFlags[kClient] = 0;
        m_peer.LeaveNetworkGame();
        m_attacker.reset();
        m_observer.reset();
        m_folder.reset();
        CServerWorldTest::TearDown();
    }

    // Whether the host took the block the attacker sent, judged where it would run (the host runs
    // nothing of it here): a request or answer taken reaches the observer at once, an order would
    // go with the host's own work.
    bool Relayed(std::span<const uint8_t> block) {
        // The length counts its own two bytes as well as the block, but not the leading kind byte.
        // A 43-byte alliance block gives 45, sent low byte first as 0x2D 0x00; a 240-byte
        // diplomatic action gives 242, sent as 0xF2 0x00.
        const auto length = static_cast<uint16_t>(block.size() + 2);
        std::vector<uint8_t> message{kNetMessageEvent, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        message.insert(message.end(), block.begin(), block.end());
        m_attacker->Send(m_attacker->GetHostConnection(), message);
        // Lets the host read the message and put the client's packet into g_scheduler, from where
        // the loop below takes it.
        m_peer.PumpNetwork();
        // One accepted packet is enough for true. In the loop the call stands to the left of the
        // ||, so TakeClientPacket still runs for a further packet after one was taken.
        bool taken = false;
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) taken = TakeClientPacket(*event) || taken;
        // Leaves an empty queue behind, so that nothing from this block is popped and judged as
        // part of the next one.
        g_scheduler.RemoveAll();
        // The loop below reads on until the observer's queue is empty, even after an event was
        // found, so no packet is left over to be counted for the next block. Packets of other
        // kinds are read and ignored.
        bool seen = false;
        while (std::optional<SNetPacket> packet = m_observer->Receive()) seen = seen || packet->data[0] == kNetMessageEvent;
        // Checked in one direction: an event that reached the observer must have been accepted.
        // The reverse is not demanded, since an accepted order need not be sent on at once. As an
        // EXPECT it does not stop the function, so the caller still gets the verdict.
        EXPECT_TRUE(!seen || taken) << "relayed without being taken";
        return taken;
    }
    // Sends the rows in order against one and the same game state, so an earlier row can use up
    // the offer a later row names. A failed row does not stop the table. The log line is read just
    // for a failing row, after its block was judged, so it shows the host's latest reason at that
    // point.
    void ExpectRelays(const std::vector<SAttack>& attacks) {
        for (const SAttack& attack : attacks)
            EXPECT_EQ(Relayed(attack.block), attack.relayed) << attack.what << " (last netlog line: " << LastNetLine() << ")";
    }
    // Reads the whole log afresh on each call and gives back its last line, or an empty string
    // when the log has no lines. Since refusals are appended, a caller must ask right after the
    // block it is interested in.
    std::string LastNetLine() const {
        std::istringstream log(m_folder->Read("netlog.txt"));
        std::string last;
        for (std::string line; std::getline(log, line);) last = line;
        return last;
    }

    // The role of the two countries depends on the event type. An invitation names the invited
    // country first and the inviting one second; the answers 215 and 220 to it name the inviter
    // first and the answering country second. The bytes are copied out because the event ends with
    // this function.
    static std::vector<uint8_t> AllianceBlock(uint16_t type, int first, const CVQID& alliance, int second) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kAllyFirst, first).SetID(kAllyAlliance, alliance).SetI32(kAllySecond, second);
        return {event.GetData().begin(), event.GetData().end()};
    }
    // Serves both answers, 222 to accept and 223 to decline, which share one layout: the country
    // that made the offer, the offer's identity, then the country that answers.
    static std::vector<uint8_t> PeaceBlock(uint16_t type, int other, const CVQID& offer, int answering) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kPeaceOther, other).SetID(kPeaceOffer, offer).SetI32(kPeaceAnswering, answering);
        return {event.GetData().begin(), event.GetData().end()};
    }
    // Status 0 proposes, 1 declines and 2 accepts. The oil amount goes into the second of the
    // floats, at 214 + 4 = 218. The first term is the same fixed value in each block, so that an
    // answer built here repeats the proposal's terms and differs just in what the caller passes.
    static std::vector<uint8_t> ActionBlock(int action, int status, int actor, int target, float oil = 0.0f,
                                            const CVQID& object = CVQID()) {
        CVQRecordEvent event(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kDipAction, action).SetI32(kDipStatus, status).SetI32(kDipActor, actor).SetI32(kDipTarget, target);
        event.SetID(kDipObject, object).SetI32(kDipFirstTerm, 7).SetF32(kDipFirstAmount + 4, oil);
        return {event.GetData().begin(), event.GetData().end()};
    }

    // The host's own request (its computer countries, its player) run by the server.
    static void OnHost(std::span<const uint8_t> block) {
        // The event type is taken from the first two bytes of the block, so the block must begin
        // with a complete header. The addressee is fixed, which makes this helper fit for requests
        // to the diplomacy server and no others.
        CVQRecordEvent event(EventBytes::ReadU16(block, 0), CVQID(kIdTypeServer, kServerDiplomacy), block);
        // Goes straight to the server and not through TakeClientPacket, so the request is handled
        // as the host's own and not as one from player 1.
        g_server->HandleEvent(&event);
        // Drops the events the server has just scheduled. Left in place, they would be popped by
        // the next Relayed and judged as if the client had sent them.
        g_scheduler.RemoveAll();
    }

    // Declared before the client transports it makes, so that it is destroyed after them.
    CMemoryNetwork m_wire;
    std::unique_ptr<CWorkFolder> m_folder;
    std::unique_ptr<CMemoryTransport> m_attacker;
    // Sends nothing after its greeting. Its receive queue shows what the host passes on to the
    // other players.
    std::unique_ptr<CMemoryTransport> m_observer;
};


// The rows before the accepted one differ from the real invitation in one or more of its parts:
// who invites, who answers, or which alliance. They must leave the invitation open, or the valid
// answer after them would fail. Once it is taken, neither the same answer nor a decline finds an
// offer any more.
TEST_F(ClientAnswerAuthorityTest, AnInvitationIsConsentToItsOwnAllianceOnce) {
    for (int id : {kGermany, kEngland, kFrance}) Country(id).policy->interventionism = 5;
    CVQAlliance* german = AddAlliance({kGermany});
    CVQAlliance* english = AddAlliance({kEngland});
    // Germany's leader invites France: the server passes the invitation on and keeps it open.
    OnHost(AllianceBlock(_CVQEVT_REQ_INVITE_ALLIANCE_, kClient, german->GetID(), kGermany));
    // An open offer is found by its kind, the offering country, the answering country and the
    // alliance. Without this check the refusals below could come from an invitation that was never
    // kept.
    ASSERT_NE(FindOpenOffer(EOpenOffer::kInvitation, kGermany, kClient, german->GetID()), nullptr);
    const std::vector<SAttack> attacks = {
        {"France pulls Germany into an alliance", AllianceBlock(215, kClient, german->GetID(), kGermany), false},
        {"France joins England's alliance", AllianceBlock(215, kEngland, english->GetID(), kClient), false},
        {"France joins through another alliance", AllianceBlock(215, kGermany, english->GetID(), kClient), false},
        {"France declines for England", AllianceBlock(220, kGermany, german->GetID(), kEngland), false},
        {"France joins the alliance it was invited into", AllianceBlock(215, kGermany, german->GetID(), kClient), true},
        {"and again", AllianceBlock(215, kGermany, german->GetID(), kClient), false},
        {"a decline after the answer", AllianceBlock(220, kGermany, german->GetID(), kClient), false},
    };
    ExpectRelays(attacks);
    // The log ends with the reason for the last row, the decline after the answer. Adding a row
    // behind it would change the text expected here.
    EXPECT_EQ(LastNetLine(), "Refused event 220 (_CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_) from player 1: the game state "
                             "does not allow it: no open offer to the country that it answers");

    // France asks to join England's alliance; England's answer is England's machine's, not France's.
    g_humanPlayerFlags[kEngland] = 1;
    // England counts as human just while the server handles the request, so that the request is
    // kept open for a player to answer. It stays open after the flag is lowered, as the next
    // assertion shows.
    OnHost(AllianceBlock(_CVQEVT_REQ_ASKJOIN_ALLIANCE_, kClient, english->GetID(), kClient));
    // TearDown resets France's flag alone, so England's must be lowered here before it can reach
    // another test.
    g_humanPlayerFlags[kEngland] = 0;
    ASSERT_NE(FindOpenOffer(EOpenOffer::kJoinRequest, kClient, kEngland, english->GetID()), nullptr);
    // The join request is open, but it waits for England. France asked for it and so cannot itself
    // report that England agreed, nor, in the next line, send England's refusal.
    EXPECT_FALSE(Relayed(AllianceBlock(215, kEngland, english->GetID(), kClient)));
    EXPECT_FALSE(Relayed(AllianceBlock(221, kClient, english->GetID(), kEngland)));
    // A client invites only into its own alliance.
    EXPECT_FALSE(Relayed(AllianceBlock(217, kEngland, german->GetID(), kClient)));
}

// The same three values appear in the first two rows with the two countries exchanged. The
// exchanged form must be refused without closing the invitation, since the second row still needs
// it.
TEST_F(ClientAnswerAuthorityTest, ADeclineNamesTheInviterFirstAndTheDecliningCountrySecond) {
    for (int id : {kGermany, kClient}) Country(id).policy->interventionism = 5;
    CVQAlliance* german = AddAlliance({kGermany});
    OnHost(AllianceBlock(_CVQEVT_REQ_INVITE_ALLIANCE_, kClient, german->GetID(), kGermany));
    // The third row repeats the second byte for byte; the difference is that the invitation is
    // gone by then.
    ExpectRelays({
        {"the declining country first", AllianceBlock(220, kClient, german->GetID(), kGermany), false},
        {"France declines Germany's invitation", AllianceBlock(220, kGermany, german->GetID(), kClient), true},
        {"and again", AllianceBlock(220, kGermany, german->GetID(), kClient), false},
    });
}

// Two proposals of different kinds are open at once and must be matched separately. The answer to
// the trade, action 18, keeps the proposer as actor, while the answer to military control, action
// 11, puts the answering country first. An answer in the wrong form must leave the offer open for
// the right one.
TEST_F(ClientAnswerAuthorityTest, AnAnswerNeedsTheOpenProposalItAnswers) {
    // Germany, computer-run, offers France a trade and asks for military control.
    OnHost(ActionBlock(18, 0, kGermany, kClient, 10.0f));
    // Proposed by Germany as actor. The matching answer in the last row therefore has France as
    // actor and Germany as target.
    OnHost(ActionBlock(11, 0, kGermany, kClient));
    // Makes sure that both proposals were kept, so that a refusal below is due to the answer and
    // not to an absent offer.
    ASSERT_EQ(OpenOfferCount(), 2u);
    // The five refused rows at the top must use up nothing. The trade was offered with 10 oil, so
    // an acceptance naming 20 is refused and the one naming 10 is taken; after that both a second
    // acceptance and a decline come too late.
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
    // Each offer was closed by its one valid answer, and the refused answers neither removed an
    // offer nor added one.
    EXPECT_EQ(OpenOfferCount(), 0u);

    // A pop-up waits for its player as long as need be: a late answer is still taken, once.
    OnHost(ActionBlock(17, 0, kGermany, kClient));
    CGameDate later = GetCurrentDate();
    // 24 * 365 = 8760 hours, so the answer comes a year of game time after the proposal.
    later.AddHours(24 * 365);
    g_gameClock->SetDate(later);
    // Action 17 is answered like military control, with the answering country as actor. Age alone
    // does not close the offer; the answer does, which is why the same block is refused in the
    // next line.
    EXPECT_TRUE(Relayed(ActionBlock(17, 2, kClient, kGermany)));
    EXPECT_FALSE(Relayed(ActionBlock(17, 2, kClient, kGermany)));
    // A computer-run country's proposals wait for no client.
    OnHost(ActionBlock(18, 0, kClient, kGermany, 10.0f));
    // Germany is not flagged as human here, so a proposal addressed to it leaves nothing open that
    // a client could answer.
    EXPECT_EQ(OpenOfferCount(), 0u);
}

// Every machine makes the pact's treaty under the identity the answer names: only a new one of
// the answering player's own is taken.
TEST_F(ClientAnswerAuthorityTest, AnAcceptedPactNamesANewIdentityOfTheSender) {
    // Supplies an identity that an object of the game already bears, for the row that tries to
    // reuse it.
    const CVQAlliance* existing = AddAlliance({kGermany});
    // The type part of an identity tells which machine made it: the first dynamic type plus the
    // player number. Player 1 must therefore use type + 1; the next constant uses type + 0, which
    // belongs to the host.
    const CVQID fresh(kIdTypeFirstDynamic + 1, 900);
    const CVQID hosts(kIdTypeFirstDynamic, 901);
    OnHost(ActionBlock(19, 0, kGermany, kClient));
    // The three refused identities are one left empty, one in use and one from the host's range.
    // None of them may close the proposal, because the last row answers the same one with an
    // identity that fits.
    ExpectRelays({
        {"naming no treaty", ActionBlock(19, 2, kGermany, kClient), false},
        {"naming the alliance's identity", ActionBlock(19, 2, kGermany, kClient, 0.0f, existing->GetID()), false},
        {"naming an identity of the host's", ActionBlock(19, 2, kGermany, kClient, 0.0f, hosts), false},
        {"naming a new identity of its own", ActionBlock(19, 2, kGermany, kClient, 0.0f, fresh), true},
    });
}

// A proposed trade is lasting on both sides or on neither, for its answer repeats it so.
TEST_F(ClientAnswerAuthorityTest, AProposedTradeIsLastingOnBothSidesOrOnNeither) {
    // Bytes 238 and 239 are the last two of the 240-byte record and follow the six amounts, which
    // run from 214 to 237. They are written into the finished block because ActionBlock has no
    // parameter for them.
    const auto proposal = [](uint8_t given, uint8_t taken) {
        std::vector<uint8_t> block = ActionBlock(18, 0, kClient, kGermany, 10.0f);
        block[238] = given;
        block[239] = taken;
        return block;
    };
    // These are new proposals and not answers, so the two valid rows can both be accepted, one
    // after the other.
    ExpectRelays({
        {"lasting for the giver only", proposal(1, 0), false},
        {"lasting for the taker only", proposal(0, 1), false},
        {"lasting on neither side", proposal(0, 0), true},
        {"lasting on both sides", proposal(1, 1), true},
    });
}

// Germany is at war with both France and England but makes the offer to France alone. Being on the
// same side gives England no share in it, so an answer in England's name is refused, as is one
// that names England as the offering country.
TEST_F(ClientAnswerAuthorityTest, APeaceAnswerNeedsTheOfferMadeToTheCountry) {
    CVQWar* war = AddWar({kGermany}, {kClient, kEngland});
    CVQCreatePeaceOfferEventData offer;
    // The header has to carry the event type, because OnHost reads it back from the first two
    // bytes of the encoded record.
    offer.header = {_CVQEVT_REQ_CREATE_PEACE_OFFER_, {}, CVQID(kIdTypeServer, kServerDiplomacy)};
    offer.proposer = kGermany;
    offer.peaceOffer = CVQID(4712, 77);
    offer.war = war->GetID();
    offer.otherParty = kClient;
    OnHost(*EncodeRecord(offer));
    // Keeps the identity the answers must name. The first row uses the same type with 78 in place
    // of 77, so a near match is tested as well.
    const CVQID made = offer.peaceOffer;
    // Accepting closes the offer for both kinds of answer: the second acceptance, 222, and the
    // late decline, 223, are both refused.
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

// Follows two exchanges of the same form. For annexation 211 offers, 212 accepts and 213 declines;
// for access 267 asks, 268 accepts and 269 declines. One is accepted and the other declined, and
// in both cases the opposite answer afterwards must be refused.
TEST_F(ClientAnswerAuthorityTest, AnnexationAndAccessAnswersNeedTheOfferOrRequest) {
    // Two-country records: the country answered at 26, the answering one at 30.
    auto block = [](uint16_t type, int answered, int answering) {
        // The answered country comes before the answering one in the answers. All of these records
        // need just these two fields, so one builder serves every type in this test.
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(26, answered).SetI32(30, answering);
        return std::vector<uint8_t>(event.GetData().begin(), event.GetData().end());
    };
    // Nothing offered yet: accepting would annex a neighbour that never asked.
    Country(kGermany).neighbours[kClient] = true;
    CVQAlliance* french = AddAlliance({kClient});
    Country(kClient).alliance = french;
    // The very same block is accepted further down once Germany has made its offer, so the open
    // offer is what decides here.
    EXPECT_FALSE(Relayed(block(212, kGermany, kClient)));
    // Germany, computer-run, offers itself to France and asks France for access.
    OnHost(block(211, kGermany, kClient));
    // The order of the countries differs from the annexation offer above: France, which is asked,
    // comes first, and Germany, which asks, second. The answers 268 and 269 then name Germany
    // first again.
    OnHost(block(267, kClient, kGermany));
    ASSERT_EQ(OpenOfferCount(), 2u);
    // England made neither an offer nor a request, and an answer in its name does not match
    // either. These rows must leave Germany's two entries open for the valid answers.
    ExpectRelays({
        {"annexing England, which offered nothing", block(212, kEngland, kClient), false},
        {"annexing Germany for England", block(212, kGermany, kEngland), false},
        {"annexing Germany as offered", block(212, kGermany, kClient), true},
        {"and declining it afterwards", block(213, kGermany, kClient), false},
        {"access for England, which asked nothing", block(268, kEngland, kClient), false},
        {"declining Germany's request", block(269, kGermany, kClient), true},
        {"accepting it afterwards", block(268, kGermany, kClient), false},
    });
    EXPECT_EQ(OpenOfferCount(), 0u);
    // Undoes the assignment above, so that the country does not go on pointing at this test's
    // alliance.
    Country(kClient).alliance = nullptr;
}

// These are France's own proposals, judged by the present state: whether it is at war with the
// target, whether a puppet is its own, and whether a treaty is of the right kind and has France as
// a party.
TEST_F(ClientAnswerAuthorityTest, ProposalsOnlyOfWhatTheCountryMayDoNow) {
    Country(kClient).money = 1000.0f;
    auto* foreignTreaty = AddObject<CVQTreaty>();
    foreignTreaty->m_country1 = kEngland;
    foreignTreaty->m_country2 = kGermany;
    auto* ownTreaty = AddObject<CVQTreaty>();
    // France is entered as the second country on purpose of the check: the accepted cancellation
    // shows that a party may stand in either place of the treaty.
    ownTreaty->m_country1 = kGermany;
    ownTreaty->m_country2 = kClient;
    Country(kClient).GetRelation(kGermany).trade = 1;
    // A treaty between the same two countries as the trade agreement, but of another type. The row
    // that cancels it as a trade agreement, action 22, can thus be refused for its type alone.
    auto* pact = AddObject<CVQTreaty>();
    pact->m_type = CVQTreaty::kNonAggression;
    pact->m_country1 = kClient;
    pact->m_country2 = kGermany;
    // France is at war with nobody in this test, so annexing England or making it a puppet is
    // refused. The treaty between England and Germany is tried with both cancelling actions, 22
    // and 23, and France, being no party to it, may use neither.
    const std::vector<SAttack> attacks = {
        {"cancel its pact as a trade agreement", ActionBlock(22, 0, kClient, kGermany, 0.0f, pact->GetID()), false},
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

// 144, action 21: an agreement of goods alone, within what each side may give and ask.
TEST_F(ClientAnswerAuthorityTest, ATradeAgreementOfferStaysWithinWhatTheTwoMayTrade) {
    // These are positions in the country's own resource arrays. The wire orders the amounts
    // differently: oil is 0 here but 1 there, metal 2 against 4, and money 4 against 5. The two
    // sets must not be mixed.
    constexpr int kOil = 0, kMetal = 2, kMoney = 4;
    Country(kClient).money = 1000.0f;
    Country(kGermany).resProduction[kOil] = 20.0f;    // 18 a day to spare
    Country(kClient).resProduction[kMetal] = 10.0f;   // 9 a day to spare
    // The wire's amounts: supplies, oil, energy, rare materials, metal, money.
    enum { kWireSupplies, kWireOil, kWireEnergy, kWireRare, kWireMetal, kWireMoney };
    // A positive amount is given by France and a negative one is asked of Germany. The province
    // defaults to -1, which leaves the agreement without any term besides the goods.
    auto offer = [](std::initializer_list<std::pair<int, float>> amounts, int province = -1) {
        CVQRecordEvent event(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeServer, kServerDiplomacy));
        event.SetI32(kDipAction, 21).SetI32(kDipStatus, 0).SetI32(kDipActor, kClient).SetI32(kDipTarget, kGermany);
        // Sets (214 - 54) / 4 = 40 term entries to -1, meaning no term. The first entry is then
        // overwritten with the province, so it must come after this loop.
        for (size_t at = kDipFirstTerm; at < kDipFirstAmount; at += 4) event.SetI32(at, -1);
        event.SetI32(kDipFirstTerm, province);
        // Money has wire position 5, so its amount lands at 214 + 4 * 5 = 234.
        for (const auto& [wire, amount] : amounts) event.SetF32(kDipFirstAmount + 4 * static_cast<size_t>(wire), amount);
        // Marks the trade as lasting for both sides, since a proposal that is lasting for one side
        // alone is refused whatever its amounts.
        event.SetU8(238, 1).SetU8(239, 1);
        return std::vector<uint8_t>(event.GetData().begin(), event.GetData().end());
    };
    // The first row sits exactly on both limits, 18 oil asked and 9 metal given, and still passes;
    // 25 oil and 20 metal do not. The value that is no number needs its own row because comparing
    // it with a limit is false either way, so a plain "greater than" test would let it through.
    const std::vector<SAttack> attacks = {
        {"oil asked within Germany's surplus, metal given within its own",
         offer({{kWireOil, -18.0f}, {kWireMetal, 9.0f}}), true},
        {"money and supplies given up to 100", offer({{kWireMoney, 99.9f}, {kWireSupplies, 99.9f}}), true},
        {"more oil than Germany spares", offer({{kWireOil, -25.0f}}), false},
        {"more metal than it spares", offer({{kWireMetal, 20.0f}}), false},
        {"metal asked of a country that has none to spare", offer({{kWireMetal, -5.0f}}), false},
        {"money past 100 a day", offer({{kWireMoney, 150.0f}}), false},
        {"an amount that is no number", offer({{kWireMoney, std::nanf("")}}), false},
        {"a province handed over with the goods", offer({{kWireMoney, 10.0f}}, 1), false},
    };
    ExpectRelays(attacks);
    // Nothing given of what the partner will not take.
    Country(kGermany).blocked_import[kMoney] = 1.0f;
    // Ten a day is well inside the limit of 100, and money was accepted above, so Germany's import
    // block is what refuses it.
    EXPECT_FALSE(Relayed(offer({{kWireMoney, 10.0f}}))) << "money to a country that blocks its import";
    // The log names field 214, the start of the six amounts, although the money itself lies at
    // 234: the amounts are reported as one field.
    EXPECT_EQ(LastNetLine(), "Refused event 144 (_CVQEVT_DIPLOMATIC_EVENT_) from player 1: the game state does not "
                             "allow it: field 214: an amount outside what the two countries may trade");
}

// Adding is limited by the country's pool and removing by what the convoy holds, and a negative
// count is refused both ways. Otherwise removing -5 would amount to adding five escorts that come
// from nowhere.
TEST_F(ClientAnswerAuthorityTest, ConvoyCountsWithinWhatThePoolAndTheConvoyHold) {
    auto* convoy = AddObject<CConvoy>();
    convoy->m_owner = kClient;
    convoy->m_escorts = 3;
    // The pool is a fraction, but ships move as whole ones: 2 fit into 2.9 and 3 do not.
    Country(kClient).escorts = 2.9f;
    // The three requests have neighbouring event numbers: the base adds escorts, + 1 adds
    // transports and + 2 removes escorts. All carry the convoy and a count at the same offsets.
    auto block = [&](uint16_t type, int32_t count) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, kServerUnitOrganisation));
        event.SetID(kConvoyObject, convoy->GetID()).SetI32(kConvoyCount, count);
        return std::vector<uint8_t>(event.GetData().begin(), event.GetData().end());
    };
    // Accepted rows are not carried out, so the convoy still has 3 escorts after "add 2" was
    // taken. That is why removing 4 is refused and removing 3 accepted, whatever their place in
    // the table.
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

// Offsets typed from the command record tables.
// Deployment (62): owner, item, division, unit, province.
constexpr size_t kDeployOwner = 26, kDeployItem = 34, kDeployDivision = 42, kDeployProvince = 58;
// Research project (58): country, technology, project, team.
constexpr size_t kProjectCountry = 26, kProjectNew = 42, kProjectTeam = 50;
// New convoy (51): convoy, escorts, transports. Offensive supplies (34): amount, province.
constexpr size_t kNewConvoy = 26, kNewConvoyEscorts = 34, kNewConvoyTransports = 38, kSupplyAmount = 26,
                 kSupplyProvince = 30;
// Division into unit (48): unit, division. Redeployment (36): unit, int16 province. New unit (118): province.
constexpr size_t kAddUnit = 26, kAddDivision = 34, kRedeployUnit = 26, kRedeployProvince = 34, kNewUnitProvince = 26;
// Minister (39): position, minister, own choice. Idea (159): slot at 154, own choice at 158.
constexpr size_t kMinisterPosition = 26, kMinisterId = 30, kMinisterOwn = 38, kIdeaSlot = 154, kIdeaOwn = 158;

// Adds builders for commands, which unlike answers need no open offer. The host judges them by the
// present state of the country: what it owns, what is finished, idle, unlocked or in reach. Most
// tests here set up one valid object and near misses that differ from it in a single point.
class ClientRequestStateTest : public ClientAnswerAuthorityTest {
protected:
    static constexpr int kSender = 1;  // the attacker's player number
    // Builds an identity as the given player's machine would number a new object. By default it is
    // the sending client's; passing 2 gives one from another machine's range, which the host must
    // refuse from this client.
    static CVQID Fresh(int id, int player = kSender) { return CVQID(static_cast<uint16_t>(kIdTypeFirstDynamic + player), id); }
    // The caller's function writes the fields into an event made here with its type and addressee.
    // The result is a copy of the bytes, so it stays valid after the event is gone.
    static std::vector<uint8_t> Order(uint16_t type, CVQID addressee, const std::function<void(CVQRecordEvent&)>& fill) {
        CVQRecordEvent event(type, addressee);
        fill(event);
        return {event.GetData().begin(), event.GetData().end()};
    }
    // Many commands are addressed to the country itself, others, such as deployment and research,
    // to a server. The addressee is part of the block, so each builder has to choose the right
    // one.
    static CVQID Own() { return CVQID(kIdTypeCountry, kClient); }
    static CVQID Production() { return CVQID(kIdTypeServer, kServerProduction); }
};

// Begins with a building that has no finished piece, then finishes one and tries it in the wrong
// places before the right one. The valid placement comes last, after the refused rows have shown
// that they change nothing it depends on.
TEST_F(ClientRequestStateTest, PiecesArePlacedOnlyWhenFinishedAndWhereTheyMayStand) {
    constexpr int kAirBase = 6;
    Country(kClient).allowed_buildings[kAirBase] = true;
    auto* building = AddObject<CProvinceDevelopment>();
    building->owner = &Country(kClient);
    building->type = kAirBase;
    building->size = 2;
    building->remaining = 2;
    // Ordered but not finished: two pieces remain and none is done. The first check below needs
    // this state.
    building->done = 0;
    auto* division = AddObject<CDivisionDevelopment>();
    division->owner = &Country(kClient);
    // Finished, so that the refusals of this division below cannot be put down to an unfinished
    // item.
    division->done = 1;
    // Matches France's own building in type and size and has a finished piece, so that the owner
    // is the difference that counts.
    auto* foreign = AddObject<CProvinceDevelopment>();
    foreign->owner = &Country(kEngland);
    foreign->type = kAirBase;
    foreign->size = 2;
    foreign->remaining = 2;
    foreign->done = 1;
    // France's land is an area of the area graph around its capital, so its own pieces may stand
    // there: the areas made from the provinces' controllers, as changes of hands make them.
    Country(kClient).capital = 3;
    // Takes each province away from its controller and gives it back. The area update is told of
    // the change from the old controller to none, and the controllers are restored before
    // RebuildAreas runs, so the areas are formed from the true holders of the land.
    for (int id = 1; id <= 4; ++id) {
        CProvince* province = GetProvince(id);
        CVQCountry* controller = province->GetController();
        province->SetController(nullptr);
        UpdateAreasOnControllerChange(province, controller, nullptr);
        province->SetController(controller);
    }
    RebuildAreas();
    // The identity for the made division stays empty for a building. For a division the client has
    // to name a new one, and the machine number in it is checked.
    auto deploy = [](uint16_t type, const CDevelopment& item, int province, CVQID made = CVQID()) {
        return Order(type, Production(), [&](CVQRecordEvent& e) {
            e.SetID(kDeployOwner, CVQID(kIdTypeCountry, kClient)).SetID(kDeployItem, item.GetID());
            e.SetID(kDeployDivision, made).SetI32(kDeployProvince, province);
        });
    };
    // Province 3 is France's own and the building type is allowed, and the same block is accepted
    // at the end of the table. The finished piece is thus the one thing lacking here.
    EXPECT_FALSE(Relayed(deploy(329, *building, 3))) << "no piece finished";
    EXPECT_EQ(LastNetLine(), "Refused event 329 (_CVQEVT_DEPLOY_DEVELOPMENT_) from player 1: the game state does not "
                             "allow it: field 34: no finished piece waits to be placed");
    building->done = 1;
    // Event 329 places an item in a province and 334 sends it to the pool. Province 1 is held by
    // Germany and province 3 by France.
    const std::vector<SAttack> attacks = {
        {"a piece in an enemy province", deploy(329, *building, 1), false},
        {"a piece at sea", deploy(329, *building, kSea), false},
        {"another country's piece", deploy(329, *foreign, 3), false},
        {"a division the host hands out itself", deploy(329, *division, 3, Fresh(9001)), false},
        {"a division to the pool", deploy(334, *division, 3, Fresh(9002)), false},
        {"a building to the pool", deploy(334, *building, 3, Fresh(9003)), false},
        {"a division another machine names", deploy(329, *building, 3, Fresh(9004, 2)), false},
        {"its own finished piece at home", deploy(329, *building, 3), true},
    };
    ExpectRelays(attacks);
    // The areas are shared state beyond this test. They are removed again, and the capital with
    // them, because other tests of this fixture count on a world without owner areas.
    DestroyAllAreas();
    Country(kClient).capital = 0;
    // An unfinished item to the convoy pools: nothing the game sends.
    division->done = 0;
    // Sent to the country and not to the production server, and naming just the item. The division
    // belongs to France, so it is its unfinished state that is put to the test.
    EXPECT_FALSE(Relayed(Order(333, Own(), [&](CVQRecordEvent& e) { e.SetID(kDeployItem, division->GetID()); })));
}

// Runs the same order twice, once as player 1 and once as the host, and reads the event the server
// publishes. For a client the cost, manpower and build time are replaced by those of the rules;
// for the host the values in the order stay as they are.
TEST_F(ClientRequestStateTest, AClientsOrderIsPricedFromTheRules) {
    constexpr int kFactory = 3;
    // The prices are global rules, so the old ones are kept and put back at the end. The test
    // values 2.5 and 0.75 are easy to tell from what the order asks for.
    const float cost = g_buildingCost[kFactory];
    const float men = g_buildingManpower[kFactory];
    g_buildingCost[kFactory] = 2.5f;
    g_buildingManpower[kFactory] = 0.75f;
    // The asked cost goes to offset 111 and the manpower to 115; the days, at 107, are left unset.
    // The same three offsets are read back from the published event below.
    auto order = [](float askedCost, float askedMen) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_START_DEVELOPMENT_, CVQID(kIdTypeServer, kServerProduction));
        event->SetID(26, CVQID(kIdTypeCountry, kClient)).SetID(34, Fresh(77)).SetU8(42, kFactory).SetU16(48, 3);
        event->SetU8(106, 1).SetF32(111, askedCost).SetF32(115, askedMen).SetI32(119, CVQDevelopmentEventData::kBuilding);
        return event;
    };
    // Takes the expected time from the country's own calculation and not from a fixed number. It
    // must be above 0, or the client's case could not be told from the host's case, where 0 days
    // are kept.
    const int buildDays = Country(kClient).GetBuildingBuildTime(kFactory, 1);
    ASSERT_GT(buildDays, 0);
    struct Case {
        const char* what;
        int sender;
        float cost;
        float manpower;
        int days;
    } cases[] = {
        {"a client's order at almost nothing, built at once", kSender, 2.5f, 0.75f, buildDays},
        {"the host's own order keeps its price", kHostRequest, 1e-6f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        // Clears the events of the case before, so that exactly one published order can be
        // demanded for each case.
        ClearPublished();
        {
            // The sender counts just inside this block. The request has to be handled while the
            // object lives, and the results are read after it is gone.
            const CRequestSenderScope sender(c.sender);
            Request(order(1e-6f, 0.0f));
        }
        const std::vector<SPublished> published = PublishedOf(_CVQEVT_START_DEVELOPMENT_);
        ASSERT_EQ(published.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(EventBytes::ReadF32(published[0].data, 111), c.cost) << c.what;
        EXPECT_FLOAT_EQ(EventBytes::ReadF32(published[0].data, 115), c.manpower) << c.what;
        EXPECT_EQ(EventBytes::ReadI32(published[0].data, 107), c.days) << c.what;
    }
    // Later tests read the same tables, so the prices from before the test are restored.
    g_buildingCost[kFactory] = cost;
    g_buildingManpower[kFactory] = men;
}

// 328: what the production panels offer the country: its own models, the brigades the division
// type takes, buildings it may build where they are named, reactors within the allowance.
TEST_F(ClientRequestStateTest, ProductionOrdersOnlyOfWhatThePanelsOffer) {
    // Divisions, brigades and buildings are numbered separately, so the same number means
    // different things: 1 is cavalry among divisions and artillery among brigades.
    constexpr int kInfantry = 0, kCavalry = 1, kArtillery = 1, kEngineers = 2, kRockets = 3, kAirBase = 6, kFort = 2,
                  kReactor = 9;
    CVQCountry& own = Country(kClient);
    // The rules know three models of each division type, while the country is given fewer below.
    // Model 2 of the infantry therefore exists, and it is refused because the country does not
    // have it.
    for (int type : {kInfantry, kCavalry})
        for (int model = 0; model < 3; ++model) g_global->divisionModels[type].push_back(std::make_unique<CLandDivisionTemplate>());
    for (int type : {kArtillery, kEngineers, kRockets})
        for (int model = 0; model < 2; ++model) g_global->brigadeModels[type].push_back(std::make_unique<CLandDivisionTemplate>());
    // Infantry may carry artillery or engineers. Rockets are left out here although the country
    // may build them, so the pairing is what refuses them.
    g_global->allowedBrigades[kInfantry][kArtillery] = g_global->allowedBrigades[kInfantry][kEngineers] = true;
    own.allowed_divisions[kInfantry] = true;
    own.models[kInfantry] = {0, 1};
    // Model 1 is known but marked as obsolete, which leaves model 0 as the one infantry model that
    // can be ordered.
    own.obsolete_models[kInfantry] = {1};
    // The country has a cavalry model but no permission for the type, so the row with cavalry
    // fails for the permission and not for want of a model.
    own.models[kCavalry] = {0};
    for (int type : {kArtillery, kEngineers, kRockets}) {
        own.allowed_brigades[type] = true;
        // Brigade models share the array with the division models and follow after them, so a
        // brigade type is looked up at kCountryDivisionTypes + type.
        own.models[kCountryDivisionTypes + type] = {0};
    }
    own.allowed_buildings[kAirBase] = own.allowed_buildings[kReactor] = true;
    own.max_reactor_size = 3;
    // Each order takes the next number, from 801 on, so that no row can be refused for repeating
    // an identity.
    int next = 800;
    auto order = [&](int kind, int type, int model, std::initializer_list<uint8_t> brigades = {}, int count = 1,
                     int province = 0) {
        CVQDevelopmentEventData record;
        record.owner = Own();
        record.item = Fresh(++next);
        record.kind = kind;
        record.type = static_cast<uint8_t>(type);
        record.model = static_cast<uint8_t>(model);
        record.count = static_cast<uint8_t>(count);
        record.extra = static_cast<uint16_t>(province);
        size_t slot = 0;
        // The first brigade goes to the single field and the others to the array. For the second
        // one slot is 1 when compared and 2 when used, so it lands in brigades[2 - 2], the first
        // entry of the array.
        for (uint8_t brigade : brigades) (slot++ == 0 ? record.brigade : record.brigades[slot - 2]) = brigade;
        auto event = CVQDevelopmentEvent::MakeFull(record);
        return std::vector<uint8_t>(event->GetData().begin(), event->GetData().end());
    };
    // A brigade ordered alone has no division type, so that field holds 255. The model is written
    // to both model fields, to keep the record in agreement with itself.
    auto brigade = [&](int type, int model) {
        CVQDevelopmentEventData record;
        record.owner = Own();
        record.item = Fresh(++next);
        record.kind = CVQDevelopmentEventData::kBrigade;
        record.type = 255;
        record.brigade = static_cast<uint8_t>(type);
        record.model = record.brigadeModel = static_cast<uint8_t>(model);
        auto event = CVQDevelopmentEvent::MakeFull(record);
        return std::vector<uint8_t>(event->GetData().begin(), event->GetData().end());
    };
    constexpr int kDivision = CVQDevelopmentEventData::kDivision, kBuilding = CVQDevelopmentEventData::kBuilding,
                  kConvoy = CVQDevelopmentEventData::kConvoy;
    // The count of divisions may run from 1 to 99. With an allowance of 3, two reactors pass and
    // three do not. An order that names a province is checked against it: province 1 is Germany's,
    // while the default 0 leaves the place open.
    const std::vector<SAttack> attacks = {
        {"an infantry division of its model", order(kDivision, kInfantry, 0), true},
        {"the model it excluded", order(kDivision, kInfantry, 1), false},
        {"a model it never researched", order(kDivision, kInfantry, 2), false},
        {"a type it may not build", order(kDivision, kCavalry, 0), false},
        {"with artillery", order(kDivision, kInfantry, 0, {kArtillery}), true},
        {"with artillery and engineers: one more than the type takes", order(kDivision, kInfantry, 0, {kArtillery, kEngineers}), false},
        {"with rockets, which infantry cannot carry", order(kDivision, kInfantry, 0, {kRockets}), false},
        {"with a brigade after an empty slot", order(kDivision, kInfantry, 0, {0, kArtillery}), false},
        {"99 divisions", order(kDivision, kInfantry, 0, {}, 99), true},
        {"100 divisions", order(kDivision, kInfantry, 0, {}, 100), false},
        {"no division at all", order(kDivision, kInfantry, 0, {}, 0), false},
        {"a division named in an enemy province", order(kDivision, kInfantry, 0, {}, 1, 1), false},
        {"a brigade of its model", brigade(kArtillery, 0), true},
        {"a brigade model it never researched", brigade(kArtillery, 1), false},
        {"an air base to place by hand", order(kBuilding, kAirBase, 255), true},
        {"an air base in Germany's province", order(kBuilding, kAirBase, 255, {}, 1, 1), false},
        {"a fort it may not build", order(kBuilding, kFort, 255), false},
        {"two reactors of the three allowed", order(kBuilding, kReactor, 255, {}, 2), true},
        {"three reactors of the three allowed", order(kBuilding, kReactor, 255, {}, 3), false},
        {"escorts", order(kConvoy, 1, 255, {}, 5), true},
        {"convoy ships of no kind", order(kConvoy, 2, 255), false},
        {"an order of no kind", order(7, kInfantry, 0), false},
    };
    ExpectRelays(attacks);
    // One reactor always, as the panel lets one through when the allowance is used up.
    auto reactors = std::make_unique<CProvinceDevelopment>();
    // Two reactors already on order are counted together with the new ones. Two more would make
    // four against an allowance of three and are refused; a single one passes in spite of the
    // count.
    reactors->owner = &own;
    reactors->type = kReactor;
    reactors->size = 2;
    own.developments.push_back(std::move(reactors));
    EXPECT_FALSE(Relayed(order(kBuilding, kReactor, 255, {}, 2))) << "two more reactors beside two on order";
    EXPECT_EQ(LastNetLine(), "Refused event 328 (_CVQEVT_START_DEVELOPMENT_) from player 1: the game state does not "
                             "allow it: field 106: more reactors than the country is allowed");
    EXPECT_TRUE(Relayed(order(kBuilding, kReactor, 255, {}, 1))) << "one more reactor";
    // Accepted orders are not carried out here, so the last entry is still the one pushed above
    // and can be taken off again.
    own.developments.pop_back();
}

// 143: a unit goes to another country's command only as the unit window and the send-force dialog
// hand it over.
TEST_F(ClientRequestStateTest, UnitsGoToAnotherCommandOnlyAsTheWindowsHandThemOver) {
    // Sets up four armies, one for each relation between owner and command: at home, on land held
    // by another country, borrowed, and lent. A unit may go to an ally or to the controller of the
    // province it stands in, and a borrowed one may just go back to its owner.
    Country(kClient).money = 1000.0f;
    AddAlliance({kClient, kEngland});
    CVQUnit* army = AddUnit(kUnitLand, kClient, 3, 1);
    CVQUnit* abroad = AddUnit(kUnitLand, kClient, 2, 1);      // in Germany's province
    CVQUnit* borrowed = AddUnit(kUnitLand, kClient, 3, 1);    // Germany's, under France's command
    // In spite of its name the field holds the country the unit belongs to, while the country
    // given to AddUnit commands it. A borrowed army thus has another country here than its
    // commander, and that is the one it may be returned to.
    borrowed->m_controller = kGermany;
    CVQUnit* lent = AddUnit(kUnitLand, kEngland, 3, 1);       // France's, under England's command
    lent->m_controller = kClient;
    auto hand = [](const CVQUnit& unit, int to) {
        return Order(_CVQEVT_SET_UNIT_CONTROL_, CVQID(kIdTypeServer, kServerUnits), [&](CVQRecordEvent& e) {
            e.SetID(Rec::kControlUnit, unit.GetID()).SetI32(Rec::kControlCountry, to);
        });
    };
    // Germany is not France's ally, so the army at home may not go there, but the one in province
    // 2 may, because Germany controls that province.
    const std::vector<SAttack> attacks = {
        {"its army to its ally", hand(*army, kEngland), true},
        {"its army to a country outside its alliance", hand(*army, kGermany), false},
        {"its army to the province's controller", hand(*abroad, kGermany), true},
        {"a borrowed army passed on", hand(*borrowed, kEngland), false},
        {"a borrowed army given back", hand(*borrowed, kGermany), true},
        {"an army it lent, passed on by the lender", hand(*lent, kGermany), false},
        {"its army to no country", hand(*army, 200), false},
    };
    ExpectRelays(attacks);
    Country(kEngland).dontWantExpForces[kClient] = true;
    // The same hand-over was accepted in the first row. England's refusal of French forces is the
    // one thing that changed.
    EXPECT_FALSE(Relayed(hand(*army, kEngland))) << "to an ally that refuses its forces";
    EXPECT_EQ(LastNetLine(), "Refused event 143 (_CVQEVT_SET_UNIT_CONTROL_) from player 1: the game state does not "
                             "allow it: field 34: a country that refuses the country's forces");
    SetWar(kClient, kGermany);
    // Standing on Germany's land was enough in the table above; being at war with the province's
    // controller overrides it.
    EXPECT_FALSE(Relayed(hand(*abroad, kGermany))) << "to the enemy holding its province";
}

// 281: a nation of the liberation list, without the choices only scripted events make.
TEST_F(ClientRequestStateTest, OnlyNationsOfTheListAreLiberatedAsTheDialogAsks) {
    // One nation gets a complete entry: its provinces 3 and 4 are both France's, its capital is
    // one of them, and it is marked as free to be liberated. The other nation gets none, so the
    // request for it fails although it has the same form.
    constexpr int kNation = 20, kOther = 21;
    CVQCountryCreationInfo& info = g_global->countryCreationInfo[kNation];
    info.minimum = {3, 4};
    info.capital = 3;
    info.liberate = true;
    info.expirydate = CGameDate(0, 0, 0, 1950);
    // The three bytes at 34, 35 and 36 stand for choices a client may not make. They default to 0,
    // so that a row can raise one of them and leave the others alone.
    auto liberate = [](int nation, uint8_t units = 0, uint8_t noPuppet = 0, uint8_t passedOn = 0) {
        return Order(_CVQEVT_LIBERATE_VASSAL_, CVQID(kIdTypeServer, kServerDiplomacy), [&](CVQRecordEvent& e) {
            e.SetI32(Rec::kFirstCountry, nation).SetI32(Rec::kSecondCountry, kClient);
            e.SetU8(34, units).SetU8(35, noPuppet).SetU8(36, passedOn);
        });
    };
    // The accepted first row does not bring the nation into being here, so the rows after it are
    // refused for their extra byte and not because the nation already exists.
    const std::vector<SAttack> attacks = {
        {"a nation of its list", liberate(kNation), true},
        {"the same, handing over units", liberate(kNation, 1), false},
        {"the same, as no puppet", liberate(kNation, 0, 1), false},
        {"the same, passed on", liberate(kNation, 0, 0, 1), false},
        {"a nation no list names", liberate(kOther), false},
        {"a country that exists", liberate(kEngland), false},
    };
    ExpectRelays(attacks);
}

TEST_F(ClientRequestStateTest, ResearchOnlyWithAnIdleTeamInTheCountrysSlots) {
    g_global->miscResearch[8] = 3.0f;
    // Teams of France are appended to its slots in the order they are made, so the idle team sits
    // in slot 0 and the busy one in slot 1. A team of another country is made but seated nowhere.
    auto team = [&](int country) {
        auto* made = AddObject<CTechnologyTeam>();
        made->m_country = country;
        if (country == kClient) Country(kClient).team_slots.push_back(made->GetID());
        return made;
    };
    CTechnologyTeam* own = team(kClient);
    CTechnologyTeam* busy = team(kClient);
    CTechnologyProject project;
    busy->m_project = &project;
    CTechnologyTeam* english = team(kEngland);
    // Belongs to France like the idle team but is made without the helper above, so it has no
    // slot.
    CTechnologyTeam* unslotted = AddObject<CTechnologyTeam>();
    unslotted->m_country = kClient;
    auto start = [](const CTechnologyTeam& t, CVQID project) {
        return Order(_CVQEVT_START_PROJECT_, Production(), [&](CVQRecordEvent& e) {
            e.SetID(kProjectCountry, CVQID(kIdTypeCountry, kClient)).SetID(kProjectNew, project).SetID(kProjectTeam, t.GetID());
        });
    };
    // Besides the team, the identity for the new project is checked: it must come from the
    // client's own range and must not be that of an existing object. The idle team is used in two
    // refused rows before it is accepted.
    const std::vector<SAttack> attacks = {
        {"another country's team", start(*english, Fresh(501)), false},
        {"a team outside the slots", start(*unslotted, Fresh(502)), false},
        {"a project of another machine's identity", start(*own, Fresh(503, 2)), false},
        {"a project under a team's identity", start(*own, own->GetID()), false},
        {"its own team, busy with another project", start(*busy, Fresh(505)), false},
        {"its own idle team", start(*own, Fresh(504)), true},
    };
    ExpectRelays(attacks);
    // The project is a local object that ends with this test, so the team must not keep pointing
    // at it.
    busy->m_project = nullptr;
}

// A team takes a slot the country's research opens, within its years, and sits in one slot only;
// a technology is given up only while it is a doctrine the country may give up.
TEST_F(ClientRequestStateTest, TeamsIntoOpenSlotsAndOnlyDoctrinesThatMayGo) {
    g_global->miscResearch[8] = 3.0f;  // three slots at most
    g_global->miscResearch[9] = 0.0f;  // no IC needed per slot: all three open
    CVQCountry& own = Country(kClient);
    // The array has five places while the research opens three. Slot 3 therefore exists and is
    // refused because it is not open, not because it lies outside the array.
    own.team_slots.assign(5, CVQID());
    // The years of service are set relative to the game's date, so the test does not depend on the
    // year the world starts in.
    const int year = GetCurrentDate().GetYear();
    auto team = [&](int start, int end) {
        auto* made = AddObject<CTechnologyTeam>();
        made->m_country = kClient;
        made->m_startYear = start;
        made->m_endYear = end;
        return made;
    };
    CTechnologyTeam* seated = team(year - 1, year + 5);
    own.team_slots[0] = seated->GetID();
    CTechnologyTeam* idle = team(year - 1, year + 5);
    // Its last year is the current one, and it is refused, so the end year no longer counts as a
    // year of service.
    CTechnologyTeam* retired = team(year - 10, year);
    auto activate = [](const CTechnologyTeam& t, int slot) {
        return Order(_CVQEVT_ACTIVATE_TEAM_, Own(), [&](CVQRecordEvent& e) { e.SetID(26, t.GetID()).SetI32(34, slot); });
    };
    // Both technologies are known to France and differ in their area: 5 makes the one a doctrine
    // that may be given up, 0 puts the other under industry, which may not.
    CTechnologyApp doctrine, industry;
    doctrine.SetID(CVQID(kIdTypeTechnology, 701));
    doctrine.area = 5;
    industry.SetID(CVQID(kIdTypeTechnology, 702));
    industry.area = 0;
    // The identity map gets pointers to local objects. They have to be taken out again before the
    // test ends, which the last loop does.
    for (CTechnologyApp* app : {&doctrine, &industry}) {
        g_identityMap[app->GetID()] = app;
        own.techapps.AddTail(app->GetID());
    }
    auto abandon = [](int id) { return Order(_CVQEVT_REMOVE_TECH_, Own(), [&](CVQRecordEvent& e) { e.SetI32(26, id); }); };
    // Slots 0 to 2 are open. A seated team may be sent to the slot it already has but not to a
    // second one, and slot 1 still counts as free for the later rows because the first row is not
    // carried out.
    const std::vector<SAttack> attacks = {
        {"an idle team into an open slot", activate(*idle, 1), true},
        {"the seated team kept in its own slot", activate(*seated, 0), true},
        {"a slot the research does not open", activate(*idle, 3), false},
        {"a slot before the first", activate(*idle, -1), false},
        {"a team seated in another slot", activate(*seated, 2), false},
        {"a team past its years", activate(*retired, 1), false},
        {"a known doctrine", abandon(701), true},
        {"a known technology of industry", abandon(702), false},
        {"a technology nobody knows", abandon(703), false},
    };
    ExpectRelays(attacks);
    for (CTechnologyApp* app : {&doctrine, &industry}) g_identityMap.erase(app->GetID());
}

// The force windows' requests: what their buttons allow, and nothing a changed client adds.
TEST_F(ClientRequestStateTest, ForceOrdersOnlyWhatTheRulesAllowNow) {
    constexpr int kStrategicBomber = 14, kFighter = 12;
    // The two air units differ in their division type alone, so that the rows with the bomb turn
    // on the type of plane.
    CDivision* bomber = AddUnit(kUnitAir, kClient, 4, 1, kStrategicBomber)->m_divisions.front().get();
    CDivision* fighter = AddUnit(kUnitAir, kClient, 4, 1, kFighter)->m_divisions.front().get();
    CVQUnit* army = AddUnit(kUnitLand, kClient, 3, 2);
    // The army has two divisions: the first is locked and the last is not, and neither carries a
    // brigade.
    CDivision* locked = army->m_divisions.front().get();
    locked->m_locked = true;
    CDivision* plain = army->m_divisions.back().get();
    // Two divisions that each carry a brigade: one may not take the other's as a second.
    CVQUnit* brigaded = AddUnit(kUnitLand, kClient, 3, 2);
    CDivision* carrying = brigaded->m_divisions.front().get();
    CDivision* carrier = brigaded->m_divisions.back().get();
    // Both divisions get the same brigade. The one that gives really has something to give, so the
    // request fails because the receiver is already carrying one.
    carrying->SetBrigadeFields(1, 0);
    carrier->SetBrigadeFields(1, 0);
    // One bomb in stock, so the fighter is not refused for want of a bomb, and the strategic
    // bomber in the last row can take it.
    Country(kClient).nuke = 1;
    CVQLeader general, admiral;
    general.SetID(CVQID(kIdTypeLeader, 7101));
    admiral.SetID(CVQID(kIdTypeLeader, 7102));
    // The kind is what sets the two leaders apart; both belong to France. Kind 1 makes this one an
    // admiral, who may not command the land unit.
    admiral.m_kind = 1;
    for (CVQLeader* leader : {&general, &admiral}) {
        leader->m_countryId = kClient;
        g_identityMap[leader->GetID()] = leader;
    }
    // These requests are addressed to the division itself, so the identity in the header is the
    // only thing they have to name.
    auto nuke = [](uint16_t type, const CDivision& d) { return Order(type, d.GetID(), [](CVQRecordEvent&) {}); };
    auto brigade = [](const CDivision& receiver, const CDivision& carrier) {
        return Order(_CVQEVT_ADD_BRIGADE_, Own(), [&](CVQRecordEvent& e) { e.SetID(26, receiver.GetID()).SetID(34, carrier.GetID()); });
    };
    // Detaching turns the brigade into an object of its own, so the client supplies a new identity
    // for it beside the division it comes from.
    auto detach = [](const CDivision& d, int id) {
        return Order(_CVQEVT_REMOVE_BRIGADE_, Own(), [&](CVQRecordEvent& e) { e.SetID(26, Fresh(id)).SetID(34, d.GetID()); });
    };
    auto command = [&](const CVQLeader& l) {
        return Order(_CVQEVT_REPLACE_LEADER_, Own(), [&](CVQRecordEvent& e) { e.SetID(26, army->GetID()).SetID(34, l.GetID()); });
    };
    auto convoy = [](int id, int start, int end) {
        return Order(_CVQEVT_CREATE_CONVOY_, Own(), [&](CVQRecordEvent& e) { e.SetID(26, Fresh(id)).SetI32(42, start).SetI32(46, end); });
    };
    // Province 4 is France's port, 3 is its land without a port and 1 is Germany's. Both ends of a
    // convoy are checked: one row has a bad end and the next a bad start.
    const std::vector<SAttack> attacks = {
        {"a bomb on a fighter", nuke(_CVQEVT_LOAD_NUKE_, *fighter), false},
        {"a bomb off a bomber that carries none", nuke(_CVQEVT_UNLOAD_NUKE_, *bomber), false},
        {"a division given as a brigade", brigade(*plain, *locked), false},
        {"a second brigade onto a division that carries one", brigade(*carrying, *carrier), false},
        {"a brigade detached from a locked division", detach(*locked, 7201), false},
        {"an admiral commanding an army", command(admiral), false},
        {"a general commanding his army", command(general), true},
        {"a convoy to an inland province", convoy(7301, 4, 3), false},
        {"a convoy from another country's land", convoy(7302, 1, 4), false},
        {"a convoy between the country's ports", convoy(7303, 4, 4), true},
        {"a bomb on a strategic bomber", nuke(_CVQEVT_LOAD_NUKE_, *bomber), true},
    };
    ExpectRelays(attacks);
    // The leaders are local objects, so their pointers must leave the identity map before the test
    // returns.
    for (CVQLeader* leader : {&general, &admiral}) g_identityMap.erase(leader->GetID());
}

TEST_F(ClientRequestStateTest, ConvoysStartEmptyAndOffensiveSupplyNamesNoProvince) {
    // The identity is 601 plus both counts, which gives 611, 621 and 601 for the three rows, so
    // none is used twice. Both ends are the same valid port, which leaves the counts as the reason
    // for a refusal.
    auto convoy = [](int escorts, int transports) {
        return Order(_CVQEVT_CREATE_CONVOY_, Own(), [&](CVQRecordEvent& e) {
            e.SetID(kNewConvoy, Fresh(601 + escorts + transports)).SetI32(kNewConvoyEscorts, escorts).SetI32(kNewConvoyTransports, transports);
            e.SetI32(42, 4).SetI32(46, 4);  // the country's port
        });
    };
    // The amount is the same in all four rows. Province -1 means that none is named, and this is
    // the one form accepted for supplies as well as for oil.
    auto supplies = [](uint16_t type, int province) {
        return Order(type, Own(), [&](CVQRecordEvent& e) { e.SetF32(kSupplyAmount, -5.0f).SetI32(kSupplyProvince, province); });
    };
    const std::vector<SAttack> attacks = {
        {"a convoy with ten escorts", convoy(10, 0), false},
        {"a convoy with twenty transports", convoy(0, 20), false},
        {"an empty convoy", convoy(0, 0), true},
        {"offensive supplies from a province", supplies(_CVQEVT_SUPPLIES_, 3), false},
        {"offensive oil from a province", supplies(_CVQEVT_OIL_, 1), false},
        {"offensive supplies", supplies(_CVQEVT_SUPPLIES_, -1), true},
        {"offensive oil", supplies(_CVQEVT_OIL_, -1), true},
    };
    ExpectRelays(attacks);
}

// Covers three steps in a unit's life: taking in a division, being moved at once to another
// province, and being founded. Being ready, being of the right kind and standing on the country's
// own land are tested apart from one another.
TEST_F(ClientRequestStateTest, DivisionsAndUnitsOnlyWhereAndWhenTheyAreReady) {
    CVQUnit* army = AddUnit(kUnitLand, kClient, 3, 1);
    CVQUnit* fighting = AddUnit(kUnitLand, kClient, 4, 1);
    // Retreating is the one thing against this unit, since province 3, where it is sent, is
    // France's own land.
    fighting->m_retreating = true;
    // Divisions of units, which no placement rule holds back: only the kind decides.
    CVQUnit* fleet = AddUnit(kUnitNaval, kClient, 4, 1, 21);
    CVQUnit* otherArmy = AddUnit(kUnitLand, kClient, 3, 2);
    // Puts a division straight into the country's reserves. Its date is the hour of its arrival: 0
    // means that it is here now, 48 that it is two days away. The raw pointer stays valid after
    // the move, because the list then owns the same object.
    auto pooled = [&](int type, int hoursAway) {
        std::unique_ptr<CDivision> made = MakeDivision(type, "pooled");
        made->AssignNewID();
        made->m_owner = &Country(kClient);
        made->m_date = GetCurrentDate();
        made->m_date.AddHours(hoursAway);
        CDivision* raw = made.get();
        Country(kClient).GetDivisions().push_back(std::move(made));
        return raw;
    };
    CDivision* arrived = pooled(0, 0);
    CDivision* underway = pooled(0, 48);
    CDivision* ships = pooled(21, 0);
    auto add = [&](const CDivision& d) {
        return Order(_CVQEVT_ADD_DIVISION_, Own(), [&](CVQRecordEvent& e) { e.SetID(kAddUnit, army->GetID()).SetID(kAddDivision, d.GetID()); });
    };
    auto redeploy = [](const CVQUnit& u, int province) {
        return Order(_CVQEVT_REDEPLOY_UNIT_, Own(), [&](CVQRecordEvent& e) {
            e.SetID(kRedeployUnit, u.GetID()).SetU16(kRedeployProvince, static_cast<uint16_t>(province));
        });
    };
    auto create = [](uint16_t type, int province, int id) {
        return Order(type, Own(), [&](CVQRecordEvent& e) { e.SetI32(kNewUnitProvince, province).SetID(38, Fresh(id)); });
    };
    // The division of the other army is accepted, which shows that the army can take one in; the
    // ship from the fleet fails on its kind alone. Province 3 is where the army stands and 4 is
    // another province of France, so the accepted redeployment is a real move.
    const std::vector<SAttack> attacks = {
        {"a division still on its way", add(*underway), false},
        {"a naval division into an army", add(*ships), false},
        {"a fleet's ship into an army", add(*fleet->m_divisions.front()), false},
        {"another army's division", add(*otherArmy->m_divisions.front()), true},
        // Reserves join units only where the placement rules let them stand: this small world
        // builds no owner areas, so none may.
        {"an arrived division outside any placement area", add(*arrived), false},
        {"a retreating unit", redeploy(*fighting, 3), false},
        {"to an enemy province", redeploy(*army, 1), false},
        {"to the sea", redeploy(*army, kSea), false},
        {"a ready unit to its own province", redeploy(*army, 4), true},
        {"an army behind enemy lines", create(_CVQEVT_CREATE_ARMY_, 1, 701), false},
        {"a fleet at sea", create(_CVQEVT_CREATE_FLEET_, kSea, 702), false},
        {"an air group in no province", create(_CVQEVT_CREATE_AIR_, 0, 703), false},
        {"an army at home", create(_CVQEVT_CREATE_ARMY_, 3, 704), true},
    };
    ExpectRelays(attacks);
}

// The army boards a fleet of its own beside it with room, neither of them moving or fighting.
TEST_F(ClientRequestStateTest, ArmiesBoardOnlyAReadyFleetOfTheirOwnBesideThem) {
    // The army in province 3 and the transports in province 4 form the one valid pair. Each of the
    // other units spoils a single condition: being at rest, room for troops, distance, owner, or
    // the fleet lying still.
    CVQUnit* army = AddUnit(kUnitLand, kClient, 3, 1);
    CVQUnit* marching = AddUnit(kUnitLand, kClient, 3, 1);
    // A unit with a path still to go counts as moving, even though it has not left its province.
    marching->m_path = {2};
    CVQUnit* transports = AddUnit(kUnitNaval, kClient, 4, 2, kDivisionTransport);
    // Lies in the same port as the transports and belongs to France, but its ships are of another
    // type and offer no room for an army.
    CVQUnit* warships = AddUnit(kUnitNaval, kClient, 4, 1, 21);
    CVQUnit* far = AddUnit(kUnitNaval, kClient, 1, 2, kDivisionTransport);
    CVQUnit* foreign = AddUnit(kUnitNaval, kGermany, 4, 2, kDivisionTransport);
    CVQUnit* sailing = AddUnit(kUnitNaval, kClient, 4, 2, kDivisionTransport);
    sailing->m_path = {kSea};
    auto board = [](const CVQUnit& who, const CVQUnit& ship) {
        return Order(_CVQEVT_LOAD_ON_SHIP_, CVQID(kIdTypeServer, kServerUnits), [&](CVQRecordEvent& e) {
            e.SetID(Rec::kParatroopFirst, who.GetID()).SetID(Rec::kParatroopSecond, ship.GetID());
        });
    };
    const std::vector<SAttack> attacks = {
        {"transports beside the army", board(*army, *transports), true},
        {"a marching army", board(*marching, *transports), false},
        {"warships without transport room", board(*army, *warships), false},
        {"transports far away", board(*army, *far), false},
        {"another country's transports", board(*army, *foreign), false},
        {"transports under way", board(*army, *sailing), false},
    };
    ExpectRelays(attacks);
}

TEST_F(ClientRequestStateTest, MissionsOnlyThatTheUnitMayTakeAtTheirTarget) {
    // Mission (78): type 26, target 28, scope 30, the unit again at 32 and 36.
    constexpr size_t kMissionType = 26, kMissionTarget = 28, kMissionScope = 30, kMissionUnit = 32;
    CVQUnit* army = AddUnit(kUnitLand, kClient, 3, 1);
    CVQUnit* planes = AddUnit(kUnitAir, kClient, 3, 1);
    // Remembered before the rows are sent, for the comparison at the end of the test.
    const int base = planes->m_base;
    std::fill(std::begin(Country(kClient).allowedMissions), std::end(Country(kClient).allowedMissions), true);
    // Mission 5 alone is taken away again. Its row then fails on the country's permission, while
    // the other rows cannot.
    Country(kClient).allowedMissions[5] = false;
    // The unit is named twice: as the addressee in the header, and by its type at 32 and its
    // number at 36. Both are filled from the same unit, so they agree in all rows.
    auto mission = [](const CVQUnit& unit, int type, int target, int scope = 0) {
        return Order(_CVQEVT_SET_MISSION_, unit.GetID(), [&](CVQRecordEvent& e) {
            e.SetU16(kMissionType, static_cast<uint16_t>(type)).SetU16(kMissionTarget, static_cast<uint16_t>(target));
            e.SetU16(kMissionScope, static_cast<uint16_t>(scope));
            e.SetI32(kMissionUnit, unit.GetID().type).SetI32(kMissionUnit + 4, unit.GetID().id);
        });
    };
    // The target has to suit the mission: reserves, type 6, are taken in province 3, where the
    // army stands, and refused in 4. Scope 0 passes for the same mission, while 1 and 9 do not.
    // Type 0, which calls a mission off, and type 1 are accepted as well.
    const std::vector<SAttack> attacks = {
        {"an air group rebasing where no air base stands", mission(*planes, 2, 1), false},
        {"an army rebasing", mission(*army, 2, 4), false},
        {"reserves away from the unit", mission(*army, 6, 4), false},
        {"a mission the country does not allow", mission(*army, 5, 4), false},
        {"a mission of no known type", mission(*army, 40, 3), false},
        {"reserves where the army stands", mission(*army, 6, 3), true},
        {"reserves over the whole area", mission(*army, 6, 3, 1), false},
        {"reserves over a scope no mission has", mission(*army, 6, 3, 9), false},
        {"its mission called off", mission(*army, 0, 3), true},
        {"the order to stay where it stands", mission(*army, 1, 3), true},
    };
    ExpectRelays(attacks);
    EXPECT_EQ(planes->m_base, base) << "the forged rebase moved no base";
}

// A change passes when it is marked as the country's own choice, the post or slot is not locked,
// and the minister or idea fits it. For a minister this also means belonging to the country and
// waiting for that very post.
TEST_F(ClientRequestStateTest, MinistersAndIdeasByTheCountrysOwnChoiceOnceUnlocked) {
    auto* own = AddObject<CMinister>();
    own->country = kClient;
    auto* foreign = AddObject<CMinister>();
    foreign->country = kEngland;
    // The own minister waits for posts 1 and 3, of the government's own category.
    own->category = Country(kClient).GetGovernmentType();
    // It waits for the locked post 2 too, and a foreign minister of the same category for post 3:
    // only the lock and the minister's country stand in their way.
    foreign->category = own->category;
    // Lists the own minister as waiting for posts 1, 2 and 3, and the foreign one for post 3. The
    // head of government, the locked post and the foreign minister are thus refused for what they
    // are, not for being absent from the list.
    CMinisterReplacement waitingHead(own->GetID(), 1), waiting(own->GetID(), 3), waitingLocked(own->GetID(), 2),
        waitingForeign(foreign->GetID(), 3);
    for (CMinisterReplacement* entry : {&waitingHead, &waiting, &waitingLocked, &waitingForeign})
        Country(kClient).ministerReplacements.AddTail(entry);
    // An idea of each of the slots 0, 1 (locked) and 2.
    const size_t ideasBefore = g_ideas.size();
    // Adds one idea for each slot, named after it, so that a row can ask for an idea that exists
    // but belongs to another slot. The list is global and is cut back to its old length at the
    // end.
    for (const int slot : {0, 1, 2}) {
        CMinisterPersonality idea;
        idea.isIdea = true;
        idea.position = slot;
        idea.personalityString = "test_idea_" + std::to_string(slot);
        g_ideas.push_back(idea);
    }
    CGameDate later = GetCurrentDate();
    // A date of change that lies ten days ahead is what locks post 2 and idea slot 1; the other
    // posts and slots are left as they were.
    later.AddHours(240);
    Country(kClient).minister_changed[2] = later;
    Country(kClient).idea_changed[1] = later;
    auto minister = [](int position, const CMinister& m, uint8_t choice) {
        return Order(_CVQEVT_CHANGE_MINISTER_, Own(), [&](CVQRecordEvent& e) {
            e.SetI32(kMinisterPosition, position).SetID(kMinisterId, m.GetID()).SetU8(kMinisterOwn, choice);
        });
    };
    // The name takes 128 bytes from offset 26, so it ends right at 154, where the slot follows.
    auto idea = [](int slot, uint8_t choice, const char* name = "test_idea_0") {
        return Order(_CVQEVT_CHANGE_IDEA_, Own(), [&](CVQRecordEvent& e) {
            e.SetText(26, 128, name).SetI32(kIdeaSlot, slot).SetU8(kIdeaOwn, choice);
        });
    };
    // Post 4 fails because the minister waits for 1, 2 and 3 but not for it. The accepted minister
    // and the accepted idea differ from the first row of their kind in the choice byte alone.
    const std::vector<SAttack> attacks = {
        {"a minister without the dissent of a choice", minister(3, *own, 0), false},
        {"a foreign minister", minister(3, *foreign, 1), false},
        {"a minister in a locked position", minister(2, *own, 1), false},
        {"a position past the cabinet", minister(10, *own, 1), false},
        {"the head of government by hand", minister(1, *own, 1), false},
        {"a minister not waiting for the post", minister(4, *own, 1), false},
        {"its own waiting minister by its own choice", minister(3, *own, 1), true},
        {"an idea without the dissent of a choice", idea(0, 0), false},
        {"an idea in a locked slot", idea(1, 1, "test_idea_1"), false},
        {"an idea of another slot", idea(0, 1, "test_idea_2"), false},
        {"an idea nobody knows", idea(0, 1, "no_such_idea"), false},
        {"an idea by its own choice", idea(0, 1), true},
    };
    ExpectRelays(attacks);
    // The list holds pointers to the local entries above, so it must be emptied before they go out
    // of scope.
    Country(kClient).ministerReplacements.RemoveAll();
    g_ideas.resize(ideasBefore);
}

// 479: a mission the client's country may start now against the target, with the value the
// mission takes: a post below the two heads of government, an area of the target's land, else 0.
TEST_F(ClientRequestStateTest, SpyMissionsOnlyThatTheCountryMayStartThere) {
    // With enough money, a refusal does not come from the cost. The spies are in Germany alone,
    // which is why the same mission passes there and fails in England.
    Country(kClient).money = 1000.0f;
    Country(kClient).NumberOfSpies[kGermany] = 2;
    Country(kGermany).ownedprovinces = {1, 2};
    // Read from one of Germany's provinces, so the test does not rely on how the map numbers its
    // areas. The row that expects a refusal uses the number after it.
    const int germanArea = GetProvince(1)->GetAreaRecordIndex();
    auto mission = [](int target, int sender, int type, int value) {
        return Order(479, CVQID(kIdTypeServer, kServerEspionage), [&](CVQRecordEvent& event) {
            event.SetI32(26, target).SetI32(30, sender).SetI32(34, type).SetI32(38, value);
        });
    };
    // The meaning of the value depends on the mission. For type 2 it is a post: 0 is refused, 2
    // passes and 10 lies past the last one. For type 8 it is an area. Type 4 takes none, so 7 is
    // refused. Target 500 has to be turned away before it can be used as an index into the
    // countries.
    const std::vector<SAttack> attacks = {
        {"steal where it has spies", mission(kGermany, kClient, 1, 0), true},
        {"steal where it has none", mission(kEngland, kClient, 1, 0), false},
        {"a mission for another country", mission(kGermany, kEngland, 1, 0), false},
        {"a mission past the table", mission(kGermany, kClient, 17, 0), false},
        {"a raid no window offers", mission(kGermany, kClient, 9, 0), false},
        {"assassinate the head of state", mission(kGermany, kClient, 2, 0), false},
        {"assassinate past the last post", mission(kGermany, kClient, 2, 10), false},
        {"assassinate the foreign minister", mission(kGermany, kClient, 2, 2), true},
        {"partisans in the target's area", mission(kGermany, kClient, 8, germanArea), true},
        {"partisans in no area of the target", mission(kGermany, kClient, 8, germanArea + 1), false},
        {"a value the mission does not take", mission(kGermany, kClient, 4, 7), false},
        {"a target past the table", mission(500, kClient, 1, 0), false},
    };
    ExpectRelays(attacks);
}

}  // namespace
