// Peers fight the same battle (land, air, naval, a bombing of a port, a carrier strike, a shelling): the host and a client run the rounds of one battle from the same
// world, the host drawing from the shared generator in between and deciding retreats, and the
// client getting the host's batches over the wire hour by hour; both end with the same strengths,
// organisation, forts and dissent, hour by hour; no machine sends what a round computes.
#include "CombatWorld.h"

#include "combat/NavalCombat.h"
#include "core/Random.h"
#include "events/net/NetEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionTemplate.h"
#include "platform/NetTransportMemory.h"
#include "world/Building.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <type_traits>

namespace {

// The packets of one flush, one per game hour.
using LockstepBatches = std::vector<std::vector<std::vector<uint8_t>>>;

struct SState {
    std::vector<float> values;  // per hour: every division's strength and organisation, fort, dissent
    std::vector<int> published;  // the types this machine sent
    LockstepBatches batches;     // what the host sent, hour by hour
    int rounds = 0;
    float leastStrength = 100.0f;
    bool ended = false;
    int lastRound = -1;  // after the host's last batch; -1 when the battle is gone
    int unitsInBattle = 0;  // the fighting units that still list a battle, at the end
    int historyOpen = -1;   // the battle's record in the history is still open; -1 without a record
    int historyWinner = -2;  // the closed record's winner: 1 attackers, 0 defenders, -1 a draw; -2 none
    std::vector<float> inflicted;  // the losses each country is credited with inflicting, at the end
    friend bool operator==(const SState&, const SState&) = default;
};

class LockstepTest : public CCombatWorldTest {
protected:
    void TearDown() override {
        m_peer.LeaveNetworkGame();  // before the wire its transport runs on
        CCombatWorldTest::TearDown();
    }

    // The client's end of a wire whose host end the test drives.
    void ConnectClient() {
        m_hostEnd = m_wire.MakeTransport();
        ASSERT_TRUE(m_hostEnd->StartHost(0, 4));
        m_peer.SetTransportFactory([this] { return m_wire.MakeTransport(); });
        ConnectToHost("127.0.0.1", m_hostEnd->GetPort());
        m_peer.m_networkGame = 1;
        while (m_hostEnd->Receive()) {
        }
        m_peer.PumpNetwork();
    }

    // A fight's units that are still there, its battles, the published packets and every queued
    // event go, so the next machine's run starts from the same world.
    void EndFight(const std::vector<CVQID>& ids) {
        for (const CVQID& id : ids)
            if (CVQUnit* unit = CVQUnit::Find(id); unit && !unit->m_deleted) Country(unit->m_owner).DeleteUnit(unit);
        CProvinceFixture::DeleteCombats();
        ClearPublished();
        g_scheduler.RemoveAll();
    }

    // What the host's flush at the end of this hour sends, packet by packet; then sent.
    static std::vector<std::vector<uint8_t>> TakeBatch() {
        std::vector<std::vector<uint8_t>> batch;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            node->value->StampDate(GetCurrentDate());
            const std::span<const uint8_t> packet = node->value->GetPacket();
            batch.emplace_back(packet.begin(), packet.end());
        }
        g_scheduler.FlushOutgoing();
        return batch;
    }

    // The client's hour: its date step, the host's batch of that hour off the wire, then
    // whatever is due.
    void ClientHour(const std::vector<std::vector<uint8_t>>& batch) {
        CGameDate date = GetCurrentDate();
        date.AddHours(1);
        g_gameClock->SetDate(date);
        for (const auto& packet : batch) {
            std::vector<uint8_t> message{kNetMessageEvent};
            message.insert(message.end(), packet.begin(), packet.end());
            m_hostEnd->Broadcast(message, 0);
        }
        m_peer.PumpNetwork();
        g_scheduler.RunAllDue();
    }

