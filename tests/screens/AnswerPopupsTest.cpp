// The answer pop-ups on the sample world's texts: what each accept and decline sends in a single
// game, on the host and on a client (type, parties, terms, flags); the trade answer keeping every
// row of the proposal; when each pop-up stops being valid and what it then sends; the texts of
// the trade, invitation and peace pop-ups; the OK key on the peace and territory pop-ups.
#include "../engine/WidgetTestSupport.h"
#include "../events/NetworkRole.h"
#include "../shell/ListBoxLines.h"

#include "core/TextFormat.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventBytes.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "rules/Global.h"
#include "screens/AnswerPopups.h"
#include "shell/GameLog.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// These numbers are slots in g_countries and also the values that the records carry at their party
// offsets.
constexpr int kApPlayer = 7;
constexpr int kApAsking = 8;   // the country that proposes
constexpr int kApMember = 9;   // a second member of the asking country's alliance
// Bytes 54 to 239 of a trade record are its terms. First come eight rows of five integers up to
// 213, then six amounts as floats up to 237, then two flag bytes at 238 and 239. An answer must
// return this whole range unchanged.
constexpr size_t kApTerms = 54, kApRecordEnd = 240;

// One answer that left the pop-up: its bytes and how it was posted.
struct SApAnswer {
    uint16_t type = 0;
    std::vector<uint8_t> data;
    bool send = false;
    bool runLocally = false;
    int32_t I32(size_t at) const { return EventBytes::ReadI32(data, at); }
    CVQID ID(size_t at) const { return ReadIdentity(data, at); }
};

// Takes the place of the game's server and only records what reaches it. Consuming each event
// without acting on it leaves the world as the test set it.
class CApServer : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        const auto& data = event->GetData();
        // The bytes are copied, so an answer can be examined after its event is gone.
        answers.push_back({event->GetType(), {data.begin(), data.end()}, event->IsSend(), event->IsRunLocally()});
        return kEventConsumed;
    }
    std::vector<SApAnswer> answers;
};

// The world is the player's country and an asking country that leads an alliance with a second
// member. A test builds a pop-up for the player, answers it or lets it lapse, and reads through
// Sent what left it. That is either an event run by the recording server or one waiting to go out,
// depending on the network role.
class AnswerPopupsTest : public CWidgetTest {
public:
    // The cases' lambdas set the world through the fixture.
    void SetUp() override {
        CWidgetTest::SetUp();
        g_scheduler.RemoveAll();
        // The globals point at members of this fixture, so TearDown has to clear them before the
        // members are destroyed.
        g_settings = &m_settings;
        g_global = &m_global;
        g_server = &m_server;
        for (int id : {kApAsking, kApMember}) {
            CVQCountry& country = id == kApAsking ? m_asking : m_member;
            country.SetID(CVQID(kIdTypeCountry, id));
            country.SetName(CountryNameFromId(id));
            g_countries[id] = &country;
        }
        m_player = std::make_unique<CVQPlayer>(kApPlayer);
        m_player->SetName(CountryNameFromId(kApPlayer));
        g_countries[kApPlayer] = m_player.get();
        g_humanPlayerFlags[kApPlayer] = 1;
        // Pop-ups are given the alliance's identity and not a pointer, so the alliance needs one
        // to be found. Clearing it later is how a test makes the alliance vanish.
        m_alliance.AssignNewID();
        m_alliance.GetMembers().AddTail(kApAsking);
        m_alliance.GetMembers().AddTail(kApMember);
        m_asking.alliance = m_member.alliance = &m_alliance;
        // A demand for territory is valid only while this flag is set.
        m_asking.neighbours[kApPlayer] = true;
        for (int id : {1, 2, 3}) m_provinces[id].SetName(id == 1 ? "Alpha" : id == 2 ? "Beta" : "Gamma");
        auto* offer = new CVQPeaceOffer;
        offer->AssignNewID();
        offer->m_from = kApAsking;
        offer->m_to = kApPlayer;
        // The peace pop-up receives only the offer's identity, so the offer has to be in the rules
        // object's list. The list owns it; m_offer is just a way to reach it.
        m_global.peaceOffers.AddTail(offer);
        m_offer = offer;
    }
    void TearDown() override {
        g_scheduler.RemoveAll();
        // The pop-ups go before the player they belong to, and the alliance pointers are cleared
        // before the player is destroyed.
        m_player->GetPopups().DeleteAll();
        m_player->alliance = nullptr;
        m_asking.alliance = m_member.alliance = nullptr;
        m_player.reset();
        for (int id : {kApPlayer, kApAsking, kApMember}) g_countries[id] = nullptr;
        g_humanPlayerFlags[kApPlayer] = 0;
        // The role is kept outside the fixture, so it is put back for the tests that follow.
        SetNetworkRole(ERole::kSinglePlayer, m_network, m_peer);
        g_server = nullptr;
        g_global = nullptr;
        g_settings = nullptr;
        CWidgetTest::TearDown();
    }

