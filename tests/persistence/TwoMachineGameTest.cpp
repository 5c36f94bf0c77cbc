// Two machines of a network game on the sample world (TwoMachineHarness.h): the saves must be
// byte-identical but for what each machine keeps for itself.
#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/NormalRandom.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "country/ResearchSlots.h"
#include "country/politics/DomesticPolicy.h"
#include "country/politics/MinisterReplacement.h"
#include "events/EventBytes.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "events/servers/ServerEvents.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/NetTransportMemory.h"
#include "platform/Timer.h"
#include "rules/CountryCreation.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyTeam.h"
#include "screens/IntelligenceWindow.h"
#include "screens/AnswerPopups.h"
#include "screens/ConfirmDialog.h"
#include "screens/ConvoyWindows.h"
#include "screens/MinisterReplacement.h"
#include "scripted/GameEvent.h"
#include "world/Building.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "military/Convoy.h"
#include "military/DivisionTemplate.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "world/MapInit.h"
#include "world/NavalDistance.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"
#include "world/Weather.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How many lines of a save have the key in the block.
size_t CountKeys(const std::string& save, std::string_view path, std::string_view key) {
    size_t count = 0;
    for (const SSaveLine& line : SaveLines(save, {}))
        if (line.path == path && line.key == key) ++count;
    return count;
}

// How many lines of a save, in any block, have the key and hold the text.
size_t CountKeysHolding(const std::string& save, std::string_view key, std::string_view text) {
    size_t count = 0;
    for (const SSaveLine& line : SaveLines(save, {}))
        if (line.key == key && line.text.find(text) != std::string_view::npos) ++count;
    return count;
}

class TwoMachineGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<CTwoMachineHarness>();
        m_root = m_harness->Root();
    }
    void TearDown() override { m_harness.reset(); }

    // One machine's game (see CTwoMachineHarness::Play); what went wrong in it fails the test.
    STwoMachineRun Play(bool host, int days, const std::vector<TwoMachineBatch>& hostBatches,
                        const std::function<void(int hour)>& orders = {},
                        const std::string& gameFile = "scenarios\\1936.vqg", const STwoMachineExtras& extras = {}) {
        STwoMachineRun run = m_harness->Play(host, days, hostBatches, orders, gameFile, extras);
        for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
        return run;
    }

    // What the client flushed reaches the host, each batch before the host's frame after the
    // one it was flushed in.
    static void SendToHost(STwoMachineExtras& extras, const STwoMachineRun& client) {
        for (size_t frame = 0; frame < client.batches.size(); ++frame)
            for (const TwoMachinePacket& packet : client.batches[frame]) extras.clientPackets.emplace_back(frame + 1, packet);
    }

    // A client's own orders for an hour: the host plays the hour without them (`before`), the
    // client plays that hour doing `work` after each frame and changes nothing by itself, then
    // the host plays it again receiving what the client sent and the client replays the host.
    struct SClientOrdersRuns {
        STwoMachineRun before, host, client;
    };
    SClientOrdersRuns PlayClientsOrders(STwoMachineExtras extras, const std::function<void(size_t)>& work,
                                        const char* changedAlone) {
        SClientOrdersRuns runs;
        runs.before = Play(true, 1, {}, {}, "scenarios\\1936.vqg", extras);
        extras.afterClientFrame = work;
        const STwoMachineRun sending = Play(false, 0, runs.before.batches, {}, "scenarios\\1936.vqg", extras);
        EXPECT_EQ(sending.state, runs.before.state) << changedAlone;
        SendToHost(extras, sending);
        extras.afterClientFrame = {};
        runs.host = Play(true, 1, {}, {}, "scenarios\\1936.vqg", extras);
        runs.client = Play(false, 0, runs.host.batches, {}, "scenarios\\1936.vqg", extras);
        return runs;
    }

    // The host's netlog lines of refused client events, the log closed first.
    std::vector<std::string> RefusedLines() const {
        CloseLogFiles();
        std::ifstream log(m_root / "netlog.txt");
        std::vector<std::string> refused;
        for (std::string line; std::getline(log, line);)
            if (line.rfind("Refused", 0) == 0) refused.push_back(line);
        return refused;
    }
    static size_t CountOfType(const std::vector<std::string>& lines, int type) {
        const std::string head = "Refused event " + std::to_string(type) + " ";
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                                 [&](const std::string& line) { return line.rfind(head, 0) == 0; }));
    }

    std::unique_ptr<CTwoMachineHarness> m_harness;
    fs::path m_root;
};

// Orders given on the host in the first hour: two wars and a project (TwoMachineHarness.h).
void DeclareTwoWars(int hour) { ASSERT_TRUE(DeclareTwoWarsAndAProject(hour)) << "Germany has nothing to research"; }

