// The combat server: arrival checks, battle creation, bombardments, invalid battles, allies' wars.
#include "ServerWorld.h"
#include "world/AreaGraph.h"

#include <map>

namespace {

class CombatServerTest : public CServerWorldTest {
protected:
    // A seed whose first draw modulo `modulo` is `value`.
    static uint32_t SeedDrawing(int value, int modulo) {
        for (uint32_t seed = 1;; ++seed) {
            CRandomGenerator generator(seed);
            if (generator.Next() % modulo == value) return seed;
        }
    }

    CVQUnit* AirUnit(int owner, int province, int divisions, int mission) {
        CVQUnit* plane = AddUnit(kUnitAir, owner, province, divisions);
        plane->m_mission = std::make_unique<CMission>();
        plane->m_mission->m_type = mission;
        plane->m_lastStrike = CGameDate(0, 0, 0, 1938);
        return plane;
    }
};

TEST_F(CombatServerTest, AirBattleChanceByDayAndNightWithASeededGenerator) {
    struct Case {
        const char* name;
        bool night;
        int radar;  // level of a radar station in the province, controlled by the attacker
        int chance;
    };
    const Case cases[] = {
        {"night, one division each", true, 0, 6},
        {"day, one division each", false, 0, 46},
        {"night with radar level 2", true, 2, 26},
    };
    for (const Case& c : cases) {
        for (int draw : {c.chance, c.chance + 1}) {
            SCOPED_TRACE(std::string(c.name) + ", draw " + std::to_string(draw));
            SetWar(kGermany, kEngland);
            CProvince& province = (*m_map)[2];
            // At the test's date (hour 10, a fortnight before the spring equinox) the top edge
            // near the left is dark and far to the east it is day.
            province.unitPosition = CPoint(c.night ? 200 : 17470, 0);
            ASSERT_EQ(CProvince::GetNightState(&province, GetCurrentDate()), c.night);
            if (c.radar > 0) province.AddBuilding(kBuildingTypeRadar, static_cast<float>(c.radar));
            m_map->SetController(2, kGermany);
            CVQUnit* plane = AirUnit(kGermany, 2, 1, kMissionAirSuperiority);
            AddUnit(kUnitAir, kEngland, 2, 1);
            VQSrand(SeedDrawing(draw, 100));
            const int type = g_combatServer->StartBattleWithEnemies(&province, plane);
            EXPECT_EQ(type, draw <= c.chance ? kBattleAir : 0);
            for (CVQUnit* unit : {plane}) Country(kGermany).DeleteUnit(unit);
            CProvinceFixture::DeleteCombats();
        }
    }
}

TEST_F(CombatServerTest, AirUnitStartsBattlesOnlyOnAirSuperiorityTwoHoursAfterItsLastStrike) {
    SetWar(kGermany, kEngland);
    struct Case {
        int mission;
        int strikeAge;
        bool starts;
    };
    const Case cases[] = {{kMissionAirSuperiority, 1, false}, {kMissionAirSuperiority, 2, true}, {kMissionStrategic, 5, false},
                          {kMissionRebase, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission * 100 + c.strikeAge);
        CVQUnit* plane = AirUnit(kGermany, 3, 20, c.mission);  // 20 divisions: a chance above 100
        AddUnit(kUnitAir, kEngland, 3, 1);
        plane->m_lastStrike = GetCurrentDate();
        plane->m_lastStrike.AddHours(-c.strikeAge);
        EXPECT_EQ(g_combatServer->StartBattleWithEnemies(&(*m_map)[3], plane) != 0, c.starts);
    }
}

TEST_F(CombatServerTest, CreateBattlePublishesCreationJoinsOffersAndStart) {
    SetWar(kGermany, kFrance);
    CVQUnit* attacker = AddUnit(kUnitLand, kGermany, 3, 2);
    CVQUnit* defender = AddUnit(kUnitLand, kFrance, 3, 1);
    CVQUnit* ally = AddUnit(kUnitLand, kFrance, 3, 1);
    CVQUnit* raider = AddUnit(kUnitLand, kFrance, 3, 1);
    raider->m_mission = std::make_unique<CMission>();
    raider->m_mission->m_type = kMissionConvoyRaid;

    EXPECT_EQ(g_combatServer->StartBattleWithEnemies(&(*m_map)[3], attacker), kBattleLand);
    const std::vector<SPublished> published = Published();
    ASSERT_EQ(published.size(), 5u);
    EXPECT_EQ(published[0].type, _CVQEVT_COMBAT_CREATE_);
    EXPECT_EQ(published[0].addressee, CVQID(kIdTypeProvince, 3));
    EXPECT_EQ(published[0].I32(Rec::kCombatType), kBattleLand);
    const CVQID battle = published[0].ID(Rec::kCombatID);
    struct Join {
        CVQUnit* unit;
        uint8_t side;
    };
    const Join joins[] = {{attacker, 1}, {defender, 0}, {ally, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(published[1 + i].type, _CVQEVT_COMBAT_ADD_UNIT_);
        EXPECT_EQ(published[1 + i].ID(Rec::kCombatUnitUnit), joins[i].unit->GetID());
        EXPECT_EQ(published[1 + i].U8(Rec::kCombatUnitSide), joins[i].side);
    }
    EXPECT_EQ(published[4].type, _CVQEVT_COMBAT_STARTED_);
    EXPECT_EQ(published[4].addressee, battle);
    EXPECT_FALSE(raider->IsInCombat()) << "convoy raiders are not offered";
}

TEST_F(CombatServerTest, ArrivalChecks) {
    struct Case {
        const char* name;
        int province;         // where the army arrives
        bool enemyThere;      // an enemy army stands there
        bool foughtThisHour;  // the army's last battle is stamped now
        bool rebase;
        bool expectBattle;
        int expectController;
    };
    const Case cases[] = {
        {"empty enemy province is captured", 3, false, false, false, false, kGermany},
        {"an enemy army gives a battle, no capture", 3, true, false, false, true, kFrance},
        {"fought this hour: not checked again", 3, true, true, false, false, kFrance},
        {"rebase mission never fights", 3, true, false, true, false, kFrance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWar(kGermany, kFrance);
        CProvince& province = (*m_map)[c.province];
        // Held by France, the areas following the controller as in play.
        UpdateAreasOnControllerChange(&province, &Country(kFrance), province.GetController());
        province.AssignController(&Country(kFrance));
        province.AssignOwner(&Country(kFrance));
        CVQUnit* army = AddUnit(kUnitLand, kGermany, c.province, 2);
        CVQUnit* enemy = c.enemyThere ? AddUnit(kUnitLand, kFrance, c.province, 1) : nullptr;
        if (c.foughtThisHour) army->m_lastBattle = GetCurrentDate();
        if (c.rebase) {
            army->m_mission = std::make_unique<CMission>();
            army->m_mission->m_type = kMissionRebase;
        }
        g_combatServer->CheckUnitArrival(army, c.province);
        EXPECT_EQ(army->IsInCombat(), c.expectBattle);
        // The host hands the province over at the end of the hour's work, as the others hear of it.
        EXPECT_EQ(province.GetControllerId(), kFrance);
        RunQueued();
        if (!c.rebase && !c.foughtThisHour) {
            EXPECT_EQ(province.GetControllerId(), c.expectController);
        }
        Country(kGermany).DeleteUnit(army);
        if (enemy) Country(kFrance).DeleteUnit(enemy);
        DestroyAllAreas();
    }
}

// Two allied armies enter an enemy province in one hour. Played alone, the first takes it and the
// second, arriving in its ally's province, takes nothing; a network host, which holds both captures
// to the end of the hour's work, must end the same way.
TEST_F(CombatServerTest, AnAllysHeldCaptureTakesNothingFromTheAllyWhoTookTheProvinceFirst) {
    AddAlliance({kEngland, kGermany});
    SetWar(kGermany, kFrance);
    SetWar(kEngland, kFrance);
    std::map<EServerRole, int> taken;
    for (EServerRole role : {EServerRole::kSinglePlayer, EServerRole::kHost}) {
        SCOPED_TRACE(RoleName(role));
        SetRole(role);
        CProvince& province = (*m_map)[3];
        UpdateAreasOnControllerChange(&province, &Country(kFrance), province.GetController());
        province.AssignController(&Country(kFrance));
        province.AssignOwner(&Country(kFrance));
        CVQUnit* german = AddUnit(kUnitLand, kGermany, 3, 2);
        CVQUnit* english = AddUnit(kUnitLand, kEngland, 3, 2);
        g_combatServer->CheckUnitArrival(german, 3);
        g_combatServer->CheckUnitArrival(english, 3);
        if (role == EServerRole::kHost) {
            EXPECT_EQ(province.GetControllerId(), kFrance) << "held to the hour's end";
        }
        RunQueued();
        taken[role] = province.GetControllerId();
        Country(kGermany).DeleteUnit(german);
        Country(kEngland).DeleteUnit(english);
        DestroyAllAreas();
    }
    EXPECT_EQ(taken[EServerRole::kSinglePlayer], kGermany);
    EXPECT_EQ(taken[EServerRole::kHost], taken[EServerRole::kSinglePlayer]);
    SetRole(EServerRole::kHost);
}

// A coup gives a country a new tag between a capture and the end of the hour's work. Played alone
// the province was taken at once and goes with its taker to the new tag; a network host, holding
// the capture until then, must end the same way.
TEST_F(CombatServerTest, AHeldCaptureFollowsACountryThatChangesItsTagBeforeTheHoursEnd) {
    constexpr int kNewTag = 4;
    SetWar(kGermany, kFrance);
    for (int retagged : {kGermany, kFrance}) {
        std::map<EServerRole, int> taken;
        for (EServerRole role : {EServerRole::kSinglePlayer, EServerRole::kHost}) {
            SCOPED_TRACE(std::string(RoleName(role)) + (retagged == kGermany ? ", the taker retagged" : ", the holder retagged"));
            SetRole(role);
            CProvince& province = (*m_map)[3];
            UpdateAreasOnControllerChange(&province, &Country(kFrance), province.GetController());
            province.AssignController(&Country(kFrance));
            province.AssignOwner(&Country(kFrance));
            CVQUnit* german = AddUnit(kUnitLand, kGermany, 3, 2);
            g_combatServer->CheckUnitArrival(german, 3);
            if (role == EServerRole::kHost) {
                EXPECT_EQ(province.GetControllerId(), kFrance) << "held to the hour's end";
            }
            const auto retag = [](CVQCountry& country, int to) {
                CVQRecordEvent change(_CVQEVT_CHANGE_TAG_, country.GetID());
                change.SetI32(26, to);
                country.OnChangeTag(&change);
            };
            retag(Country(retagged), kNewTag);
            RunQueued();
            taken[role] = province.GetControllerId();
            retag(*GetCountry(kNewTag), retagged);
            Country(kGermany).DeleteUnit(german);
            DestroyAllAreas();
        }
        EXPECT_EQ(taken[EServerRole::kSinglePlayer], retagged == kGermany ? kNewTag : kGermany);
        EXPECT_EQ(taken[EServerRole::kHost], taken[EServerRole::kSinglePlayer]);
    }
    SetRole(EServerRole::kHost);
}

// A country annexed between a capture and the end of the hour's work, and after it the annexer
// taking up the annexed country's tag. Played alone the capture runs first and the annexation
// after it; a network host holds the capture, so the annexation comes first there. The held
// capture must go as the annexed country's queued events go, and what it does may not hinge on
// who takes up a freed tag later.
struct SAnnexedBeforeTheHoursEnd {
    const char* name;
    EServerRole role;
    bool takerAnnexed;  // by England: the taker (Germany), else the holder (France)
    bool tagTakenUp;  // England then takes the annexed country's tag
    enum EHolder { kTheOwner, kTheTaker, kTheAnnexer } holder;  // who holds the province at the hour's end
};

void PrintTo(const SAnnexedBeforeTheHoursEnd& c, std::ostream* out) { *out << c.name; }

class HeldCaptureAnnexationTest : public CServerWorldTest,
                                  public ::testing::WithParamInterface<SAnnexedBeforeTheHoursEnd> {};

TEST_P(HeldCaptureAnnexationTest, AHeldCaptureGoesWithAnAnnexationAsTheQueuedEventsDo) {
    const SAnnexedBeforeTheHoursEnd& c = GetParam();
    const int annexed = c.takerAnnexed ? kGermany : kFrance;
    constexpr int kProvince = 3;  // France's, between Germany's 2 and France's 4
    SetWar(kGermany, kFrance);
    SetRole(c.role);
    CProvince& province = (*m_map)[kProvince];
    UpdateAreasOnControllerChange(&province, &Country(kFrance), province.GetController());
    province.AssignController(&Country(kFrance));
    province.AssignOwner(&Country(kFrance));
    province.ResolveCapture(&Country(kGermany), &Country(kGermany));
    ASSERT_EQ(province.GetControllerId(), c.role == EServerRole::kHost ? kFrance : kGermany);

    CVQCountry& england = Country(kEngland);
    england.AnnexCountry(annexed, false, false);
    ASSERT_EQ(GetCountry(annexed), nullptr);
    if (c.tagTakenUp) {
        CVQRecordEvent change(_CVQEVT_CHANGE_TAG_, england.GetID());
        change.SetI32(26, annexed);
        england.OnChangeTag(&change);
        ASSERT_EQ(GetCountry(annexed), &england);
    }
    const int annexer = england.GetIndex();
    RunQueued();
    const int expected = c.holder == SAnnexedBeforeTheHoursEnd::kTheOwner  ? kFrance
                         : c.holder == SAnnexedBeforeTheHoursEnd::kTheTaker ? kGermany
                                                                            : annexer;
    EXPECT_EQ(province.GetControllerId(), expected);
}

// Alone, an annexed taker's provinces go back to their owners; an annexed holder's province
// held by an enemy goes to that enemy. On a host the taker's capture goes with its events; the
// holder's province, the annexer's by then, is taken only by an army at war with the annexer.
const SAnnexedBeforeTheHoursEnd kAnnexedBeforeTheHoursEnd[] = {
    {"SinglePlayerTakerAnnexed", EServerRole::kSinglePlayer, true, false, SAnnexedBeforeTheHoursEnd::kTheOwner},
    {"SinglePlayerTakerAnnexedItsTagTakenUp", EServerRole::kSinglePlayer, true, true, SAnnexedBeforeTheHoursEnd::kTheOwner},
    {"HostTakerAnnexed", EServerRole::kHost, true, false, SAnnexedBeforeTheHoursEnd::kTheOwner},
    {"HostTakerAnnexedItsTagTakenUp", EServerRole::kHost, true, true, SAnnexedBeforeTheHoursEnd::kTheOwner},
    {"SinglePlayerHolderAnnexed", EServerRole::kSinglePlayer, false, false, SAnnexedBeforeTheHoursEnd::kTheTaker},
    {"HostHolderAnnexed", EServerRole::kHost, false, false, SAnnexedBeforeTheHoursEnd::kTheAnnexer},
    {"HostHolderAnnexedItsTagTakenUp", EServerRole::kHost, false, true, SAnnexedBeforeTheHoursEnd::kTheAnnexer},
};

INSTANTIATE_TEST_SUITE_P(Cases, HeldCaptureAnnexationTest, ::testing::ValuesIn(kAnnexedBeforeTheHoursEnd),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CombatServerTest, ArrivingUnitJoinsTheBattleOfItsOwnSide) {
    SetWar(kGermany, kFrance);
    SetWar(kEngland, kGermany);
    CVQUnit* attacker = AddUnit(kUnitLand, kGermany, 3, 1);
    AddUnit(kUnitLand, kFrance, 3, 1);
    g_combatServer->CheckUnitArrival(attacker, 3);
    ASSERT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 1);
    CVQUnit* reinforcement = AddUnit(kUnitLand, kGermany, 3, 1);
    CVQUnit* allied = AddUnit(kUnitLand, kEngland, 3, 1);
    ClearPublished();
    EXPECT_EQ(g_combatServer->JoinBattleInProvince(&(*m_map)[3], reinforcement), kBattleLand);
    EXPECT_EQ(g_combatServer->JoinBattleInProvince(&(*m_map)[3], allied), kBattleLand);
    CVQCombat* battle = CProvinceFixture::Combats((*m_map)[3]).front();
    EXPECT_TRUE(battle->GetAttackers().Holds(reinforcement));
    EXPECT_TRUE(battle->GetDefenders().Holds(allied)) << "England fights Germany, the attacker";
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_ADD_UNIT_).size(), 2u);
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 1) << "no second battle starts";
}