    // hostBatches: empty on the host, which records what it sends; the host's batches on the client.
    // What the host decides between two rounds, at the hour `decideAt`.
    enum class EDecision { kNone, kRemoveUnit, kEndInvalid, kRemoveWhileGunsShort, kDiscardDefender };
    SState Fight(ERole role, int type, bool hostDraws, const LockstepBatches& hostBatches = {},
                 EDecision decision = EDecision::kNone, int decideAt = -1) {
        // Every fight starts at the same hour: night and day decide a sea fight's positions.
        if (!m_fightStart) m_fightStart = GetCurrentDate();
        g_gameClock->SetDate(*m_fightStart);
        // Nor does the battle history: each fight's battle has the same identity.
        if (const CRecordedBattle* record = m_history.FindBattle(CVQID(kIdTypeFirstDynamic, 9000)))
            m_history.RemoveBattle(record);
        SetRole(role);
        if (role == ERole::kClient) ConnectClient();
        SetWar(kGermany, kFrance);
        SetIDGenerator(CVQID(), 0);
        std::fill(&g_global->losses[0][0][0], &g_global->losses[0][0][0] + sizeof g_global->losses / sizeof(float), 0.0f);
        g_global->miscCombat[130] = 0.01f;
        g_global->miscCombat[109] = 1.0f;
        const int where = type == kBattleNaval ? kSea : type == kBattleSea || type == kBattlePortStrike ? 4 : 3;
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
        } else if (type == kBattlePortStrike) {
            // Carriers strike the port from its sea zone, without anti-aircraft fire.
            province.AddBuilding(kBuildingTypeNavalBase, 3.0f);
            g_global->miscCombat[50] = 1.0f;
            CVQUnit* carriers = AddUnit(kUnitNaval, kGermany, kSea, 2, 26);
            for (auto& d : carriers->m_divisions) {
                d->m_organisation = d->m_maxOrganisation = 30.0f;
                d->m_airAttack = 3.0f;
            }
            units = {carriers, Army(kFrance, where, 2, 60.0f, 0.0f)};
        } else if (type == kBattleArtillery) {
            // Two batteries shell the province from next door, by day and by night.
            for (int i = 0; i < 2; ++i) {
                CVQUnit* guns = Army(kGermany, 2, 2, 60.0f, 0.0f);
                for (auto& d : guns->m_divisions) d->m_artilleryBombardment = 2.0f;
                guns->m_mission = std::make_unique<CMission>();
                guns->m_mission->m_type = kMissionArtillery;
                guns->m_mission->m_target = where;
                guns->m_mission->m_day = guns->m_mission->m_night = true;
                units.push_back(guns);
            }
            units.push_back(Army(kFrance, where, 2, 60.0f, 0.0f));
        } else if (decision == EDecision::kDiscardDefender) {
            // An English army first on the attacking side, under a German commander; the French
            // defenders are motorised, whose losses the tables count without a division model.
            CVQUnit* english = Army(kEngland, 2, 2, 60.0f, 5.0f);
            CVQUnit* german = Army(kGermany, 3, 2, 60.0f, 5.0f);
            english->GetDefaultLeader().m_rank = 3;
            german->GetDefaultLeader().m_rank = 1;
            CVQUnit* french = AddUnit(kUnitLand, kFrance, 3, 2, DivisionTypeFromText("motorized"));
            for (auto& d : french->m_divisions) {
                d->m_organisation = d->m_maxOrganisation = 60.0f;
                d->m_defensiveness = d->m_toughness = 4.0f;
            }
            units = {english, german, french};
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
            Join(*battle, unit, unit->m_owner != kFrance);  // France defends
        }
        Start(*battle);
        g_scheduler.RunAllDue();  // what the start queued goes out with the start, before any round
        ClearPublished();
        SState state;
        for (int hour = 0; hour < 24; ++hour) {
            if (hostDraws && role == ERole::kHost)
                for (int i = 0; i < 7; ++i) VQRand();
            for (const SPublished& p : Published()) state.published.push_back(p.type);
            ClearPublished();
            if (role == ERole::kClient) {
                ClientHour(static_cast<size_t>(hour) < hostBatches.size() ? hostBatches[static_cast<size_t>(hour)]
                                                                          : std::vector<std::vector<uint8_t>>{});
            } else {
                AdvanceHours(1);
                // A decision outside any round, such as a move order taking a unit away.
                if (hour == decideAt && !battle->IsEnded()) {
                    CVQUnit* unit = CVQUnit::Find(ids.front());
                    if (decision == EDecision::kRemoveUnit && unit && battle->GetAttackers().Holds(unit))
                        PostCombatRemoveUnit(battle, unit, 1);
                    // The second battery is short of stock at that moment of the host's hour only:
                    // the hour's supply refills it before the client hears of the removal.
                    if (decision == EDecision::kRemoveWhileGunsShort && unit && battle->GetAttackers().Holds(unit)) {
                        CDivision& shell = *CVQUnit::Find(ids.at(1))->m_divisions.front();
                        shell.m_outOfStock = true;
                        PostCombatRemoveUnit(battle, unit, 1);
                        shell.m_outOfStock = false;
                    }
                    // The combat server's end of a battle it found without both sides.
                    if (decision == EDecision::kEndInvalid) battle->DecideWinner();
                    // The defenders' retreat finds nowhere to go: their last unit is lost.
                    CVQUnit* defender = CVQUnit::Find(ids.back());
                    if (decision == EDecision::kDiscardDefender && defender && battle->GetDefenders().Holds(defender))
                        battle->GetDefenders().DiscardUnit(defender);
                    g_scheduler.RunAllDue();
                }
                for (const SPublished& p : Published()) state.published.push_back(p.type);
                state.batches.push_back(TakeBatch());
            }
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
        // Both machines leave the fight having applied the host's last word.
        if (role == ERole::kHost && !state.ended) {
            AdvanceHours(1);
            state.batches.push_back(TakeBatch());
        } else if (role == ERole::kClient && !state.ended && hostBatches.size() > 24) {
            ClientHour(hostBatches[24]);
        }
        state.lastRound = battle && CVQCombat::Find(CVQID(kIdTypeFirstDynamic, 9000)) == battle ? battle->GetRound() : -1;
        for (const CVQID& id : ids)
            if (const CVQUnit* unit = CVQUnit::Find(id); unit && !unit->m_deleted && unit->IsInCombat()) ++state.unitsInBattle;
        if (const CRecordedBattle* record = m_history.FindBattle(CVQID(kIdTypeFirstDynamic, 9000)))
            state.historyOpen = record->stillActive ? 1 : 0;
        if (const CRecordedBattle* record = m_history.FindBattle(CVQID(kIdTypeFirstDynamic, 9000)); record && !record->stillActive)
            state.historyWinner = record->attackers.winner ? 1 : record->defenders.winner ? 0 : -1;
        for (int country : {kEngland, kFrance, kGermany})
            state.inflicted.insert(state.inflicted.end(), std::begin(g_global->losses[0][country]),
                                   std::end(g_global->losses[0][country]));
        EndFight(ids);
        province.AddBuilding(kBuildingTypeLandFort, -5.0f);
        province.AddBuilding(kBuildingTypeAntiAir, -province.GetBuilding(kBuildingTypeAntiAir).size);
        province.AddBuilding(kBuildingTypeNavalBase, -province.GetBuilding(kBuildingTypeNavalBase).size);
        if (role == ERole::kClient) m_peer.LeaveNetworkGame();
        return state;
    }

