// The trade window and the answer pop-ups in a synthetic full-size world built in code: 444
// countries, 2,000 provinces (the player owning 1,500 and its vassal 500, every one holding a
// pool), 2,000 trade agreements, each the player's with another country, and 300 convoys of the
// player. Measured: the trade window's handling of one frame tick, which checks its agreement,
// convoy and province lists against the world (aim: under 0.2 ms), and the validity check of 50
// open answer pop-ups of every kind, as each event makes it (aim: under 0.1 ms for the 50).
#include "../tests/support/ProvinceFixture.h"

#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/Window.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Convoy.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "screens/AnswerPopups.h"
#include "screens/TradeWindow.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ScreenBenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Each benchmark builds its own STradeBenchWorld, which publishes itself through globals such as
// g_settings, g_global, g_server and g_countries. The constructor sets up the countries, then the
// player, provinces, agreements and convoys, and opens the trade window last, over a finished
// world. The pop-up benchmark also has to call OpenPopups, which adds alliances, wars and peace
// offers on top. All of this stays outside the timed loops, and the destructor empties the globals
// again so that the next world can fill them afresh.
constexpr int kTradeBenchPlayer = 7;
constexpr int kTradeBenchVassal = 8;
constexpr int kTradeBenchProvinces = 2000;
constexpr int kTradeBenchPlayerProvinces = 1500;
constexpr int kTradeBenchTreaties = 2000;
constexpr int kTradeBenchConvoys = 300;
constexpr int kTradeBenchPopups = 50;
// With five members each, the alliances take the country ids 20 to 119. More than 36 of them would
// run into the peace-offer countries, which start at 200.
constexpr int kTradeBenchAlliances = 20;
// Must not fall below kTradeBenchPopups, since OpenPopups indexes the offers backwards from the
// last one: pop-up 49 reads offer 50. At 100 the offering countries are 200 to 299, just below the
// first joining country, 301.
constexpr int kTradeBenchPeaceOffers = 100;

// Takes whatever the window or a pop-up sends; nothing here answers.
class CTradeBenchServer : public CVQServer {
public:
    int HandleEvent(CVQEvent*) override { return kEventConsumed; }
};

