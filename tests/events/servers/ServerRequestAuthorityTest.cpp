// Which country each client request acts for: a request for the client's own country, units,
// convoys, items and teams passes; the same request naming another player's is refused.
#include "ServerWorld.h"
#include "country/Development.h"
#include "events/net/NetAuthority.h"
#include "events/net/Network.h"
#include "rules/TechnologyTeam.h"
#include "world/Construction.h"

namespace {

class ServerRequestAuthorityTest : public CServerWorldTest {
protected:
    // What a request names at its acting field.
    enum class EField { kCountry, kCountryID, kUnit, kConvoy, kConstruction, kItem, kTeam, kLeader };

    struct SObjects {
        CVQUnit* unit;
        CConvoy* convoy;
        CConstruction* construction;
        CDevelopment* item;
        CTechnologyTeam* team;
        CVQLeader* leader;
    };

    SObjects ObjectsOf(int country) {
        SObjects objects{};
        objects.unit = AddUnit(kUnitLand, country, 1, 1);
        objects.convoy = AddObject<CConvoy>();
        objects.convoy->m_owner = country;
        objects.construction = AddObject<CConstruction>();
        objects.construction->m_country = country;
        objects.item = AddObject<CDevelopment>();
        objects.item->m_country = country;
        objects.team = AddObject<CTechnologyTeam>();
        objects.team->m_country = country;
        auto leader = std::make_unique<CVQLeader>();
        leader->AssignNewId();
        leader->m_countryId = country;
        g_leaders.push_back(std::move(leader));
        objects.leader = g_leaders.back().get();
        return objects;
    }

    static std::vector<uint8_t> Block(uint16_t type, size_t at, EField field, int country, const SObjects& objects) {
        CVQRecordEvent event(type, CVQID(kIdTypeServer, 1));
        switch (field) {
            case EField::kCountry: event.SetI32(at, country); break;
            case EField::kCountryID: event.SetID(at, CVQID(kIdTypeCountry, country)); break;
            case EField::kUnit: event.SetID(at, objects.unit->GetID()); break;
            case EField::kConvoy: event.SetID(at, objects.convoy->GetID()); break;
            case EField::kConstruction: event.SetID(at, objects.construction->GetID()); break;
            case EField::kItem: event.SetID(at, objects.item->GetID()); break;
            case EField::kTeam: event.SetID(at, objects.team->GetID()); break;
            case EField::kLeader: event.SetID(at, objects.leader->GetID()); break;
        }
        return {event.GetData().begin(), event.GetData().end()};
    }
};

TEST_F(ServerRequestAuthorityTest, OwnRequestsPassAndForgedOnesAreRefused) {
    struct Row {
        uint16_t first;
        uint16_t last;
        size_t at;
        EField field;
    };
    // The field each server reads for the object or country it acts on.
    const Row rows[] = {
        {38, 38, Rec::kCombatUnitUnit, EField::kUnit},
        {50, 50, Rec::kPatrolUnit, EField::kUnit},
        {58, 58, Rec::kAddDestUnit, EField::kUnit},
        {70, 70, Rec::kUnitObject, EField::kUnit},
        {79, 79, Rec::kMergeKeep, EField::kUnit},
        {93, 93, Rec::kTransferSource, EField::kUnit},
        {143, 143, Rec::kControlUnit, EField::kUnit},
        {248, 250, Rec::kParatroopFirst, EField::kUnit},
        {251, 259, Rec::kIdentityObject, EField::kConvoy},
        {285, 285, Rec::kIdentityObject, EField::kConstruction},
        {336, 341, Rec::kIdentityObject, EField::kConvoy},
        {150, 150, Rec::kReplaceCountry, EField::kCountry},
        {151, 151, Rec::kRequestCountry, EField::kCountry},
        {155, 155, Rec::kLeaderEventLeader, EField::kLeader},
        {103, 103, Rec::kPolicyCountry, EField::kCountry},
        {163, 163, 26, EField::kCountry},
        {165, 165, 26, EField::kCountry},
        {167, 167, 26, EField::kCountry},
        {169, 169, 26, EField::kCountry},
        {171, 171, 26, EField::kCountry},
        {173, 173, 26, EField::kCountry},
        {199, 199, 26, EField::kCountry},
        {329, 330, Rec::kIdentityObject, EField::kItem},
        {334, 334, Rec::kIdentityObject, EField::kItem},
        {408, 411, Rec::kIdentityObject, EField::kItem},
        {413, 413, Rec::kIdentityObject, EField::kTeam},
        {414, 414, Rec::kProjectCountry, EField::kCountryID},
        {415, 415, Rec::kIdentityObject, EField::kTeam},
        {463, 463, Rec::kIdentityObject, EField::kConvoy},
        {495, 495, Rec::kIdentityObject, EField::kItem},
        {144, 144, 34, EField::kCountry},
        {204, 204, Rec::kSplitRequestFirst, EField::kCountry},
        {211, 211, Rec::kFirstCountry, EField::kCountry},
        {212, 213, Rec::kSecondCountry, EField::kCountry},
        {214, 214, Rec::kAllianceSecond, EField::kCountry},
        {215, 215, Rec::kAllianceFirst, EField::kCountry},
        {216, 217, Rec::kAllianceSecond, EField::kCountry},
        {218, 218, Rec::kAllianceFirst, EField::kCountry},
        {219, 219, Rec::kAllianceSecond, EField::kCountry},
        {220, 221, Rec::kAllianceFirst, EField::kCountry},
        {222, 224, 26, EField::kCountry},
        {225, 225, Rec::kWarAttacker, EField::kCountry},
        {226, 226, Rec::kSecondCountry, EField::kCountry},
        {265, 272, Rec::kSecondCountry, EField::kCountry},
        {281, 281, Rec::kSecondCountry, EField::kCountry},
        {342, 342, Rec::kTechGiver, EField::kCountry},
        {478, 479, Rec::kSecondCountry, EField::kCountry},
    };
    const SObjects own = ObjectsOf(kGermany);
    const SObjects other = ObjectsOf(kEngland);
    for (const Row& row : rows) {
        for (int type = row.first; type <= row.last; ++type) {
            SCOPED_TRACE(type);
            const auto t = static_cast<uint16_t>(type);
            EXPECT_TRUE(IsClientServerRequest(t));
            const std::vector<uint8_t> legitimate = Block(t, row.at, row.field, kGermany, own);
            const std::vector<uint8_t> forged = Block(t, row.at, row.field, kEngland, other);
            EXPECT_EQ(ActingCountryOfRequest(t, legitimate), std::optional<int>(kGermany));
            EXPECT_TRUE(MayClientSendRequest(t, legitimate, kGermany));
            EXPECT_FALSE(MayClientSendRequest(t, forged, kGermany));
        }
    }
}

TEST_F(ServerRequestAuthorityTest, ControlledUnitsActForTheirController) {
    CVQUnit* unit = AddUnit(kUnitLand, kEngland, 1, 1);
    unit->m_controller = kGermany;
    CVQRecordEvent order(_CVQEVT_UNITMOVE_ADD_DEST_, CVQID(kIdTypeServer, kServerUnits));
    order.SetID(Rec::kAddDestUnit, unit->GetID());
    EXPECT_TRUE(MayClientSendRequest(_CVQEVT_UNITMOVE_ADD_DEST_, order.GetData(), kGermany));
    EXPECT_TRUE(MayClientSendRequest(_CVQEVT_UNITMOVE_ADD_DEST_, order.GetData(), kEngland));
    EXPECT_FALSE(MayClientSendRequest(_CVQEVT_UNITMOVE_ADD_DEST_, order.GetData(), kFrance));
}

TEST_F(ServerRequestAuthorityTest, HostOnlyTypesAndRequestsNamingNothingAreRefused) {
    for (uint16_t type : {42, 54, 62, 66, 480, 485, 490, 493}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(IsServerRequestType(type));
        EXPECT_FALSE(IsClientServerRequest(type));
        CVQRecordEvent event(type, CVQID(kIdTypeServer, 1));
        EXPECT_FALSE(MayClientSendRequest(type, event.GetData(), kGermany));
    }
    CVQRecordEvent missingUnit(_CVQEVT_REQUEST_DISBAND_UNIT_, CVQID(kIdTypeServer, 1));
    missingUnit.SetID(Rec::kUnitObject, CVQID(4712, 777));
    EXPECT_EQ(ActingCountryOfRequest(_CVQEVT_REQUEST_DISBAND_UNIT_, missingUnit.GetData()), std::nullopt);
    const std::vector<uint8_t> shortBlock(20, 0);
    EXPECT_EQ(ActingCountryOfRequest(_CVQEVT_REQ_INSULT_, shortBlock), std::nullopt);
    EXPECT_FALSE(IsServerRequestType(_CVQEVT_TIMER_MONTH_));
}

TEST_F(ServerRequestAuthorityTest, NewProductionItemNamesItsCreatingPlayer) {
    CVQRecordEvent start(_CVQEVT_START_DEVELOPMENT_, CVQID(kIdTypeServer, kServerProduction));
    start.SetID(Rec::kIdentityObject, CVQID(kIdTypeFirstDynamic + 3, 12));
    EXPECT_EQ(CreatingPlayerOfRequest(_CVQEVT_START_DEVELOPMENT_, start.GetData()), std::optional<int>(3));
    EXPECT_EQ(ActingCountryOfRequest(_CVQEVT_START_DEVELOPMENT_, start.GetData()), std::nullopt);
}

}  // namespace