    // War is stored on both sides and has to be set and cleared on both.
    void AtWar(bool war) {
        m_player->GetRelation(kApAsking).war = war ? 1 : 0;
        m_asking.GetRelation(kApPlayer).war = war ? 1 : 0;
    }
    void SetRole(ERole role) {
        SetNetworkRole(role, m_network, m_peer);
        // The host sits in slot 0 and a client in slot 1. The slot must name the player's country,
        // so that the peer knows whom it plays.
        m_peer.m_ownSlot = role == ERole::kHost ? 0 : 1;
        m_peer.m_slots[m_peer.m_ownSlot].country = kApPlayer;
    }
    // A trade proposal of the asking country as the host forwards it.
    static std::vector<uint8_t> TradeRecord(const std::function<void(CVQRecordEvent&)>& fill) {
        CVQRecordEvent event(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, kApPlayer));
        event.SetI32(26, 18).SetI32(30, 0).SetI32(34, kApAsking).SetI32(38, kApPlayer);
        // The 40 integers from 54 to 210 are set to -1, which marks a place in a row as empty; 0
        // would be read as an id. The amounts behind them are left alone.
        for (size_t at = kApTerms; at < 214; at += 4) event.SetI32(at, -1);
        // The filler runs last, so it can replace any of the defaults, such as the action at 26.
        // An empty filler is allowed and gives a proposal without terms.
        if (fill) fill(event);
        return {event.GetData().begin(), event.GetData().end()};
    }
    // What the answer sent: run here (single player, host), or waiting to leave (client).
    std::vector<SApAnswer> Sent() {
        // Some answers go through the scheduler's immediate queue.
        g_scheduler.RunAllDue();
        // The server's copies come first and the waiting events after them, so the order tells
        // nothing about which answer was given first. The tests expect at most one.
        std::vector<SApAnswer> sent = m_server.answers;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            const auto& data = node->value->GetData();
            // The flags are filled in here and not read from the event: whatever waits in the
            // outgoing queue counts as sent and not run locally.
            sent.push_back({node->value->GetType(), {data.begin(), data.end()}, true, false});
        }
        return sent;
    }
    // Answers can lie in two places, the server's record and the scheduler's queues, and both must
    // be empty before the next answer is counted.
    void ClearSent() {
        m_server.answers.clear();
        g_scheduler.RemoveAll();
    }

    CSettings m_settings;
    CVQGlobal m_global;
    CApServer m_server;
    CNetwork m_network;
    CPeer2Peer m_peer;
    // Four provinces give the ids 0 to 3, so id 4 is the first one off the map.
    CProvinceFixture m_provinces{4};
    CVQCountry m_asking;
    CVQCountry m_member;
    CVQAlliance m_alliance;
    CVQAlliance m_ownAlliance;
    CAxis m_axis;
    CVQPeaceOffer* m_offer = nullptr;  // owned by the rules object's list
    std::unique_ptr<CVQPlayer> m_player;
};

using ApMake = std::function<CAnswerPopup*(AnswerPopupsTest&)>;

// Gives the middle of a sprite in screen coordinates, a point that a simulated click is sure to
// hit.
CPoint CScreenCentre(const CSprite& sprite) {
    const CPoint at = sprite.GetPosition();
    return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
}