struct STradeBenchWorld {
    STradeBenchWorld() {
        StartScreenBenchWorld(1024, 768, 1938);
        // These globals are plain pointers into this object's own members, so the destructor has
        // to clear them before the members go.
        g_settings = &settings;
        g_global = rules.get();
        g_server = &server;

        for (int id = 1; id < kCountryCount - 1; ++id) {
            // The player's slot is filled further down by a CVQPlayer, which is owned apart from
            // the other countries.
            if (id == kTradeBenchPlayer) continue;
            countries.push_back(std::make_unique<CVQCountry>());
            countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = countries.back().get();
        }
        g_countries[kTradeBenchVassal]->overlord = kTradeBenchPlayer;
        player = std::make_unique<CVQPlayer>(kTradeBenchPlayer);
        g_countries[kTradeBenchPlayer] = player.get();
        g_humanPlayerFlags[kTradeBenchPlayer] = 1;
        player->money = 1000.0f;

        for (int id = 1; id <= kTradeBenchProvinces; ++id) {
            CProvince& p = map[id];
            p.AssignOwner(g_countries[id <= kTradeBenchPlayerProvinces ? kTradeBenchPlayer : kTradeBenchVassal]);
            // Supplies run from 1 to 50 and are never zero, so no pool is empty: province 49 gets
            // 50 and province 50 gets 1. Oil runs from 0 to 6 and is zero in every seventh
            // province.
            p.supplyStock = static_cast<float>(id % 50 + 1);
            p.oilStock = static_cast<float>(id % 7);
        }
        for (int i = 0; i < kTradeBenchTreaties; ++i) {
            auto* treaty = new CVQTreaty(CVQTreaty::kTrade, CVQCountry::DrawIdentity());
            // Partners cycle through the same ids the country loop filled. At i = 6 the formula
            // gives 7, the player itself, so the vassal steps in and no agreement has the player
            // on both sides.
            int partner = 1 + i % (kCountryCount - 2);
            if (partner == kTradeBenchPlayer) partner = kTradeBenchVassal;
            // The player is the first party for odd i and the second for even i, so a check that
            // looked at one side alone would miss half the agreements.
            treaty->m_country1 = i % 2 ? kTradeBenchPlayer : partner;
            treaty->m_country2 = i % 2 ? partner : kTradeBenchPlayer;
            rules->treaties.AddTail(treaty);
        }
        for (int i = 0; i < kTradeBenchConvoys; ++i) {
            auto* convoy = new CConvoy(kTradeBenchPlayer);
            convoy->AssignNewID();
            // Two convoys in three are trade convoys, 200 of the 300; numbers 0, 3, 6 and so on
            // are not.
            convoy->m_trade = i % 3 != 0;
            player->convoys.AddTail(convoy);
        }
        window = static_cast<CTradeWindow*>(player->GetWindow(CTradeWindow::kWindowNumber));
        player->ShowWindow(CTradeWindow::kWindowNumber);
    }
    // The order matters. The pop-ups were built on the player and go first, and the lists are
    // emptied while the player and the rules object still exist. The interface, fonts and video go
    // only after the player.
    ~STradeBenchWorld() {
        popups.clear();
        player->convoys.DeleteAll();
        rules->treaties.DeleteAll();
        rules->peaceOffers.DeleteAll();
        // Countries hold bare pointers to their alliances, so these are cleared before the
        // alliances themselves are freed.
        for (CVQCountry* country : g_countries)
            if (country) country->alliance = nullptr;
        alliances.clear();
        player.reset();
        g_countries[kTradeBenchPlayer] = nullptr;
        g_humanPlayerFlags[kTradeBenchPlayer] = 0;
        // The slot number is read from the country itself, so the slots must be emptied before the
        // countries are deleted.
        for (auto& country : countries) g_countries[country->GetIndex()] = nullptr;
        countries.clear();
        g_server = nullptr;
        g_global = nullptr;
        g_settings = nullptr;
        FreeWindowFrameSets();
        FreeButtonBars();
        CGameClock::Stop();
        delete g_interface;
        g_interface = nullptr;
        UnloadStartupFonts();
        delete g_video;
        g_video = nullptr;
        SetDataRoot({});
    }

