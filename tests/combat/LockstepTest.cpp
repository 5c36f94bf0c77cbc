// Peers fight the same battle: the host and a client run the rounds of one battle from the same
// world, the host drawing from the shared generator in between, and end with the same strengths,
// organisation, forts and dissent; no machine sends what a round computes.
#include "CombatWorld.h"

#include "core/Random.h"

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
        CProvince& province = (*m_map)[3];
        province.AddBuilding(kBuildingTypeLandFort, 5.0f);
        Country(kFrance).dissent = 0.0f;
        std::vector<CVQUnit*> units;
        if (type == kBattleAir) {
            units = {AirGroup(kGermany, 3, 4), AirGroup(kFrance, 3, 3)};
        } else {
            units = {Army(kGermany, 2, 3, 60.0f, 6.0f), Army(kGermany, 3, 2, 60.0f, 5.0f),
                     Army(kFrance, 3, 4, 60.0f, 5.0f)};
            units.back()->m_standGround = true;
        }
        std::unique_ptr<CVQCombat> made = MakeCombat(type, CVQID(kIdTypeFirstDynamic, 9000), 3);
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
            state.values.push_back(Country(kFrance).dissent);
        }
        for (const SPublished& p : Published()) state.published.push_back(p.type);
        for (const CVQID& id : ids)
            if (CVQUnit* unit = CVQUnit::Find(id); unit && !unit->m_deleted) Country(unit->m_owner).DeleteUnit(unit);
        CProvinceFixture::DeleteCombats();
        ClearPublished();
        g_scheduler.RemoveAll();
        province.AddBuilding(kBuildingTypeLandFort, -5.0f);
        return state;
    }
};

TEST_F(LockstepTest, HostAndClientComputeTheSameRounds) {
    // What a round computes and must never travel: the host's own copies would land twice.
    const int roundTypes[] = {_CVQEVT_COMBAT_SURPRISE_, _CVQEVT_COMBAT_SURPRISE_END_, _CVQEVT_COMBAT_DELETE_UNIT_,
                              _CVQEVT_COMBAT_ENDED_,    _CVQEVT_FORTRESS_DAMAGE_,     _CVQEVT_KILL_DIVISION_,
                              _CVQEVT_SET_COMBAT_EVENT_, _CVQEVT_DISSENT_,            _CVQEVT_DIVISION_LOSSES_};
    for (int type : {kBattleLand, kBattleAir}) {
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