TEST_F(TwoMachineGameTest, SevenDaysWithTwoWarsGiveTheSameSaveOnBothMachines) {
    const STwoMachineRun host = Play(true, 7, {}, DeclareTwoWars);
    ASSERT_FALSE(host.save.empty());
    ASSERT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_TIMER_DATE_), 0);
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    // The two wars were declared and reached the client (the scenario holds one ended war).
    const auto wars = [](const std::string& save) { return CountKeys(save, "globaldata", "war"); };
    EXPECT_EQ(wars(host.save), 3u);
    // The project ran the week on both machines, drawing the same research factors.
    const auto projects = [](const std::string& save) {
        return CountKeys(save, "country/application", "progress");
    };
    EXPECT_NE(projects(host.save), 0u);
    EXPECT_EQ(host.researchStream, client.researchStream);
    // The scenario's production hands a finished brigade to the pool within the week, on the
    // host and on the client alike.
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_DEPLOY_TO_POOL_), 0);
    const auto brigadeItems = [](const std::string& save) {
        return CountKeys(save, "country", "brigade_development");
    };
    EXPECT_EQ(brigadeItems(host.save), 0u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A division waiting in Germany's pool joins a new army at the capital on the first day. Where
// it goes is the host's decision, which both machines run behind the hour's work: the army's
// first hour of upkeep is the same hour on both.
TEST_F(TwoMachineGameTest, APoolDivisionJoinsItsNewArmyInTheSameHourOnBothMachines) {
    const std::string germany = "\ttag = GER\n";
    ASSERT_TRUE(m_harness->EditWorldFile(fs::path("scenarios") / "data" / "1936_countries.txt", germany,
                                         germany +
                                             "\tlanddivision = { name = \"Pool Infantry\" type = infantry model = 0 "
                                             "redep_target = 425 }\n"))
        << "no country block of Germany";
    const STwoMachineRun host = Play(true, 2, {});
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(host.save.empty());
    ASSERT_FALSE(client.save.empty());
    const auto inArmies = [](const std::string& save) {
        size_t count = 0;
        for (const SSaveLine& line : SaveLines(save, {}))
            count += line.path == "country/landunit/division" && line.text == "name = \"Pool Infantry\"";
        return count;
    };
    EXPECT_EQ(inArmies(host.save), 1u) << "the pool's division joined no army";
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// The map view hands every province its hours and days (control, isolation, resources, the fall
// of undefended provinces), as in the program: the first battles of the two wars, Soviet against
// Polish among them, are fought alike on both machines for three weeks.
TEST_F(TwoMachineGameTest, ThreeWeeksOfTwoWarsWithTheProvincesHoursGiveTheSameSaveOnBothMachines) {
    const STwoMachineRun host = Play(true, 21, {}, DeclareTwoWars);
    ASSERT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_COMBAT_CREATE_), 0)
        << "the wars made battles";
    const STwoMachineRun client = Play(false, 0, host.batches);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// Each machine runs as many frames in a game hour as it can, and a frame ticks where its event
// budget ends: a host of one frame an hour and a client of seven, the other way round, and a
// client that ticks after a few of an hour's events and not at all in every other hour, save the
// same game.
TEST_F(TwoMachineGameTest, MachinesRunningDifferentNumbersOfFramesAnHourSaveTheSameGame) {
    struct Case {
        int hostFrames, clientFrames;
        int clientEventsBeforeTick = 0, clientTickEveryNthFrame = 1;
    };
    for (const Case c : {Case{1, 7}, Case{7, 1}, Case{1, 1, 5, 2}}) {
        SCOPED_TRACE(std::to_string(c.hostFrames) + " host frames, " + std::to_string(c.clientFrames) +
                     " client frames, client ticks after " + std::to_string(c.clientEventsBeforeTick) +
                     " events in every " + std::to_string(c.clientTickEveryNthFrame) + " frames");
        STwoMachineExtras extras;
        extras.hostFramesPerHour = c.hostFrames;
        extras.clientFramesPerHostFrame = c.clientFrames;
        extras.clientEventsBeforeTick = c.clientEventsBeforeTick;
        extras.clientTickEveryNthFrame = c.clientTickEveryNthFrame;
        const STwoMachineRun host = Play(true, 3, {}, DeclareTwoWars, "scenarios\\1936.vqg", extras);
        const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
        ASSERT_FALSE(client.save.empty());
        EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
    }
}

// In one hour the host's player has Germany declare war on France and then on France's ally
// England. The host decides both in that hour; England joins the first war as France's ally, so
// on every machine the second declaration finds the two at war already and makes no war.
void DeclareOnFranceAndHerAlly(int hour) {
    if (hour != 0) return;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    germany->RequestDeclareWar(CountryIdFromTag("FRA"));
    germany->RequestDeclareWar(CountryIdFromTag("ENG"));
}

TEST_F(TwoMachineGameTest, TwoDeclarationsInOneHourMakeTheSameWarsOnBothMachines) {
    const STwoMachineRun host = Play(true, 1, {}, DeclareOnFranceAndHerAlly);
    ASSERT_FALSE(host.save.empty());
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    const auto wars = [](const std::string& save) { return CountKeys(save, "globaldata", "war"); };
    // The scenario's ended war and the one Germany began on France, England in it.
    EXPECT_EQ(wars(host.save), 2u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// Germany's first army marches on a French province of the border an hour after the wars
// begin: a battle there.
void MarchIntoFrance(int hour) {
    DeclareTwoWars(hour);
    if (hour != 1) return;
    const int germany = CountryIdFromTag("GER");
    const int france = CountryIdFromTag("FRA");
    ASSERT_NE(GetCountry(germany), nullptr);
    int target = 0;
    for (int id = 1; id < g_provinceCount && !target; ++id) {
        const CProvince* province = GetProvince(id);
        if (!province || !province->IsLand() || province->GetControllerId() != france) continue;
        for (int i = 0; i < province->GetNeighbourCount() && !target; ++i)
            if (const CProvince* beside = GetProvince(province->GetNeighbourId(i)); beside && beside->GetControllerId() == germany)
                target = id;
    }
    ASSERT_NE(target, 0) << "France and Germany share no border";
    for (auto* node = GetCountry(germany)->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* army = node->removed ? nullptr : node->value;
        if (!army || !army->IsArmy() || army->m_divisions.empty()) continue;
        CVQEvent::ProcessNow(
            std::make_unique<CVQUnitMoveAddDestEvent>(army->GetID(), static_cast<uint16_t>(target), 1, CGameDate()));
        return;
    }
    FAIL() << "Germany has no army";
}

TEST_F(TwoMachineGameTest, ABorderBattleIsFoughtAlikeOnBothMachines) {
    // Germany is a person's, so no computer player takes the army elsewhere.
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("GER");
    const STwoMachineRun host = Play(true, 14, {}, MarchIntoFrance, "scenarios\\1936.vqg", extras);
    ASSERT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_COMBAT_CREATE_), 0)
        << "the march made a battle";
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    // The report's history holds what this machine's player was told: the client's player only.
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A German army beside a neighbour's border, ordered two provinces deep into the neighbour after
// Germany has declared war on it; in the next hour the two make peace, so the army's next step
// leads into a country it may no longer enter and the host's hourly step stops it at the border.
// Where the neighbour's army holds the border province, the order starts a battle there, still
// being fought when the peace comes.
struct SBorderMarch {
    CVQID army;
    int home = 0, border = 0, target = 0, enemy = 0;
    int orderHour = -1;
    bool fightingAtPeace = false;
};
SBorderMarch g_borderMarch;

// A German army that stands in a German province beside a land province of another country (the
// one tagged `neighbour` when given), empty or, when `defended`, holding that country's army,
// which has a second province of that country behind it, beside no German province.
SBorderMarch FindBorderMarch(bool defended = false, const char* neighbour = nullptr) {
    SBorderMarch march;
    const int germany = CountryIdFromTag("GER");
    const CVQCountry* owner = GetCountry(germany);
    if (!owner) return march;
    const auto emptyOfArmies = [](const CProvince& province) {
        for (auto* node = province.GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->IsArmy()) return false;
        return true;
    };
    // No province of the country beside it: every way there crosses the border first.
    const auto inland = [](const CProvince& province, int country) {
        for (int i = 0; i < province.GetNeighbourCount(); ++i)
            if (const CProvince* beside = GetProvince(province.GetNeighbourId(i)); beside && beside->GetControllerId() == country)
                return false;
        return true;
    };
    for (auto* node = owner->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* army = node->removed ? nullptr : node->value;
        if (!army || !army->IsArmy() || army->m_divisions.empty() || army->HasPath() || army->IsInCombat()) continue;
        const CProvince* home = GetProvince(army->GetLocation());
        if (!home || !home->IsLand() || home->GetControllerId() != germany) continue;
        for (int i = 0; i < home->GetNeighbourCount(); ++i) {
            const CProvince* border = GetProvince(home->GetNeighbourId(i));
            if (home->GetNeighbour(i).kind == kAdjacencyImpassable || !border || !border->IsLand()) continue;
            const int enemy = border->GetControllerId();
            if (enemy == germany || enemy == kNoCountry || border->GetOwnerId() != enemy || emptyOfArmies(*border) == defended)
                continue;
            if (neighbour && enemy != CountryIdFromTag(neighbour)) continue;
            // A neighbour under a pact with Germany cannot be attacked.
            if (!owner->CanDeclareWarOn(enemy, false)) continue;
            for (int j = 0; j < border->GetNeighbourCount(); ++j) {
                const CProvince* target = GetProvince(border->GetNeighbourId(j));
                if (!target || !target->IsLand() || target->GetControllerId() != enemy || !inland(*target, germany)) continue;
                march.army = army->GetID();
                march.home = home->GetIndex();
                march.border = border->GetIndex();
                march.target = target->GetIndex();
                march.enemy = enemy;
                return march;
            }
        }
    }
    return march;
}

// The sample world's pact between Germany and Poland, taken out of this copy of it: the march
// wants a neighbour Germany may go to war with on the first day whose border province is empty,
// and Poland's is.
void RemoveGermanPolishPact(const fs::path& root) {
    const fs::path scenario = root / "scenarios" / "1936.vqg";
    std::ifstream in(scenario, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t id = text.find("id = { type = 4712 id = 9008 }");
    ASSERT_NE(id, std::string::npos) << "the pact is not in the sample world";
    const size_t start = text.rfind("treaty = {", id);
    const size_t end = text.find('}', text.find("expirydate", id));
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos);
    const size_t close = text.find('}', end + 1);
    ASSERT_NE(close, std::string::npos);
    ASSERT_NE(text.substr(start, close - start).find("country = POL"), std::string::npos);
    text.erase(start, close + 1 - start);
    std::ofstream(scenario, std::ios::binary | std::ios::trunc) << text;
}

// The host's orders: the war in the first hour, the march in the first later hour that fits
// (the hour before the day's attrition and digging in when `dailyHour`), the peace in the next.
void MarchThenMakePeace(int hour, bool dailyHour, const char* defender) {
    const bool defended = defender != nullptr;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    if (hour == 0) {
        g_borderMarch = FindBorderMarch(defended, defender);
        ASSERT_FALSE(g_borderMarch.army.IsNull()) << "no German army stands beside a neighbour's border";
        germany->RequestDeclareWar(g_borderMarch.enemy);
        return;
    }
    // The hour step of this frame advances the date by one hour first.
    if (g_borderMarch.orderHour < 0 && (!dailyHour || GetCurrentDate().GetHour() == 23)) {
        g_borderMarch.orderHour = hour;
        ASSERT_TRUE(germany->IsAtWarWith(g_borderMarch.enemy));
        CVQUnit* army = CVQUnit::Find(g_borderMarch.army);
        ASSERT_NE(army, nullptr);
        CVQEvent::ProcessNow(std::make_unique<CVQUnitMoveAddDestEvent>(g_borderMarch.army,
                                                                       static_cast<uint16_t>(g_borderMarch.target), 1, CGameDate()));
        ASSERT_EQ(army->GetNextPathProvince(), g_borderMarch.border) << "the march does not cross at the chosen border";
        return;
    }
    if (g_borderMarch.orderHour < 0 || hour != g_borderMarch.orderHour + 1) return;
    const CVQUnit* army = CVQUnit::Find(g_borderMarch.army);
    ASSERT_NE(army, nullptr);
    ASSERT_EQ(army->GetLocation(), g_borderMarch.home) << "the army crossed before the peace";
    ASSERT_EQ(army->GetNextPathProvince(), g_borderMarch.border);
    g_borderMarch.fightingAtPeace = army->IsInCombat();
    auto peace = std::make_unique<CVQRecordEvent>(_CVQEVT_PEACE_, germany->GetID());
    peace->SetI32(Rec::kPayload, g_borderMarch.enemy).SetU8(Rec::kPayload + 4, 1);  // Germany alone leaves the war
    CVQEvent::PostBroadcast(std::move(peace));
}

// The marching army as this machine sees it: where it stands, its path, its organisation, stocks
// and dig-in, and whether Germany is at war with the neighbour.
std::string BorderMarchState() {
    const CVQUnit* army = CVQUnit::Find(g_borderMarch.army);
    const CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    if (!army || !germany) return "no army";
    float organisation = 0.0f, oil = 0.0f, supplies = 0.0f;
    for (const auto& division : army->m_divisions) {
        organisation += division->m_organisation;
        oil += division->m_oil;
        supplies += division->m_supplies;
    }
    char text[200];
    std::snprintf(text, sizeof text, "at %d, path %zu, organisation %.4f, oil %.4f, supplies %.4f, dig in %d, war %d",
                  army->GetLocation(), army->GetPath().size(), organisation, oil, supplies, army->m_digIn,
                  germany->IsAtWarWith(g_borderMarch.enemy) ? 1 : 0);
    return text;
}

TEST_F(TwoMachineGameTest, AnArmyStoppedAtABorderByAPeaceIsStoppedAlikeOnBothMachines) {
    RemoveGermanPolishPact(m_root);
    ASSERT_FALSE(HasFatalFailure());
    struct SCase {
        const char* name;
        bool dailyHour;
        const char* defender;  // the neighbour whose army holds the border province, or none
    };
    for (const SCase& row : {SCase{"stopped in another hour", false, nullptr},
                             SCase{"stopped in the hour of the day's attrition", true, nullptr},
                             SCase{"stopped in its battle for the border", false, "LIT"}}) {
        SCOPED_TRACE(row.name);
        // Germany is a person's, so no computer player takes the army elsewhere.
        STwoMachineExtras extras;
        extras.clientCountry = CountryIdFromTag("GER");
        extras.inspect = BorderMarchState;
        g_borderMarch = {};
        const STwoMachineRun host = Play(
            true, 2, {}, [row](int hour) { MarchThenMakePeace(hour, row.dailyHour, row.defender); }, "scenarios\\1936.vqg",
            extras);
        ASSERT_GE(g_borderMarch.orderHour, 0) << "the army was not ordered";
        const bool defended = row.defender != nullptr;
        EXPECT_EQ(g_borderMarch.fightingAtPeace, defended) << "the army was at battle when the peace came";
        // The army stands where it stood, its path gone, at peace.
        const std::string stopped = "at " + std::to_string(g_borderMarch.home) + ", path 0,";
        EXPECT_EQ(host.state.rfind(stopped, 0), 0u) << host.state;
        EXPECT_NE(host.state.find("war 0"), std::string::npos) << host.state;
        EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_UNITMOVECANCEL_), 0);
        const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
        EXPECT_EQ(client.state, host.state);
        EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
    }
}

