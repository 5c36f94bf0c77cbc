// The player's move order: a right-button release on the map while units are selected is checked
// against the selection and the target province (range, weather, battles, locks, the map edge),
// shown with the accepted or illegal order animation, refused with a box that tells why, or sent
// as mission and move events of the units, the timed-attack menu or an order panel. Orders leave
// only through the unit lists' order operations; a refusal builds no event.
#include "shell/Player.h"

#include "combat/Combat.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/sound/Sound.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "screens/ConfirmDialog.h"
#include "screens/MultiUnitWindow.h"
#include "screens/TimeMenu.h"
#include "screens/UnitWindow.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/MiniMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <memory>

namespace {

// Missions without a name of their own in the mission list.
constexpr int kMissionAttack = 1;
constexpr int kMissionStratRedeploy = 3;
// A fleet's order may go against a coast it has no path to; on a friendly coast the first of
// these it may take is its order.
constexpr int kCoastMissions[] = {kMissionShoreBombardment, kMissionAmphibious, kMissionNavalPortStrike,
                                  kMissionNavalAirBaseStrike};
constexpr int kFriendlyCoastMissions[] = {kMissionSeaTransport, kMissionAttack, kMissionRebase};

constexpr int kSoundRefused = 21;
constexpr int kSoundAirOrder = 26;
constexpr int kSoundArmyOrder = 28;
constexpr int kSoundNavalOrder = 30;

constexpr int kGarrisonDivision = 9;

// The minimap's picture covers the whole map: 29952 x 11520 map pixels.
constexpr int kMapPixelsWide = 29952;
constexpr int kMapPixelsHigh = 11520;

// The order animations: picture, frames; 4 animation ticks a frame, played once at depth 401.
struct SOrderAnimation {
    const char* picture;
    int frames;
};
constexpr SOrderAnimation kAcceptedAnimation = {"gfx\\interface\\moveorderanim.bmp", 21};
constexpr SOrderAnimation kIllegalAnimation = {"gfx\\interface\\illegalmoveorder.bmp", 10};
constexpr int kAnimationTicksPerFrame = 4;
constexpr int kAnimationDepth = 401;
constexpr const char* kAnimationPalette = "armypalette 3.bmp";

void PlayOrderSound(int slot) {
    if (g_sound) g_sound->PlayDefault(slot);
}

bool IsWaterTerrain(const CProvince& province) { return province.IsWater(); }

template <class Test>
bool AnyUnit(const CVQUnitList& units, Test test) {
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && test(*node->value)) return true;
    return false;
}

template <class Test>
bool EveryUnit(const CVQUnitList& units, Test test) {
    return !AnyUnit(units, [&](const CVQUnit& unit) { return !test(unit); });
}

bool HoldsKind(const CVQUnitList& units, int kind) {
    return AnyUnit(units, [kind](const CVQUnit& unit) { return unit.m_kind == kind; });
}

// The animation at the map point, in the list of animations drawn at their depth, which deletes
// it when it has played once.
void ShowOrderAnimation(std::unique_ptr<CSpriteList>& animations, const SOrderAnimation& animation, const CPoint& at) {
    if (!g_displayList) return;
    if (!animations) {
        animations = std::make_unique<CSpriteList>();
        g_displayList->Add(animations.get(), kAnimationDepth, 0);
    }
    auto sprite = std::make_unique<CSpriteWorld>(animation.picture, true);
    sprite->SetFrameCount(animation.frames);
    if (CImageNode* image = sprite->GetImage()) {
        if (image->GetPalette())
            if (CPalette* palette = GetPalette(kAnimationPalette)) image->SetPalette(palette);
        // Cut into frames, colour 0 clear and colour 1 a half-dark shadow over the map.
        image->BuildFrameMasks(animation.frames);
    }
    sprite->SetFrame(0);
    sprite->SetPeriod(kAnimationTicksPerFrame);
    sprite->SetPlayOnce(true);
    sprite->SetRemoveWhenFinished(true);
    sprite->SetPosition(at.x, at.y);
    animations->AddTail(sprite.release());
}

// A unit may not leave a naval battle, nor a battle its country attacks in, before the battle
// has fought the least number of rounds the rules give its kind.
bool IsHeldInBattle(const CVQUnit& unit) {
    for (auto* node = unit.m_battles.GetHeadNode(); node; node = node->next) {
        const CVQCombat* battle = node->removed ? nullptr : node->value;
        if (!battle) continue;
        const bool binding = battle->GetType() == kBattleNaval || battle->GetAttackers().HoldsCountry(unit.m_owner);
        if (binding && battle->GetRound() < battle->GetRulesValue()) return true;
    }
    return false;
}

