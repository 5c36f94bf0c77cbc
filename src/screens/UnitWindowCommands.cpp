// The unit window's input handling: the event goes to the move order, the order panels, the name
// box and the lists, then to the buttons in a fixed order. Commands leave as events and the
// country's requests; the window keeps no game state of its own.
#include "screens/UnitWindow.h"
#include "screens/UnitOrder.h"
#include "screens/UnitWindowPictures.h"

#include "core/Identity.h"
#include "country/Country.h"
#include "engine/Input.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NewListBox.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "military/UnitList.h"
#include "rules/Global.h"
#include "screens/DivisionSlot.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitWindowQueries.h"
#include "persistence/Game.h"
#include "shell/Player.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace unit_window;

int unit_window::CountShipsSunkBy(const CVQUnit& fleet) {
    if (!g_global) return 0;
    int count = 0;
    for (auto* node = g_global->sunkShips.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        const auto* sinker = dynamic_cast<const CDivision*>(LookupDynamicObject(node->value->m_sunkBy));
        if (sinker && sinker->m_unit == &fleet) ++count;
    }
    return count;
}

namespace {

constexpr int kMultiUnitWindow = 6;
constexpr int kLeaderWindow = 8;
constexpr int kUnitKillsWindow = 25;

bool IsWater(const CProvince* province) { return province && (province->terrain == 8 || province->terrain == 9); }

// An open sea province that touches no land: armies cannot be put ashore from there.
bool IsOpenSeaAwayFromLand(const CProvince& province) {
    if (!province.IsSeaInArea()) return false;
    for (int i = 0; i < province.neighbourCount; ++i) {
        const CProvince* neighbour = GetProvince(province.neighbours[i].id);
        if (neighbour && neighbour->IsLand()) return false;
    }
    return true;
}

bool AreNeighbours(int a, int b) {
    const CProvince* province = GetProvince(a);
    if (!province) return false;
    for (int i = 0; i < province->neighbourCount; ++i)
        if (province->neighbours[i].id == b) return true;
    return false;
}

// A toggle of the unit's flag, run here at once and sent to the other machines.
void PostUnitToggle(uint16_t code, const CVQPlayer& player, const CVQUnit& unit) {
    auto toggle = std::make_unique<CVQRecordEvent>(code, player.GetID());
    toggle->SetID(26, unit.GetID()).SetU8(34, 1);
    CVQEvent::ProcessBroadcastNow(std::move(toggle));
}

// Enables the button, then disables it when the test holds.
void EnableUnless(CVQBtn* button, bool disabled) {
    if (!button) return;
    button->Enable();
    if (disabled) button->Disable();
}


}  // namespace

bool CUnitWindow::DivisionRowsStale(const CVQUnit& unit) const {
    for (auto* node = m_divisionList->GetHeadNode(); node; node = node->next) {
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWDivisionSlot*>(node->value);
        if (!row) continue;
        const CDivision* division = row->FindDivision();
        if (!division || division->m_unit != &unit) return true;
    }
    return false;
}

int CUnitWindow::ExpectedCombatRows(const CVQUnit& unit) const {
    return unit.m_battles.GetCount() + (unit.IsInBombardment() ? 1 : 0);
}

int CUnitWindow::HandleOrderPanels(CVQEvent* event) {
    for (int kind : {kAirPanel, kNavalPanel, kArmyPanel}) {
        auto& panel = m_orderPanels[static_cast<size_t>(kind)];
        if (!panel) continue;
        const int answer = panel->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            panel.reset();
            return kEventConsumed;
        }
        if (answer != kEventNotHandled) return answer;
    }
    return kEventNotHandled;
}

int CUnitWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (!player || !event) return kEventNotHandled;
    // 1. Nothing selected: the player picks the window for the selection.
    if (player->GetSelection().IsEmpty()) {
        player->ShowSelectionWindow();
        return kEventNotHandled;
    }
    // 2. The offensive needs supplies for the selection.
    if (CVQBtn* offensive = GetButton(kOffensiveButton)) {
        offensive->Enable();
        if (!player->HasSuppliesForUnits(SelectedUnits(*player))) {
            offensive->Release();
            offensive->Disable();
        }
    }
    // 3.-5.
    CVQUnit* unit = FindUnit();
    if (!unit) return kEventNotHandled;
    if (const CVQLeader& leader = LeaderOf(*unit); IsNewLeader(leader)) ShowLeader(leader);
    if (DivisionRowsStale(*unit)) RebuildDivisionRows();
    // The forward and back buttons switch to the next or previous unit.
    if (const int navigation = HandleNavigation(event); navigation != kEventNotHandled) return navigation;
    // 6.-8.
    if (const int order = player->OrderMove(event); order != kEventNotHandled) return order;
    if (const int panel = HandleOrderPanels(event); panel != kEventNotHandled) return panel;
    if (!g_ctrlDown)
        if (const int name = m_nameBox->HandleEvent(event); name != kEventNotHandled) return name;
    // 9.
    int answer = m_divisionList->HandleEvent(event);
    if (!FindUnit()) return answer;
    // 10.-24.
    if (!unit->m_deleted) {
        bool stop = false;
        answer = HandleUnitButtons(event, *unit, answer, stop);
        if (stop) return answer;
        answer = HandleCombatAndOrders(event, *unit, answer);
        if (!FindUnit()) return answer;
    }
    // 25.-28.
    answer = HandleToggles(event, *unit, answer);
    // The flag waves on the animation ticks.
    if (m_flag) m_flag->HandleEvent(event);
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CUnitWindow::HandleUnitButtons(CVQEvent* event, CVQUnit& unit, int answer, bool& stop) {
    CVQPlayer& player = *GetOwner();
    stop = true;
    // 11. The leader opens the leader window, not while the unit fights nor for another's unit.
    if (m_leaderButton) {
        m_leaderButton->Enable();
        if (ControlledByAnother(unit)) m_leaderButton->Disable();
        if (!unit.IsInCombat() && Offer(m_leaderButton, event, answer)) {
            m_leaderButton->Enable();
            player.ShowWindow(kLeaderWindow);
            return answer;
        }
        m_leaderButton->Enable();
    }
    // 12. An air unit drops the armies it carries.
    if (unit.IsAir() && unit.CountCarriedArmies() > 0) {
        CVQBtn* drop = GetButton(kParatrooperDropButton);
        const bool awayFromBase = unit.GetLocation() != unit.m_base;
        const bool allReady = std::all_of(unit.m_divisions.begin(), unit.m_divisions.end(), [](const auto& d) {
            return d->m_transportCapability <= 0.0f ||
                   std::fabs(d->m_organisation - d->GetEffectiveMaxOrganisation()) <= 0.01f;
        });
        EnableUnless(drop, awayFromBase && (IsWater(unit.GetProvince()) || !allReady));
        if (Offer(drop, event, answer)) {
            player.RequestUnloadParatroopers(&unit);
            return answer;
        }
    }
    // 13.-15. The toggles of prioritising, reinforcing and upgrading.
    struct SToggle {
        EButton button;
        uint16_t code;
        bool CVQUnit::*flag;
    };
    static constexpr SToggle kToggles[] = {{kPrioritiseButton, _CVQEVT_PRIO_UNIT_, &CVQUnit::m_prioritized},
                                           {kReinforceButton, _CVQEVT_CAN_REINFORCE_UNIT_, &CVQUnit::m_canReinforce},
                                           {kUpgradeButton, _CVQEVT_CAN_UPGRADE_UNIT_, &CVQUnit::m_canUpgrade}};
    for (const SToggle& toggle : kToggles) {
        CVQBtn* button = GetButton(toggle.button);
        if (!button) continue;
        button->Enable();
        if (Offer(button, event, answer)) {
            PostUnitToggle(toggle.code, player, unit);
            return answer;
        }
        if (!(unit.*toggle.flag)) button->Disable();
    }
    // 16. A fleet with armies aboard selects them, and in port or on a coast puts them ashore.
    if (unit.IsFleet() && unit.CountCarriedArmies() > 0) {
        CVQBtn* unload = GetButton(kUnloadButton);
        const CProvince* location = unit.GetProvince();
        EnableUnless(unload, location && IsOpenSeaAwayFromLand(*location));
        if (Offer(unload, event, answer)) {
            player.GetSelection().Clear();
            for (CVQUnit* carried : std::vector<CVQUnit*>(unit.m_carried))
                if (carried && carried->IsArmy()) player.SelectUnit(carried);
            if (!IsWater(location)) {
                auto ashore = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_IN_PROVINCE_, unit.GetID());
                ashore->SetI32(Rec::kProvEventProvince, unit.GetLocation()).SetU8(Rec::kProvEventByte, 0);
                CVQEvent::ProcessBroadcastNow(std::move(ashore));
            }
            player.ShowSelectionWindow();
            return answer;
        }
        stop = false;
        return answer;
    }
    // 17. The owner reorganises; 18. another country's unit goes back.
    if (!ControlledByAnother(unit)) {
        CVQBtn* reorganise = GetButton(kReorganiseButton);
        EnableUnless(reorganise, unit.m_divisions.size() < 2 || unit.GetLocation() == 0 || !unit.IsAttackDelayOver() ||
                                     unit.m_retreating);
        if (Offer(reorganise, event, answer)) {
            if (player.GetSelection().GetCount() <= 1) {
                if (!Reorganise(unit)) {
                    stop = false;
                    return answer;
                }
            }
            player.ShowWindow(CVQPlayer::kReorganisationWindow);
            return answer;
        }
    } else if (Offer(GetButton(kReturnButton), event, answer)) {
        player.RequestUnitControl(&unit, unit.GetControllingCountryId());
    }
    stop = false;
    return answer;
}

