// The production window's tests: the human player of a small country with a production window,
// under the dummy video driver on the sample world's pictures and texts, a rules object with a
// few division and brigade models, and a server that records every request the window sends.
#pragma once

#include "../engine/WidgetTestSupport.h"

#include "country/economy/Development.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/Slider.h"
#include "events/EventBytes.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "rules/Global.h"
#include "screens/ProductionWindow.h"
#include "shell/Settings.h"
#include "world/GameMap.h"

#include <memory>
#include <vector>

// What reached the production server: type and the record's bytes.
struct SProductionRequest {
    uint16_t type;
    CVQID addressee;
    std::vector<uint8_t> data;
    float F32(size_t at) const { return EventBytes::ReadF32(data, at); }
    int32_t I32(size_t at) const { return EventBytes::ReadI32(data, at); }
};

class CProductionRequestRecorder : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        const auto& data = event->GetData();
        requests.push_back({event->GetType(), event->GetAddressee(), std::vector<uint8_t>(data.begin(), data.end())});
        return kEventConsumed;
    }
    std::vector<uint16_t> Types() const {
        std::vector<uint16_t> types;
        for (const auto& r : requests) types.push_back(r.type);
        return types;
    }
    std::vector<SProductionRequest> requests;
};

// A full-screen window's tests: the human player of a small country with the window of its
// number, the settings, rules and a recording server in place, and clicks that go through the
// window as the player's input reaches it. Derived fixtures fill the world before the player is
// made and empty what they added before it goes.
template <class Window, int kNumber>
class CScreenWindowTest : public CWidgetTest {
protected:
    static constexpr int kCountry = 7;

    void SetUp() override {
        CWidgetTest::SetUp();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_global = &m_global;
        g_server = &m_recorder;
        PrepareWorld();
        m_player = std::make_unique<CVQPlayer>(kCountry);
        g_countries[kCountry] = m_player.get();
        g_humanPlayerFlags[kCountry] = 1;
        m_window = static_cast<Window*>(m_player->GetWindow(kNumber));
    }

    void TearDown() override {
        g_scheduler.RemoveAll();
        ReleasePlayerState();
        m_player.reset();
        ClearWorld();
        g_countries[kCountry] = nullptr;
        g_humanPlayerFlags[kCountry] = 0;
        g_server = nullptr;
        g_global = nullptr;
        g_settings = nullptr;
        CWidgetTest::TearDown();
    }

    virtual void PrepareWorld() {}
    virtual void ReleasePlayerState() {}
    virtual void ClearWorld() {}

    // Runs the requests the window queued, so the recorder sees them in order.
    std::vector<uint16_t> SentTypes() {
        g_scheduler.RunAllDue();
        return m_recorder.Types();
    }

    // A left click on a widget's spot through the window: press, then release, then a frame tick.
    void Click(int x, int y) {
        Press(*m_window, x, y);
        Release(*m_window, x, y);
        g_mousePos = CPoint(0, 0);
        SendTick(*m_window);
    }
    static CPoint Centre(const CSprite& sprite) {
        const CPoint at = sprite.GetPosition();
        return CPoint(at.x + sprite.GetFrameWidth() / 2, at.y + sprite.GetFrameHeight() / 2);
    }

    CSettings m_settings;
    CVQGlobal m_global;
    CProductionRequestRecorder m_recorder;
    std::unique_ptr<CVQPlayer> m_player;
    Window* m_window = nullptr;
};

class CProductionWindowTest : public CScreenWindowTest<CProductionWindow, CVQPlayer::kProductionWindow> {
protected:
    void SetUp() override {
        CScreenWindowTest::SetUp();
        m_player->ic = 100;
    }
    void ReleasePlayerState() override { m_player->developments.clear(); }


    // A land, air or naval division type with models 0..count-1 in the rules, which the country
    // may build.
    void AddDivisionType(int type, int kind, int count) {
        for (int m = 0; m < count; ++m) {
            auto model = std::unique_ptr<CDivisionTemplate>(MakeDivisionTemplate(kind));
            model->modelIndex = m;
            model->manpower = 1.0f + static_cast<float>(m);
            model->cost = 2.0f;
            model->buildTime = 100;
            m_global.divisionModels[type].push_back(std::move(model));
            m_player->models[type].push_back(static_cast<short>(m));
        }
        m_player->allowed_divisions[type] = true;
    }
    void AddBrigadeType(int type, int count) {
        for (int m = 0; m < count; ++m) {
            auto model = std::unique_ptr<CDivisionTemplate>(MakeDivisionTemplate(2));
            model->modelIndex = m;
            model->manpower = 0.5f;
            model->cost = 1.0f;
            model->buildTime = 50;
            m_global.brigadeModels[type].push_back(std::move(model));
            m_player->models[kCountryDivisionTypes + type].push_back(static_cast<short>(m));
        }
        m_player->allowed_brigades[type] = true;
    }

    template <class Item>
    Item& AddItem(int size, int done) {
        auto item = std::make_unique<Item>();
        item->AssignNewID();
        item->owner = m_player.get();
        item->size = size;
        item->done = done;
        Item& ref = *item;
        m_player->developments.push_back(std::move(item));
        return ref;
    }
};