TEST_F(CombatServerTest, EndedBattleIsDeletedFromItsProvince) {
    SetWar(kGermany, kFrance);
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 3, 1);
    CVQUnit* enemy = AddUnit(kUnitLand, kFrance, 3, 1);
    g_combatServer->CheckUnitArrival(army, 3);
    ASSERT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 1);
    // The defender is gone: the battle lacks a side and decides its winner.
    Country(kFrance).DeleteUnit(enemy);
    ClearPublished();
    g_combatServer->RemoveInvalidCombats(&Country(kGermany));
    RunQueued();
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_DELETE_).size(), 1u);
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 0);
    EXPECT_FALSE(army->IsInCombat());
}

TEST_F(CombatServerTest, RemovingAUnitFromItsBattlesIsBoundedWhenABattleKeepsIt) {
    SetWar(kGermany, kFrance);
    // A fleet still in the sea zone with ships stays in its naval battle.
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 1, 21);
    CVQUnit* enemy = AddUnit(kUnitNaval, kFrance, kSea, 1, 21);
    ++g_nextDynamicId.id;
    g_combatServer->CreateBattle(&(*m_map)[kSea], kBattleNaval, g_nextDynamicId, fleet, enemy);
    ASSERT_TRUE(fleet->IsInCombat());
    ClearPublished();
    RemoveUnitFromCombats(fleet);
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_REMOVE_UNIT_).size(), 2u) << "one battle: count + 1 attempts";
    ASSERT_TRUE(fleet->IsInCombat());
    fleet->SetLocation(4);  // in port: the battle lets it go
    ClearPublished();
    RemoveUnitFromCombats(fleet);
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_REMOVE_UNIT_).size(), 1u);
    EXPECT_FALSE(fleet->IsInCombat());
}

