// Which country each client request acts for: a request for the client's own country, units,
// convoys, items and teams passes; the same request naming another player's is refused.
#include "../core/WorkFolder.h"
#include "ServerWorld.h"
#include "country/economy/Development.h"
#include "events/net/NetAuthority.h"
#include "events/net/Network.h"
#include "platform/NetTransportMemory.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "world/Construction.h"

namespace {

// The members are public because the table of requests and its row type, which stand outside the
// class, use EField.
class ServerRequestAuthorityTest : public CServerWorldTest {
public:
    // What a request names at its acting field.
    enum class EField {
        // Here the country is a plain 32-bit number, while kCountryID names it by a full identity.
        // The two are laid out differently in the record and cannot be swapped.
        kCountry,
        kCountryID,
        kUnit,
        kConvoy,
        kConstruction,
        kItem,
        kProject,    // a research project, known by the team working on it
        kLeader,
        kOwnedItem,  // the owner {3, id} and its item at 34
        kNewItem,    // the owner {3, id} and a new item of player 1 at 34
        kBoth,       // the country in both fields of an alliance change (at and 38)
    };

    // These are bare pointers that own nothing. The world and g_leaders keep the objects, so a set
    // is valid only within the test that made it.
    struct SObjects {
        CVQUnit* unit;
        CConvoy* convoy;
        CVQConstruction* construction;
        CDevelopment* item;
        CTechnologyTeam* team;
        CTechnologyProject* project;
        CVQLeader* leader;
    };

    // Each call makes a new set of objects tied to one country, so two calls give a test its own
    // side and a foreign side to compare.
    SObjects ObjectsOf(int country) {
        SObjects objects{};
        objects.unit = AddUnit(kUnitLand, country, 1, 1);
        objects.convoy = AddObject<CConvoy>();
        objects.convoy->m_owner = country;
        objects.construction = AddObject<CVQConstruction>();
        objects.construction->country = country;
        objects.item = AddObject<CDevelopment>();
        objects.item->owner = g_countries[country];
        objects.team = AddObject<CTechnologyTeam>();
        objects.team->m_country = country;
        objects.project = AddObject<CTechnologyProject>();
        // The project has no country of its own here. It can be traced to one only through its
        // team, which therefore has to be set up first.
        objects.project->SetTeam(objects.team);
        auto leader = std::make_unique<CVQLeader>();
        leader->AssignNewId();
        leader->m_countryId = country;
        g_leaders.push_back(std::move(leader));
        objects.leader = g_leaders.back().get();
        return objects;
    }