// Runs every kind of pop-up in all three roles with both answers, 3 * 7 * 2 = 42 rounds. Each
// round must produce exactly one event addressed to the diplomacy server.
TEST_F(AnswerPopupsTest, EachAnswerCarriesTheProposalsPartiesInEveryRole) {
    struct Case {
        const char* name;
        std::function<CAnswerPopup*(CVQPlayer*, const CVQID& alliance, const CVQID& offer)> make;
        // Where both numbers are the same, accept and decline share one event type and only the
        // status at offset 30 tells them apart.
        uint16_t acceptType, declineType;
        // The fields every answer of the class carries: offset and value.
        std::vector<std::pair<size_t, int32_t>> fields;
        size_t identityAt;  // where the alliance or offer identity goes; 0 for none
        bool byOffer;       // the identity is the peace offer's
    };
    // The parties do not stand in one fixed order: the territory answer puts the player at 34 and
    // the asking country at 38, the pact answer the other way round. The join request lists no
    // fields because its parties swap with the answer and are checked separately below.
    const Case cases[] = {
        {"invitation", [](CVQPlayer* p, const CVQID& a, const CVQID&) { return new CVQAnswerInvitationWindow(p, a, kApAsking); },
         215, 220, {{26, kApAsking}, {38, kApPlayer}}, 30, false},
        {"join request", [](CVQPlayer* p, const CVQID& a, const CVQID&) { return new CVQAnswerJoinWindow(p, a, kApAsking); },
         215, 221, {}, 30, false},
        {"territory", [](CVQPlayer* p, const CVQID&, const CVQID&) { return new CVQAnswerDemandTerritoryWindow(p, kApAsking); },
         144, 144, {{26, 17}, {34, kApPlayer}, {38, kApAsking}}, 0, false},
        {"pact", [](CVQPlayer* p, const CVQID&, const CVQID&) { return new CVQAnswerNonAggressionWindow(p, kApAsking); },
         144, 144, {{26, 19}, {34, kApAsking}, {38, kApPlayer}}, 0, false},
        {"peace", [](CVQPlayer* p, const CVQID&, const CVQID& o) { return new CVQAnswerOfferPeaceWindow(p, o, kApAsking); },
         222, 223, {{26, kApAsking}, {38, kApPlayer}}, 30, true},
        {"annexation", [](CVQPlayer* p, const CVQID&, const CVQID&) { return new CVQAnswerOfferAnnexationWindow(p, kApAsking); },
         212, 213, {{26, kApAsking}, {30, kApPlayer}}, 0, false},
        {"access", [](CVQPlayer* p, const CVQID&, const CVQID&) { return new CVQAnswerOfferMilitaryAccessWindow(p, kApAsking); },
         268, 269, {{26, kApAsking}, {30, kApPlayer}}, 0, false},
    };
    for (ERole role : {ERole::kSinglePlayer, ERole::kHost, ERole::kClient}) {
        SetRole(role);
        for (const Case& c : cases) {
            for (bool accept : {true, false}) {
                SCOPED_TRACE(std::string(RoleName(role)) + " " + c.name + (accept ? " accept" : " decline"));
                ClearSent();
                CAnswerPopup* popup = c.make(m_player.get(), m_alliance.GetID(), m_offer->GetID());
                // The return value asks the caller to delete the pop-up. No list handles the event
                // here, so the test deletes it itself.
                EXPECT_EQ(accept ? popup->Accept() : popup->Decline(), kEventHandledDelete);
                delete popup;
                const std::vector<SApAnswer> sent = Sent();
                ASSERT_EQ(sent.size(), 1u);
                const SApAnswer& answer = sent[0];
                EXPECT_EQ(answer.type, accept ? c.acceptType : c.declineType);
                EXPECT_EQ(ReadIdentity(answer.data, 18), kDiplomacyServerID);
                // A client cannot settle the answer and must send it, while in a single game and
                // on the host the event is run on the spot. Exactly one of the two flags is
                // therefore set.
                EXPECT_EQ(answer.send, role == ERole::kClient);
                EXPECT_EQ(answer.runLocally, role != ERole::kClient);
                for (const auto& [at, value] : c.fields) EXPECT_EQ(answer.I32(at), value) << "at " << at;
                if (c.identityAt) {
                    EXPECT_EQ(answer.ID(c.identityAt), c.byOffer ? m_offer->GetID() : m_alliance.GetID());
                }
                if (answer.type == 144) {
                    // 2 stands for accepted and 1 for refused.
                    EXPECT_EQ(answer.I32(30), accept ? 2 : 1);
                }
                // The player lets the asking country in, or turns it away: the asker stands
                // second when accepted and first when declined.
                if (std::string(c.name) == "join request") {
                    EXPECT_EQ(answer.I32(accept ? 38 : 26), kApAsking);
                    EXPECT_EQ(answer.I32(accept ? 26 : 38), kApPlayer);
                }
                // A pact accepted names the treaty it creates; a refusal names none.
                if (std::string(c.name) == "pact") {
                    EXPECT_EQ(answer.ID(46).IsNull(), !accept);
                }
            }
        }
    }
}