TEST_F(CombatServerTest, FleetStrikesAPortAtMostOnceADay) {
    SetWar(kGermany, kFrance);
    m_map->SetOwner(4, kFrance);
    CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 2);
    fleet->m_mission = std::make_unique<CMission>();
    fleet->m_mission->m_type = kMissionNavalPortStrike;
    fleet->m_mission->m_target = 4;
    fleet->m_mission->m_start = CGameDate(0, 0, 0, 1939);
    fleet->m_lastStrike = CGameDate(0, 0, 0, 1938);
    g_combatServer->CheckUnitArrival(fleet, kSea);
    ASSERT_EQ(PublishedOf(_CVQEVT_COMBAT_CREATE_).size(), 1u);
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_CREATE_)[0].I32(Rec::kCombatType), kBattlePortStrike);
    EXPECT_EQ(fleet->m_lastStrike.GetTotalHours(), Now());
    // The strike's date goes to every machine (their saves carry it), once: the strike's mark
    // without a sea zone.
    const std::vector<SPublished> stamps = PublishedOf(_CVQEVT_CONVOY_RAIDED_);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].addressee, fleet->GetID());
    EXPECT_EQ(stamps[0].I32(Rec::kIdentityValue), 0);

    // Its strike ended; 23 hours later it does not strike again, 24 hours later it does.
    CProvinceFixture::DeleteCombats();
    for (int hours : {23, 1}) {
        ClearPublished();
        AdvanceHours(hours);
        g_combatServer->CheckUnitArrival(fleet, kSea);
        EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_CREATE_).size(), hours == 23 ? 0u : 1u);
    }
}