// Poland's capital, as the sample world gives it.
constexpr int kWarsaw = 1497;

// The Soviet Union goes to war with Poland in the first hour and takes Warsaw in the day's last
// hour; from then on the host draws an invention for every country every day. The only invention
// is Poland's (the one country owning Warsaw), and it sets the partisan activity of Poland's
// capital, on every machine by itself. The new day's step draws it with Warsaw lost and Poland's
// fallback seat still Warsaw; that day's first hour gives Poland another fallback, and Warsaw
// comes back to Poland within the hour's work. Fired inside the day step, it named Warsaw on the
// host and the new fallback on the client; behind the hour's work, Warsaw on both.
void TakeWarsawAsPolandsInventionIsDrawn(int hour) {
    CVQCountry* soviets = GetCountry(CountryIdFromTag("SOV"));
    CVQCountry* poland = GetCountry(CountryIdFromTag("POL"));
    ASSERT_TRUE(soviets && poland && g_gameEventServer);
    if (hour == 0) soviets->RequestDeclareWar(poland->GetIndex());
    if (hour != 23) return;
    ASSERT_EQ(poland->capital, kWarsaw);
    ASSERT_TRUE(soviets->IsAtWarWith(poland->GetIndex()));
    auto capture = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, soviets->GetID());
    capture->SetI32(Rec::kProvEventProvince, kWarsaw);
    CVQEvent::ProcessBroadcastNow(std::move(capture));
    ASSERT_EQ(GetProvince(kWarsaw)->GetControllerId(), soviets->GetIndex()) << "Warsaw was not taken";
    g_gameEventServer->inventionChance = 360.0f;
}

TEST_F(TwoMachineGameTest, AnInventionDrawnAsItsCountrysCapitalFallsNamesTheSameCapitalOnBothMachines) {
    std::ofstream(m_root / "db" / "events" / "inventions.txt", std::ios::binary)
        << "event = {\n\tid = 1005\n\tinvention = yes\n\ttrigger = { owned = { province = " << kWarsaw
        << " } }\n\taction_a = { command = { type = set_partisan_activity which = -2 value = 7 } }\n}\n";
    STwoMachineExtras extras;
    // Poland's invention, its capital and fallback, and the partisans in Warsaw and in the fallback.
    extras.inspect = [] {
        const CVQCountry* poland = GetCountry(CountryIdFromTag("POL"));
        if (!poland) return std::string("no Poland");
        const CProvince* fallback = GetProvince(poland->capitalFallback);
        const bool invented =
            std::find(poland->inventions.begin(), poland->inventions.end(), CVQID(kIdTypeScriptedEvent, 1005)) !=
            poland->inventions.end();
        char text[200];
        std::snprintf(text, sizeof text,
                      "invented %d, capital %d held by %d, fallback %d, partisans %.0f in Warsaw, %.0f in the fallback",
                      invented ? 1 : 0, poland->capital, GetProvince(kWarsaw)->GetControllerId(), poland->capitalFallback,
                      GetProvince(kWarsaw)->revoltRisk, fallback ? fallback->revoltRisk : -1.0f);
        return std::string(text);
    };
    const STwoMachineRun host = Play(true, 2, {}, TakeWarsawAsPolandsInventionIsDrawn, "scenarios\\1936.vqg", extras);
    ASSERT_FALSE(HasFatalFailure());
    // Poland drew it and chose, held Warsaw again with another fallback seat, and the partisans rose
    // in Warsaw.
    const std::string poland = std::to_string(CountryIdFromTag("POL"));
    ASSERT_EQ(host.state.rfind("invented 1, capital " + std::to_string(kWarsaw) + " held by " + poland + ", fallback ", 0),
              0u)
        << host.state;
    EXPECT_EQ(host.state.find("fallback " + std::to_string(kWarsaw)), std::string::npos) << host.state;
    EXPECT_NE(host.state.find("partisans 7 in Warsaw, 0 in the fallback"), std::string::npos) << host.state;
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A German fleet with ships waits in a German port under an order to sail to the port's sea,
// dated to start in the day's last hour; Germany is at war with France from the first hour, and in
// the hour the order starts France takes the port. In that hour the host's mission step gives the
// fleet a path, and the retreat and exile sends a fleet without a path out of an enemy port; the
// other machines receive the host's orders only after their own hour, so the two steps must read
// the same path on every machine.
struct SPortFleet {
    CVQID fleet;
    int port = 0, sea = 0;
    CGameDate start;
    bool taken = false;
};
SPortFleet g_portFleet;

// A German fleet with ships, standing still in a German port that opens on a sea.
SPortFleet FindFleetInPort() {
    SPortFleet found;
    const int germany = CountryIdFromTag("GER");
    const CVQCountry* owner = GetCountry(germany);
    if (!owner) return found;
    for (auto* node = owner->GetUnitList().GetHeadNode(); node; node = node->next) {
        const CVQUnit* fleet = node->removed ? nullptr : node->value;
        if (!fleet || !fleet->IsFleet() || fleet->m_divisions.empty() || fleet->HasPath() || fleet->IsInCombat())
            continue;
        const CProvince* port = GetProvince(fleet->GetLocation());
        if (!port || !port->IsLand() || !port->HasPort() || port->GetControllerId() != germany || port->portSeaZone <= 0)
            continue;
        found.fleet = fleet->GetID();
        found.port = port->GetIndex();
        found.sea = port->portSeaZone;
        return found;
    }
    return found;
}

void SailAsThePortFalls(int hour) {
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_NE(germany, nullptr);
    ASSERT_NE(france, nullptr);
    if (hour == 0) {
        g_portFleet = FindFleetInPort();
        ASSERT_FALSE(g_portFleet.fleet.IsNull()) << "no German fleet stands in a German port";
        germany->RequestDeclareWar(france->GetIndex());
        // The hour step of each frame advances the date by one hour first: the order starts in
        // the last hour of the day.
        g_portFleet.start = GetCurrentDate();
        g_portFleet.start.AddHours(23);
        SMissionOrder sail;
        sail.type = 1;
        sail.target = g_portFleet.sea;
        sail.day = sail.night = true;
        sail.start = g_portFleet.start;
        CVQEvent::ProcessBroadcastNow(MakeMissionEvent(g_portFleet.fleet, sail));
        return;
    }
    if (g_portFleet.taken || GetCurrentDate().GetTotalHours() + 1 != g_portFleet.start.GetTotalHours()) return;
    g_portFleet.taken = true;
    const CVQUnit* fleet = CVQUnit::Find(g_portFleet.fleet);
    ASSERT_NE(fleet, nullptr);
    ASSERT_EQ(fleet->GetLocation(), g_portFleet.port) << "the fleet left before its order";
    ASSERT_FALSE(fleet->HasPath());
    ASSERT_TRUE(fleet->m_mission && fleet->m_mission->m_type == 1) << "the order to sail was not kept";
    ASSERT_TRUE(germany->IsAtWarWith(france->GetIndex()));
    auto capture = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, france->GetID());
    capture->SetI32(Rec::kProvEventProvince, g_portFleet.port);
    CVQEvent::ProcessBroadcastNow(std::move(capture));
    ASSERT_EQ(GetProvince(g_portFleet.port)->GetControllerId(), france->GetIndex()) << "the port was not taken";
}

// The fleet as this machine sees it: where it stands, its path, whether it retreats or is
// exiled, its mission and task, and who holds the port.
std::string PortFleetState() {
    const CVQUnit* fleet = CVQUnit::Find(g_portFleet.fleet);
    const CProvince* port = GetProvince(g_portFleet.port);
    if (!fleet || !port) return "no fleet";
    char text[200];
    std::snprintf(text, sizeof text, "at %d, path %zu, retreating %d, exiled %d, mission %d, task %d, port held by %d",
                  fleet->GetLocation(), fleet->GetPath().size(), fleet->m_retreating ? 1 : 0, fleet->m_exiled ? 1 : 0,
                  fleet->m_mission ? fleet->m_mission->m_type : -1, fleet->m_mission ? fleet->m_mission->m_task : -1,
                  port->GetControllerId());
    return text;
}