TEST_F(AnswerPopupsTest, TheTradeAnswerKeepsEveryRowAndAmountOfTheProposal) {
    // Every kind of row gets an entry, and the amounts include a negative one, so a row that is
    // lost or swapped shows up in the byte comparison below. A division takes two integers, one
    // from each of two neighbouring rows.
    const std::vector<uint8_t> proposal = TradeRecord([](CVQRecordEvent& e) {
        e.SetI32(54, 1).SetI32(74, 2).SetI32(94, 501).SetI32(114, 502);  // provinces and technologies
        e.SetI32(134, 9001).SetI32(154, 4713).SetI32(174, 9002).SetI32(194, 4714);  // divisions
        e.SetF32(214, 3.0f).SetF32(218, -2.5f).SetF32(234, 40.0f);
    });
    const std::vector<uint8_t> agreement = TradeRecord([](CVQRecordEvent& e) {
        // Action 21 and the two flags at the end of the record make this an agreement. The answer
        // changes the action to 18 but must keep the flags.
        e.SetI32(26, 21).SetF32(222, 7.0f).SetU8(238, 1).SetU8(239, 1);
    });
    for (ERole role : {ERole::kSinglePlayer, ERole::kHost, ERole::kClient}) {
        SetRole(role);
        for (const std::vector<uint8_t>* record : {&proposal, &agreement}) {
            for (bool accept : {true, false}) {
                SCOPED_TRACE(std::string(RoleName(role)) + (accept ? " accept" : " decline"));
                ClearSent();
                auto* popup = new CVQAnswerTradeWindow(m_player.get(), *record);
                accept ? popup->Accept() : popup->Decline();
                delete popup;
                const std::vector<SApAnswer> sent = Sent();
                ASSERT_EQ(sent.size(), 1u);
                const SApAnswer& answer = sent[0];
                EXPECT_EQ(answer.type, _CVQEVT_DIPLOMATIC_EVENT_);
                // An agreement is answered as a trade; its flags tell it apart.
                EXPECT_EQ(answer.I32(26), 18);
                EXPECT_EQ(answer.I32(30), accept ? 2 : 1);
                EXPECT_EQ(answer.I32(34), kApAsking);
                EXPECT_EQ(answer.I32(38), kApPlayer);
                // The size is asserted first because the comparison after it builds a range from
                // offset 54 to the end, which a shorter record would not have.
                ASSERT_EQ(answer.data.size(), kApRecordEnd);
                EXPECT_EQ(std::vector<uint8_t>(answer.data.begin() + kApTerms, answer.data.end()),
                          std::vector<uint8_t>(record->begin() + kApTerms, record->end()));
            }
        }
    }
}