TEST_F(CombatServerTest, StrategicBombingOfAProvinceHasNoDefender) {
    SetWar(kGermany, kFrance);
    CVQUnit* bomber = AirUnit(kGermany, 3, 2, kMissionStrategic);
    bomber->m_mission->m_target = 3;
    bomber->m_mission->m_start = CGameDate(0, 0, 0, 1939);
    g_combatServer->StartBombardment(&(*m_map)[3], bomber);
    const std::vector<SPublished> created = PublishedOf(_CVQEVT_COMBAT_CREATE_);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].I32(Rec::kCombatType), kBattleStrategic);
    EXPECT_EQ(PublishedOf(_CVQEVT_COMBAT_ADD_UNIT_).size(), 1u);
    EXPECT_FALSE(bomber->m_bombardments.IsEmpty());
}

TEST_F(CombatServerTest, BombardmentOfTroopsTakesItsKindFromTheBomber) {
    struct Case {
        const char* name;
        int kind;     // of the bomber
        int mission;  // of the bomber
        int type;
    };
    const Case cases[] = {
        {"tactical bomber over troops", kUnitAir, 10, kBattleTactical},
        {"strategic bomber over troops", kUnitAir, kMissionStrategic, kBattleStrategic},
        {"artillery on troops", kUnitLand, kMissionArtillery, kBattleArtillery},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWar(kGermany, kFrance);
        CVQUnit* troops = AddUnit(kUnitLand, kFrance, 3, 1);
        CVQUnit* bomber = AddUnit(c.kind, kGermany, 2, 2);
        bomber->m_mission = std::make_unique<CMission>();
        bomber->m_mission->m_type = c.mission;
        bomber->m_mission->m_target = 3;
        bomber->m_mission->m_start = CGameDate(0, 0, 0, 1939);
        bomber->m_mission->m_night = true;  // active at every hour: the artillery check keeps it
        ClearPublished();
        g_combatServer->StartBombardment(&(*m_map)[3], bomber);
        const std::vector<SPublished> created = PublishedOf(_CVQEVT_COMBAT_CREATE_);
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].I32(Rec::kCombatType), c.type);
        EXPECT_FALSE(bomber->m_bombardments.IsEmpty());
        Country(kGermany).DeleteUnit(bomber);
        Country(kFrance).DeleteUnit(troops);
        CProvinceFixture::DeleteCombats();
    }
}