TEST_F(TwoMachineGameTest, AFleetOrderedToSailAsAnEnemyTakesItsPortSailsAlikeOnBothMachines) {
    // Germany is a person's, so no computer player gives the fleet other orders.
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("GER");
    extras.inspect = PortFleetState;
    g_portFleet = {};
    const STwoMachineRun host = Play(true, 1, {}, SailAsThePortFalls, "scenarios\\1936.vqg", extras);
    ASSERT_TRUE(g_portFleet.taken) << "the port was not taken";
    // The fleet was sent out of the taken port: it has left it or is on its way.
    EXPECT_EQ(host.state.find("at " + std::to_string(g_portFleet.port) + ", path 0,"), std::string::npos) << host.state;
    // France's hold on a port cut off among German provinces ends at a later hour of the provinces
    // (isolation), on both machines alike: who holds it at the end is not asked.
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// The host's player, in the first hour, refuses expeditionary forces from another country, pays
// the dissent of an appointment and asks for a policy step: both machines keep the same flag,
// dissent and policy.
void RefuseForces(int hour) {
    if (hour != 0) return;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    germany->PostRefuseExpeditionaryForces(CountryIdFromTag("ITA"), true);
    CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, germany->GetID(), 1.0f),
                            CVQCountry::EPosting::kBroadcastQueued);
    const int interventionism = germany->policy ? germany->policy->GetSlider(6) : 5;
    germany->RequestChangePolicy(6, interventionism > 0 ? interventionism - 1 : 1);
}

TEST_F(TwoMachineGameTest, RefusedExpeditionaryForcesReachTheClient) {
    const STwoMachineRun host = Play(true, 1, {}, RefuseForces);
    ASSERT_FALSE(host.save.empty());
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_REFUSE_EXP_FORCES_), 0);
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    const auto refusals = [](const std::string& save) {
        return CountKeysHolding(save, "dont_want_exp_forces", "yes");
    };
    EXPECT_EQ(refusals(host.save), 1u);
    EXPECT_EQ(refusals(client.save), 1u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// The host's player, in the first hour, blocks its metal exports and closes the trade automation
// panel with new import weights: both machines keep the same flag and weights.
void SetTradeAutomation(int hour) {
    if (hour != 0) return;
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    germany->RequestExportBlock(kResourceMetal, 1);
    const float weights[4] = {33.0f, 0.0f, 177.0f, 12.0f};
    germany->PostImportWeights(weights);
}

TEST_F(TwoMachineGameTest, TradeBlocksAndImportWeightsReachTheClient) {
    const STwoMachineRun host = Play(true, 1, {}, SetTradeAutomation);
    ASSERT_FALSE(host.save.empty());
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_SET_IMPORT_WEIGHTS_), 0);
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    const auto weighted = [](const std::string& save) {
        return CountKeysHolding(save, "FocusImportValue", "177");
    };
    EXPECT_EQ(weighted(host.save), 1u);
    EXPECT_EQ(weighted(client.save), 1u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// Orders of the host's computer players to the client's Holland: in the first hour Germany offers
// it a province of its own and asks it for military access, France offers it a non-aggression
// pact and the Soviet Union declares war on it; in the second the Soviet Union offers a white peace.
int g_offeredProvince = 0;
void ProposeToTheClient(int hour) {
    CVQCountry* soviets = GetCountry(CountryIdFromTag("SOV"));
    ASSERT_NE(soviets, nullptr);
    // The peace is offered before the client's first answers reach the host: they move the host's
    // identity counter, which names the offer, and the client answers the offer of the first run.
    if (hour == 1) {
        CVQPeaceOffer offer;
        offer.m_war = soviets->GetDiplomacy().FindWarIdWith(CountryIdFromTag("HOL"));
        ASSERT_FALSE(offer.m_war.IsNull());
        offer.m_from = soviets->GetIndex();
        offer.m_to = CountryIdFromTag("HOL");
        soviets->RequestPeace(offer);
    }
    if (hour != 0) return;
    soviets->RequestDeclareWar(CountryIdFromTag("HOL"));
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_NE(germany, nullptr);
    ASSERT_NE(france, nullptr);
    g_offeredProvince = 0;
    for (int province : germany->ownedprovinces)
        if (province != germany->capital) g_offeredProvince = province;
    ASSERT_NE(g_offeredProvince, 0);
    CTradeDeal deal;
    deal.items[0][0] = g_offeredProvince;
    germany->ProposeTradeDeal(CountryIdFromTag("HOL"), deal, 18);
    germany->RequestMilitaryAccess(CountryIdFromTag("HOL"));
    france->PerformDiplomaticAction(19, 0, CountryIdFromTag("HOL"), 0);
}

// The client's player accepts, through their pop-ups, Germany's trade and request, France's pact
// and the Soviet peace.
void AcceptTheOffers(size_t) {
    if (!g_player) return;
    for (CPopupDialog* popup : g_player->GetPopups().GetPopups()) {
        const auto* trade = dynamic_cast<CVQAnswerTradeWindow*>(popup);
        const auto* pact = dynamic_cast<CVQAnswerNonAggressionWindow*>(popup);
        const auto* access = dynamic_cast<CVQAnswerOfferMilitaryAccessWindow*>(popup);
        if (dynamic_cast<CVQAnswerOfferPeaceWindow*>(popup) ||
            (trade && trade->GetProposer() == CountryIdFromTag("GER")) ||
            (access && access->GetOffering() == CountryIdFromTag("GER")) ||
            (pact && pact->GetProposer() == CountryIdFromTag("FRA"))) {
            popup->Accept();
            delete popup;
        }
    }
}

// Who holds the offered province, whether Holland and France keep a pact and whether Germany may
// pass through Holland, as this machine sees it.
std::string OfferedState() {
    const CVQCountry* holland = GetCountry(CountryIdFromTag("HOL"));
    const CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    const CProvince* province = GetProvince(g_offeredProvince);
    return "owner " + std::to_string(province ? province->GetOwnerId() : -1) + ", pact " +
           std::to_string(holland ? holland->GetRelation(CountryIdFromTag("FRA")).nonAggression : -1) + ", access " +
           std::to_string(germany ? germany->GetRelation(CountryIdFromTag("HOL")).access : -1) + ", war " +
           std::to_string(holland ? holland->GetRelation(CountryIdFromTag("SOV")).war : -1);
}

// A client accepts a computer's trade, pact, request for access and peace through the answer
// pop-ups: the host takes the answers, refuses forged ones, and both machines end with the
// province moved, the pact made, the access given and the war over.
TEST_F(TwoMachineGameTest, AClientsAnswersThroughItsPopUpsTakeEffectOnBothMachines) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("HOL");
    extras.inspect = OfferedState;
    // The host's first game: the offers reach the client, whose pop-ups answer them.
    const STwoMachineRun offered = Play(true, 1, {}, ProposeToTheClient, "scenarios\\1936.vqg", extras);
    extras.afterClientFrame = AcceptTheOffers;
    const STwoMachineRun answering = Play(false, 0, offered.batches, {}, "scenarios\\1936.vqg", extras);
    std::vector<std::pair<size_t, TwoMachinePacket>> answers;
    size_t otherAnswers = 0;
    for (size_t frame = 0; frame < answering.batches.size(); ++frame) {
        for (const TwoMachinePacket& packet : answering.batches[frame]) {
            const int type = packet.size() > 4 ? packet[2] | (packet[3] << 8) : 0;
            if (type == _CVQEVT_DIPLOMATIC_EVENT_) answers.emplace_back(frame + 1, packet);
            if (type == _CVQEVT_REQ_ACCEPT_MILITARY_ACCESS_ || type == _CVQEVT_REQ_ACCEPT_PEACE_) ++otherAnswers;
        }
    }
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(otherAnswers, 2u);
    const std::span<const uint8_t> first(answers[0].second.data() + 2, answers[0].second.size() - 2);
    const bool tradeFirst = EventBytes::ReadI32(first, 26) == 18;
    const TwoMachinePacket& tradeAnswer = answers[tradeFirst ? 0 : 1].second;
    const TwoMachinePacket& pactAnswer = answers[tradeFirst ? 1 : 0].second;
    // Forged answers the client might send first: the trade with more oil, the trade answered for
    // France, a pact nobody offered. Block offsets are two bytes into a packet.
    auto forged = [](TwoMachinePacket packet, size_t at, uint32_t value) {
        std::span<uint8_t> block(packet.data() + 2, packet.size() - 2);
        EventBytes::WriteU32(block, at, value);
        return packet;
    };
    const size_t at = answers[0].first;
    extras.clientPackets = {
        {at, forged(tradeAnswer, 218, std::bit_cast<uint32_t>(50.0f))},
        {at, forged(tradeAnswer, 38, static_cast<uint32_t>(CountryIdFromTag("FRA")))},
        {at, forged(pactAnswer, 34, static_cast<uint32_t>(CountryIdFromTag("SOV")))},
    };
    // Then everything the client sent, each frame's packets at the host's next frame: its
    // answers and its player's own orders (the leaders it placed at the start).
    SendToHost(extras, answering);
    extras.afterClientFrame = {};
    const STwoMachineRun host = Play(true, 1, {}, ProposeToTheClient, "scenarios\\1936.vqg", extras);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    const std::string expected = "owner " + std::to_string(CountryIdFromTag("HOL")) + ", pact 1, access 1, war 0";
    // Unanswered, the province stays German, and the war goes on.
    EXPECT_EQ(offered.state, "owner " + std::to_string(CountryIdFromTag("GER")) + ", pact 0, access 0, war 1");
    EXPECT_EQ(host.state, expected);
    EXPECT_EQ(client.state, expected);
    // The report's history holds what this machine's player was told: the client's player only.
    // It is the "eyr" block, empty or filled, kept per machine.
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
    EXPECT_EQ(CountOfType(RefusedLines(), 144), 3u);
}

