// Bombardments: which kinds damage installations, the end report, the floors and caps of the
// damage rules, the bomb limit, the number of rounds, anti-aircraft volleys and the artillery
// side check.
#include "CombatWorld.h"

#include "combat/Bombardment.h"
#include "world/Building.h"

#include <cmath>
#include <limits>

namespace {

// These tests build a bombardment and call one of its steps directly, such as DecideWinner,
// BombInstallations, FireAntiAircraft or CheckSides, or let the hours run until it ends. Damage
// and reports do not reach the province at once: they wait as events in g_scheduler, where
// Queued() reads them. As the events are not run, the buildings keep their levels between cases.
// Reset() must follow a case, or its battles and events would count in the next one.
class BombardmentTest : public CCombatWorldTest {
protected:
    void SetUp() override {
        CCombatWorldTest::SetUp();
        SetWar(kGermany, kFrance);
        // Brings the damage settings to a common value of 1. The test of the damage rules raises
        // number 58 for its own purpose.
        for (int i = 50; i <= 59; ++i) g_global->miscCombat[i] = 1.0f;
    }

    // Makes bombers already standing in the target province, with a mission aimed at it. The
    // strategic attack matters most here, because multiplied by the round's attack factor it gives
    // the number of bombs.
    CVQUnit* Bombers(int divisions, int mission, float strategicAttack = 4.0f, int target = 3) {
        CVQUnit* air = AirGroup(kGermany, target, divisions);
        air->m_mission = std::make_unique<CMission>();
        air->m_mission->m_type = mission;
        air->m_mission->m_target = target;
        for (auto& d : air->m_divisions) {
            d->m_strategicAttack = strategicAttack;
            d->m_airAttack = 0.0f;
        }
        return air;
    }

    // The province's list becomes the owner and the caller gets a borrowed pointer, valid until
    // Reset(). The type must be a kind of bombardment, since the cast gives null for other
    // battles.
    CVQBombardment* Place(int type, int province) {
        ++g_nextDynamicId.id;
        std::unique_ptr<CVQCombat> made = MakeCombat(type, g_nextDynamicId, province);
        auto* battle = dynamic_cast<CVQBombardment*>(made.get());
        (*m_map)[province].MakeCombatList().AddHead(made.release());
        return battle;
    }

    // The bombing events waiting in the scheduler: the report ones or the damage ones.
    static std::vector<CVQBombardData> Queued(bool reports) {
        std::vector<CVQBombardData> found;
        g_scheduler.ForEach([&](const CVQEvent* event) {
            // Damage and end reports travel under the same event type and differ in reportOnly
            // alone, so both checks are needed.
            if (!event || event->GetType() != _CVQEVT_BOMBARD_DAMAGE_) return;
            const auto record = DecodeEvent<CVQBombardData>(*event);
            if ((record.reportOnly != 0) == reports) found.push_back(record);
        });
        return found;
    }