bool CUnitWindow::Reorganise(CVQUnit& unit) {
    CVQPlayer& player = *GetOwner();
    CVQCountry* owner = GetCountry(unit.m_owner);
    if (!owner) return false;
    // A client makes units only for its own country: the host refuses any other.
    if (unit.m_owner != player.GetIndex() && !IsAuthoritative()) return false;
    const CVQID id = CVQCountry::DrawIdentity();
    if (unit.IsFleet())
        owner->PostCreateFleet(unit.GetLocation(), id, CVQID(), "");
    else if (unit.IsAir())
        owner->PostCreateAir(unit.GetLocation(), id, CVQID(), "");
    else
        owner->PostCreateArmy(unit.GetLocation(), id, CVQID(), "");
    // On a network client the new unit comes with the host's order; the window opens then.
    return player.SelectForReorganisation(m_unit, id);
}

int CUnitWindow::HandleCombatAndOrders(CVQEvent* event, CVQUnit& unit, int answer) {
    CVQPlayer& player = *GetOwner();
    CProvince* location = unit.GetProvince();
    // 19. Sending the unit under the command of the province's controller.
    if (CVQBtn* send = GetButton(kSendButton)) {
        answer = send->HandleEvent(event);
        if (send->WasClicked() && location && location->GetController())
            player.RequestUnitControl(&unit, location->GetController()->GetIndex());
    }
    // 20. The battle rows follow the unit's battles.
    bool combatConsumed = false;
    if (m_combatList->GetCount() != ExpectedCombatRows(unit)) RebuildCombatRows();
    if (m_combatList->GetCount() > 0 && answer == kEventNotHandled) {
        answer = m_combatList->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            RebuildCombatRows();
            combatConsumed = true;
        }
        if (!FindUnit()) return answer;
    }
    // 21. The order button and the paratroopers' loading.
    if (!combatConsumed && answer == kEventNotHandled) {
        CVQBtn* order = GetButton(kOrderButton);
        EnableUnless(order, !unit.IsAttackDelayOver() || unit.HasLockedDivision() || unit.GetLocation() == 0 ||
                                unit.IsInCombat() || unit.IsInBombardment());
        if (Offer(order, event, answer)) CreateOwnOrderPanel();
        if (answer == kEventNotHandled && AllParatroopers(unit)) {
            CVQBtn* load = GetButton(kParatrooperLoadButton);
            const bool carrier = location && location->GetUnitList().HasAirTransportFor(unit);
            EnableUnless(load, !carrier || unit.HasPath() || unit.HasLockedDivision() || unit.IsInCombat() ||
                                   !unit.IsSupplied());
            if (Offer(load, event, answer)) {
                CVQUnit* air = player.RequestLoadParatroopers(&unit);
                player.GetSelection().Clear();
                if (air) player.SelectUnit(air);
                player.ShowSelectionWindow();
                return answer;
            }
        }
    }
    // 22. An army in a port boards a fleet there.
    if (unit.IsArmy() && location && location->HasPort() && answer == kEventNotHandled) {
        CVQBtn* shipLoad = GetButton(kShipLoadButton);
        const bool fleet = location->port && location->port->GetFleets().FindTransportFleetFor(&unit);
        EnableUnless(shipLoad, !fleet || unit.HasPath() || unit.IsInCombat() || unit.HasLockedDivision());
        if (Offer(shipLoad, event, answer)) {
            LoadOnShip(unit);
            if (!FindUnit()) return answer;
        }
    }
    // 23. The offensive of the selection.
    if (answer == kEventNotHandled && Offer(GetButton(kOffensiveButton), event, answer))
        player.StartOffensive(SelectedUnits(player));
    // 24. The row of the province the unit stands in.
    if (!m_provinceRow || m_provinceRow->GetProvince() != unit.GetLocation())
        m_provinceRow = std::make_unique<CIWProvSlot>(unit.GetLocation(), false);
    if (unit.GetLocation() != 0 && answer == kEventNotHandled) answer = m_provinceRow->HandleEvent(event);
    return answer;
}