    // 50 open pop-ups cycling through the eight kinds, each from another country: alliances of
    // five members, half of them at war with the player, and peace offers the player's enemies
    // made, so the checks walk the member and offer lists as a late game has them.
    void OpenPopups() {
        for (int a = 0; a < kTradeBenchAlliances; ++a) {
            alliances.push_back(std::make_unique<CVQAlliance>());
            alliances.back()->AssignNewID();
            for (int m = 0; m < 5; ++m) {
                // Alliance 3, member 2 gives country 20 + 15 + 2 = 37. The ranges do not overlap,
                // so no country is put into two alliances.
                const int member = 20 + a * 5 + m;
                alliances.back()->GetMembers().AddTail(member);
                g_countries[member]->alliance = alliances.back().get();
            }
        }
        std::vector<CVQID> offers;
        for (int i = 0; i < kTradeBenchPeaceOffers; ++i) {
            auto* offer = new CVQPeaceOffer;
            offer->AssignNewID();
            offer->m_from = 200 + i;
            offer->m_to = kTradeBenchPlayer;
            rules->peaceOffers.AddTail(offer);
            offers.push_back(offer->GetID());
            // War is recorded from both sides, because each country keeps its own relation to the
            // other.
            player->GetRelation(200 + i).war = 1;
            g_countries[200 + i]->GetRelation(kTradeBenchPlayer).war = 1;
        }
        for (int i = 0; i < kTradeBenchPopups; ++i) {
            // As 7 and 100 share no factor, the 50 pop-ups get 50 different countries, all of them
            // alliance members: i = 15 gives 20 + 105 % 100 = 25.
            const int asking = 20 + (i * 7) % (kTradeBenchAlliances * 5);
            if (i % 2) g_countries[asking]->GetRelation(kTradeBenchPlayer).war = 0;
            g_countries[asking]->neighbours[kTradeBenchPlayer] = true;
            const CVQID alliance = alliances[static_cast<size_t>(i % kTradeBenchAlliances)]->GetID();
            // Taken from the tail of the list, so that a search from the front has to pass many
            // others. Of the pop-ups that use it, i = 45 comes nearest the front, with offer 54.
            const CVQID offer = offers[static_cast<size_t>(kTradeBenchPeaceOffers - 1 - i)];
            CAnswerPopup* popup = nullptr;
            switch (i % 8) {
                case 0: popup = new CVQAnswerInvitationWindow(player.get(), alliance, asking); break;
                // The country asking to join lies above 300, outside the alliance members and the
                // offering countries.
                case 1: popup = new CVQAnswerJoinWindow(player.get(), alliance, 300 + i); break;
                case 2: popup = new CVQAnswerDemandTerritoryWindow(player.get(), asking); break;
                case 3: {
                    CVQRecordEvent record(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, kTradeBenchPlayer));
                    record.SetI32(26, 18).SetI32(30, 0).SetI32(34, asking).SetI32(38, kTradeBenchPlayer);
                    // Fills the forty 32-bit fields at offsets 54 to 210 with -1.
                    for (size_t at = 54; at < 214; at += 4) record.SetI32(at, -1);
                    popup = new CVQAnswerTradeWindow(player.get(), record.GetData());
                    break;
                }
                case 4: popup = new CVQAnswerNonAggressionWindow(player.get(), asking); break;
                // The country passed must be the one that made the offer: for i = 5 the offer is
                // number 94, and its maker is 200 + 94 = 294.
                case 5: popup = new CVQAnswerOfferPeaceWindow(player.get(), offer, 200 + kTradeBenchPeaceOffers - 1 - i); break;
                case 6: popup = new CVQAnswerOfferAnnexationWindow(player.get(), asking); break;
                default: popup = new CVQAnswerOfferMilitaryAccessWindow(player.get(), asking); break;
            }
            popups.emplace_back(popup);
        }
    }

    // Members are built in this order before the constructor body runs, so the rules object and
    // the provinces are ready for it. They are destroyed in reverse order after the destructor
    // body.
    CSettings settings;
    std::unique_ptr<CVQGlobal> rules = std::make_unique<CVQGlobal>();
    CTradeBenchServer server;
    std::vector<std::unique_ptr<CVQCountry>> countries;
    std::unique_ptr<CVQPlayer> player;
    // One more than the province count, because ids start at 1 and the highest, 2000, must still
    // be a valid index.
    CProvinceFixture map{kTradeBenchProvinces + 1};
    std::vector<std::unique_ptr<CVQAlliance>> alliances;
    std::vector<std::unique_ptr<CAnswerPopup>> popups;
    // Borrowed from the player's windows; it is not deleted here and must not be used once the
    // player is gone.
    CTradeWindow* window = nullptr;
};

void BM_TradeWindowTick(benchmark::State& state) {
    STradeBenchWorld world;
    CVQGenericEvent tick(_CVQEVT_TIMER_TICK_LOOP_, CVQID(65535, -1));
    world.window->HandleEvent(&tick);  // the partner's offer is made on the first tick
    for (auto _ : state) {
        // Set again before each tick, inside the timed part, so that every pass starts from the
        // same interface state whatever the last one left behind.
        g_interface->m_hoverToken = g_interface->m_clickPermit = 1;
        benchmark::DoNotOptimize(world.window->HandleEvent(&tick));
    }
    // The list sizes go out with the timing, so a run whose lists came out short shows up instead
    // of passing for a fast one.
    state.counters["agreements"] = world.window->GetAgreementList()->GetCount();
    state.counters["convoys"] = world.window->GetConvoyList()->GetCount();
    state.counters["provinces"] = world.window->GetProvinceList()->GetCount();
}
BENCHMARK(BM_TradeWindowTick)->Unit(benchmark::kMicrosecond);

void BM_FiftyAnswerPopupsValidity(benchmark::State& state) {
    STradeBenchWorld world;
    world.OpenPopups();
    int valid = 0;
    for (auto _ : state) {
        // Reset on every pass, so the counter reports how many pop-ups the last pass found valid,
        // not a sum over all passes.
        valid = 0;
        for (auto& popup : world.popups) valid += popup->IsStillValid() ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
    state.counters["valid"] = valid;
}
BENCHMARK(BM_FiftyAnswerPopupsValidity)->Unit(benchmark::kMicrosecond);

}  // namespace