TEST_F(CombatServerTest, TroopsUnderArtilleryFireCanStillBeBombedButNotTwiceFromTheAir) {
    SetWar(kGermany, kFrance);
    CVQUnit* troops = AddUnit(kUnitLand, kFrance, 3, 1);
    auto bomberWith = [&](int kind, int mission) {
        CVQUnit* bomber = AddUnit(kind, kGermany, 2, 2);
        bomber->m_mission = std::make_unique<CMission>();
        bomber->m_mission->m_type = mission;
        bomber->m_mission->m_target = 3;
        bomber->m_mission->m_start = CGameDate(0, 0, 0, 1939);
        return bomber;
    };
    CVQUnit* guns = bomberWith(kUnitLand, kMissionArtillery);
    g_combatServer->StartBombardment(&(*m_map)[3], guns);
    ASSERT_EQ(troops->m_bombardments.GetCount(), 1);

    CVQUnit* first = bomberWith(kUnitAir, 10);
    g_combatServer->StartBombardment(&(*m_map)[3], first);
    EXPECT_EQ(troops->m_bombardments.GetCount(), 2) << "an air attack on troops under artillery fire";

    ClearPublished();
    CVQUnit* second = bomberWith(kUnitAir, 10);
    g_combatServer->StartBombardment(&(*m_map)[3], second);
    EXPECT_TRUE(PublishedOf(_CVQEVT_COMBAT_CREATE_).empty())
        << "troops already bombed from the air are passed over";
    EXPECT_EQ(troops->m_bombardments.GetCount(), 2);
}

