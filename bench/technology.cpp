// The technology window on a synthetic world built in code: the research areas with one area of
// 150 applications placed at two positions each, the human player with five seated teams (three
// researching) among 30, and 32 human-played countries whose IC carries three of their five
// slots while all five hold researching teams. Measured: the tree of the full area built, 300
// buttons (aim: under 5 ms); one frame of the window with that tree open at 1024 x 768 (aim:
// under 5 ms); the hour's slot tidying of the 32 human countries, each walking its slots beyond
// the count with no slot free to take their teams (aim: under 0.05 ms).
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/ResearchSlots.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/Servers.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "screens/TechTree.h"
#include "screens/TechnologyWindow.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ScreenBenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTechBenchPlayer = 7;
constexpr int kTechBenchArea = 0;
constexpr int kTechBenchApplications = 150;
constexpr int kTechBenchPlayerTeams = 30;
constexpr int kTechBenchSlots = 5;
constexpr int kTechBenchHumans = 32;
constexpr int kTechBenchFirstHuman = 100;

// Takes whatever the window sends; nothing here answers.
class CTechBenchServer : public CVQServer {
public:
    int HandleEvent(CVQEvent*) override { return kEventConsumed; }
};

struct STechBenchWorld {
    STechBenchWorld() {
        StartScreenBenchWorld(1024, 768, 1939);
        g_settings = &settings;
        g_global = &rules;
        g_server = &server;
        rules.miscResearch[5] = 1.0f;   // progress per day
        rules.miscResearch[6] = 0.5f;
        rules.miscResearch[7] = 2.0f;
        rules.miscResearch[8] = 5.0f;   // slots at most
        rules.miscResearch[9] = 20.0f;  // IC per slot
        CreateTechnologyAreas();
        for (int area = 0; area < kTechnologyAreaCount; ++area) g_technologies[static_cast<size_t>(area)]->area = area;

        // The area: ten columns of 15 rows, each application also drawn a second time to the
        // right, every one after the first needing the one before it.
        auto& applications = g_technologies[kTechBenchArea]->applications;
        for (int i = 0; i < kTechBenchApplications; ++i) {
            auto tech = std::make_unique<CTechnologyApp>();
            tech->SetID(CVQID(kIdTypeTechnology, 1000 + i));
            tech->SetName(("Application " + std::to_string(i)).c_str());
            tech->shortName = "A" + std::to_string(i);
            tech->area = kTechBenchArea;
            tech->year = 1936 + i % 10;
            const CPoint at(10 + (i / 15) * 60, 10 + (i % 15) * 30);
            tech->positions = {at, CPoint(at.x + 30, at.y)};
            auto component = std::make_unique<CTechnologyComponent>();
            component->researchType = i % 20;
            component->difficulty = 1 + i % 9;
            tech->AddComponent(std::move(component));
            if (i > 0) tech->required.push_back(CVQID(kIdTypeTechnology, 1000 + i - 1));
            applications.push_back(std::move(tech));
        }

        player = std::make_unique<CVQPlayer>(kTechBenchPlayer);
        g_countries[kTechBenchPlayer] = player.get();
        g_humanPlayerFlags[kTechBenchPlayer] = 1;
        player->icBaseRounded = 100;
        player->team_slots.assign(kTechBenchSlots, CVQID());
        for (int t = 0; t < kTechBenchPlayerTeams; ++t) {
            CTechnologyTeam& team = AddTeam(kTechBenchPlayer);
            player->tech_team.AddTail(&team);
            if (t < kTechBenchSlots) player->team_slots[static_cast<size_t>(t)] = team.GetID();
            if (t < 3) AddProject(*player, team, *applications[static_cast<size_t>(t)]);
        }

        for (int h = 0; h < kTechBenchHumans; ++h) {
            const int id = kTechBenchFirstHuman + h;
            humans.push_back(std::make_unique<CVQCountry>());
            CVQCountry& country = *humans.back();
            country.SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = &country;
            g_humanPlayerFlags[id] = 1;
            country.icBaseRounded = 40;  // three active slots
            country.team_slots.assign(kTechBenchSlots, CVQID());
            for (int s = 0; s < kTechBenchSlots; ++s) {
                CTechnologyTeam& team = AddTeam(id);
                country.team_slots[static_cast<size_t>(s)] = team.GetID();
                AddProject(country, team, *applications[static_cast<size_t>(s)]);
            }
        }

        window = static_cast<CTechnologyWindow*>(player->GetWindow(CVQPlayer::kTechnologyWindow));
        player->ShowWindow(CVQPlayer::kTechnologyWindow);
    }