    // German armies attack French-held province 4 while a German fleet in the sea beside it
    // shells the coast on a mission that ends after the second hour. Every hour each machine runs
    // the fleet's hour (whose mission step is the host's), then the hour's round. Per hour: the
    // fleet's mission and every division's strength and organisation.
    std::vector<float> FightBesideAShellingFleet(ERole role, LockstepBatches& batches) {
        if (!m_fightStart) m_fightStart = GetCurrentDate();
        g_gameClock->SetDate(*m_fightStart);
        SetRole(role);
        if (role == ERole::kClient) ConnectClient();
        SetWar(kGermany, kFrance);
        SetIDGenerator(CVQID(), 0);
        g_global->miscCombat[9] = 0.2f;
        g_global->miscCombat[10] = 0.6f;
        CVQUnit* fleet = AddUnit(kUnitNaval, kGermany, kSea, 2, 21);
        for (auto& d : fleet->m_divisions) d->m_shoreBombardment = 2.0f;
        fleet->m_base = kSea;
        fleet->m_mission = std::make_unique<CMission>();
        CMission& shelling = *fleet->m_mission;
        shelling.m_type = kMissionShoreBombardment;
        shelling.m_target = 4;
        shelling.m_day = shelling.m_night = true;
        shelling.m_start = *m_fightStart;
        shelling.m_end = *m_fightStart;
        shelling.m_end.AddHours(2);
        const std::vector<CVQUnit*> armies = {Army(kGermany, 3, 2, 60.0f, 5.0f), Army(kFrance, 4, 2, 60.0f, 5.0f)};
        std::unique_ptr<CVQCombat> made = MakeCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 9000), 4);
        CVQCombat* battle = made.get();
        (*m_map)[4].MakeCombatList().AddHead(made.release());
        Join(*battle, armies[0], true);
        Join(*battle, armies[1], false);
        Start(*battle);
        g_scheduler.RunAllDue();
        ClearPublished();
        std::vector<float> values;
        for (size_t hour = 0; hour < 6 && !battle->IsEnded(); ++hour) {
            CGameDate date = GetCurrentDate();
            date.AddHours(1);
            g_gameClock->SetDate(date);
            CVQTimeEvent(_CVQEVT_TIMER_HOUR_, fleet->GetID(), 1, 0).Process();
            if (role == ERole::kClient && hour < batches.size()) {
                for (const auto& packet : batches[hour]) {
                    std::vector<uint8_t> message{kNetMessageEvent};
                    message.insert(message.end(), packet.begin(), packet.end());
                    m_hostEnd->Broadcast(message, 0);
                }
                m_peer.PumpNetwork();
            }
            g_scheduler.RunAllDue();
            if (role == ERole::kHost) batches.push_back(TakeBatch());
            values.push_back(fleet->m_mission ? static_cast<float>(fleet->m_mission->m_type) : -1.0f);
            for (const CVQUnit* army : armies)
                for (const auto& d : army->m_divisions) {
                    values.push_back(d->m_strength);
                    values.push_back(d->m_organisation);
                }
        }
        EndFight({fleet->GetID(), armies[0]->GetID(), armies[1]->GetID()});
        if (role == ERole::kClient) m_peer.LeaveNetworkGame();
        return values;
    }

    // Two battles of one hour in French-held province 4: German armies wipe out a French remnant
    // there, and German bombers strike its port through its anti-aircraft fire. The land
    // battle's round runs first: when it ends, the Germans take the province, whose works fall to
    // a tenth, guns and harbour alike, and French fighters on its air field flee to province 3.
    // Per hour: who holds the province, its guns and harbour, then the bombers' and the fighters'
    // base, strength and organisation.
    std::vector<float> CaptureBesideABombing(ERole role, LockstepBatches& batches) {
        if (!m_fightStart) m_fightStart = GetCurrentDate();
        g_gameClock->SetDate(*m_fightStart);
        SetRole(role);
        if (role == ERole::kClient) ConnectClient();
        SetWar(kGermany, kFrance);
        SetIDGenerator(CVQID(), 0);
        std::fill(&g_global->losses[0][0][0], &g_global->losses[0][0][0] + sizeof g_global->losses / sizeof(float), 0.0f);
        CProvince& province = (*m_map)[4];
        m_map->SetController(4, kFrance);
        province.AddBuilding(kBuildingTypeAntiAir, 2.0f);  // whole again after a capture
        province.AddBuilding(kBuildingTypeNavalBase, 3.0f);
        Country(kFrance).AA_efficiency = 3.0f;
        g_global->miscCombat[50] = 1.0f;
        g_global->miscCombat[80] = g_global->miscCombat[81] = 1.0f;
        g_global->miscCombat[120] = g_global->miscCombat[122] = g_global->miscCombat[123] = 1.0f;
        CVQUnit* remnant = Army(kFrance, 4, 1, 60.0f, 0.0f);
        remnant->m_divisions.front()->m_strength = 0.15f;
        CVQUnit* bombers = AirGroup(kGermany, 3, 2);
        for (auto& d : bombers->m_divisions) {
            d->m_strategicAttack = 3.0f;
            d->m_softAttack = 3.0f;
        }
        // French fighters on the ground at the province's air field, with a field to flee to.
        province.AddBuilding(kBuildingTypeAirBase, 2.0f);
        (*m_map)[3].AddBuilding(kBuildingTypeAirBase, 2.0f);
        if (auto& held = Country(kFrance).controlledprovinces; std::find(held.begin(), held.end(), 3) == held.end())
            held.push_back(3);
        CVQUnit* fighters = AirGroup(kFrance, 4, 2);
        fighters->m_base = 4;
        const std::vector<CVQUnit*> units = {Army(kGermany, 4, 2, 60.0f, 6.0f), remnant, bombers,
                                             Army(kFrance, 4, 1, 60.0f, 0.0f), fighters};
        std::vector<CVQID> ids;
        for (CVQUnit* unit : units) {
            ids.push_back(unit->GetID());
            unit->GetDefaultLeader().m_countryId = unit->m_owner;  // the winner's country takes the province
        }
        const int types[] = {kBattleLand, kBattleSea};
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<CVQCombat> made = MakeCombat(types[i], CVQID(kIdTypeFirstDynamic, 9000 + i), 4);
            CVQCombat* battle = made.get();
            province.MakeCombatList().AddTail(made.release());
            Join(*battle, units[2 * i], true);
            Join(*battle, units[2 * i + 1], false);
            Start(*battle);
        }
        g_scheduler.RunAllDue();
        ClearPublished();
        std::vector<float> values;
        for (size_t hour = 0; hour < 4; ++hour) {
            if (role == ERole::kClient) {
                ClientHour(hour < batches.size() ? batches[hour] : std::vector<std::vector<uint8_t>>{});
            } else {
                AdvanceHours(1);
                batches.push_back(TakeBatch());
            }
            values.push_back(static_cast<float>(province.GetControllerId()));
            values.push_back(province.GetBuilding(kBuildingTypeAntiAir).currentSize);
            values.push_back(province.GetBuilding(kBuildingTypeNavalBase).currentSize);
            for (const CVQID& id : {ids[2], ids[4]}) {
                const CVQUnit* air = CVQUnit::Find(id);
                if (!air || air->m_deleted) {
                    values.push_back(-1.0f);  // destroyed
                    continue;
                }
                values.push_back(static_cast<float>(air->m_base));
                for (const auto& d : air->m_divisions) {
                    values.push_back(d->m_strength);
                    values.push_back(d->m_organisation);
                }
            }
        }
        // The losses credited and suffered: the remnant's in the round, the fighters' in their flight.
        for (int country : {kFrance, kGermany})
            for (const auto& table : g_global->losses)
                values.insert(values.end(), std::begin(table[country]), std::end(table[country]));
        EndFight(ids);
        if (role == ERole::kClient) m_peer.LeaveNetworkGame();
        return values;
    }

    // A sea fight of a French and a German fleet, which a German carrier fleet joins in the
    // first hour (the host's join, as the combat server sends it): its air group takes off into
    // the fight. Per hour: where the group is, what the carrier still carries, the units on each
    // side, the leaders the battle's record lists, and every division's strength and organisation.
    std::vector<float> CarrierJoiningASeaFight(ERole role, LockstepBatches& batches) {
        if (!m_fightStart) m_fightStart = GetCurrentDate();
        g_gameClock->SetDate(*m_fightStart);
        if (const CRecordedBattle* record = m_history.FindBattle(CVQID(kIdTypeFirstDynamic, 9000)))
            m_history.RemoveBattle(record);
        SetRole(role);
        if (role == ERole::kClient) ConnectClient();
        SetWar(kGermany, kFrance);
        SetIDGenerator(CVQID(), 0);
        g_global->miscCombat[86] = g_global->miscCombat[87] = 1.0f;
        std::vector<CVQUnit*> units;
        for (int owner : {kFrance, kGermany, kGermany}) {
            CVQUnit* fleet = AddUnit(kUnitNaval, owner, kSea, 2, units.size() == 2 ? 26 : 21);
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
        CVQUnit* air = AirGroup(kGermany, kSea, 2);
        units[2]->AsNaval()->LoadAirUnit(*air);
        units.push_back(air);
        std::vector<CVQID> ids;
        for (CVQUnit* unit : units) {
            ids.push_back(unit->GetID());
            unit->GetDefaultLeader().m_countryId = unit->m_owner;
        }
        std::unique_ptr<CVQCombat> made = MakeCombat(kBattleNaval, CVQID(kIdTypeFirstDynamic, 9000), kSea);
        CVQCombat* battle = made.get();
        (*m_map)[kSea].MakeCombatList().AddHead(made.release());
        Join(*battle, units[0], true);
        Join(*battle, units[1], false);
        Start(*battle);
        g_scheduler.RunAllDue();
        ClearPublished();
        std::vector<float> values;
        for (size_t hour = 0; hour < 3; ++hour) {
            if (role == ERole::kClient) {
                ClientHour(hour < batches.size() ? batches[hour] : std::vector<std::vector<uint8_t>>{});
            } else {
                AdvanceHours(1);
                if (hour == 0 && !battle->IsEnded()) battle->JoinAsDefender(units[2]);
                g_scheduler.RunAllDue();
                batches.push_back(TakeBatch());
            }
            const CVQUnit* group = CVQUnit::Find(ids[3]);
            values.push_back(group ? static_cast<float>(group->GetLocation()) : -1.0f);
            values.push_back(static_cast<float>(units[2]->m_carried.size()));
            if (CVQCombat::Find(CVQID(kIdTypeFirstDynamic, 9000)) == battle && !battle->IsEnded()) {
                values.push_back(static_cast<float>(battle->GetAttackers().CountUnits()));
                values.push_back(static_cast<float>(battle->GetDefenders().CountUnits()));
            }
            if (const CRecordedBattle* record = m_history.FindBattle(CVQID(kIdTypeFirstDynamic, 9000)))
                for (const auto* side : {&record->attackers, &record->defenders}) {
                    values.push_back(static_cast<float>(side->maxDivisions));
                    for (const CVQID& leader : side->unitLeaders) values.push_back(static_cast<float>(leader.id));
                }
            for (const CVQID& id : ids)
                if (const CVQUnit* unit = CVQUnit::Find(id); unit && !unit->m_deleted)
                    for (const auto& d : unit->m_divisions) {
                        values.push_back(d->m_strength);
                        values.push_back(d->m_organisation);
                    }
        }
        EndFight(ids);
        if (role == ERole::kClient) m_peer.LeaveNetworkGame();
        return values;
    }

    CMemoryNetwork m_wire;
    std::unique_ptr<CMemoryTransport> m_hostEnd;
    std::optional<CGameDate> m_fightStart;
};