void CUnitWindow::LoadOnShip(CVQUnit& unit) {
    CVQPlayer& player = *GetOwner();
    const CProvince* location = unit.GetProvince();
    CVQUnit* chosen = nullptr;
    if (location && location->port) {
        for (auto* node = location->port->GetFleets().GetHeadNode(); node && !chosen; node = node->next) {
            CVQUnit* fleet = node->removed ? nullptr : node->value;
            if (!fleet || fleet->HasPath() || fleet->IsInCombat()) continue;
            // A fleet without transport room ahead in the port would take the army aboard its
            // warships; the button was offered for a fleet that has room.
            const CVQNavalUnit* naval = fleet->AsNaval();
            if (!naval || naval->GetFreeTransportCapacity() < 1) continue;
            if (fleet->GetLocation() == unit.GetLocation() || AreNeighbours(fleet->GetLocation(), unit.GetLocation()))
                chosen = fleet;
        }
    }
    if (chosen) {
        auto board = std::make_unique<CVQRecordEvent>(_CVQEVT_LOAD_ON_SHIP_, kUnitServerID);
        board->SetID(26, unit.GetID()).SetID(34, chosen->GetID());
        CVQEvent::PostRequest(std::move(board));
        player.GetSelection().Clear();
        player.SelectUnit(chosen);
    } else {
        player.ShowOrderRefusal("NOTENOUGHROOM");
        player.GetSelection().Clear();
    }
    player.ShowSelectionWindow();
}

int CUnitWindow::HandleToggles(CVQEvent* event, CVQUnit& unit, int answer) {
    CVQPlayer& player = *GetOwner();
    if (unit.IsFleet()) {
        // 25. The ships the fleet sank; 26. the fleet stands its ground.
        CVQBtn* kills = GetButton(kKillsButton);
        EnableUnless(kills, CountShipsSunkBy(unit) == 0);
        if (Offer(kills, event, answer)) {
            player.m_killsUnit = unit.GetID();
            player.ShowWindow(kUnitKillsWindow);
            return answer;
        }
        CVQBtn* stand = GetButton(kStandGroundButton);
        EnableUnless(stand, false);
        if (Offer(stand, event, answer)) player.RequestStandUnit(&unit);
        if (stand && !unit.m_standGround) stand->Disable();
    } else if (unit.IsArmy()) {
        // 27. Scorched earth, else standing ground.
        CVQBtn* scorch = GetButton(kScorchedEarthButton);
        CVQBtn* stand = GetButton(kStandGroundButton);
        EnableUnless(scorch, false);
        EnableUnless(stand, false);
        if (Offer(scorch, event, answer))
            player.RequestScorchUnit(&unit);
        else if (Offer(stand, event, answer))
            player.RequestStandUnit(&unit);
        if (scorch && !unit.m_scorchGround) scorch->Disable();
        if (stand && !unit.m_standGround) stand->Disable();
    }
    return answer;
}