    // This builds the raw bytes of a request with the acting field filled in and, for three of the
    // kinds, a second field. The bytes are copied out because the event ends with the function.
    static std::vector<uint8_t> Block(uint16_t type, size_t at, EField field, int country, const SObjects& objects,
                                      CVQID addressee = CVQID(kIdTypeServer, 1)) {
        CVQRecordEvent event(type, addressee);
        switch (field) {
            case EField::kCountry: event.SetI32(at, country); break;
            case EField::kCountryID: event.SetID(at, CVQID(kIdTypeCountry, country)); break;
            case EField::kUnit: event.SetID(at, objects.unit->GetID()); break;
            case EField::kConvoy: event.SetID(at, objects.convoy->GetID()); break;
            case EField::kConstruction: event.SetID(at, objects.construction->GetID()); break;
            case EField::kItem: event.SetID(at, objects.item->GetID()); break;
            case EField::kProject: event.SetID(at, objects.project->GetID()); break;
            case EField::kLeader: event.SetID(at, objects.leader->GetID()); break;
            case EField::kOwnedItem:
                event.SetID(at, CVQID(kIdTypeCountry, country)).SetID(34, objects.item->GetID());
                break;
            case EField::kNewItem:
                // The type of a new item's identity carries the number of the player who creates
                // it, so kIdTypeFirstDynamic + 1 means player 1. No such object exists yet, since
                // the request is what brings it about.
                event.SetID(at, CVQID(kIdTypeCountry, country)).SetID(34, CVQID(kIdTypeFirstDynamic + 1, 7));
                break;
            case EField::kBoth: event.SetI32(at, country).SetI32(Rec::kAllianceSecond, country); break;
        }
        return {event.GetData().begin(), event.GetData().end()};
    }
};

// Every client request: the field its server reads for the object or country it acts on, and the
// server it goes to (1: the unit-organisation server, also reached through every server at once).
struct SRequestRow {
    // Both ends belong to the range, and a row for a single type repeats the number. The tests
    // walk each number between them, so a range must not span a type that clients may not send.
    uint16_t first;
    uint16_t last;
    size_t at;
    ServerRequestAuthorityTest::EField field;
    int server;
};

using F = ServerRequestAuthorityTest::EField;
// The rows are grouped by server and not sorted by type, so a lookup has to scan them. Type 215
// alone uses kBoth: either country of an alliance entry may be the sender, so a forged request has
// to name a foreign country in both fields.
const SRequestRow kRequestRows[] = {
    {38, 38, Rec::kCombatUnitUnit, F::kUnit, 2},
    {50, 50, Rec::kPatrolUnit, F::kUnit, 3},
    {58, 58, Rec::kAddDestUnit, F::kUnit, 3},
    {70, 70, Rec::kUnitObject, F::kUnit, 1},
    {79, 79, Rec::kMergeKeep, F::kUnit, 1},
    {93, 93, Rec::kTransferSource, F::kUnit, 1},
    {143, 143, Rec::kControlUnit, F::kUnit, 3},
    {248, 250, Rec::kParatroopFirst, F::kUnit, 3},
    {251, 259, Rec::kIdentityObject, F::kConvoy, 1},
    {285, 285, Rec::kIdentityObject, F::kConstruction, 1},
    {336, 341, Rec::kIdentityObject, F::kConvoy, 1},
    {150, 150, Rec::kReplaceCountry, F::kCountry, 4},
    {151, 151, Rec::kRequestCountry, F::kCountry, 4},
    {155, 155, Rec::kLeaderEventLeader, F::kLeader, 4},
    {103, 103, Rec::kPolicyCountry, F::kCountry, 5},
    {163, 163, 26, F::kCountry, 5},
    {165, 165, 26, F::kCountry, 5},
    {167, 167, 26, F::kCountry, 5},
    {169, 169, 26, F::kCountry, 5},
    {171, 171, 26, F::kCountry, 5},
    {173, 173, 26, F::kCountry, 5},
    {199, 199, 26, F::kCountry, 5},
    {328, 328, 26, F::kNewItem, 5},
    {329, 329, 26, F::kOwnedItem, 5},
    {330, 330, Rec::kIdentityObject, F::kItem, 5},
    {334, 334, 26, F::kOwnedItem, 5},
    {408, 411, Rec::kIdentityObject, F::kItem, 5},
    {413, 413, 26, F::kCountryID, 5},
    {414, 414, Rec::kProjectCountry, F::kCountryID, 5},
    {415, 415, Rec::kIdentityObject, F::kProject, 5},
    {463, 463, Rec::kIdentityObject, F::kConvoy, 5},
    {495, 495, Rec::kIdentityObject, F::kItem, 5},
    {144, 144, 34, F::kCountry, 7},
    {204, 204, Rec::kSplitRequestFirst, F::kCountry, 7},
    {211, 211, Rec::kFirstCountry, F::kCountry, 7},
    {212, 213, Rec::kSecondCountry, F::kCountry, 7},
    {214, 214, Rec::kAllianceSecond, F::kCountry, 7},
    {215, 215, Rec::kAllianceFirst, F::kBoth, 7},
    {216, 217, Rec::kAllianceSecond, F::kCountry, 7},
    {218, 218, Rec::kAllianceFirst, F::kCountry, 7},
    {219, 219, Rec::kAllianceSecond, F::kCountry, 7},
    {220, 221, Rec::kAllianceSecond, F::kCountry, 7},
    {222, 223, Rec::kPeaceAnswerCountry, F::kCountry, 7},
    {224, 224, 26, F::kCountry, 7},
    {225, 225, Rec::kWarAttacker, F::kCountry, 7},
    {226, 226, Rec::kSecondCountry, F::kCountry, 7},
    {265, 272, Rec::kSecondCountry, F::kCountry, 7},
    {281, 281, Rec::kSecondCountry, F::kCountry, 7},
    {342, 342, Rec::kTechGiver, F::kCountry, 7},
    {478, 479, Rec::kSecondCountry, F::kCountry, 8},
};

// The first matching row is returned, or null for a type that has none, which is how the
// completeness test below notices a gap.
const SRequestRow* FindRequestRow(int type) {
    for (const SRequestRow& row : kRequestRows)
        if (type >= row.first && type <= row.last) return &row;
    return nullptr;
}

TEST_F(ServerRequestAuthorityTest, OwnRequestsPassAndForgedOnesAreRefused) {
    const auto& rows = kRequestRows;
    const SObjects own = ObjectsOf(kGermany);
    const SObjects other = ObjectsOf(kEngland);
    for (const SRequestRow& row : rows) {
        for (int type = row.first; type <= row.last; ++type) {
            SCOPED_TRACE(type);
            const auto t = static_cast<uint16_t>(type);
            EXPECT_TRUE(IsClientServerRequest(t));
            const std::vector<uint8_t> legitimate = Block(t, row.at, row.field, kGermany, own);
            // The forged block differs from the legitimate one in the country and objects it
            // names, while the sender stays Germany. Its refusal therefore depends on what the
            // request names.
            const std::vector<uint8_t> forged = Block(t, row.at, row.field, kEngland, other);
            // The acting country is worked out from the bytes alone, without knowing the sender.
            // MayClientSendRequest then sets it against the country the sender plays.
            EXPECT_EQ(ActingCountryOfRequest(t, legitimate), std::optional<int>(kGermany));
            EXPECT_TRUE(MayClientSendRequest(t, legitimate, kGermany));
            EXPECT_FALSE(MayClientSendRequest(t, forged, kGermany));
        }
    }
}

TEST_F(ServerRequestAuthorityTest, ControlledUnitsActForTheirController) {
    CVQUnit* unit = AddUnit(kUnitLand, kEngland, 1, 1);
    // The unit still belongs to England while Germany controls it. Control adds a second country
    // that may give orders and does not take the right away from the owner.
    unit->m_controller = kGermany;
    CVQRecordEvent order(_CVQEVT_UNITMOVE_ADD_DEST_, CVQID(kIdTypeServer, kServerUnits));
    order.SetID(Rec::kAddDestUnit, unit->GetID());
    EXPECT_TRUE(MayClientSendRequest(_CVQEVT_UNITMOVE_ADD_DEST_, order.GetData(), kGermany));
    EXPECT_TRUE(MayClientSendRequest(_CVQEVT_UNITMOVE_ADD_DEST_, order.GetData(), kEngland));
    EXPECT_FALSE(MayClientSendRequest(_CVQEVT_UNITMOVE_ADD_DEST_, order.GetData(), kFrance));
}

TEST_F(ServerRequestAuthorityTest, HostOnlyTypesAndRequestsNamingNothingAreRefused) {
    // These types are requests that a server handles but that no client may send, which is why the
    // two predicates disagree about them.
    for (uint16_t type : {42, 54, 62, 66, 480, 485, 490, 493}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(IsServerRequestType(type));
        EXPECT_FALSE(IsClientServerRequest(type));
        CVQRecordEvent event(type, CVQID(kIdTypeServer, 1));
        EXPECT_FALSE(MayClientSendRequest(type, event.GetData(), kGermany));
    }
    CVQRecordEvent missingUnit(_CVQEVT_REQUEST_DISBAND_UNIT_, CVQID(kIdTypeServer, 1));
    // No object has this identity, so there is no country to act for. The result is empty instead
    // of some default country number that might match a sender.
    missingUnit.SetID(Rec::kUnitObject, CVQID(4712, 777));
    EXPECT_EQ(ActingCountryOfRequest(_CVQEVT_REQUEST_DISBAND_UNIT_, missingUnit.GetData()), std::nullopt);
    // Twenty bytes end before the country numbers of an insult request, which lie at 26 and
    // beyond, so the check has to notice the length and not read past the block.
    const std::vector<uint8_t> shortBlock(20, 0);
    EXPECT_EQ(ActingCountryOfRequest(_CVQEVT_REQ_INSULT_, shortBlock), std::nullopt);
    EXPECT_FALSE(IsServerRequestType(_CVQEVT_TIMER_MONTH_));
}

TEST_F(ServerRequestAuthorityTest, EveryClientRequestHasItsRowHere) {
    // A row added to the authority table without its case here fails: the tables below walk these.
    for (int type = 0; type < kEventTypeCount; ++type) {
        if (IsClientServerRequest(static_cast<uint16_t>(type))) {
            EXPECT_NE(FindRequestRow(type), nullptr) << type;
        }
    }
}

TEST_F(ServerRequestAuthorityTest, NewProductionItemNamesItsCreatingPlayer) {
    CVQRecordEvent start(_CVQEVT_START_DEVELOPMENT_, CVQID(kIdTypeServer, kServerProduction));
    start.SetID(26, CVQID(kIdTypeCountry, kGermany)).SetID(34, CVQID(kIdTypeFirstDynamic + 3, 12));
    // The player number is the identity's type less kIdTypeFirstDynamic, here 3. It is a separate
    // matter from the acting country, which comes from the owner at 26.
    EXPECT_EQ(CreatingPlayerOfRequest(_CVQEVT_START_DEVELOPMENT_, start.GetData()), std::optional<int>(3));
    EXPECT_EQ(ActingCountryOfRequest(_CVQEVT_START_DEVELOPMENT_, start.GetData()), std::optional<int>(kGermany));
    // A country's identity is not of a dynamic type, so it yields no creating player. The request
    // is refused even though the owner named at 26 is the sender's own country.
    start.SetID(34, CVQID(kIdTypeCountry, 12));
    EXPECT_EQ(CreatingPlayerOfRequest(_CVQEVT_START_DEVELOPMENT_, start.GetData()), std::nullopt);
    EXPECT_FALSE(MayClientSendRequest(_CVQEVT_START_DEVELOPMENT_, start.GetData(), kGermany));
}

// The country that acts is the one whose record field the request's sender fills; the other
// country field of the same record never stands in for it.
TEST_F(ServerRequestAuthorityTest, OnlyTheActingFieldCountsAndAllianceEntryNeedsTheOthersWord) {
    const SObjects german = ObjectsOf(kGermany);
    const SObjects english = ObjectsOf(kEngland);
    const CVQAlliance* alliance = AddAlliance({kFrance});
    auto twoCountries = [&](uint16_t type, size_t firstAt, int first, size_t secondAt, int second) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, 7));
        event.SetI32(firstAt, first).SetI32(secondAt, second);
        // Types 214 to 221 are about an existing alliance, so their records carry its identity as
        // well as the two countries.
        if (type >= 214 && type <= 221) event.SetID(Rec::kAllianceID, alliance->GetID());
        return std::vector<uint8_t>(event.GetData().begin(), event.GetData().end());
    };
    // The block of a production request naming an owner country at 26 and an item at 34.
    auto production = [](uint16_t type, int owner, const CDevelopment& item) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, 5));
        event.SetID(26, CVQID(kIdTypeCountry, owner)).SetID(34, item.GetID());
        return std::vector<uint8_t>(event.GetData().begin(), event.GetData().end());
    };
    // Germany is the sender in each case. Most refused rows name Germany too, but in the field
    // that does not count for that type.
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool accepted;
    };
    const Case cases[] = {
        // Joining or letting in: one of the two is the sender (the open offer decides the rest).
        {"join for two others", twoCountries(215, 26, kEngland, 38, kFrance), false},
        {"decline an offer in the other field", twoCountries(220, 26, kGermany, 38, kFrance), false},
        {"decline a request in the other field", twoCountries(221, 26, kGermany, 38, kFrance), false},
        {"own decline of an offer", twoCountries(220, 26, kFrance, 38, kGermany), true},
        {"spy priority in the target field", twoCountries(478, 26, kGermany, 30, kFrance), false},
        {"spy mission in the target field", twoCountries(479, 26, kGermany, 30, kFrance), false},
        {"own spy mission", twoCountries(479, 26, kFrance, 30, kGermany), true},
        {"answer to peace for another", twoCountries(222, 26, kGermany, 38, kFrance), false},
        {"own answer to peace", twoCountries(223, 26, kFrance, 38, kGermany), true},
        {"deploy own item", production(329, kGermany, *german.item), true},
        {"deploy own item for another", production(329, kEngland, *german.item), false},
        {"deploy another's item as own", production(334, kGermany, *english.item), false},
        {"deploy to the pool", production(334, kGermany, *german.item), true},
    };
    for (const Case& c : cases) {
        // The type is read back from the first two bytes of the block, so a case cannot state a
        // type that differs from its own bytes.
        const uint16_t type = EventBytes::ReadU16(c.block, 0);
        EXPECT_EQ(MayClientSendRequest(type, c.block, kGermany), c.accepted) << c.what;
    }

    // A research project acts for the country of the team working on it, not for any team named.
    CVQRecordEvent cancel(415, CVQID(kIdTypeServer, 5));
    // The team belongs to England and England is the sender, yet the request is refused because
    // the identity is not that of a project. With the project's identity in the same field it
    // passes.
    cancel.SetID(26, english.team->GetID());
    EXPECT_FALSE(MayClientSendRequest(415, cancel.GetData(), kEngland));
    cancel.SetID(26, english.project->GetID());
    EXPECT_TRUE(MayClientSendRequest(415, cancel.GetData(), kEngland));
    EXPECT_FALSE(MayClientSendRequest(415, cancel.GetData(), kGermany));
}