namespace {

// The host's check of a received packet consults the server rows for the server requests.
TEST_F(ServerRequestAuthorityTest, TheHostsPacketCheckAppliesTheServerRows) {
    const SObjects german = ObjectsOf(kGermany);
    SPlayerSlot slot;
    slot.playerNumber = 1;
    const std::vector<uint8_t> move = Block(58, Rec::kAddDestUnit, EField::kUnit, kGermany, german);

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
    for (const Case& c : cases) {
        slot.country = c.country;
        EXPECT_EQ(CheckNetAuthority(move, 1, slot), c.expected) << c.what;
    }

    // A new production item names its creating player in its identity's type.
    slot.country = kGermany;
    CVQRecordEvent item(328, CVQID(kIdTypeServer, 5));
    item.SetID(26, CVQID(kIdTypeFirstDynamic + 1, 7));
    const std::vector<uint8_t> own(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(CheckNetAuthority(own, 1, slot), ENetAuthority::kAccepted);
    item.SetID(26, CVQID(kIdTypeFirstDynamic + 2, 7));
    const std::vector<uint8_t> other(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(CheckNetAuthority(other, 1, slot), ENetAuthority::kNotSendersPlayer);
    item.SetID(26, CVQID(kIdTypeCountry, kGermany));
    const std::vector<uint8_t> notDynamic(item.GetData().begin(), item.GetData().end());
    EXPECT_NE(CheckNetAuthority(notDynamic, 1, slot), ENetAuthority::kAccepted);

    // Results and executions of the servers come from the host alone.
    const std::vector<uint8_t> result = Block(59, 26, EField::kUnit, kGermany, german);
    EXPECT_EQ(CheckNetAuthority(result, 1, slot), ENetAuthority::kHostOnly);
}

}  // namespace
