// The unit window's tests: the human player of country 1 beside country 2 on a small map (1 and 2
// the player's land, 1 with a port into sea 4; 3 country 2's land; 4 a coastal sea; 5 an open sea
// away from land; 6 land without owner; a naval base in 1), an army of two divisions in 1, a fleet in 4 and an air
// group based in 1, a back buffer to draw on, and the requests the unit server receives.
#pragma once

#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/Input.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "rules/Global.h"
#include "screens/UnitWindow.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MiniMap.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The types the unit server was sent, in order; the rest it handles as always.
class CUnitWindowServer : public CVQUnitServer {
public:
    int HandleEvent(CVQEvent* event) override {
        types.push_back(event->GetType());
        return kEventConsumed;
    }
    std::vector<int> types;
};

// The player with the boxes it would show noted down.
class CUnitWindowPlayer : public CVQPlayer {
public:
    explicit CUnitWindowPlayer(int country) : CVQPlayer(country) {}
    void ShowOrderRefusal(const char* key) override { refusals.emplace_back(key); }
    std::vector<std::string> refusals;
};

class CUnitWindowWorld : public ::testing::Test {
protected:
    CUnitWindowWorld() : m_map(8), m_army(1), m_fleet(1), m_air(1) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_text.Load(0);
        SetIDGenerator(CVQID(), 0);
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_global = new CVQGlobal;
        g_backBuffer = new CImage(1024, 768, 32);
        m_savedMinimap = g_miniMap;
        g_miniMap = nullptr;
        g_ctrlDown = g_shiftDown = 0;
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        CreateSessionServers();
        delete g_unitServer;
        g_unitServer = m_server = new CUnitWindowServer();
        m_player = std::make_unique<CUnitWindowPlayer>(1);
        m_other.SetID(CVQID(kIdTypeCountry, 2));
        g_countries[1] = m_player.get();
        g_countries[2] = &m_other;
        m_map.SetRow(4, {kTerrainSea, 3, {}});
        m_map.SetRow(5, {kTerrainSea, 3, {}});
        m_map.Link(1, 2);
        m_map.Link(2, 3);
        m_map.Link(1, 4);
        m_map.Link(4, 5);
        m_map.SetPort(1, 4);
        m_map[1].AddBuilding(kBuildingTypeNavalBase, 2.0f);
        for (int id : {1, 2}) m_map[id].owner = m_map[id].controller = m_player.get();
        m_map[3].owner = m_map[3].controller = &m_other;
        for (CVQUnit* unit : Units()) {
            unit->AssignNewID();
            unit->FinishDevelopment();
            m_player->GetUnitList().AddTail(unit);
        }
        m_army.SetName("First Army");
        m_army.AddDivision(0, "Guards");
        m_army.AddDivision(2, "Panzers");
        m_fleet.SetName("Home Fleet");
        m_fleet.AddDivision(22, "Destroyers");
        m_air.SetName("First Air");
        m_air.AddDivision(12, "Fighters");
        m_army.SetLocation(1);
        m_fleet.SetLocation(4);
        m_air.SetLocation(1);
        m_air.SetBase(1);
        m_window = static_cast<CUnitWindow*>(m_player->GetWindow(CUnitWindow::kWindowNumber));
    }
    ~CUnitWindowWorld() override {
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        for (CVQUnit* unit : Units()) {
            unit->m_carried.clear();
            unit->m_carrier = nullptr;
            unit->SetLocation(0);
        }
        CProvinceFixture::DeleteCombats();
        for (int id = 1; id < 7; ++id) m_map[id].owner = m_map[id].controller = nullptr;
        g_countries[1] = g_countries[2] = nullptr;
        m_interface.reset();
        m_player.reset();
        g_interface = nullptr;
        DeleteSessionServers();
        delete g_global;
        g_global = nullptr;
        delete g_backBuffer;
        g_backBuffer = nullptr;
        g_miniMap = m_savedMinimap;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }

    std::vector<CVQUnit*> Units() { return {&m_army, &m_fleet, &m_air}; }

    // Selects the unit alone and shows the unit window on it, drawn once.
    void Show(CVQUnit& unit) {
        m_player->GetSelection().Clear();
        m_player->SelectUnit(&unit);
        m_player->ShowWindow(CUnitWindow::kWindowNumber);
        m_window->Draw(0);
    }
    // A left click at the point: press and release, each through the window.
    int ClickAt(int x, int y) {
        g_mousePos = CPoint(x, y);
        CVQInputEvent down(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        m_window->HandleEvent(&down);
        CVQInputEvent up(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        return m_window->HandleEvent(&up);
    }
    // A click in the middle of a sprite where the last drawing put it.
    int Click(CSprite* sprite) {
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return 0;
        const CPoint at = sprite->GetPosition();
        return ClickAt(at.x + sprite->GetFrameWidth() / 2, at.y + sprite->GetFrameHeight() / 2);
    }
    static bool Shown(const CSprite* sprite) { return sprite && sprite->GetPosition().x >= 0; }

    CProvinceFixture m_map;
    CSettings m_settings;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CUnitWindowPlayer> m_player;
    CUnitWindowServer* m_server = nullptr;
    CVQCountry m_other;
    CVQLandUnit m_army;
    CVQNavalUnit m_fleet;
    CVQAirUnit m_air;
    CUnitWindow* m_window = nullptr;
    CMiniMap* m_savedMinimap = nullptr;
};