// Each case builds a valid pop-up, changes one thing in the world and checks that the pop-up turns
// invalid. The next event that reaches the player's list must then decline and delete it.
TEST_F(AnswerPopupsTest, APopUpStopsBeingValidWithItsSubjectAndDeclinesWithoutSendingWhenNobodyIsLeft) {
    struct Case {
        const char* name;
        ApMake make;
        std::function<void(AnswerPopupsTest&)> spoil;
        size_t sentAfter;  // answers sent by the decline that follows
    };
    // A missing country does not always silence the decline. Territory and peace send nothing once
    // the asking country is gone, whereas trade and annexation still send their refusal.
    const Case cases[] = {
        {"invitation: alliance gone",
         [](AnswerPopupsTest& t) { return new CVQAnswerInvitationWindow(t.m_player.get(), t.m_alliance.GetID(), kApAsking); },
         [](AnswerPopupsTest& t) { t.m_alliance.ClearID(); }, 0},
        {"invitation: a member at war with the player",
         [](AnswerPopupsTest& t) { return new CVQAnswerInvitationWindow(t.m_player.get(), t.m_alliance.GetID(), kApAsking); },
         [](AnswerPopupsTest& t) { t.m_member.GetRelation(kApPlayer).war = 1; }, 1},
        {"invitation: the player joined the Axis",
         [](AnswerPopupsTest& t) { return new CVQAnswerInvitationWindow(t.m_player.get(), t.m_alliance.GetID(), kApAsking); },
         [](AnswerPopupsTest& t) { t.m_player->alliance = &t.m_axis; }, 1},
        {"join: the asking country found an alliance",
         [](AnswerPopupsTest& t) {
             // A request to join is valid only while the asking country has no alliance, so the
             // one from SetUp is taken away before the pop-up is made.
             t.m_asking.alliance = nullptr;
             return new CVQAnswerJoinWindow(t.m_player.get(), t.m_alliance.GetID(), kApAsking);
         },
         [](AnswerPopupsTest& t) { t.m_asking.alliance = &t.m_axis; }, 1},
        {"territory: no longer a neighbour",
         [](AnswerPopupsTest& t) { return new CVQAnswerDemandTerritoryWindow(t.m_player.get(), kApAsking); },
         [](AnswerPopupsTest& t) { t.m_asking.neighbours[kApPlayer] = false; }, 1},
        {"territory: the demanding country is gone",
         [](AnswerPopupsTest& t) { return new CVQAnswerDemandTerritoryWindow(t.m_player.get(), kApAsking); },
         [](AnswerPopupsTest&) { g_countries[kApAsking] = nullptr; }, 0},
        {"trade: the proposer is gone",
         [](AnswerPopupsTest& t) { return new CVQAnswerTradeWindow(t.m_player.get(), TradeRecord({})); },
         [](AnswerPopupsTest&) { g_countries[kApAsking] = nullptr; }, 1},
        {"pact: a pact came about",
         [](AnswerPopupsTest& t) { return new CVQAnswerNonAggressionWindow(t.m_player.get(), kApAsking); },
         [](AnswerPopupsTest& t) { t.m_asking.GetRelation(kApPlayer).nonAggression = 1; }, 1},
        {"peace: the war ended",
         [](AnswerPopupsTest& t) {
             // A peace offer is valid only during a war, so the war must be on before the first
             // validity check.
             t.AtWar(true);
             return new CVQAnswerOfferPeaceWindow(t.m_player.get(), t.m_offer->GetID(), kApAsking);
         },
         [](AnswerPopupsTest& t) { t.AtWar(false); }, 1},
        {"peace: the offering country is gone",
         [](AnswerPopupsTest& t) {
             // The war is still on after the spoiling step, so it is the missing country alone
             // that makes this pop-up invalid.
             t.AtWar(true);
             return new CVQAnswerOfferPeaceWindow(t.m_player.get(), t.m_offer->GetID(), kApAsking);
         },
         [](AnswerPopupsTest&) { g_countries[kApAsking] = nullptr; }, 0},
        {"annexation: the offering country is gone",
         [](AnswerPopupsTest& t) { return new CVQAnswerOfferAnnexationWindow(t.m_player.get(), kApAsking); },
         [](AnswerPopupsTest&) { g_countries[kApAsking] = nullptr; }, 1},
        {"access: access came about",
         [](AnswerPopupsTest& t) { return new CVQAnswerOfferMilitaryAccessWindow(t.m_player.get(), kApAsking); },
         [](AnswerPopupsTest& t) { t.m_asking.GetRelation(kApPlayer).access = 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The identity is saved before the case runs, because the first case clears it and the
        // later ones need the same alliance again.
        const CVQID alliance = m_alliance.GetID();
        // Creating the pop-up also enters it in the player's list, which is why the list can
        // answer and delete it below.
        CAnswerPopup* popup = c.make(*this);
        // Without this check a pop-up that was invalid from the start would pass for one spoilt by
        // the case.
        EXPECT_TRUE(popup->IsStillValid());
        c.spoil(*this);
        EXPECT_FALSE(popup->IsStillValid());
        // Any next event declines it; the list deletes it.
        ClearSent();
        // The tick has nothing to do with the pop-up; it shows that validity is checked on any
        // event and not only on a click.
        CVQAnimTickEvent tick(1);
        EXPECT_EQ(m_player->GetPopups().HandleEvent(&tick), kEventConsumed);
        EXPECT_TRUE(m_player->GetPopups().GetPopups().empty());
        EXPECT_EQ(Sent().size(), c.sentAfter);
        // Back to the fixture's world.
        g_countries[kApAsking] = &m_asking;
        // The identity is given back only when the case cleared it.
        if (m_alliance.GetID().IsNull()) m_alliance.SetID(alliance);
        m_asking.alliance = &m_alliance;
        m_asking.neighbours[kApPlayer] = true;
        m_member.GetRelation(kApPlayer).war = 0;
        // Replacing the whole record removes war, pact and access at once, whichever of them the
        // case had set.
        m_asking.GetRelation(kApPlayer) = CVQDipRelation();
        m_player->alliance = nullptr;
        AtWar(false);
    }
}

TEST_F(AnswerPopupsTest, TradeLinesListEachSideAndSkipWhatNamesNothing) {
    const std::string metal = g_text.Lookup("RESOURCE_METAL");
    const std::string oil = g_text.Lookup("RESOURCE_OIL");
    const std::string money = g_text.Lookup("RESOURCE_MONEY");
    const std::string nothing = g_text.Lookup("CONVOY_NADA");
    const std::string andText = g_text.Lookup("INVAND");
    struct Case {
        const char* name;
        std::function<void(CVQRecordEvent&)> fill;
        std::string given, asked;
    };
    // A positive amount is given by the proposer and a negative one asked from the player, shown
    // without its sign: -12.5 becomes 12.5 money. Goods follow a display order of their own, so
    // metal at offset 230 comes before oil at 218.
    const Case cases[] = {
        {"10 metal and 5 oil for nothing",
         [](CVQRecordEvent& e) { e.SetF32(230, 10.0f).SetF32(218, 5.0f); },
         "10.0 " + metal + andText + "5.0 " + oil, nothing},
        {"provinces for money, ids off the map skipped",
         [](CVQRecordEvent& e) {
             // Of the ids 1, 99999, -4, 3 and 4 only 1 and 3 are on the map of four provinces,
             // which leaves Alpha and Gamma. The skipped ids must not leave a stray separator
             // behind.
             e.SetI32(54, 1).SetI32(58, 99999).SetI32(62, -4).SetI32(66, 3).SetI32(70, 4);
             e.SetF32(234, -12.5f);
         },
         "Alpha, Gamma", "12.5 " + money},
        {"a province asked beside an unknown technology and division",
         [](CVQRecordEvent& e) { e.SetI32(74, 2).SetI32(114, 777).SetI32(174, 9999).SetI32(194, 4713); },
         nothing, "Beta"},
        {"nothing at all", {}, nothing, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = new CVQAnswerTradeWindow(m_player.get(), TradeRecord(c.fill));
        EXPECT_EQ(popup->GetLineText(3), c.given);
        EXPECT_EQ(popup->GetLineText(5), c.asked);
        EXPECT_EQ(popup->GetLineText(4), g_text.Lookup("AOW_DEAL2"));
        EXPECT_EQ(popup->GetLineText(1), m_asking.GetName());
        EXPECT_TRUE(popup->GetLineText(6).empty());
        EXPECT_STREQ(popup->GetRollOverText(), "");
        delete popup;
    }
    // An agreement estimates its efficiency from the two countries' trade factors.
    m_asking.pairFactor[kApPlayer] = 0.6f;
    // Each side holds a factor for the other and the estimate is their mean: (0.6 + 0.8) / 2 =
    // 0.7, shown as 70.0.
    m_player->pairFactor[kApAsking] = 0.8f;
    // The flag at 238 is enough to make the pop-up treat this as an agreement; the action stays
    // 18.
    auto* agreement = new CVQAnswerTradeWindow(m_player.get(), TradeRecord([](CVQRecordEvent& e) { e.SetU8(238, 1); }));
    EXPECT_EQ(agreement->GetLineText(2),
              FormatText(ReplaceMasterCall(g_text.Lookup("AOW_TA")).c_str(), m_asking.GetName()));
    EXPECT_EQ(agreement->GetLineText(6), FormatText(g_text.Lookup("TA_EFF_EST"), 70.0));
    delete agreement;
}

TEST_F(AnswerPopupsTest, InvitationListsTheMembersOrTheLeadersEnemiesAndAsksToLeaveTheCurrentAlliance) {
    auto* plain = new CVQAnswerInvitationWindow(m_player.get(), m_alliance.GetID(), kApAsking);
    EXPECT_EQ(plain->GetLineText(4),
              g_text.Lookup("INVALONG") + std::string(m_asking.GetName()) + g_text.Lookup("INVAND") + m_member.GetName());
    EXPECT_TRUE(plain->GetLineText(5).empty());
    EXPECT_EQ(plain->GetLineText(2),
              FormatText(ReplaceMasterCall(g_text.Lookup("ANSWERINVITATION")).c_str(), m_asking.GetName()));
    EXPECT_EQ(plain->GetRollOverText(), FormatText(g_text.Lookup("INV_M_ROLL"), m_asking.GetName()));
    delete plain;
    // A leader at war names its enemies instead; the player in an alliance is told it leaves it.
    m_asking.SetWarSummary(1);
    AtWar(true);
    m_player->alliance = &m_ownAlliance;
    auto* atWar = new CVQAnswerInvitationWindow(m_player.get(), m_alliance.GetID(), kApAsking);
    EXPECT_EQ(atWar->GetLineText(4), g_text.Lookup("INWARWITH") + std::string(m_player->GetName()));
    EXPECT_EQ(atWar->GetLineText(5), g_text.Lookup("LEAVECURRENT"));
    delete atWar;
    m_asking.SetWarSummary(0);
}

TEST_F(AnswerPopupsTest, PeaceTermsEndTheProvinceListBeforeTheOtherTermsAndNameTheSides) {
    const std::string andText = g_text.Lookup("INVAND");
    m_offer->m_provinces = {1, 2};
    // The second province has owner 0, and the text still names the asking country for Beta:
    // without a new owner the province is described as going to the country that makes the offer.
    m_offer->m_newOwners = {kApAsking, 0};
    m_offer->m_demanding = true;
    m_offer->m_access = true;
    m_offer->m_disarm = true;
    // This adds the last part of the expected text, the line in brackets saying for whom each side
    // speaks: the asking country for its nation alone, the player as a leader.
    m_offer->m_separateFrom = true;
    m_offer->m_total = 90;
    auto* popup = new CVQAnswerOfferPeaceWindow(m_player.get(), m_offer->GetID(), kApAsking);
    // The provinces are joined by the word for "and", and the list is closed by a full stop and a
    // space. The other terms then follow one another without a separator of their own.
    const std::string expected =
        FormatText(g_text.Lookup("PEACETERM_PROV2"), "Alpha", m_asking.GetName()) + andText +
        FormatText(g_text.Lookup("PEACETERM_PROV2"), "Beta", m_asking.GetName()) + ". " + g_text.Lookup("PEACE_ACCESS") +
        g_text.Lookup("PEACE_DISARM") + "\n(" + FormatText(g_text.Lookup("PONATION"), m_asking.GetName()) + " / " +
        FormatText(g_text.Lookup("POLEADER"), m_player->GetName()) + ")";
    EXPECT_EQ(popup->GetLineText(4), g_text.Lookup("ANSWERPEACEDEM"));
    EXPECT_EQ(popup->GetLineText(5), expected);
    ASSERT_NE(popup->GetTextList(5), nullptr);
    EXPECT_EQ(popup->GetTextList(5)->GetWidth(), 288);
    EXPECT_EQ(popup->GetTextList(5)->GetHeight(), 400) << "the terms' list is taller";
    delete popup;
    // A white peace offers the borders as they are.
    m_offer->m_provinces.clear();
    m_offer->m_total = 0;
    auto* white = new CVQAnswerOfferPeaceWindow(m_player.get(), m_offer->GetID(), kApAsking);
    EXPECT_EQ(white->GetLineText(4), g_text.Lookup("ANSWERPEACEOFF"));
    EXPECT_EQ(white->GetLineText(5), g_text.Lookup("ANSWERPEACEWHI"));
    delete white;
}

// The accept button of the peace and territory pop-ups has the hot key -1, so no key accepts them
// by accident, while the others take 13. Declining by key works on all four.
TEST_F(AnswerPopupsTest, OnlyPeaceAndTerritoryTakeNoOKKeyAndTheirTitleNeedsTheAskingCountry) {
    struct Case {
        const char* name;
        ApMake make;
        int hotKey;
    };
    const Case cases[] = {
        {"peace", [](AnswerPopupsTest& t) { return new CVQAnswerOfferPeaceWindow(t.m_player.get(), t.m_offer->GetID(), kApAsking); }, -1},
        {"territory", [](AnswerPopupsTest& t) { return new CVQAnswerDemandTerritoryWindow(t.m_player.get(), kApAsking); }, -1},
        {"pact", [](AnswerPopupsTest& t) { return new CVQAnswerNonAggressionWindow(t.m_player.get(), kApAsking); }, 13},
        {"access", [](AnswerPopupsTest& t) { return new CVQAnswerOfferMilitaryAccessWindow(t.m_player.get(), kApAsking); }, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnswerPopup* popup = c.make(*this);
        EXPECT_EQ(popup->GetAcceptButton()->GetHotKey(), c.hotKey);
        EXPECT_EQ(popup->GetDeclineButton()->GetHotKey(), 14);
        EXPECT_EQ(popup->GetLineText(0), g_text.Lookup("POPDIPLO"));
        delete popup;
    }
    // A demand from a country that is gone still opens, without the title lines.
    g_countries[kApAsking] = nullptr;
    auto* orphan = new CVQAnswerDemandTerritoryWindow(m_player.get(), kApAsking);
    EXPECT_TRUE(orphan->GetLineText(0).empty());
    EXPECT_TRUE(orphan->GetLineText(1).empty());
    EXPECT_EQ(orphan->GetLineText(3), g_text.Lookup("ANSWERDEMAND2"));
    delete orphan;
    g_countries[kApAsking] = &m_asking;
}

}  // namespace

namespace {

// Under the dummy driver, as the player sees it: a trade proposal waits as a strip at the top of
// the column, drawn on the back buffer; a click opens it, and its accept button answers.
TEST_F(AnswerPopupsTest, AProposalStripIsDrawnOpenedByAClickAndAcceptedByItsButton) {
    // The delay is set to its smallest step so that the wait further down stays short: 70 * 1 + 1
    // = 71 ticks.
    m_settings.SetMessageBoxDelay(1);
    auto* popup = new CVQAnswerTradeWindow(m_player.get(), TradeRecord([](CVQRecordEvent& e) { e.SetF32(218, 5.0f); }));
    ASSERT_TRUE(popup->IsFolded());
    // The buffer is blacked out first, so any pixel that is not 0 afterwards was drawn by the call
    // below.
    g_backBuffer->Fill(0);
    m_player->GetPopups().Draw(0);
    CSprite* strip = popup->GetStripBackground();
    ASSERT_NE(strip, nullptr);
    const CPoint at = strip->GetPosition();
    EXPECT_EQ(at, CPoint(g_screenWidth - 48, 70));
    // The strip's picture is on the screen where it lies, and nowhere left of the column.
    const CPoint middle(at.x + strip->GetFrameWidth() / 2, at.y + strip->GetFrameHeight() / 2);
    EXPECT_NE(Rgb(g_backBuffer, middle.x, middle.y), 0u);
    // Eight pixels left of the strip the buffer must still be black, which shows that the folded
    // pop-up does not draw its whole window.
    EXPECT_EQ(Rgb(g_backBuffer, at.x - 8, middle.y), 0u);
    EXPECT_STREQ(m_player->GetPopups().GetRollOverTextAt(middle.x, middle.y), "");

    // Letting the button go over the strip is enough to unfold it.
    Release(m_player->GetPopups(), middle.x, middle.y);
    ASSERT_FALSE(popup->IsFolded());
    // Open, it takes its events as a window; the first places its buttons.
    SendTick(m_player->GetPopups());
    // The position is taken after the tick, because before the first event the button has not been
    // placed.
    const CPoint accept = CScreenCentre(*popup->GetAcceptButton());
    // The message-box delay keeps the buttons off for a while after the box opened.
    Press(m_player->GetPopups(), accept.x, accept.y);
    // A full click during the delay must do nothing: the pop-up stays in the list and no answer
    // leaves.
    Release(m_player->GetPopups(), accept.x, accept.y);
    ASSERT_EQ(m_player->GetPopups().GetPopups().size(), 1u);
    EXPECT_TRUE(Sent().empty());
    // One tick more than the delay is waited, and the tick event that follows lets the pop-up
    // switch its buttons on before the second click.
    Wait(70 * m_settings.GetRecordInt(kSettingsMessageBoxDelay) + 1);
    SendTick(m_player->GetPopups());
    Press(m_player->GetPopups(), accept.x, accept.y);
    // Accepting makes the list delete the pop-up, so neither popup nor its buttons may be touched
    // from here on.
    EXPECT_EQ(Release(m_player->GetPopups(), accept.x, accept.y), kEventConsumed);
    EXPECT_TRUE(m_player->GetPopups().GetPopups().empty());
    const std::vector<SApAnswer> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].I32(30), 2);
    // The oil amount of the proposal comes back in the answer, so the way through strip and click
    // loses none of the terms.
    EXPECT_EQ(EventBytes::ReadF32(sent[0].data, 218), 5.0f);
}

}  // namespace