bool MayTakeMission(const CVQCountry* country, int type) {
    return country && type >= 0 && type < kCountryMissionTypes && country->allowedMissions[type];
}

}  // namespace

void CVQPlayer::ShowOrderRefusal(const char* key) {
    // The interface's window list owns the box from here on.
    std::make_unique<CMessageBox>(g_text.Lookup(key), 0).release();
}

void CVQPlayer::OpenOrderPanel(int province) {
    m_orderPanelProvince = province;
    if (auto* unitWindow = dynamic_cast<CUnitWindow*>(m_activeWindow))
        unitWindow->CreateOrderPanel(province);
    else if (auto* multiUnitWindow = dynamic_cast<CMultiUnitWindow*>(GetWindow(CMultiUnitWindow::kWindowNumber)))
        multiUnitWindow->CreateOrderPanel(province);
}

int CVQPlayer::OrderMove(CVQEvent* event) {
    // 0. The timed-attack menu answers first; nothing to order without a selection.
    if (!event || m_timeMenu || m_selection->IsEmpty()) return kEventNotHandled;
    const bool release = event->GetType() == _CVQEVT_MOUSERBUP_;
    CVQUnitList& selection = *m_selection;
    CVQUnit& first = *selection.GetHead();
    auto refuse = [this](const char* key, bool sound) {
        if (sound) PlayOrderSound(kSoundRefused);
        ShowOrderRefusal(key);
        return kEventConsumed;
    };
    // A unit under the point leaves the hovered province as it was: the province under the point
    // is the one ordered.
    auto hitTestOrderPoint = [this](int x, int y) {
        const int hit = HitTestMap(x, y);
        if (hit >= kHitOwnUnit && hit <= kHitOtherFlag) {
            CPoint map;
            ScreenToMap(map, x, y);
            m_hoveredProvince = ProvinceAtMap(map.x, map.y);
        }
        return hit;
    };
    auto anyLocked = [&] { return AnyUnit(selection, [](const CVQUnit& unit) { return unit.HasLockedDivision(); }); };

    // 1-5. Air units take their orders in the order panel, never straight from the map.
    if (HoldsKind(selection, kUnitAir)) {
        if (!release || IsOverInterface(g_mousePos.x, g_mousePos.y)) return kEventNotHandled;
        const CPoint at = EventPosition(event);
        hitTestOrderPoint(at.x, at.y);
        const CProvince* target = m_hoveredProvince > 0 && m_hoveredProvince < g_provinceCount
                                      ? &g_provinces[m_hoveredProvince]
                                      : nullptr;
        if (!target) return kEventConsumed;
        const bool allInRange = EveryUnit(selection, [&](const CVQUnit& unit) {
            return !unit.IsAir() || unit.GetAirRange() >= ProvinceDistance(unit.m_base, m_hoveredProvince);
        });
        if (target->GetBuilding(kBuildingTypeAirBase).size <= 0.0f && !allInRange)
            return refuse("OUTOFRANGE", true);
        if (target->weather == kWeatherStorm || target->weather == kWeatherBlizzard) return refuse("BADWEATHER_MSG", false);
        const bool ready = EveryUnit(selection, [](const CVQUnit& unit) {
            return !unit.IsAir() || (!unit.HasLockedDivision() && unit.GetLocation() != 0 && !unit.IsInCombat() &&
                                     !unit.IsInBombardment());
        });
        if (!ready) return refuse("IN_COMBAT", true);
        OpenOrderPanel(m_hoveredProvince);
        return kEventConsumed;
    }

    // 6. Armies clicked onto a ship board it where they all stand beside the fleets that carry them.
    if (!first.IsFleet() && release && !IsOverInterface(g_mousePos.x, g_mousePos.y)) {
        const int hit = HitTestMap(g_mousePos.x, g_mousePos.y);
        CVQUnit* hovered = nullptr;
        if (hit == kHitHarbour) {
            const CProvince* port = GetProvince(m_hoveredProvince);
            if (port && port->port && !port->port->GetFleets().IsEmpty()) hovered = port->port->GetFleets().GetHead();
            m_hoveredUnit = hovered;
        } else if (hit == kHitOwnUnit) {
            hovered = GetHoveredUnit();
        }
        if (hovered && hovered->IsFleet()) {
            const CProvince* fleetProvince = hovered->GetProvince();
            if (selection.GetCommonProvince() != 0 && fleetProvince && IsWaterTerrain(*fleetProvince) &&
                fleetProvince->GetUnitList().HasTransportForArmies(selection)) {
                // Every army is ordered aboard; one held by a locked division finds no way there
                // and stays (the lock refusal belongs to map orders).
                if (g_shiftDown)
                    selection.SendMoveOrder(hovered->GetLocation(), 0, CGameDate());
                else
                    selection.AddMoveDestination(hovered->GetLocation(), CGameDate());
            }
            return kEventConsumed;
        }
    }

    // 7. The point, on the map or on the minimap.
    if (!release) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    const bool onMinimap = g_miniMap && g_miniMap->HasPicture() && g_miniMap->ContainsPoint(at.x, at.y);
    if (IsOverInterface(at.x, at.y) && !onMinimap) return kEventNotHandled;
    CPoint mapPoint;
    if (onMinimap) {
        mapPoint.x = (at.x - kMiniMapLeft) * kMapPixelsWide / g_miniMap->GetWidth();
        mapPoint.y = (at.y - CMiniMap::Top()) * kMapPixelsHigh / g_miniMap->GetHeight();
    } else {
        ScreenToMap(mapPoint, at.x, at.y);
    }
    const int provinceAtPoint = ProvinceAtMap(mapPoint.x, mapPoint.y);

    // 8. What lies under the point; a fleet in port counts as its port. On the minimap only the
    // minimap's province counts, so that the province checked is the province ordered.
    int hit = kHitNothing;
    if (onMinimap) {
        m_hoveredProvince = provinceAtPoint;
    } else {
        hit = hitTestOrderPoint(at.x, at.y);
        if (CVQUnit* hovered = GetHoveredUnit(); hit == kHitOwnUnit && hovered && hovered->IsFleet()) {
            const CProvince* lying = hovered->GetProvince();
            if (lying && lying->IsLand()) {
                hit = kHitHarbour;
                m_hoveredProvince = hovered->GetLocation();
            }
        }
    }
    const int hovered = m_hoveredProvince;
    const bool hoveredOnMap = hovered > 0 && hovered < g_provinceCount;
    const bool fleets = HoldsKind(selection, kUnitNaval);

    // 9. A path, or a fleet's mission against a coast.
    bool possible = false;
    if (hoveredOnMap) {
        possible = first.HasPathTo(hovered);
        if (!possible && fleets && g_provinces[hovered].IsCoastal())
            for (const int type : kCoastMissions)
                possible = possible || CMission::IsMissionValid(first, type, hovered);
    }
    if (first.m_retreating) possible = false;

    // 10. A garrison without a path needs strategic redeployment.
    if (!possible && first.IsArmy() && first.CountDivisionsOfType(kGarrisonDivision) > 0 &&
        !MayTakeMission(GetCountry(first.m_owner), kMissionStratRedeploy))
        ShowOrderRefusal("NOSTRATREDEP");

    // 13 (placed before the animation, which shows where the order goes). A fleet clicked onto a
    // port is ordered into the port's province.
    int target = provinceAtPoint;
    CPoint animationPoint = mapPoint;
    if (first.IsFleet() && hit == kHitHarbour && hoveredOnMap) {
        target = hovered;
        animationPoint = g_provinces[hovered].centrePosition;
    }

    // 11-12. The animation; an impossible order ends here.
    if (!possible) {
        PlayOrderSound(kSoundRefused);
        ShowOrderAnimation(m_orderAnimations, kIllegalAnimation, animationPoint);
        if (first.IsFleet() && hoveredOnMap && g_provinces[hovered].IsCoastal() &&
            !first.IsInRangeOfBase(hovered, kMissionAttack))
            ShowOrderRefusal("OUTOFRANGE");
        return kEventConsumed;
    }
    ShowOrderAnimation(m_orderAnimations, kAcceptedAnimation, animationPoint);
    const CProvince* targetProvince = target > 0 && target < g_provinceCount ? &g_provinces[target] : nullptr;

    // 14. Paratroopers standing where an air transport waits are asked to board it.
    if (!first.IsMoving() && first.IsAllParatroopers() && target == first.GetLocation() && targetProvince &&
        targetProvince->GetUnitList().HasAirTransportFor(first)) {
        if (!first.IsSupplied()) return refuse("PARANOTSUPPLY", false);
        // The question stands alone: no roll-over box over it.
        SetRollOver("", "");
        auto dialog = std::make_unique<CConfirmDialog>(kConfirmLoadParatroopers, *this, g_text.Lookup("CONFIRMLOADPARA"));
        m_confirmDialog = dialog.release();  // the interface's window list owns it
        return kEventConsumed;
    }

    // 15. Fleets out of range of their bases.
    bool naval = false;
    bool attack = false;
    bool skipShiftQueue = false;
    if (first.IsFleet() && targetProvince) {
        bool outOfRange = false;
        for (auto* node = selection.GetHeadNode(); node; node = node->next) {
            const CVQUnit* fleet = node->removed ? nullptr : node->value;
            if (!fleet || !fleet->IsFleet()) continue;
            if (CMission::IsMissionValid(*fleet, kMissionSeaTransport, target)) {
                naval = attack = true;
            } else if (!fleet->IsInRangeOfBase(target, kMissionAttack)) {
                naval = attack = true;
                if (!CMission::IsMissionValid(*fleet, kMissionConvoyRaid, target)) outOfRange = true;
            } else if (!(MayTakeMission(GetCountry(fleet->m_owner), kMissionAttack) &&
                         CMission::IsMissionValid(*fleet, kMissionAttack, target))) {
                naval = attack = true;
            }
        }
        if (outOfRange && g_shiftDown) {
            outOfRange = !EveryUnit(selection, [](const CVQUnit& unit) {
                return unit.m_mission && unit.m_mission->m_type == kMissionRebase;
            });
            skipShiftQueue = !outOfRange;
        } else if (outOfRange) {
            outOfRange = !EveryUnit(selection, [target](const CVQUnit& unit) {
                return CMission::CanAssign(unit, kMissionRebase, target);
            });
        }
        if (outOfRange) return refuse("OUTOFRANGE", true);
    }

    // 16. Off the map.
    if (!targetProvince) return refuse("RIKTIGTERRA", true);

    // 17. The orders start when the last unit is ready.
    CGameDate start;
    for (auto* node = selection.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) start = node->value->GetReadyDate();

    // 18. An attack goes through the timed-attack menu.
    const int player = GetIndex();
    if (first.GetLocation() != target) {
        const bool enemy = AnyUnit(targetProvince->GetUnitList(), [&](const CVQUnit& unit) {
            return !unit.m_retreating && IsAtWarWith(unit.m_owner) && (!first.IsArmy() || unit.IsArmy());
        });
        if (first.IsFleet()) {
            if (targetProvince->IsLand()) attack = targetProvince->GetOwner() != this;
        } else {
            attack = attack || enemy;
        }
    } else {
        attack = !first.IsMoving() && !first.IsAttackerInBombardment();
    }
    if (!targetProvince->visible && !naval) attack = false;
    const bool garrisonArmy = AnyUnit(selection, [](const CVQUnit& unit) {
        return unit.IsArmy() && unit.CountDivisionsOfType(kGarrisonDivision) > 0;
    });
    if (garrisonArmy && !targetProvince->IsSea() &&
        AnyUnit(selection, [](const CVQUnit& unit) { return unit.GetLocation() != 0; }))
        attack = true;

    // 19-20. Locks and battles that may not be left yet.
    if (anyLocked()) return refuse("UNITISLOCKED", false);
    if (AnyUnit(selection, [](const CVQUnit& unit) { return IsHeldInBattle(unit); })) return refuse("NO_RETREAT", false);

    const bool ctrl = IsCtrlDown();
    // 21. Fleets pick their mission in the order panel.
    if (first.IsFleet() && (ctrl || attack)) {
        OpenOrderPanel(target);
        return kEventConsumed;
    }
    // 22. Shift queues the order behind the current one.
    if (g_shiftDown && !skipShiftQueue && (HoldsKind(selection, kUnitLand) || targetProvince->IsWater())) {
        selection.SetMission(kMissionAttack, target, start, CGameDate(), false);
        return kEventConsumed;
    }
    // 23. The timed-attack menu.
    if (ctrl || attack) {
        m_timeMenu = std::make_unique<CTimeMenu>(target).release();  // the interface's window list owns it
        return kEventConsumed;
    }
    // 24. The plain order.
    PlayOrderSound(first.IsArmy() ? kSoundArmyOrder : first.IsAir() ? kSoundAirOrder : kSoundNavalOrder);
    if (!fleets) {
        selection.SetMission(kMissionAttack, target, start, CGameDate(), true);
    } else if (targetProvince->IsWater()) {
        selection.SetMission(kMissionAttack, target, CGameDate(), CGameDate(), true);
    } else {
        int type = 0;
        const CVQCountry* controller = targetProvince->GetController();
        if (controller && controller->IsAtWarWith(player)) {
            type = CMission::IsMissionValid(first, kMissionAmphibious, hovered) ? +kMissionAmphibious
                                                                                     : +kMissionShoreBombardment;
        } else {
            for (const int candidate : kFriendlyCoastMissions)
                if (type == 0 && CMission::IsMissionValid(first, candidate, hovered)) type = candidate;
            if (type == 0 && target == first.GetLocation()) type = kMissionAttack;
        }
        if (type != 0) selection.SetMission(type, target, CGameDate(), CGameDate(), !g_shiftDown);
    }
    return kEventConsumed;
}