TEST_F(LockstepTest, HostAndClientComputeTheSameRounds) {
    // What a round computes and must never travel: the host's own copies would land twice.
    const int roundTypes[] = {_CVQEVT_COMBAT_SURPRISE_, _CVQEVT_COMBAT_SURPRISE_END_, _CVQEVT_COMBAT_DELETE_UNIT_,
                              _CVQEVT_COMBAT_ENDED_,    _CVQEVT_FORTRESS_DAMAGE_,     _CVQEVT_KILL_DIVISION_,
                              _CVQEVT_SET_COMBAT_EVENT_, _CVQEVT_DISSENT_,            _CVQEVT_DIVISION_LOSSES_,
                              _CVQEVT_COMBAT_DETECT_DIVISION_, _CVQEVT_COMBAT_UNDETECT_DIVISION_,
                              _CVQEVT_SET_LAST_TARGET_, _CVQEVT_NAVAL_COMBAT_STAT_, _CVQEVT_BOMBARD_DAMAGE_};
    // Any order: no fight carries state into the next.
    for (int type : {kBattleNaval, kBattleAir, kBattleLand, kBattleSea}) {
        SCOPED_TRACE(type);
        const SState host = Fight(ERole::kHost, type, true);
        const SState client = Fight(ERole::kClient, type, false, host.batches);
        ASSERT_FALSE(host.values.empty());
        EXPECT_EQ(host.values, client.values);
        EXPECT_EQ(host.rounds, client.rounds);
        EXPECT_EQ(host.ended, client.ended);
        EXPECT_EQ(host.lastRound, client.lastRound);
        EXPECT_TRUE(client.published.empty()) << "a client sends nothing of a round";
        for (int sent : host.published)
            for (int roundType : roundTypes) EXPECT_NE(sent, roundType);
        EXPECT_LT(host.leastStrength, 100.0f) << "the fight took losses";
        const SState quiet = Fight(ERole::kHost, type, false);
        EXPECT_EQ(quiet.values, host.values) << "the shared generator's draws change nothing";
    }
}