// The same forged answers alone, sent in the hour the real answers would come: the host refuses
// each, and neither machine moves the province, makes the pact or ends the war.
TEST_F(TwoMachineGameTest, ForgedAcceptancesChangeNothingOnEitherMachine) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("HOL");
    extras.inspect = OfferedState;
    const STwoMachineRun offered = Play(true, 1, {}, ProposeToTheClient, "scenarios\\1936.vqg", extras);
    extras.afterClientFrame = AcceptTheOffers;
    const STwoMachineRun answering = Play(false, 0, offered.batches, {}, "scenarios\\1936.vqg", extras);
    const TwoMachinePacket* tradeAnswer = nullptr;
    const TwoMachinePacket* pactAnswer = nullptr;
    size_t at = 0;
    for (size_t frame = 0; frame < answering.batches.size(); ++frame) {
        for (const TwoMachinePacket& packet : answering.batches[frame]) {
            if (packet.size() <= 4 || (packet[2] | (packet[3] << 8)) != _CVQEVT_DIPLOMATIC_EVENT_) continue;
            const std::span<const uint8_t> block(packet.data() + 2, packet.size() - 2);
            (EventBytes::ReadI32(block, 26) == 18 ? tradeAnswer : pactAnswer) = &packet;
            at = frame + 1;
        }
    }
    ASSERT_NE(tradeAnswer, nullptr);
    ASSERT_NE(pactAnswer, nullptr);
    // Block offsets are two bytes into a packet.
    auto forged = [](TwoMachinePacket packet, size_t offset, uint32_t value) {
        std::span<uint8_t> block(packet.data() + 2, packet.size() - 2);
        EventBytes::WriteU32(block, offset, value);
        return packet;
    };
    extras.afterClientFrame = {};
    extras.clientPackets = {
        {at, forged(*tradeAnswer, 218, std::bit_cast<uint32_t>(50.0f))},                       // other terms
        {at, forged(*tradeAnswer, 38, static_cast<uint32_t>(CountryIdFromTag("FRA")))},        // another country
        {at, forged(*pactAnswer, 34, static_cast<uint32_t>(CountryIdFromTag("SOV")))},         // nothing open
    };
    const STwoMachineRun host = Play(true, 1, {}, ProposeToTheClient, "scenarios\\1936.vqg", extras);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(host.state, offered.state);
    EXPECT_EQ(client.state, offered.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
    // The host's game is the one it plays with no answer at all.
    EXPECT_EQ(FirstSaveDifference(host.save, offered.save, kPerMachineKeys), "");
    EXPECT_EQ(CountOfType(RefusedLines(), 144), 3u);
}

// How many of Italy's units have a leader, as this machine sees it.
std::string ItalianLeaders() {
    const CVQCountry* italy = GetCountry(CountryIdFromTag("ITA"));
    if (!italy) return "no Italy";
    int led = 0;
    for (auto* node = italy->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->m_leader) ++led;
    return "led " + std::to_string(led);
}

// The client plays Italy: the leaders its automation places at the start are its own country's
// orders. They go to the host, which runs them in its hour and sends them to every machine, the
// client's own included; the client alone changes nothing, and both machines end alike.
TEST_F(TwoMachineGameTest, AClientsOwnOrdersRunWhereTheHostRunsThem) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("ITA");
    extras.inspect = ItalianLeaders;
    const STwoMachineRun unordered = Play(true, 1, {}, {}, "scenarios\\1936.vqg", extras);
    const STwoMachineRun ordering = Play(false, 0, unordered.batches, {}, "scenarios\\1936.vqg", extras);
    size_t placements = 0;
    for (size_t frame = 0; frame < ordering.batches.size(); ++frame) {
        for (const TwoMachinePacket& packet : ordering.batches[frame]) {
            const int type = packet.size() > 4 ? packet[2] | (packet[3] << 8) : 0;
            if (type == _CVQEVT_REPLACE_LEADER_) ++placements;
            extras.clientPackets.emplace_back(frame + 1, packet);
        }
    }
    ASSERT_GT(placements, 0u) << "the client's automation placed no leader";
    EXPECT_EQ(ordering.state, unordered.state) << "the client ran its orders before the host did";
    const STwoMachineRun host = Play(true, 1, {}, {}, "scenarios\\1936.vqg", extras);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_NE(host.state, unordered.state) << "the host placed no leader";
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

std::string g_sentConvoy;  // "start-end path " of the convoy the client sent

// England's player, on the client, sends a resource convoy between two of its ports in the first
// hour: the host makes it and asks its path; every machine ends with the same convoy.
void ShipBetweenEnglishPorts(size_t frame) {
    if (frame != 1) return;
    CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    ASSERT_NE(england, nullptr);
    std::vector<int> ports;
    for (int id : england->ownedprovinces)
        if (const CProvince* province = GetProvince(id); province && province->HasPort()) ports.push_back(id);
    ASSERT_GE(ports.size(), 2u) << "England needs two ports";
    g_sentConvoy = std::to_string(ports[0]) + "-" + std::to_string(ports[1]) + " path ";
    england->RequestCreateConvoy(england->DrawIdentity(), ports[0], ports[1], 0);
}

// England's convoys as this machine sees them: start, end and path length of each.
std::string EnglishConvoys() {
    const CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    if (!england) return "no England";
    std::string text;
    for (auto* node = england->convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value)
            text += std::to_string(node->value->m_start) + "-" + std::to_string(node->value->m_end) + " path " +
                    std::to_string(node->value->m_path.size()) + "; ";
    return text;
}

TEST_F(TwoMachineGameTest, AConvoyAClientSendsRunsAlikeOnBothMachines) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("ENG");
    extras.inspect = EnglishConvoys;
    const auto [before, host, client] =
        PlayClientsOrders(extras, ShipBetweenEnglishPorts, "the client made the convoy before the host did");
    // The sent convoy, with a path, among those the client's own automation sent.
    ASSERT_FALSE(g_sentConvoy.empty());
    EXPECT_EQ(before.state.find(g_sentConvoy), std::string::npos);
    const size_t sent = host.state.find(g_sentConvoy);
    ASSERT_NE(sent, std::string::npos) << host.state;
    EXPECT_NE(host.state.compare(sent + g_sentConvoy.size(), 2, "0;"), 0) << "no path: " << host.state;
    // Everything the client's player and automation sent was taken.
    EXPECT_EQ(RefusedLines(), std::vector<std::string>{});
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// England's player, on the client, in its first frame: appoints the deputy waiting for post 4
// (the dissent of the appointment first, as the minister pop-up sends it), moves the
// interventionism slider a step and refuses Belgium's expeditionary forces. Two forged dissent
// orders go with them: one for France, one lowering England's own dissent.
void AppointOnTheClient(size_t frame) {
    if (frame != 1) return;
    CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_NE(england, nullptr);
    ASSERT_NE(france, nullptr);
    CVQID deputy;
    for (auto* node = england->ministerReplacements.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->position == 4) deputy = node->value->minister;
    ASSERT_TRUE(england->CanAppointReplacement(deputy, 4)) << "England has no deputy for post 4";
    CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, england->GetID(), 1.0f),
                            CVQCountry::EPosting::kBroadcastQueued);
    england->RequestChangeMinister(4, 1, deputy);
    const int interventionism = england->policy ? england->policy->GetSlider(6) : 5;
    const int step = england->IsPolicyValueAllowed(6, interventionism + 1) ? interventionism + 1 : interventionism - 1;
    england->RequestChangePolicy(6, step);
    england->PostRefuseExpeditionaryForces(CountryIdFromTag("BEL"), true);
    CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, france->GetID(), 5.0f),
                            CVQCountry::EPosting::kBroadcastQueued);
    CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, england->GetID(), -5.0f),
                            CVQCountry::EPosting::kBroadcastQueued);
}

// What the appointment changed, as this machine sees it.
std::string EnglishCabinet() {
    const CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    const CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    if (!england || !france) return "no England or France";
    return "security " + std::to_string(england->ministers[4].id) + ", dissent " +
           std::to_string(england->dissent) + ", interventionism " +
           std::to_string(england->policy ? england->policy->GetSlider(6) : -1) + ", refuses Belgium " +
           std::to_string(england->dontWantExpForces[CountryIdFromTag("BEL")]) + ", French dissent " +
           std::to_string(france->dissent);
}

TEST_F(TwoMachineGameTest, AClientsAppointmentPolicyAndRefusalTakeEffectOnBothMachines) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("ENG");
    extras.inspect = EnglishCabinet;
    const auto [before, host, client] =
        PlayClientsOrders(extras, AppointOnTheClient, "the client changed its cabinet before the host did");
    EXPECT_NE(host.state, before.state);
    EXPECT_NE(host.state.find("security 2053, "), std::string::npos) << host.state;
    // A point of dissent for the appointment (the policy step adds its own cost); the forged
    // order lowering it would take five away.
    const auto dissentOf = [](const std::string& state) {
        const size_t at = state.find("dissent ");
        return at == std::string::npos ? -1.0f : std::stof(state.substr(at + 8));
    };
    EXPECT_GE(dissentOf(host.state), dissentOf(before.state) + 1.0f) << host.state;
    EXPECT_NE(host.state.find("refuses Belgium 1"), std::string::npos) << host.state;
    EXPECT_EQ(host.state.substr(host.state.find("French dissent")), before.state.substr(before.state.find("French dissent")));
    EXPECT_NE(host.state.substr(host.state.find("interventionism"), 18),
              before.state.substr(before.state.find("interventionism"), 18));
    // The host logged both forged orders as refused, and nothing else.
    const std::vector<std::string> refusals = RefusedLines();
    ASSERT_EQ(refusals.size(), 2u);
    for (const std::string& line : refusals) EXPECT_NE(line.find("344"), std::string::npos) << line;
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// An English division of the type, in a unit that keeps another division; null when none.
CDivision* EnglishDivisionOfType(int type) {
    CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    if (!england) return nullptr;
    for (auto* node = england->GetUnitList().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || node->value->m_divisions.size() < 2) continue;
        for (const auto& division : node->value->m_divisions)
            if (division && division->m_type == type) return division.get();
    }
    return nullptr;
}

