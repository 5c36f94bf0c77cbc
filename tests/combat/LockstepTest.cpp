// Peers fight the same battle (land, air, naval, a bombing of a port): the host and a client run the rounds of one battle from the same
// world, the host drawing from the shared generator in between, and end with the same strengths,
// organisation, forts and dissent; no machine sends what a round computes.
#include "CombatWorld.h"

#include "combat/NavalCombat.h"
#include "core/Random.h"
#include "world/Building.h"

#include <algorithm>

namespace {

struct SState {
    std::vector<float> values;  // per hour: every division's strength and organisation, fort, dissent
    std::vector<int> published;  // the types this machine sent
    int rounds = 0;
    float leastStrength = 100.0f;
    bool ended = false;
    friend bool operator==(const SState&, const SState&) = default;
};

class LockstepTest : public CCombatWorldTest {
protected:
    SState Fight(ERole role, int type, bool hostDraws) {
        SetRole(role);
        SetWar(kGermany, kFrance);
        SetIDGenerator(CVQID(), 0);
        g_global->miscCombat[92] = 99.0f;  // no retreat decision in this fight
        g_global->miscCombat[93] = 99.0f;
        g_global->miscCombat[130] = 0.01f;
        g_global->miscCombat[109] = 1.0f;
        const int where = type == kBattleNaval ? kSea : type == kBattleSea ? 4 : 3;
        CProvince& province = (*m_map)[where];
        province.AddBuilding(kBuildingTypeLandFort, 5.0f);
        Country(kFrance).dissent = 0.0f;
        std::vector<CVQUnit*> units;
        if (type == kBattleAir) {
            units = {AirGroup(kGermany, 3, 4), AirGroup(kFrance, 3, 3)};
        } else if (type == kBattleNaval) {
            g_global->miscCombat[86] = g_global->miscCombat[87] = 1.0f;
            for (int owner : {kGermany, kFrance}) {
                CVQUnit* fleet = AddUnit(kUnitNaval, owner, kSea, 3, 21);
                for (auto& d : fleet->m_divisions) {
                    d->m_organisation = d->m_maxOrganisation = 60.0f;
                    d->m_distance = 1.5f;
                    d->m_surfaceDetection = 10.0f;
                    d->m_visibility = 60.0f;
                    d->m_seaAttack = 4.0f;
                    d->m_seaDefence = 2.0f;
                }
                units.push_back(fleet);
            }
        } else if (type == kBattleSea) {
            // Bombers over a port: two anti-aircraft volleys every round, from the battle's draws.
            province.AddBuilding(kBuildingTypeAntiAir, 2.0f);
            province.AddBuilding(kBuildingTypeNavalBase, 3.0f);
            province.controller = province.owner;
            // Without a mission, so that the host's combat server starts nothing of its own.
            CVQUnit* bombers = AirGroup(kGermany, 2, 3);
            for (auto& d : bombers->m_divisions) {
                d->m_strategicAttack = 3.0f;
                d->m_softAttack = 3.0f;
            }
            g_global->miscCombat[50] = 1.0f;
            g_global->miscCombat[80] = g_global->miscCombat[81] = 1.0f;
            g_global->miscCombat[120] = g_global->miscCombat[122] = g_global->miscCombat[123] = 1.0f;
            units = {bombers, Army(kFrance, where, 2, 60.0f, 0.0f)};
        } else {
            units = {Army(kGermany, 2, 3, 60.0f, 6.0f), Army(kGermany, 3, 2, 60.0f, 5.0f),
                     Army(kFrance, 3, 4, 60.0f, 5.0f)};
            units.back()->m_standGround = true;
        }
        std::unique_ptr<CVQCombat> made = MakeCombat(type, CVQID(kIdTypeFirstDynamic, 9000), where);
        CVQCombat* battle = made.get();
        province.MakeCombatList().AddHead(made.release());
        std::vector<CVQID> ids;
        for (CVQUnit* unit : units) {
            ids.push_back(unit->GetID());
            Join(*battle, unit, unit->m_owner == kGermany);
        }
        Start(*battle);
        ClearPublished();
        SState state;
        for (int hour = 0; hour < 24; ++hour) {
            if (hostDraws && role == ERole::kHost)
                for (int i = 0; i < 7; ++i) VQRand();
            for (const SPublished& p : Published()) state.published.push_back(p.type);
            ClearPublished();
            AdvanceHours(1);
            // The host deletes an ended battle at once; the client waits for the host's word.
            if (CVQCombat::Find(CVQID(kIdTypeFirstDynamic, 9000)) != battle || battle->IsEnded()) {
                state.ended = true;
                break;
            }
            state.rounds = battle->GetRound();
            for (const CVQID& id : ids) {
                const CVQUnit* unit = CVQUnit::Find(id);
                if (!unit || unit->m_deleted) {
                    state.values.push_back(-1.0f);  // destroyed
                    continue;
                }
                for (const auto& d : unit->m_divisions) {
                    state.values.push_back(d->m_strength);
                    state.leastStrength = std::min(state.leastStrength, d->m_strength);
                    state.values.push_back(d->m_organisation);
                }
            }
            state.values.push_back(province.GetBuilding(kBuildingTypeLandFort).currentSize);
            state.values.push_back(province.GetBuilding(kBuildingTypeNavalBase).currentSize);
            if (const auto* naval = dynamic_cast<const CVQNavalCombat*>(battle)) state.values.push_back(naval->m_distance);
            state.values.push_back(Country(kFrance).dissent);
        }
        for (const SPublished& p : Published()) state.published.push_back(p.type);
        for (const CVQID& id : ids)
            if (CVQUnit* unit = CVQUnit::Find(id); unit && !unit->m_deleted) Country(unit->m_owner).DeleteUnit(unit);
        CProvinceFixture::DeleteCombats();
        ClearPublished();
        g_scheduler.RemoveAll();
        province.AddBuilding(kBuildingTypeLandFort, -5.0f);
        province.AddBuilding(kBuildingTypeAntiAir, -province.GetBuilding(kBuildingTypeAntiAir).size);
        province.AddBuilding(kBuildingTypeNavalBase, -province.GetBuilding(kBuildingTypeNavalBase).size);
        return state;
    }
};

TEST_F(LockstepTest, HostAndClientComputeTheSameRounds) {
    // What a round computes and must never travel: the host's own copies would land twice.
    const int roundTypes[] = {_CVQEVT_COMBAT_SURPRISE_, _CVQEVT_COMBAT_SURPRISE_END_, _CVQEVT_COMBAT_DELETE_UNIT_,
                              _CVQEVT_COMBAT_ENDED_,    _CVQEVT_FORTRESS_DAMAGE_,     _CVQEVT_KILL_DIVISION_,
                              _CVQEVT_SET_COMBAT_EVENT_, _CVQEVT_DISSENT_,            _CVQEVT_DIVISION_LOSSES_,
                              _CVQEVT_COMBAT_DETECT_DIVISION_, _CVQEVT_COMBAT_UNDETECT_DIVISION_,
                              _CVQEVT_SET_LAST_TARGET_, _CVQEVT_NAVAL_COMBAT_STAT_, _CVQEVT_BOMBARD_DAMAGE_};
    for (int type : {kBattleSea, kBattleLand, kBattleAir, kBattleNaval}) {
        SCOPED_TRACE(type);
        const SState host = Fight(ERole::kHost, type, true);
        const SState client = Fight(ERole::kClient, type, false);
        ASSERT_FALSE(host.values.empty());
        EXPECT_EQ(host.values, client.values);
        EXPECT_EQ(host.rounds, client.rounds);
        EXPECT_TRUE(client.published.empty()) << "a client sends nothing of a round";
        for (int sent : host.published)
            for (int roundType : roundTypes) EXPECT_NE(sent, roundType);
        EXPECT_LT(host.leastStrength, 100.0f) << "the fight took losses";
        const SState quiet = Fight(ERole::kHost, type, false);
        EXPECT_EQ(quiet.values, host.values) << "the shared generator's draws change nothing";
    }
}

}  // namespace