TEST_F(CombatServerTest, UnitWithoutDivisionsJoinsAndStartsNoBattle) {
    SetWar(kGermany, kFrance);
    AddUnit(kUnitLand, kFrance, 3, 1);
    CVQUnit* empty = AddUnit(kUnitLand, kGermany, 3, 0);
    g_combatServer->CheckUnitArrival(empty, 3);
    EXPECT_FALSE(empty->IsInCombat());
    EXPECT_EQ(CProvinceFixture::CombatCount((*m_map)[3]), 0);
}

TEST_F(CombatServerTest, AllyJoinsTheWarsOfItsAlly) {
    // England and France are allies; England is at war with Germany.
    AddAlliance({kEngland, kFrance});
    CVQWar* war = AddWar({kGermany}, {kEngland});
    BringIntoAlliesWars(kFrance, kEngland, true);
    RunQueued();
    const std::vector<SPublished> joins = PublishedOf(_CVQEVT_JOIN_WAR_);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].addressee, CVQID(kIdTypeCountry, kFrance));
    EXPECT_EQ(joins[0].ID(Rec::kWarFirst), war->GetID());
    EXPECT_EQ(joins[0].ID(Rec::kWarSecond), war->GetDefenders().GetID());
    EXPECT_TRUE(joins[0].ID(Rec::kWarThird).IsNull());
    EXPECT_EQ(joins[0].I32(Rec::kWarAttacker), kFrance);
    EXPECT_EQ(joins[0].I32(Rec::kWarDefender), kGermany);
}