// England's player, on the client, confirms in the first hour that a destroyer division becomes
// convoy escorts and that an infantry division is disbanded.
void ConfirmEnglishConversions(size_t frame) {
    if (frame != 1) return;
    ASSERT_NE(g_player, nullptr);
    CDivision* destroyers = EnglishDivisionOfType(25);
    CDivision* infantry = EnglishDivisionOfType(0);
    ASSERT_NE(destroyers, nullptr) << "England needs a destroyer division beside other ships";
    ASSERT_NE(infantry, nullptr) << "England needs an infantry division beside others";
    g_player->SetPendingDivision(destroyers->GetID());
    g_player->ApplyConfirmedUnitCommand(kConfirmEscorts);
    g_player->SetPendingDivision(infantry->GetID());
    g_player->ApplyConfirmedUnitCommand(kConfirmDisband);
}

// England's pools, manpower, stocks and divisions as this machine sees them.
std::string EnglishForces() {
    const CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    if (!england) return "no England";
    int divisions = 0;
    for (auto* node = england->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) divisions += static_cast<int>(node->value->m_divisions.size());
    return "escorts " + std::to_string(england->escorts) + " transports " + std::to_string(england->transports) +
           " manpower " + std::to_string(england->manpower) + " supplies " +
           std::to_string(england->GetStockpile(kResourceSupplies)) + " oil " +
           std::to_string(england->GetStockpile(kResourceOil)) + " divisions " + std::to_string(divisions);
}

TEST_F(TwoMachineGameTest, AClientsConfirmedDisbandAndEscortConversionLeaveBothMachinesAlike) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("ENG");
    extras.inspect = EnglishForces;
    const auto [before, host, client] =
        PlayClientsOrders(extras, ConfirmEnglishConversions, "the client changed its forces before the host did");
    EXPECT_NE(host.state, before.state) << "the host ran neither order: " << host.state;
    // Two divisions fewer; the escorts pool grew by the converted destroyers, and the disbanded
    // divisions' manpower came back.
    float escortsBefore = 0, escortsAfter = 0, transports = 0, manpowerBefore = 0, manpowerAfter = 0, stock = 0;
    int divisionsBefore = 0, divisionsAfter = 0;
    ASSERT_EQ(std::sscanf(before.state.c_str(), "escorts %f transports %f manpower %f supplies %f oil %f divisions %d",
                          &escortsBefore, &transports, &manpowerBefore, &stock, &stock, &divisionsBefore), 6);
    ASSERT_EQ(std::sscanf(host.state.c_str(), "escorts %f transports %f manpower %f supplies %f oil %f divisions %d",
                          &escortsAfter, &transports, &manpowerAfter, &stock, &stock, &divisionsAfter), 6);
    EXPECT_EQ(divisionsAfter, divisionsBefore - 2);
    EXPECT_GT(escortsAfter, escortsBefore);
    EXPECT_GT(manpowerAfter, manpowerBefore);
    // Nothing the client sent was refused, and both machines keep the same forces and stocks.
    EXPECT_EQ(RefusedLines(), std::vector<std::string>{});
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// England's player, on the client, plays a week through its windows: a factory ordered in its
// capital where the rules allow one (province window) and escorts (quick production), a team
// seated and a project for it (technology window), a convoy between two ports and an escort
// moved to it from another convoy (convoy window), a reserve division placed in a new army
// and the reserve air wing into the home air group (deployment window), and a minister appointed
// (politics window).
struct SEnglishWeek {
    CVQID convoy;
};
constexpr int kArmamentPost = 3;
SEnglishWeek g_englishWeek;

void PlayAnEnglishWeek(size_t frame) {
    CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    ASSERT_NE(england, nullptr);
    ASSERT_EQ(g_player, england);
    switch (frame) {
        case 1: {
            // A building in the capital (province window), where the rules allow one, and two
            // escorts (quick production).
            int type = kBuildingTypeIndustry;
            while (type < kProductionBuildingTypes && !england->allowed_buildings[type]) ++type;
            if (type < kProductionBuildingTypes) {
                england->RequestStartProvinceBuilding(type, england->GetCapitalProvince(), 1, 365, g_buildingCost[type],
                                                      g_buildingManpower[type], CVQCountry::DrawIdentity());
            }
            england->RequestStartConvoyDevelopment(1, 2, 60, 1.0f, 0.0f, CVQCountry::DrawIdentity());
            break;
        }
        case 2: {
            // A team idle in its slot, or a team seated into an open slot first (team row), then
            // its project (technology window).
            const int year = GetCurrentDate().GetYear();
            const CTechnologyTeam* chosen = nullptr;
            for (auto* node = england->tech_team.GetHeadNode(); node && !chosen; node = node->next)
                if (!node->removed && node->value && !node->value->IsBusy() && node->value->IsAvailableTo()) chosen = node->value;
            const int slots = std::min(ActiveResearchSlots(*england), static_cast<int>(england->team_slots.size()));
            for (int slot = 0; slot < slots && !chosen; ++slot) {
                if (!england->team_slots[static_cast<size_t>(slot)].IsNull()) continue;
                for (auto* node = england->tech_team.GetHeadNode(); node && !chosen; node = node->next) {
                    const CTechnologyTeam* team = node->removed ? nullptr : node->value;
                    if (!team || team->IsBusy() || team->IsAvailableTo() || year < team->m_startYear || year >= team->m_endYear)
                        continue;
                    england->PostActivateTeam(team->GetID(), slot);
                    chosen = team;
                }
            }
            ASSERT_NE(chosen, nullptr) << "England has no team to research with: " << england->tech_team.GetCount()
                                       << " teams, " << slots << " open slots";
            for (const auto& area : g_technologies) {
                if (!area) continue;
                for (const auto& application : area->applications) {
                    if (application->GetResearchState(*england) != kResearchable) continue;
                    england->RequestStartProject(application->GetID(), chosen->GetID());
                    return;
                }
            }
            FAIL() << "England has nothing to research";
        }
        case 3: {
            std::vector<int> ports;
            for (int id : england->ownedprovinces)
                if (const CProvince* province = GetProvince(id); province && province->HasPort()) ports.push_back(id);
            ASSERT_GE(ports.size(), 2u);
            g_englishWeek.convoy = CVQCountry::DrawIdentity();
            england->RequestCreateConvoy(g_englishWeek.convoy, ports[0], ports[1], 0);
            // One escort taken off a convoy of the scenario and given to the new convoy (the
            // convoy window's minus and plus buttons).
            const CConvoy* escorted = nullptr;
            for (auto* node = england->convoys.GetHeadNode(); node && !escorted; node = node->next)
                if (!node->removed && node->value && node->value->m_escorts > 0) escorted = node->value;
            ASSERT_NE(escorted, nullptr) << "England has no convoy with escorts";
            PostConvoyRequest(_CVQEVT_REM_ESCORTS_, escorted->GetID(), 1);
            PostConvoyRequest(_CVQEVT_ADD_ESCORTS_, g_englishWeek.convoy, 1);
            break;
        }
        case 4: {
            CDivision* reserve = nullptr;
            CDivision* wing = nullptr;
            for (const auto& division : england->GetDivisions()) {
                if (!division || division->m_unit) continue;
                if (!reserve && division->GetKind() == kUnitLand) reserve = division.get();
                if (!wing && division->GetKind() == kUnitAir) wing = division.get();
            }
            ASSERT_NE(reserve, nullptr) << "England has no reserve division";
            ASSERT_NE(wing, nullptr) << "England has no reserve air wing";
            const int home = england->GetCapitalProvince();
            ASSERT_TRUE(england->CanDeployUnitAt(*reserve, home, nullptr));
            const CVQID army = CVQCountry::DrawIdentity();
            england->PostCreateArmy(home, army, CVQID(), "");
            england->PostAddDivision(reserve, army);
            CVQUnit* group = nullptr;
            for (auto* node = england->GetUnitList().GetHeadNode(); node && !group; node = node->next)
                if (!node->removed && node->value && node->value->IsAir() &&
                    england->CanDeployUnitAt(*wing, node->value->GetLocation(), node->value))
                    group = node->value;
            ASSERT_NE(group, nullptr) << "no air group takes the reserve wing";
            england->PostAddDivision(wing, group->GetID());
            break;
        }
        case 5: {
            // The first post whose lock has passed and that has another candidate (the politics
            // window; the sample world's ideas may not be changed).
            for (int post = 2; post < kPositionCount; ++post) {
                if (england->minister_changed[static_cast<size_t>(post)] > GetCurrentDate()) continue;
                const std::vector<CVQID> ministers = MinisterCandidates(post, england->ministers[static_cast<size_t>(post)]);
                if (ministers.empty()) continue;
                CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, england->GetID(), 1.0f),
                                        CVQCountry::EPosting::kBroadcastQueued);
                england->RequestChangeMinister(post, 1, ministers.front());
                return;
            }
            std::string waiting;
            for (auto* node = england->ministerReplacements.GetHeadNode(); node; node = node->next) {
                const CMinisterReplacement* entry = node->removed ? nullptr : node->value;
                if (!entry) continue;
                const CMinister* minister = FindMinister(entry->minister);
                waiting += " post " + std::to_string(entry->position) + (minister ? " category " + std::to_string(minister->category) +
                           " year " + std::to_string(minister->year) + (england->CanReplaceMinister(minister, entry->position) ? " fits" : " does not fit") : " unknown") + ";";
            }
            FAIL() << "no minister England may change: government " << england->GetGovernmentType() << ", waiting:"
                   << waiting;
        }
        default: break;
    }
}