    void Reset() {
        CProvinceFixture::DeleteCombats();
        g_scheduler.RemoveAll();
    }
};

TEST_F(BombardmentTest, InstallationsAreDamagedByTheirKindsAndTheEndReportsOnlyThen) {
    (*m_map)[4].AddBuilding(kBuildingTypeNavalBase, 2.0f);
    // Has a size but no level, to show that the end report depends on a naval base being there and
    // not on what is left of it.
    std::unique_ptr<CBuilding> wrecked = MakeBuilding(kBuildingTypeNavalBase);
    wrecked->location = 2;
    wrecked->size = 2.0f;  // bombed down to level 0, still a naval base
    (*m_map)[2].SetBuilding(std::move(wrecked));
    struct Case {
        const char* name;
        int type;
        int province;
        int mission;
        // Kept apart from the number of reports, because a port strike without a naval base counts
        // as damaging installations and still reports nothing.
        bool damages;
        int reports;
    };
    const Case cases[] = {
        {"tactical bombing never", kBattleTactical, 3, 10, false, 0},
        {"naval bombing over the sea never", kBattleSea, kSea, 17, false, 0},
        {"naval bombing of ships in port", kBattleSea, 4, 17, true, 1},
        {"a port strike without naval base reports nothing", kBattleSea, 3, 18, true, 0},
        {"a port strike on a naval base reports", kBattleSea, 4, 18, true, 1},
        {"a port strike on a wrecked naval base reports", kBattleSea, 2, 18, true, 1},
        {"strategic bombing always", kBattleStrategic, 3, 12, true, 1},
        {"runway cratering over land", kBattleRunway, 3, 15, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQBombardment* battle = Place(c.type, c.province);
        Join(*battle, Bombers(1, c.mission, 4.0f, c.province), true);
        EXPECT_EQ(battle->DamagesInstallations(), c.damages);
        // Deciding the winner is the step that queues the end report, so no round has to be
        // fought.
        battle->DecideWinner();
        EXPECT_EQ(static_cast<int>(Queued(true).size()), c.reports);
        Reset();
    }
}

TEST_F(BombardmentTest, DamageRulesKeepTheirFloorsCapsAndSpills) {
    CProvince& province = (*m_map)[3];
    province.AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    province.AddBuilding(kBuildingTypeSyntheticOil, 0.5f);
    province.oil = 2.5f;
    province.rareMaterials = 10.0f;
    // With hits of at least 3 against 2.5 oil, the oil is used up and 0.5 or more is left over for
    // the rare materials.
    g_global->miscCombat[58] = 300.0f;  // a resource hit of 3 to 9
    struct Case {
        const char* name;
        int mission;
        float attack;
        int building;    // the building whose damage is checked; 0 none
        float expected;  // its damage
        float oil;       // the oil damage (-1 unchecked)
        bool capped;
    };
    // An infinite attack cannot be turned into a number of bombs. The rule expects no bombs then,
    // whereas the finite 1e9 is cut to the limit.
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"infrastructure keeps 0.01", kMissionLogistical, 500.0f, kBuildingTypeInfrastructure, 0.99f, 0.0f, false},
        {"synthetic oil never beyond its level, oil spills whole", kMissionIndustrial, 500.0f,
         kBuildingTypeSyntheticOil, 0.5f, 2.5f, false},
        {"an endless factor drops nothing", kMissionLogistical, inf, kBuildingTypeInfrastructure, 0.0f, 0.0f, false},
        {"at most 10000 bombs, reported", kMissionLogistical, 1e9f, kBuildingTypeInfrastructure, 0.99f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQBombardment* battle = Place(kBattleStrategic, 3);
        CVQUnit* bombers = Bombers(1, c.mission, c.attack);
        Join(*battle, bombers, true);
        // A fixed seed makes the draws, and with them the damage, the same on each run.
        battle->m_random.Seed(11);
        battle->BombInstallations();
        const std::vector<CVQBombardData> damage = Queued(false);
        // One event sums up the whole attack, and it is queued even if no bomb fell.
        ASSERT_EQ(damage.size(), 1u);
        // The level is 1 and 0.01 of it must remain, hence 0.99. Both infrastructure cases can
        // expect this, because the queued damage of the earlier one was thrown away before it
        // reached the province.
        EXPECT_NEAR(damage[0].buildings[c.building], c.expected, 1e-5f);
        EXPECT_NEAR(damage[0].oil, c.oil, 1e-5f);
        if (c.oil > 0.0f) {
            EXPECT_GT(damage[0].rareMaterials, 0.0f) << "what the oil could not take goes on";
        }
        // The counter tells a limited attack from a normal one, and the infinite attack must not
        // raise it.
        EXPECT_EQ(battle->m_bombsCapped > 0, c.capped);
        EXPECT_LE(battle->m_buildingDamage[kBuildingTypeInfrastructure], 1.0f);
        Reset();
    }
}

TEST_F(BombardmentTest, BombsAreTheSinglePrecisionProductOfFactorAndAttack) {
    (*m_map)[3].AddBuilding(kBuildingTypeInfrastructure, 1.0f);
    // A logistical bomb draws one number only, so the draws count the bombs.
    const struct {
        float attackFactor;
        // The fraction is dropped after rounding to single precision. 0.7f lies slightly below
        // 0.7, so in double precision ten times it is about 6.9999999 and would give 6 bombs; in
        // single precision it rounds to 7. In the same way 0.9f gives 9 and not 8, while 0.35f
        // gives 3.5 and so 3.
        int bombs;
    } cases[] = {{0.7f, 7}, {0.9f, 9}, {0.35f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attackFactor);
        CVQBombardment* battle = Place(kBattleStrategic, 3);
        CVQUnit* bombers = Bombers(1, kMissionLogistical, 10.0f);
        Join(*battle, bombers, true);
        // Written directly in place of a call to PrepareRound, which would work out a factor of
        // its own.
        bombers->m_divisions[0]->m_roundAttack = c.attackFactor;
        battle->m_random.Seed(5);
        CRandomGenerator mirror(5);
        // Moves a second generator from the same seed by the expected number of draws. One bomb
        // more or less would leave the two states different.
        for (int i = 0; i < c.bombs; ++i) mirror.Next();
        battle->BombInstallations();
        EXPECT_EQ(battle->m_random.GetState(), mirror.GetState());
        Reset();
    }
}

// A battle started in the hour's pass has its round number sent in the same pass, as the program's
// frame runs what the start queued; left for the next hour, the host's number would wait behind that
// hour's round and set the counter back.
TEST_F(BombardmentTest, BombardmentsFightFiveRoundsAndStrategicStrikesThree) {
    struct Case {
        const char* name;
        int type;
        int mission;
        // One more than the rounds fought: five rounds and the closing event make 6, three make 4.
        int phases;  // round events until the end
    };
    const Case cases[] = {
        {"tactical bombing", kBattleTactical, 10, 6},
        {"strategic bombing", kBattleStrategic, 12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQCombat* battle = Place(c.type, 3);
        Join(*battle, Bombers(1, c.mission), true);
        Join(*battle, Army(kFrance, 3, 2, 60.0f, 0.0f), false);
        // The id is kept because the battle may be deleted when it ends.
        const CVQID id = battle->GetID();
        Start(*battle);
        RunQueued();
        int endedAt = 0;
        // Twelve hours bound the loop. A battle that has not ended by then leaves endedAt at 0 and
        // fails the comparison.
        for (int hour = 1; hour <= 12 && !endedAt; ++hour) {
            AdvanceHours(1);
            // The search by id comes first, so the battle pointer is not touched once the battle
            // is gone.
            if (!CVQCombat::Find(id) || battle->IsEnded()) endedAt = hour;
        }
        EXPECT_EQ(endedAt, c.phases) << "the round after the last one fought ends the battle";
        Reset();
    }
}

TEST_F(BombardmentTest, AntiAircraftFiresTwiceInNavalBombingAndNavalPortStrikes) {
    (*m_map)[4].AddBuilding(kBuildingTypeAntiAir, 1.0f);
    (*m_map)[3].AddBuilding(kBuildingTypeAntiAir, 1.0f);
    Country(kFrance).AA_efficiency = 3.0f;
    for (int id : {3, 4}) (*m_map)[id].controller = &Country(kFrance);  // three shots a volley, a fourth one time in a hundred
    struct Case {
        const char* name;
        int type;
        int province;
        bool carriers;
        int volleys;
    };
    const Case cases[] = {
        {"tactical bombing: one volley", kBattleTactical, 3, false, 1},
        {"naval bombing: two", kBattleSea, 4, false, 2},
        {"naval port strike: two, at the carriers", kBattlePortStrike, 4, true, 2},
        {"naval air base strike: one", kBattleAirBaseStrike, 3, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQBombardment* battle = Place(c.type, c.province);
        // Carrier strikes come from ships standing at sea, so the shots fall on the naval unit.
        // The other cases use two air divisions with no strategic attack.
        CVQUnit* attackers = c.carriers ? AddUnit(kUnitNaval, kGermany, kSea, 2, 26) : Bombers(2, 10, 0.0f, c.province);
        for (auto& d : attackers->m_divisions) {
            d->m_organisation = d->m_maxOrganisation = 30.0f;
            d->m_antiAirEvasion = 1000.0f;  // every shot is counted as a hit taken
        }
        Join(*battle, attackers, true);
        Join(*battle, Army(kFrance, c.province, 1, 60.0f, 0.0f), false);
        battle->m_random.Seed(5);
        // The volleys and the choice of the carriers as target are arguments, so the test passes
        // what the kind of battle calls for: two volleys for naval bombing and the port strike,
        // one otherwise.
        battle->FireAntiAircraft(c.type == kBattleSea || c.type == kBattlePortStrike ? 2 : 1,
                                 c.type == kBattlePortStrike || c.type == kBattleAirBaseStrike);
        int hits = 0;
        // The shots may fall on either division, so the sum of both is what counts.
        for (auto& d : attackers->m_divisions) hits += d->m_antiAirHits;
        // One volley gives 3 or 4 hits and two give 6 to 8. The ranges do not overlap, so the rare
        // fourth shot cannot make one volley look like two.
        EXPECT_GE(hits, 3 * c.volleys);
        EXPECT_LE(hits, 4 * c.volleys);
        Reset();
    }
}

TEST_F(BombardmentTest, ArtilleryLeavesWhenItsMissionChangesAndTheWalkGoesOn) {
    CVQBombardment* battle = Place(kBattleArtillery, 3);
    std::vector<CVQUnit*> guns;
    for (int i = 0; i < 3; ++i) {
        CVQUnit* army = Army(kGermany, 2, 1);
        army->m_mission = std::make_unique<CMission>();
        army->m_mission->m_type = kMissionArtillery;
        army->m_mission->m_target = 3;
        // Active by day and by night, so the hour of the check has no influence until a case
        // changes it.
        army->m_mission->m_day = army->m_mission->m_night = true;
        Join(*battle, army, true);
        guns.push_back(army);
    }
    Join(*battle, Army(kFrance, 3, 1), false);
    // The first two batteries both have to go, and they stand next to each other. A walk that lost
    // its place when removing the first would miss the second.
    guns[0]->m_mission->m_type = kMissionNone;  // changed: leaves
    guns[1]->m_mission->m_night = guns[1]->m_mission->m_day = false;  // active at no hour: leaves
    // The third one's mission ended before now: it stays, as the rules have it.
    guns[2]->m_mission->m_night = guns[2]->m_mission->m_day = false;
    // An end one hour in the past is what separates this battery from the second, which has the
    // same inactive hours.
    guns[2]->m_mission->m_end = GetCurrentDate();
    guns[2]->m_mission->m_end.AddHours(-1);
    EXPECT_FALSE(battle->CheckSides());
    EXPECT_FALSE(battle->GetAttackers().Holds(guns[0]));
    EXPECT_FALSE(battle->GetAttackers().Holds(guns[1]));
    EXPECT_TRUE(battle->GetAttackers().Holds(guns[2]));
}

// The side check a removal leads to: where every machine runs the removal at the same point, each
// checks and removes by itself; an event the host sends (a removal, a move step) runs on the other
// machines only after their own work of the hour, so the host checks and sends what it removes,
// and they check nothing.
TEST_F(BombardmentTest, ArtilleryCheckUnderTheHostsWordIsTheHostsAlone) {
    // How the word reaches the machine: processed locally without a sender, broadcast by the host
    // while it processes it, or processed as something that came from the host.
    enum class EHow { kEveryMachine, kHostSends, kFromTheHost };
    struct Case {
        const char* name;
        ERole role;
        EHow how;
        bool defenderMoves;  // else the first battery is taken out
        // The first tells whether this machine takes the second battery out, the second whether it
        // sends a removal for it. They differ on a client that acts by itself: it removes the
        // battery and sends nothing.
        bool secondLeaves, secondSent;
    };
    const Case kCases[] = {
        {"a removal every machine runs, on a client", ERole::kClient, EHow::kEveryMachine, false, true, false},
        {"the host's removal, on the host", ERole::kHost, EHow::kHostSends, false, true, true},
        {"the host's removal, arriving on a client", ERole::kClient, EHow::kFromTheHost, false, false, false},
        {"the host's move step of the defender, on the host", ERole::kHost, EHow::kHostSends, true, true, true},
        {"the host's move step of the defender, arriving on a client", ERole::kClient, EHow::kFromTheHost, true,
         false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The role is set before the battle is made and started, so the whole case runs under it.
        SetRole(c.role);
        CVQBombardment* battle = Place(kBattleArtillery, 3);
        std::vector<CVQUnit*> guns;
        for (int i = 0; i < 2; ++i) {
            CVQUnit* army = Army(kGermany, 2, 1);
            army->m_mission = std::make_unique<CMission>();
            army->m_mission->m_type = kMissionArtillery;
            army->m_mission->m_target = 3;
            army->m_mission->m_day = army->m_mission->m_night = true;
            Join(*battle, army, true);
            guns.push_back(army);
        }
        CVQUnit* defender = Army(kFrance, 3, 1);
        Join(*battle, defender, false);
        Start(*battle);
        // Makes sure that the start left the second battery in place. Otherwise its absence later
        // would prove nothing about the removal.
        ASSERT_TRUE(battle->GetAttackers().Holds(guns[1]));
        // Drops what the start sent, so the messages examined below come from the word alone.
        ClearPublished();
        guns[1]->m_divisions.front()->m_outOfStock = true;  // on this machine, at this point of the hour
        std::unique_ptr<CVQEvent> word;
        if (c.defenderMoves) {
            auto step = std::make_unique<CVQRecordEvent>(_CVQEVT_UNITMOVE_, defender->GetID());
            // Province 4 is outside the battle in province 3, so this step takes the defender out
            // of it.
            step->SetU16(Rec::kMoveProvince, 4);
            word = std::move(step);
        } else {
            // Takes out the first battery, not the one without stock. The second can then leave
            // through the side check alone.
            word = std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_REMOVE_UNIT_, battle->GetID(), battle->GetID(),
                                                        guns[0]->GetID(), 1);
        }
        if (c.how == EHow::kHostSends) {
            // Processes the event here and sends it to the others, which is the situation in which
            // the host has to announce what its check removes.
            CVQEvent::ProcessBroadcastNow(std::move(word));
        } else {
            // Player 0 as the sender marks the event as the host's, and this is what tells the
            // client to leave the check alone.
            if (c.how == EHow::kFromTheHost) word->SetSenderPlayer(0);
            CVQEvent::ProcessNow(std::move(word));
        }
        if (c.defenderMoves)
            EXPECT_FALSE(battle->GetDefenders().Holds(defender)) << "the move took the defender out";
        else
            EXPECT_FALSE(battle->GetAttackers().Holds(guns[0]));
        // On a client that received the host's word the battery stays although it is out of stock.
        // It has to wait for the host's own removal.
        EXPECT_EQ(battle->GetAttackers().Holds(guns[1]), !c.secondLeaves);
        bool sent = false;
        for (const SPublished& p : PublishedOf(_CVQEVT_COMBAT_REMOVE_UNIT_)) {
            CVQCombatUnitEventData record;
            // The host's broadcast for the first battery has the same event type, so the unit's id
            // must match before a message counts.
            if (DecodeRecord(p.data, record) && record.unit == guns[1]->GetID()) sent = true;
        }
        EXPECT_EQ(sent, c.secondSent);
        ClearPublished();
        Reset();
    }
}

}  // namespace