TEST_F(ServerRequestAuthorityTest, RequestsGoOnlyToTheirServer) {
    for (const SRequestRow& row : kRequestRows) {
        for (int type = row.first; type <= row.last; ++type) {
            SCOPED_TRACE(type);
            const auto t = static_cast<uint16_t>(type);
            // Number -1 addresses every server at once and is accepted for requests to server 1
            // alone. A request of type 70 may go to 1 or -1, for example, while type 38 may go to
            // 2 and nowhere else.
            for (int server = -1; server <= 9; ++server)
                EXPECT_EQ(IsRequestAddressee(t, CVQID(kIdTypeServer, server)),
                          server == row.server || (row.server == 1 && server == -1))
                    << server;
            // A request sent to an object or to everyone would bypass its server, so these
            // addresses are refused even when the country and objects it names are the sender's
            // own.
            for (const CVQID& object : {CVQID(kIdTypeCountry, kGermany), CVQID(kIdTypeFirstDynamic, 1), g_everyoneID})
                EXPECT_FALSE(IsRequestAddressee(t, object));
        }
    }
}

}  // namespace

namespace {

// The host's check of a received packet consults the server rows for the server requests.
TEST_F(ServerRequestAuthorityTest, TheHostsPacketCheckAppliesTheServerRows) {
    const SObjects german = ObjectsOf(kGermany);
    SPlayerSlot slot;
    slot.playerNumber = 1;
    // The unit order is addressed to {2, 3}, its proper server, so that the address cannot be the
    // cause of a refusal in the cases that follow.
    const std::vector<uint8_t> move = Block(58, Rec::kAddDestUnit, EField::kUnit, kGermany, german, CVQID(2, 3));

    struct Case {
        const char* what;
        int country;  // the country the sending slot plays
        ENetAuthority expected;
    };
    const Case cases[] = {
        {"own unit", kGermany, ENetAuthority::kAccepted},
        {"another country's unit", kEngland, ENetAuthority::kNotSendersCountry},
        {"no country chosen", -1, ENetAuthority::kNotSendersCountry},
    };
    // The block stays the same and the slot's country changes. A slot that has not chosen a
    // country holds -1, which matches no acting country.
    for (const Case& c : cases) {
        slot.country = c.country;
        EXPECT_EQ(CheckNetAuthority(move, 1, slot), c.expected) << c.what;
    }

    // A new production item names its creating player in its identity's type.
    slot.country = kGermany;
    // This record is accepted first and then altered step by step, so that each later result can
    // be traced to the field just changed.
    CVQRecordEvent item(328, CVQID(kIdTypeServer, 5));
    item.SetID(26, CVQID(kIdTypeCountry, kGermany)).SetID(34, CVQID(kIdTypeFirstDynamic + 1, 7));
    // One escort ship: an order the game state always allows.
    item.SetU8(42, 1).SetU8(106, 1).SetI32(119, 3);
    const std::vector<uint8_t> own(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(CheckNetAuthority(own, 1, slot), ENetAuthority::kAccepted);
    // Germany is still named as the owner, but the item now carries the number of player 2 while
    // the slot belongs to player 1, so the refusal gives the player as its reason.
    item.SetID(34, CVQID(kIdTypeFirstDynamic + 2, 7));
    const std::vector<uint8_t> other(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(CheckNetAuthority(other, 1, slot), ENetAuthority::kNotSendersPlayer);
    item.SetID(34, CVQID(kIdTypeCountry, kGermany));
    const std::vector<uint8_t> notDynamic(item.GetData().begin(), item.GetData().end());
    // The check asks merely that the packet is not accepted and leaves the reason open.
    EXPECT_NE(CheckNetAuthority(notDynamic, 1, slot), ENetAuthority::kAccepted);
    // The item identity goes back to player 1 here, so that the foreign owner is the one thing
    // left to object to.
    item.SetID(26, CVQID(kIdTypeCountry, kEngland)).SetID(34, CVQID(kIdTypeFirstDynamic + 1, 7));
    const std::vector<uint8_t> forOther(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(CheckNetAuthority(forOther, 1, slot), ENetAuthority::kNotSendersCountry);

    // Results and executions of the servers come from the host alone.
    const std::vector<uint8_t> result = Block(71, 26, EField::kUnit, kGermany, german);
    EXPECT_EQ(CheckNetAuthority(result, 1, slot), ENetAuthority::kHostOnly);
    // A fixed-length record travels at its length.
    std::vector<uint8_t> longer = move;
    // One byte too many and one too few are both refused, so the length has to match exactly and
    // not just reach a minimum.
    longer.push_back(0);
    EXPECT_EQ(CheckNetAuthority(longer, 1, slot), ENetAuthority::kWrongLength);
    EXPECT_EQ(CheckNetAuthority(std::span(move).first(move.size() - 1), 1, slot), ENetAuthority::kWrongLength);
}

}  // namespace

namespace {

// A hostile client over the in-memory transport sends every client request to every address; the
// host relays it to the other client only at the request's own server, and never an execution.
TEST_F(ServerRequestAuthorityTest, AHostileClientReachesOnlyTheRequestsServers) {
    // The log that the last check reads is written into this folder, so it has to be in place
    // before the host starts.
    CWorkFolder folder;
    // The factory below holds a reference to the network, so the network must outlive the host's
    // session.
    CMemoryNetwork wire;
    m_peer.SetTransportFactory([&wire] { return wire.MakeTransport(); });
    ASSERT_TRUE(m_peer.StartHost("Host", 0));
    // The destructor ends the session when the test returns, also when an ASSERT stops it early.
    // Being declared after the folder and the network, it runs while both still exist.
    struct SHostDown {
        CPeer2Peer& peer;
        ~SHostDown() { peer.LeaveNetworkGame(); }
    } hostDown{m_peer};
    auto attacker = wire.MakeTransport();
    auto observer = wire.MakeTransport();
    const uint8_t hello[] = {kNetMessageHello, 'x'};
    for (CMemoryTransport* client : {attacker.get(), observer.get()}) {
        client->Connect("127.0.0.1", m_peer.GetTransport()->GetPort(), 1, 0);
        // The host needs one pump to take in the connection and another for the greeting, so each
        // step is followed by its own.
        m_peer.PumpNetwork();
        client->Send(client->GetHostConnection(), hello);
        m_peer.PumpNetwork();
    }
    ASSERT_EQ(m_peer.m_playerCount, 3);
    // The first client to connect has slot 1 and now plays Germany. The host and the two clients
    // make up the count of 3.
    m_peer.m_slots[1].country = kGermany;
    // The messages that came with joining are drained here, so that what the observer receives
    // later stems from the blocks under test.
    while (observer->Receive()) {
    }
    const SObjects own = ObjectsOf(kGermany);

    // Whether the block sent by the attacker reached the observer, judged where it would run.
    auto relayed = [&](const std::vector<uint8_t>& block) {
        // The length covers its own two bytes and the block, but not the leading message type, and
        // the low byte goes first. A block of 290 bytes gives 292, sent as 36 and 1.
        const auto length = static_cast<uint16_t>(block.size() + 2);
        std::vector<uint8_t> message{kNetMessageEvent, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        message.insert(message.end(), block.begin(), block.end());
        attacker->Send(attacker->GetHostConnection(), message);
        m_peer.PumpNetwork();
        while (std::unique_ptr<CVQEvent> event = g_scheduler.Pop()) TakeClientPacket(*event);
        // The queue has been run through TakeClientPacket, where the decision to relay is made.
        // Whatever is left is dropped so that one try cannot affect the next.
        g_scheduler.RemoveAll();
        bool seen = false;
        while (std::optional<SNetPacket> packet = observer->Receive()) seen = seen || packet->data[0] == kNetMessageEvent;
        // The loop before this empties the observer's queue even after a hit, so nothing is left
        // over to be counted for the next block.
        return seen;
    };

    std::vector<CVQID> addresses = {CVQID(kIdTypeCountry, kGermany), g_everyoneID, own.unit->GetID(),
                                    own.convoy->GetID(), own.item->GetID(), own.team->GetID()};
    // Together with the six addresses above, the numbers from -1 to 9 make 17 targets for each
    // request type.
    for (int server = -1; server <= 9; ++server) addresses.emplace_back(kIdTypeServer, server);
    for (const SRequestRow& row : kRequestRows) {
        for (int type = row.first; type <= row.last; ++type) {
            const auto t = static_cast<uint16_t>(type);
            for (const CVQID& address : addresses) {
                // The right address is necessary but not enough: the request must also be allowed
                // by the game state. At a wrong address nothing may be relayed, whatever that
                // state says.
                const bool ownServer = address.type == kIdTypeServer &&
                                       (address.id == row.server || (row.server == 1 && address.id == -1));
                // At its own server the game state decides (an open offer, a count the pool holds).
                const std::vector<uint8_t> block = Block(t, row.at, row.field, kGermany, own, address);
                // A null result means there is no reason to refuse. The host's own rule is asked
                // here, so the expectation follows the state left by the requests sent before.
                const bool allowed = ClientRequestRefusal(t, block, kGermany, 1) == nullptr;
                EXPECT_EQ(relayed(block), ownServer && allowed)
                    << type << " to {" << address.type << ", " << address.id << "}";
            }
        }
    }
    // Executions that objects run on the host's word: a disband, an alliance entry, a guarantee.
    for (uint16_t execution : {_CVQEVT_DISBAND_UNIT_, _CVQEVT_EXEC_JOIN_ALLIANCE_, _CVQEVT_EXEC_GUARANTEE_})
        EXPECT_FALSE(relayed(Block(execution, 26, EField::kUnit, kGermany, own, CVQID(kIdTypeCountry, kGermany))))
            << execution;

    // The unit-control order to the unit itself is the execution: refused and logged.
    const std::vector<uint8_t> control =
        Block(_CVQEVT_SET_UNIT_CONTROL_, Rec::kControlUnit, EField::kUnit, kGermany, own, own.unit->GetID());
    // Type 143 has two roles, told apart by the address: to server 3 it is a client's request, to
    // the unit it is the order being carried out. The unit is the sender's own, so the address
    // alone must cause the refusal.
    EXPECT_FALSE(relayed(control));
    std::istringstream log(folder.Read("netlog.txt"));
    std::string last;
    // The many refusals before this one are in the log too, so it is read to its end and the last
    // line is kept.
    for (std::string line; std::getline(log, line);) last = line;
    EXPECT_EQ(last, "Refused event 143 (_CVQEVT_SET_UNIT_CONTROL_) from player 1: not addressed to its server");
}

}  // namespace