// The English player runs convoys and trade by hand. The client's automation would answer a world
// that lacks its own earlier orders (the harness plays the client after the host) and name
// convoys the host has cancelled or made under other identities.
void ConvoysAndTradeByHand(CSettings& settings) {
    for (int setting : {kSettingsAutoResourceConvoys, kSettingsAutoSupplyConvoys, kSettingsAutoConvoyUpkeep,
                        kSettingsAutoTradeReply, kSettingsAutoTradeCreate})
        settings.SetRecordInt(setting, 0);
}

// What the English week changes, as this machine sees it.
struct SEnglishCounts {
    int items = 0, pooled = 0, units = 0, busyTeams = 0, newConvoyEscorts = -1, armament = 0;
    bool operator==(const SEnglishCounts&) const = default;
};
constexpr const char* kEnglishCountsFormat = "items %d, pooled %d, units %d, busy teams %d, new convoy escorts %d, armament %d";

std::string EnglishWeekState() {
    CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    if (!england) return "no England";
    SEnglishCounts counts;
    for (const auto& item : england->GetDevelopments()) counts.items += item ? 1 : 0;
    for (const auto& division : england->GetDivisions()) counts.pooled += division && !division->m_unit ? 1 : 0;
    for (auto* node = england->GetUnitList().GetHeadNode(); node; node = node->next) counts.units += node->removed ? 0 : 1;
    for (auto* node = england->tech_team.GetHeadNode(); node; node = node->next)
        counts.busyTeams += !node->removed && node->value && node->value->IsBusy() ? 1 : 0;
    for (auto* node = england->convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetID() == g_englishWeek.convoy)
            counts.newConvoyEscorts = node->value->m_escorts;
    counts.armament = england->ministers[kArmamentPost].id;
    char text[160];
    std::snprintf(text, sizeof text, kEnglishCountsFormat, counts.items, counts.pooled, counts.units, counts.busyTeams,
                  counts.newConvoyEscorts, counts.armament);
    return text;
}

SEnglishCounts EnglishCountsOf(const std::string& state) {
    SEnglishCounts counts;
    std::sscanf(state.c_str(), kEnglishCountsFormat, &counts.items, &counts.pooled, &counts.units, &counts.busyTeams,
                &counts.newConvoyEscorts, &counts.armament);
    return counts;
}

// A week of the sample scenario with England played on the client through its own windows'
// requests: the host refuses none, each takes effect on both machines, and the saves are equal.
TEST_F(TwoMachineGameTest, AClientsWeekOfLegitimateRequestsIsRefusedNothing) {
    // This copy of the sample world has a deputy waiting for the armament post from the start:
    // its 1936 cabinet has no other candidate, so no appointment could be chosen.
    {
        std::ofstream ministers(m_root / "db" / "ministers" / "eng.csv", std::ios::app);
        ministers << "2053;Minister of Armament;Deputy Minister of Armament;36;SC;laissez_faire_capitalist;Medium;M2051\n";
    }
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("ENG");
    extras.inspect = EnglishWeekState;
    extras.settings = ConvoysAndTradeByHand;
    const STwoMachineRun before = Play(true, 7, {}, {}, "scenarios\\1936.vqg", extras);
    g_englishWeek = {};
    extras.afterClientFrame = PlayAnEnglishWeek;
    const STwoMachineRun playing = Play(false, 0, before.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(playing.state, before.state) << "the client ran its requests before the host did";
    std::vector<int> sent;
    for (size_t frame = 0; frame < playing.batches.size(); ++frame) {
        for (const TwoMachinePacket& packet : playing.batches[frame]) {
            extras.clientPackets.emplace_back(frame + 1, packet);
            if (packet.size() >= 4) sent.push_back(packet[2] | (packet[3] << 8));
        }
    }
    for (int type : {_CVQEVT_START_DEVELOPMENT_, _CVQEVT_ACTIVATE_TEAM_, _CVQEVT_START_PROJECT_, _CVQEVT_CREATE_CONVOY_,
                     _CVQEVT_REM_ESCORTS_, _CVQEVT_ADD_ESCORTS_, _CVQEVT_CREATE_ARMY_, _CVQEVT_ADD_DIVISION_,
                     _CVQEVT_DISSENT_, _CVQEVT_CHANGE_MINISTER_})
        EXPECT_NE(std::count(sent.begin(), sent.end(), type), 0) << "the client sent no event " << type;
    extras.afterClientFrame = {};
    const STwoMachineRun host = Play(true, 7, {}, {}, "scenarios\\1936.vqg", extras);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(RefusedLines(), std::vector<std::string>{});
    // One more item (the escorts; a building too where England may build one), two divisions out
    // of the pool into one new army and the air group, a team at work, the new convoy with its
    // escort, the deputy at the armament post.
    SEnglishCounts expected = EnglishCountsOf(before.state);
    expected.items += static_cast<int>(std::count(sent.begin(), sent.end(), _CVQEVT_START_DEVELOPMENT_));
    expected.pooled -= 2;
    expected.units += 1;
    expected.busyTeams += 1;
    expected.newConvoyEscorts = 1;
    expected.armament = 2053;
    EXPECT_TRUE(EnglishCountsOf(host.state) == expected) << before.state << " became " << host.state;
    EXPECT_EQ(client.state, host.state);
    // The report's history holds what this machine's player was told: the client's player only.
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// The computer players' ticks queued on this machine.
std::string QueuedAITicks() {
    int ticks = 0;
    g_scheduler.ForEach([&ticks](CVQEvent* event) { ticks += event->GetType() == _CVQEVT_AI_TICK_ ? 1 : 0; });
    return "ai ticks " + std::to_string(ticks);
}


// Sixty days of the sample world with its computer players, their foreign ministers among them:
// only the host schedules their ticks, and both machines save the same game.
TEST_F(TwoMachineGameTest, SixtyDaysOfComputerPlayersRunOnTheHostAlone) {
    STwoMachineExtras extras;
    extras.inspect = QueuedAITicks;
    const STwoMachineRun host = Play(true, 60, {}, {}, "scenarios\\1936.vqg", extras);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_NE(host.state, "ai ticks 0");
    EXPECT_EQ(client.state, "ai ticks 0");
    // The foreign ministers' espionage reached the client as the host decided it.
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), 480), 0);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A client joins from the host's saved game: both load it and play on in step.
TEST_F(TwoMachineGameTest, BothMachinesPlayOnInStepFromTheHostsSavedGame) {
    const STwoMachineRun before = Play(true, 3, {}, DeclareTwoWars);
    ASSERT_FALSE(before.save.empty());
    const fs::path saved = m_root / "scenarios" / "save games" / "lockstep.vqg";
    const fs::path joined = m_root / "scenarios" / "save games" / "joined.vqg";
    fs::copy_file(saved, joined, fs::copy_options::overwrite_existing);
    const std::string file = "scenarios\\save games\\joined.vqg";
    const STwoMachineRun host = Play(true, 3, {}, {}, file);
    ASSERT_FALSE(host.save.empty());
    const STwoMachineRun client = Play(false, 0, host.batches, {}, file);
    ASSERT_FALSE(client.save.empty());
    EXPECT_NE(host.save, before.save) << "the game went on";
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
    EXPECT_EQ(host.researchStream, client.researchStream);
}

// The host's player, in the first hour, orders its agents against a neighbour as the intelligence
// window does: the espionage server's copy of the order and its report date reach both machines.
void SendAgents(int hour) {
    if (hour != 0) return;
    const int germany = CountryIdFromTag("GER");
    const int france = CountryIdFromTag("FRA");
    ASSERT_NE(GetCountry(germany), nullptr);
    ASSERT_TRUE(GetCountry(germany)->CanStartSpyMission(3, 0, france));
    PostSpyMissionRequest(france, germany, 3, 0, 0);
}

TEST_F(TwoMachineGameTest, ASpyMissionOrderReachesBothMachinesAlike) {
    const STwoMachineRun host = Play(true, 1, {}, SendAgents);
    ASSERT_FALSE(host.save.empty());
    EXPECT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), 479), 0) << "the server's copy went out";
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    const auto missions = [](const std::string& save) {
        return CountKeysHolding(save, "spy_mission", "= 3");
    };
    EXPECT_EQ(missions(host.save), 1u);
    EXPECT_EQ(missions(client.save), 1u);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A week of espionage in earnest: six countries pay for intelligence and keep a hundred spies in