// The host's decisions reach the client after the client fought the same hour: a whole side's
// retreat decided inside a round, and a unit taken out between rounds, which ends the battle
// when it was its side's last; so does the loss of a side's last unit, which had nowhere to
// retreat, and the kills are credited alike.
TEST_F(LockstepTest, HostDecisionsApplyAfterTheRoundOnEveryMachine) {
    struct Case {
        const char* name;
        EDecision decision;
        int expectedType;  // what the host must have decided and sent
        bool englishKill = false;  // the host credits the English army, first of its side, with a kill
    };
    const Case kCases[] = {{"retreat in a round", EDecision::kNone, _CVQEVT_COMBAT_RETREAT_},
                           {"removal between rounds", EDecision::kRemoveUnit, _CVQEVT_COMBAT_REMOVE_UNIT_},
                           {"invalid battle ended", EDecision::kEndInvalid, _CVQEVT_COMBAT_DELETE_},
                           {"last defender lost between rounds", EDecision::kDiscardDefender,
                            _CVQEVT_COMBAT_DELETE_UNIT_, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SState host = Fight(ERole::kHost, kBattleLand, true, {}, c.decision, 2);
        ASSERT_NE(std::find(host.published.begin(), host.published.end(), c.expectedType), host.published.end());
        const SState client = Fight(ERole::kClient, kBattleLand, false, host.batches, c.decision);
        EXPECT_EQ(host.values, client.values);
        EXPECT_EQ(host.rounds, client.rounds);
        EXPECT_EQ(host.ended, client.ended);
        EXPECT_EQ(host.lastRound, client.lastRound);
        EXPECT_EQ(host.unitsInBattle, client.unitsInBattle);
        EXPECT_EQ(host.historyOpen, client.historyOpen);
        EXPECT_EQ(host.inflicted, client.inflicted);
        if (c.englishKill) {
            EXPECT_GT(host.inflicted.at(3), 0.0f) << "the motorised losses count for England";
        }
    }
}

// A retreat naming a unit that is gone is ignored: it must not become the whole side's retreat.
TEST_F(LockstepTest, RetreatOfAMissingUnitIsIgnored) {
    SetRole(ERole::kClient);
    SetWar(kGermany, kFrance);
    auto* battle = PlaceBattle<CVQLandCombat>(3, m_battleLog);
    CVQUnit* attacker = Army(kGermany, 2, 2);
    CVQUnit* defender = Army(kFrance, 3, 2);
    Join(*battle, attacker, true);
    Join(*battle, defender, false);
    Start(*battle);
    CVQUnit* gone = Army(kFrance, 3, 1);
    const CVQID goneId = gone->GetID();
    Country(kFrance).DeleteUnit(gone);
    Deliver(*battle, std::make_unique<CVQRetreatEvent>(battle->GetID(), goneId, 4, 0));
    EXPECT_FALSE(defender->m_retreating);
    Deliver(*battle, std::make_unique<CVQRetreatEvent>(battle->GetID(), CVQID(), 4, 0));
    EXPECT_TRUE(defender->m_retreating) << "the null identity still names the whole side";
}

// Ends the host reaches outside a round or decides alone: a battery taken out between rounds
// while the host's other battery is short of stock for a moment (the side check runs on the host,
// whose removals every machine applies), and a carrier strike on a port, which the attacker wins
// on every machine, so the saved battle history agrees — also when the host ends it alone and the
// others end it at its deletion.
TEST_F(LockstepTest, BombardmentEndsAlikeOnEveryMachine) {
    struct Case {
        const char* name;
        int type;
        EDecision decision;
        int decideAt;
        int historyWinner;
    };
    const Case kCases[] = {{"battery out between rounds", kBattleArtillery, EDecision::kRemoveWhileGunsShort, 2, 0},
                           {"carrier strike on a port", kBattlePortStrike, EDecision::kNone, -1, 1},
                           {"carrier strike the host ended alone", kBattlePortStrike, EDecision::kEndInvalid, 0, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const SState host = Fight(ERole::kHost, c.type, true, {}, c.decision, c.decideAt);
        const SState client = Fight(ERole::kClient, c.type, false, host.batches);
        EXPECT_TRUE(host.ended);
        EXPECT_EQ(host.historyWinner, c.historyWinner);
        EXPECT_EQ(host.values, client.values);
        EXPECT_EQ(host.rounds, client.rounds);
        EXPECT_EQ(host.ended, client.ended);
        EXPECT_EQ(host.lastRound, client.lastRound);
        EXPECT_EQ(host.unitsInBattle, client.unitsInBattle);
        EXPECT_EQ(host.historyOpen, client.historyOpen);
        EXPECT_EQ(host.historyWinner, client.historyWinner);
    }
}

// A fleet's mission that ends in its hour: the host ends it in its step, every machine fights the
// hour's round after; the host must fight it with the shelling the other machines still see, and
// all stop counting the fleet from the next round, once the host's word has arrived everywhere.
TEST_F(LockstepTest, AMissionEndingInTheHostsHourShellsTheHoursRoundOnEveryMachine) {
    LockstepBatches batches;
    const std::vector<float> host = FightBesideAShellingFleet(ERole::kHost, batches);
    const std::vector<float> client = FightBesideAShellingFleet(ERole::kClient, batches);
    ASSERT_GE(host.size(), 4 * 9u) << "the battle ended before the mission did";
    EXPECT_EQ(host[0], static_cast<float>(kMissionShoreBombardment));
    EXPECT_EQ(host[3 * 9], static_cast<float>(kMissionNone)) << "the mission never ended";
    EXPECT_EQ(host, client);
}

// A battle that ends in its round hands its province to the winner, and a bombing fought later in
// the same hour meets the guns of whoever holds it then. The host hands it over, and sends the
// fighters based there away, where the other machines hear of it: after the hour's rounds.
TEST_F(LockstepTest, AProvinceTakenInARoundChangesHandsAfterTheHoursRoundsOnEveryMachine) {
    LockstepBatches batches;
    const std::vector<float> host = CaptureBesideABombing(ERole::kHost, batches);
    const std::vector<float> client = CaptureBesideABombing(ERole::kClient, batches);
    // Each hour: holder, guns, harbour, and each air group's base and its two divisions' strength
    // and organisation; then the four loss tables' rows of France and Germany.
    constexpr size_t kHourly = 3 + 2 * (1 + 2 * 2);
    using Losses = decltype(CVQGlobal::losses);
    constexpr size_t kLosses = 2 * std::extent_v<Losses, 0> * std::extent_v<Losses, 2>;
    ASSERT_EQ(host.size(), 4 * kHourly + kLosses) << "an air group was lost";
    EXPECT_EQ(host[0], static_cast<float>(kGermany)) << "the province never changed hands";
    EXPECT_LT(host[4], 100.0f) << "the guns never hit";
    EXPECT_EQ(host[8], 3.0f) << "the fighters never fled to their other field";
    EXPECT_LT(host[9], 100.0f) << "the flight cost nothing";
    EXPECT_TRUE(std::any_of(host.end() - kLosses, host.end(), [](float v) { return v != 0.0f; })) << "no losses counted";
    EXPECT_EQ(host, client);
}

// A carrier fleet joining a fight launches its air group inside the join on the host; the other
// machines run the join, then the launch the host sent behind it. Nothing the rest of the join
// reads (the side's record, its leaders) may come out otherwise there.
TEST_F(LockstepTest, ACarrierJoiningAFightLaunchesItsAirGroupAlikeOnEveryMachine) {
    LockstepBatches batches;
    const std::vector<float> host = CarrierJoiningASeaFight(ERole::kHost, batches);
    const std::vector<float> client = CarrierJoiningASeaFight(ERole::kClient, batches);
    ASSERT_GE(host.size(), 4u);
    EXPECT_EQ(host[0], static_cast<float>(kSea)) << "the air group never took off";
    EXPECT_EQ(host[1], 0.0f);
    EXPECT_EQ(host[3], 2.0f) << "the carrier fleet never joined";
    EXPECT_EQ(host, client);
}

}  // namespace
