// The order panels' world: the unit window's small map grouped into areas and regions, the
// player at war with country 2, air bases, a harbour and a beach, and ranges that leave province 7
// out of the air group's reach. Areas: 2 holds 1 and 2, 3 holds 3, 6 and 7, 4 the seas 4 and 5;
// the seas form region 95, the land region 10.
#pragma once

#include "core/GameClock.h"
#include "platform/Timer.h"
#include "screens/UnitOrder.h"
#include "world/Areas.h"
#include "world/Building.h"
#include "world/MapModes.h"

#include "UnitWindowTestSupport.h"

#include <string>
#include <vector>

class COrderPanelWorld : public CUnitWindowWorld {
protected:
    static constexpr int kLandRegion = 10;
    static constexpr int kSeaRegion = 95;

    COrderPanelWorld() {
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(6, 10, 4, 1938));
        ResetMapGroupings();
        const char* names[] = {"", "Aachen", "bremen", "Calais", "North Sea", "Atlantic", "Dover", "Eastmark"};
        const int areas[] = {0, 2, 2, 3, 4, 4, 3, 3};
        const int xs[] = {0, 0, 100, 200, 0, 50, 300, 5000};
        g_areaTable.records.resize(5);
        for (int i = 0; i < 5; ++i) g_areaTable.records[static_cast<size_t>(i)].index = i;
        g_areaTable.records[2].name = "AREA_North";
        g_areaTable.records[3].name = "AREA_South";
        g_areaTable.records[4].name = "AREA_Sea";
        g_areaTable.firstLand = 2;
        for (int id = 1; id <= 7; ++id) {
            CProvince& p = m_map[id];
            p.SetName(names[id]);
            const int region = p.IsWater() ? kSeaRegion : kLandRegion;
            p.SetGroups(areas[id], region, 0, 0);
            p.unitPosition = p.centrePosition = CPoint(xs[id], 0);
            g_areaTable.records[static_cast<size_t>(areas[id])].provinces.push_back(&p);
            g_regionProvinces[region].AddTail(&p);
        }
        m_map.Link(3, 6);
        m_map.Link(6, 7);
        m_map[7].owner = m_map[7].controller = m_player.get();
        m_map[2].AddBuilding(kBuildingTypeAirBase, 2.0f);
        m_map[3].AddBuilding(kBuildingTypeAirBase, 2.0f);
        m_map[7].AddBuilding(kBuildingTypeAirBase, 2.0f);
        m_map[3].beach = 1;
        m_player->GetRelation(2).war = 1;
        m_other.GetRelation(1).war = 1;
        for (bool& allowed : m_player->allowedMissions) allowed = true;
        m_air.m_divisions.front()->m_range = 500.0f;  // 5 units: province 7 lies beyond
        m_air.m_divisions.front()->m_softAttack = 4.0f;  // ground attacks are its to fly
        m_fleet.SetBase(1);
        ClearTargetMask();
    }
    ~COrderPanelWorld() override {
        m_map[7].owner = m_map[7].controller = nullptr;
        ResetMapGroupings();
        g_targetMask.clear();
        g_fleetMissionFrequency = g_otherMissionFrequency = 50;
        if (g_gameClock) CGameClock::Stop();
    }

    // The panel of the unit's kind over the unit alone.
    std::unique_ptr<CIWUnitOrder> PanelFor(CVQUnit& unit, int target = 0) {
        m_units.RemoveAll();
        m_units.AddTail(&unit);
        return MakeOrderPanel(unit, &m_units, target);
    }
    // Builds the current step's list (the first drawing does).
    static void Build(CIWUnitOrder& panel) {
        panel.SetPosition(400, 300);
        panel.Draw(0);
    }
    static std::vector<int> Missions(CIWUnitOrder& panel) {
        std::vector<int> missions;
        for (auto* node = panel.GetList().GetHeadNode(); node; node = node->next)
            if (auto* row = dynamic_cast<COrderMissionSlot*>(node->value)) missions.push_back(row->GetMission());
        return missions;
    }
    // The rows as "p<id>", "a<index>" or "r<index>".
    static std::vector<std::string> Targets(CIWUnitOrder& panel) {
        std::vector<std::string> rows;
        for (auto* node = panel.GetList().GetHeadNode(); node; node = node->next) {
            auto* row = dynamic_cast<COrderTargetSlot*>(node->value);
            if (!row) continue;
            if (row->GetProvince() > 0)
                rows.push_back("p" + std::to_string(row->GetProvince()));
            else if (row->GetProvince() == COrderTargetSlot::kAreaRow)
                rows.push_back("a" + std::to_string(row->GetArea()));
            else
                rows.push_back("r" + std::to_string(row->GetRegion()));
        }
        return rows;
    }
    // The panel's answer to a left click at the point.
    static int ClickPanel(CIWUnitOrder& panel, int x, int y) {
        g_mousePos = CPoint(x, y);
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        const int pressed = panel.HandleEvent(&down);
        if (pressed == kEventHandledDelete) return pressed;
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        return panel.HandleEvent(&up);
    }
    static int ClickSprite(CIWUnitOrder& panel, CSprite* sprite) {
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return 0;
        const CPoint at = sprite->GetPosition();
        return ClickPanel(panel, at.x + sprite->GetFrameWidth() / 2, at.y + sprite->GetFrameHeight() / 2);
    }
    // Chooses the row of the list (drawn first) by clicking it.
    static int ChooseRow(CIWUnitOrder& panel, int index) {
        Build(panel);
        int i = 0;
        for (auto* node = panel.GetList().GetHeadNode(); node; node = node->next, ++i)
            if (i == index) {
                CNewListBoxEntry* row = node->value;
                return ClickPanel(panel, row->GetX() + 10, row->GetY() + row->GetHeight() / 2);
            }
        ADD_FAILURE() << "no row " << index;
        return 0;
    }
    static int RowOfMission(CIWUnitOrder& panel, int mission) {
        const std::vector<int> missions = Missions(panel);
        for (size_t i = 0; i < missions.size(); ++i)
            if (missions[i] == mission) return static_cast<int>(i);
        return -1;
    }
    // Chooses the mission in the panel's mission list.
    int ChooseMission(CIWUnitOrder& panel, int mission) {
        Build(panel);
        const int row = RowOfMission(panel, mission);
        EXPECT_GE(row, 0) << "mission " << mission << " is not offered";
        return row < 0 ? 0 : ChooseRow(panel, row);
    }

    // Takes the mission as a chosen mission row would, whether or not the list offers it (the
    // test units are not armed for every air mission).
    static int Pick(CIWUnitOrder& panel, int mission) {
        Build(panel);
        panel.SetMission(mission);
        return panel.GetTargetProvince() > 0 ? panel.ConfirmTarget() : panel.BuildTargetList();
    }

    CVQUnitList m_units;
};