// a neighbour each, each on another mission, so the host's daily espionage draws results of most
// kinds (money, relations, dissent, belligerence, production, research, ministers, partisans,
// counter-espionage, naval sightings) inside the day's step, every day. Both machines apply them at
// the same point of the hour and save the same game.
TEST_F(TwoMachineGameTest, AWeekOfSpyResultsGivesTheSameSaveOnBothMachines) {
    struct SSpies {
        const char* actor;
        const char* target;
        int mission;
    };
    const SSpies kSpies[] = {{"GER", "FRA", 4}, {"GER", "POL", 12}, {"FRA", "GER", 6},  {"FRA", "ITA", 7},
                             {"ENG", "GER", 1}, {"ENG", "ITA", 16}, {"SOV", "POL", 13}, {"SOV", "GER", 2},
                             {"ITA", "FRA", 8}, {"POL", "SOV", 14}, {"ITA", "ENG", 3}};
    for (const char* actor : {"GER", "FRA", "ENG", "SOV", "ITA", "POL"}) {
        std::string block = "\texpense_intelligence = 0.6\n";
        for (const SSpies& spies : kSpies)
            if (std::string(spies.actor) == actor)
                block += std::string("\tSpyInfo = { country = ") + spies.target +
                         " NumberOfSpies = 100 spy_priority = 10 spy_mission = " + std::to_string(spies.mission) +
                         " spy_mission_target = 2 }\n";
        const std::string tag = std::string("\ttag = ") + actor + "\n";
        ASSERT_TRUE(m_harness->EditWorldFile(fs::path("scenarios") / "data" / "1936_countries.txt", tag, tag + block))
            << "no country block of " << actor;
    }
    const STwoMachineRun host = Play(true, 7, {});
    ASSERT_FALSE(host.save.empty());
    std::set<int> kinds;
    size_t results = 0;
    for (int type : host.sentTypes)
        if (type >= 480 && type <= 493 && type != 490) {
            kinds.insert(type);
            ++results;
        }
    std::string drawn;
    for (int kind : kinds) drawn += std::to_string(kind) + " ";
    // The week must have drawn results in earnest for the comparison to say anything.
    ASSERT_GE(results, 10u) << drawn;
    ASSERT_GE(kinds.size(), 3u) << drawn;
    const STwoMachineRun client = Play(false, 0, host.batches);
    ASSERT_FALSE(client.save.empty());
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// England's player, on the client, works its production window in the first hour as the window
// sends it: cancels the first item of the queue, orders a militia division at the capital with a
// new identity and moves the budget shares.
std::string g_cancelledProduction;  // "id " of the item the client cancelled

void WorkEnglishProduction(size_t frame) {
    if (frame != 1) return;
    CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    ASSERT_NE(england, nullptr);
    ASSERT_FALSE(england->GetDevelopments().empty()) << "England's queue is empty";
    const CVQID first = england->GetDevelopments().front()->GetID();
    g_cancelledProduction = std::to_string(first.id) + " ";
    england->RequestCancelDevelopment(first);
    CVQDevelopmentEventData record;
    record.item = CVQCountry::DrawIdentity();
    record.type = static_cast<uint8_t>(DivisionTypeFromText("militia"));
    record.extra = static_cast<uint16_t>(england->GetCapitalProvince());
    record.name = "1st Lockstep Division";
    record.count = 1;
    record.days = 150;
    record.cost = 5.0f;
    record.manpower = 6.0f;
    record.kind = CVQDevelopmentEventData::kDivision;
    england->RequestStartDevelopmentDetailed(record);
    const float shares[6] = {0.35f, 0.3f, 0.15f, 0.1f, 0.05f, 0.05f};
    england->RequestInvestmentChange(shares);
}

// England's queue (identity and name of each item) and its first two budget shares.
std::string EnglishProduction() {
    const CVQCountry* england = GetCountry(CountryIdFromTag("ENG"));
    if (!england) return "no England";
    std::string text;
    for (const auto& item : england->developments)
        if (item) text += std::to_string(item->GetID().id) + " " + item->GetName() + "; ";
    return text + "shares " + std::to_string(england->consumer) + " " + std::to_string(england->production);
}

TEST_F(TwoMachineGameTest, AClientsProductionOrdersRunAlikeOnBothMachines) {
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("ENG");
    extras.inspect = EnglishProduction;
    const STwoMachineRun before = Play(true, 1, {}, {}, "scenarios\\1936.vqg", extras);
    extras.afterClientFrame = WorkEnglishProduction;
    const STwoMachineRun working = Play(false, 0, before.batches, {}, "scenarios\\1936.vqg", extras);
    // The client's requests go to the host only: nothing changed on the client by itself.
    EXPECT_EQ(working.state, before.state) << "the client changed its production before the host did";
    std::vector<int> requests;
    for (size_t frame = 0; frame < working.batches.size(); ++frame)
        for (const TwoMachinePacket& packet : working.batches[frame]) {
            extras.clientPackets.emplace_back(frame + 1, packet);
            if (packet.size() >= 4) requests.push_back(packet[2] | (packet[3] << 8));
        }
    for (int type : {_CVQEVT_REQUEST_INVESTMENT_CHANGE_, _CVQEVT_START_DEVELOPMENT_, _CVQEVT_CANCEL_DEVELOPMENT_})
        EXPECT_NE(std::count(requests.begin(), requests.end(), type), 0) << type;
    extras.afterClientFrame = {};
    const STwoMachineRun host = Play(true, 1, {}, {}, "scenarios\\1936.vqg", extras);
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    // On the host and through it on the client: the first item gone, the division queued, the
    // shares moved.
    ASSERT_FALSE(g_cancelledProduction.empty());
    EXPECT_EQ(before.state.rfind(g_cancelledProduction, 0), 0u) << before.state;
    EXPECT_EQ(host.state.find(g_cancelledProduction), std::string::npos) << host.state;
    EXPECT_EQ(before.state.find("1st Lockstep Division"), std::string::npos);
    EXPECT_NE(host.state.find("1st Lockstep Division"), std::string::npos) << host.state;
    EXPECT_NE(host.state.find("shares 0.350000 0.300000"), std::string::npos) << host.state;
    EXPECT_EQ(RefusedLines(), std::vector<std::string>{});
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}


// In the host's first hour France takes England's offer of a lasting trade: the agreement
// crosses the sea, so England's computer asks for a trade convoy between their ports.
void FranceTakesAnEnglishTrade(int hour) {
    if (hour != 0) return;
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_NE(france, nullptr);
    CTradeDeal deal;
    deal.energy = 5.0f;
    deal.money = -10.0f;
    deal.agreement = true;
    france->AcceptTradeDeal(CountryIdFromTag("ENG"), deal);
}

// The trade convoys of England and France as this machine sees them: path length and transports.
std::string TradeConvoysOfEnglandAndFrance() {
    std::string text;
    for (const char* tag : {"ENG", "FRA"}) {
        const CVQCountry* country = GetCountry(CountryIdFromTag(tag));
        if (!country) continue;
        for (auto* node = country->convoys.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_trade)
                text += std::string(tag) + " path " + std::to_string(node->value->m_path.size()) + " transports " +
                        std::to_string(node->value->m_transports) + "; ";
    }
    return text;
}

// A new trade convoy takes the transports its path needs on every machine, though only the host
// sends the path: a client that counted before the path arrived took fewer.
TEST_F(TwoMachineGameTest, ANewTradeConvoyTakesTheSameTransportsOnBothMachines) {
    STwoMachineExtras extras;
    extras.inspect = TradeConvoysOfEnglandAndFrance;
    const STwoMachineRun host = Play(true, 1, {}, FranceTakesAnEnglishTrade, "scenarios\\1936.vqg", extras);
    ASSERT_NE(host.state.find("path"), std::string::npos) << "no trade convoy";
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A civil war the host posts in its first hour, as a scripted command does: France splits, Vichy
// France rising in its provinces with part of its units and pooled divisions. The host decides who
// goes over; every machine runs the rising's new country, war and split in the host's order.
void FranceSplitsInACivilWar(int hour) {
    if (hour != 0) return;
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_NE(france, nullptr);
    CVQEvent::PostBroadcast(std::make_unique<CVQIntEvent>(_CVQEVT_CIVIL_WAR_, france->GetID(), CountryIdFromTag("VIC")));
}

// Vichy France as the one country that may come into being, with France as its regular country,
// read as the program reads the file at its start.
STwoMachineExtras WithVichyFrance(const fs::path& root) {
    std::ofstream(root / "db" / "revolt.txt", std::ios::binary)
        << "VIC = {\n\tminimum = { 210 211 212 }\n\tcapital = 211\n\trevolt = no\n\tregular_id = FRA\n"
           "\tintrinsic_gov_type = paternal_autocrat\n}\n";
    // Every machine reads it as it builds its world.
    return {};
}

TEST_F(TwoMachineGameTest, ACivilWarSplitsTheCountryAlikeOnBothMachines) {
    const STwoMachineExtras extras = WithVichyFrance(m_root);
    const STwoMachineRun host = Play(true, 3, {}, FranceSplitsInACivilWar, "scenarios\\1936.vqg", extras);
    ASSERT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), _CVQEVT_CREATE_COUNTRY_), 0) << "no rising";
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

// A coup the host's agents carry out in its first hour: Germany's agents bring a regime of Germany's
// leaning to power in France, which becomes Vichy France. Every machine runs the coup's result and
// changes the tag itself: a client sends nothing of it, which the host would refuse.
void GermanAgentsTopplesFrance(int hour) {
    if (hour != 0) return;
    CVQTwoCountryEventData record;
    record.header = CommandHeader(491, CVQID(kIdTypeServer, kServerEspionage));
    record.target = CountryIdFromTag("FRA");
    record.actor = CountryIdFromTag("GER");
    record.bytes[0] = 1;
    record.bytes[1] = 1;
    record.bytes[2] = 1;
    CVQEvent::ProcessRequestNow(std::make_unique<CVQTwoCountryEvent>(record));
}

TEST_F(TwoMachineGameTest, ACoupChangesTheTagOnEveryMachineWithoutAWordFromTheClient) {
    STwoMachineExtras extras = WithVichyFrance(m_root);
    extras.inspect = [] {
        return std::string(GetCountry(CountryIdFromTag("FRA")) ? "FRA " : "") +
               (GetCountry(CountryIdFromTag("VIC")) ? "VIC" : "");
    };
    const STwoMachineRun host = Play(true, 2, {}, GermanAgentsTopplesFrance, "scenarios\\1936.vqg", extras);
    ASSERT_NE(std::count(host.sentTypes.begin(), host.sentTypes.end(), 491), 0) << "no coup";
    const STwoMachineRun client = Play(false, 0, host.batches, {}, "scenarios\\1936.vqg", extras);
    EXPECT_EQ(host.state, "VIC") << "France became no other regime";
    EXPECT_EQ(client.state, host.state);
    EXPECT_EQ(std::count(client.sentTypes.begin(), client.sentTypes.end(), _CVQEVT_CHANGE_TAG_), 0);
    EXPECT_EQ(FirstSaveDifference(host.save, client.save, kPerMachineKeys), "");
}

}  // namespace