TEST_F(CombatServerTest, AllyLeavesAWarWhoseOtherSideHoldsAnEnemyOfItsAlly) {
    // Germany fights England. France, Germany's ally, stands with country 4 in a war whose other
    // side is England; brought into Germany's wars, it leaves that war and joins Germany's.
    AddAlliance({kGermany, kFrance});
    CVQWar* germanWar = AddWar({kGermany}, {kEngland});
    CVQWar* otherWar = AddWar({kFrance, 4}, {kEngland});
    Country(kFrance).GetRelation(kEngland).war = 0;
    BringIntoAlliesWars(kFrance, kGermany, true);
    const std::vector<SPublished> leaves = PublishedOf(_CVQEVT_LEAVE_WAR_);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].addressee, CVQID(kIdTypeCountry, kFrance));
    EXPECT_EQ(leaves[0].ID(Rec::kLeaveWarWar), otherWar->GetID());
    RunQueued();
    const std::vector<SPublished> joins = PublishedOf(_CVQEVT_JOIN_WAR_);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].ID(Rec::kWarFirst), germanWar->GetID());
}

TEST_F(CombatServerTest, ClientDoesNotRunTheCombatServer) {
    SetRole(EServerRole::kClient);
    auto ended = std::make_unique<CVQRecordEvent>(_CVQEVT_COMBAT_ENDED_, CVQID(kIdTypeServer, kServerCombat));
    EXPECT_EQ(g_combatServer->HandleEvent(ended.get()), kEventNotHandled);
}

// Germany checks its units inside the hour's work (a country that annexed itself at the start of
// its hour has every country do so): its army standing with a French army in a French province
// meets it there. The other machines hear of the battle after that work, which fights on with the
// army out of battle: a network host starts it there too. Played alone, at once.
TEST_F(CombatServerTest, ACountrysCheckOfItsUnitsStartsItsBattlesBehindTheHoursWorkOnAHost) {
    SetWar(kGermany, kFrance);
    for (EServerRole role : {EServerRole::kSinglePlayer, EServerRole::kHost}) {
        SCOPED_TRACE(RoleName(role));
        SetRole(role);
        const bool host = role == EServerRole::kHost;
        CProvince& province = (*m_map)[3];
        UpdateAreasOnControllerChange(&province, &Country(kFrance), province.GetController());
        province.AssignController(&Country(kFrance));
        province.AssignOwner(&Country(kFrance));
        CVQUnit* german = AddUnit(kUnitLand, kGermany, 3, 2);
        CVQUnit* french = AddUnit(kUnitLand, kFrance, 3, 1);
        Country(kGermany).CheckUnits();
        EXPECT_EQ(german->IsInCombat(), !host) << "as checked";
        RunQueued();
        EXPECT_TRUE(german->IsInCombat());
        EXPECT_TRUE(french->IsInCombat());
        Country(kGermany).DeleteUnit(german);
        Country(kFrance).DeleteUnit(french);
        DestroyAllAreas();
    }
}

}  // namespace