    CTechnologyTeam& AddTeam(int country) {
        teams.push_back(std::make_unique<CTechnologyTeam>());
        CTechnologyTeam& team = *teams.back();
        team.AssignNewID();
        team.SetName(("Team " + std::to_string(team.GetID().id)).c_str());
        team.m_skill = 5.0f;
        for (size_t type = 0; type < team.m_researchTypes.size(); type += 3) team.m_researchTypes[type] = true;
        team.m_country = country;
        team.m_startYear = 1930;
        team.m_endYear = 1960;
        return team;
    }
    static void AddProject(CVQCountry& country, CTechnologyTeam& team, CTechnologyApp& application) {
        country.application.push_back(std::make_unique<CTechnologyProject>());
        CTechnologyProject& project = *country.application.back();
        project.AssignNewID();
        project.country = &country;
        project.application = &application;
        project.SetTeam(&team);
    }
    // The category button pressed and released, then a frame tick, as the player's click arrives.
    void ClickCategory(int category) {
        const CVQGenericButton* button = window->GetCategoryButton(category);
        const CPoint at = button->GetPosition();
        const int x = at.x + button->GetFrameWidth() / 2;
        const int y = at.y + button->GetFrameHeight() / 2;
        g_mousePos = CPoint(x, y);
        g_leftButtonDown = 1;
        CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
        window->HandleEvent(&press);
        g_leftButtonDown = 0;
        CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
        window->HandleEvent(&release);
        g_mousePos = CPoint(0, 0);
        g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
        CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, CVQID(65535, -1));
        window->HandleEvent(&tick);
    }

    CSettings settings;
    CVQGlobal rules;
    CTechBenchServer server;
    std::unique_ptr<CVQPlayer> player;
    std::vector<std::unique_ptr<CVQCountry>> humans;
    std::vector<std::unique_ptr<CTechnologyTeam>> teams;
    CTechnologyWindow* window = nullptr;
};

// Built once and left for the end of the run: the game's globals it fills outlive it.
STechBenchWorld& World() {
    static STechBenchWorld* world = new STechBenchWorld;
    return *world;
}

void BM_BuildTechTree300Buttons(benchmark::State& state) {
    World();
    size_t buttons = 0;
    for (auto _ : state) {
        CTechTree tree(kTechBenchArea);
        buttons = tree.GetButtons().size();
        benchmark::DoNotOptimize(buttons);
    }
    state.counters["buttons"] = static_cast<double>(buttons);
}
BENCHMARK(BM_BuildTechTree300Buttons)->Unit(benchmark::kMillisecond);

void BM_DrawTechnologyWindowWithTree(benchmark::State& state) {
    STechBenchWorld& world = World();
    world.window->Open();
    world.window->Draw(0);
    world.ClickCategory(kTechBenchArea);
    world.window->Draw(0);  // the tree's pictures are loaded on its first frame
    for (auto _ : state) {
        world.window->Draw(0);
        benchmark::ClobberMemory();
    }
    state.counters["buttons"] =
        world.window->GetTree() ? static_cast<double>(world.window->GetTree()->GetButtons().size()) : 0.0;
}
BENCHMARK(BM_DrawTechnologyWindowWithTree)->Unit(benchmark::kMillisecond);

void BM_HourlySlotTidying32Humans(benchmark::State& state) {
    STechBenchWorld& world = World();
    int changed = 0;
    for (auto _ : state) {
        changed = 0;
        for (auto& country : world.humans) changed += TidyResearchSlots(*country) ? 1 : 0;
        benchmark::DoNotOptimize(changed);
    }
    state.counters["changed"] = changed;
}
BENCHMARK(BM_HourlySlotTidying32Humans)->Unit(benchmark::kMicrosecond);

}  // namespace
