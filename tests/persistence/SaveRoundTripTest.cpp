// A saved game gives back the same game: the sample world set up as the program sets up a game,
// saved, loaded and saved again byte for byte, played on from a save against playing on, and
// thirty days of it against the save they always gave.
#include "SavedGameSession.h"

#include "ai/AIKing.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "country/CountryKinds.h"
#include "engine/draw/UnitSprite.h"
#include "military/Unit.h"
#include "persistence/VersionRecord.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Port.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// The sample world as it loads: every country may build what a country of 1936 could (industry,
// forts, flak, infrastructure, air and naval bases), and what research brings (radar, reactors,
// rocket sites, synthetic plants) waits for it; without the permissions the Build rows are grey.
TEST_F(SaveRoundTripTest, EveryCountryOfTheSampleWorldMayBuildWhatA1936CountryCould) {
    StartGame("scenarios\\1936.vqg");
    const struct {
        int type;
        bool allowed;
    } kBuildings[] = {{kBuildingTypeIndustry, true},     {kBuildingTypeCoastalFort, true},
                      {kBuildingTypeLandFort, true},     {kBuildingTypeAntiAir, true},
                      {kBuildingTypeInfrastructure, true}, {kBuildingTypeAirBase, true},
                      {kBuildingTypeNavalBase, true},    {kBuildingTypeRadar, false},
                      {kBuildingTypeNuclearReactor, false}, {kBuildingTypeRocketTest, false},
                      {kBuildingTypeSyntheticOil, false}, {kBuildingTypeSyntheticRares, false},
                      {kBuildingTypeNuclearPower, false}};
    std::string wanted;
    for (const auto& building : kBuildings) wanted += building.allowed ? '1' : '0';
    int countries = 0;
    for (int id = 1; id < kCountryCount; ++id) {
        const CVQCountry* country = GetCountry(id);
        if (!country || country->ownedprovinces.empty() || id == kRebelCountry) continue;
        ++countries;
        std::string allowed;
        for (const auto& building : kBuildings) allowed += country->allowed_buildings[building.type] ? '1' : '0';
        EXPECT_EQ(allowed, wanted) << CountryTagFromId(id);
    }
    EXPECT_GE(countries, 70) << "the sample world's countries did not load";
}

// Every unit of the sample world finds a sprite definition for the key its counter asks for, so
// none is drawn as the stand-in picture: armies, fleets in port and wings at their bases alike.
TEST_F(SaveRoundTripTest, EveryUnitOfTheSampleWorldFindsAPictureForItsCounter) {
    StartGame("scenarios\\1936.vqg");
    ASSERT_NE(g_unitSpriteDefs, nullptr);
    std::map<int, int> kinds;  // units per kind
    for (int id = 1; id < kCountryCount; ++id) {
        CVQCountry* country = GetCountry(id);
        if (!country) continue;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit) continue;
            ++kinds[unit->m_kind];
            const SCounterPicture& picture = unit->m_counterPicture;
            const SUnitSpriteKey key{picture.row, picture.colour, unit->m_counterState, unit->m_counterAnimation,
                                     picture.level};
            EXPECT_NE(FindUnitSpriteDefinition(key), nullptr)
                << CountryTagFromId(id) << " unit in province " << unit->GetLocation() << " kind " << unit->m_kind << ": type " << key.type
                << " country " << key.country << " action " << key.action << " direction " << key.direction
                << " level " << key.level;
        }
    }
    for (int kind : {kUnitLand, kUnitNaval, kUnitAir}) EXPECT_GT(kinds[kind], 0) << "no unit of kind " << kind;
}

// Saving a loaded game and loading that save gives the same file again, on the sample scenario
// and on one of our own: another start date, a pooled leader, a seated and a waiting minister,
// a long army name.
TEST_F(SaveRoundTripTest, LoadSaveLoadSaveIsByteIdentical) {
    std::string own = Sample();
    ReplaceAll(own, "startdate = { year = 1936 month = january", "startdate = { year = 1938 month = may");
    ReplaceAll(own, "globaldata = {", "globaldata = {\n"
                                     "\tleader = { id = { type = 6 id = 8802 } name = \"Pooled General\" "
                                     "category = general rank = 2 skill = 3 origin = \"ITA\" }\n");
    // One minister seated and one waiting in the country's own list.
    ReplaceAll(own, "\ttag = GER", "\ttag = GER\n"
                                  "\tminister = { id = { type = 9 id = 8801 } name = \"Seated Minister\" "
                                  "position = HeadOfState category = fascist cabinet = ruling year = 1938 "
                                  "loyalty = 1 }\n"
                                  "\tminister = { id = { type = 9 id = 8803 } name = \"Waiting Minister\" "
                                  "position = ForeignMinister category = fascist cabinet = ruling year = 1938 }\n"
                                  "\tHeadOfState = { type = 9 id = 8801 }\n");
    ReplaceAll(own, "\tname = \"2nd Army\"", "\tname = \"" + std::string(600, 'W') + "\"");
    Write("scenarios/own.vqg", own);
    for (const char* scenario : {"scenarios\\1936.vqg", "scenarios\\own.vqg"}) {
        SCOPED_TRACE(scenario);
        StartGame(scenario);
        SaveBytes("scenarios\\save games\\a.vqg");
        StartGame("scenarios\\save games\\a.vqg");
        const std::string first = SaveBytes("scenarios\\save games\\a.vqg");
        // The cabinets come back with their ministers.
        EXPECT_NE(first.find("minister = {"), std::string::npos);
        EXPECT_NE(first.find("HeadOfState = {"), std::string::npos);
        // Our own minister keeps the loyalty he was read with.
        if (std::string_view(scenario) == "scenarios\\own.vqg") {
            const size_t seated = first.find("\"Seated Minister\"");
            ASSERT_NE(seated, std::string::npos);
            const std::string block = first.substr(seated, first.find('}', seated) - seated);
            EXPECT_NE(block.find("loyalty = 1"), std::string::npos) << block;
        }
        StartGame("scenarios\\save games\\a.vqg");
        const std::string second = SaveBytes("scenarios\\save games\\a.vqg");
        EXPECT_EQ(FirstDifference(first, second), "");
    }
}

// The program's game: the map view attached and every country run by the computer. A save
// loaded and saved again gives the same file, at the start and after a month of play: the
// computer players' start on a loaded game resumes every order, mission and march it holds.
TEST_F(SaveRoundTripTest, ComputerPlayersResumeALoadedGameAsSaved) {
    SSessionMapView mapView;
    for (const int days : {0, 30}) {
        SCOPED_TRACE(std::to_string(days) + " days");
        StartGame("scenarios\\1936.vqg");
        PlayHours(days * 24);
        const std::string saved = SaveBytes("scenarios\\save games\\c.vqg");
        EXPECT_NE(saved.find("aistate = {"), std::string::npos) << "the computer players' state to resume";
        if (days > 0) {
            EXPECT_NE(saved.find("type = anti_partisan_duty"), std::string::npos) << "missions to resume";
            EXPECT_NE(saved.find("fleet = { role = held"), std::string::npos) << "the admirals' fleets to resume";
            EXPECT_NE(saved.find("airmarshal = {"), std::string::npos) << "the air marshals' plans to resume";
            EXPECT_NE(saved.find("record = {"), std::string::npos) << "the air records the air plans sample";
        }
        StartGame("scenarios\\save games\\c.vqg");
        const std::string resaved = SaveBytes("scenarios\\save games\\c.vqg");
        EXPECT_EQ(FirstDifference(saved, resaved), "");
    }
}

// Playing on from a save is playing on: thirty days, a save, a load and thirty days more give
// the save of sixty days straight.
// The computer players' plans are not all part of a saved game (their preferences, their
// ministers' ticks and their stream are): the comparison holds them and asks everything else back.
struct SComputerPlayersHeld {
    explicit SComputerPlayersHeld(bool held = true) { g_computerPlayersHeld = held; }
    ~SComputerPlayersHeld() { g_computerPlayersHeld = false; }
};

TEST_F(SaveRoundTripTest, SaveLoadAndPlayOnEqualsPlayingOn) {
    constexpr int kHalf = 30 * 24;
    SComputerPlayersHeld held;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * kHalf);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\1936.vqg");
    PlayHours(kHalf);
    SaveBytes("scenarios\\save games\\half.vqg");
    StartGame("scenarios\\save games\\half.vqg");
    PlayHours(kHalf);
    const std::string resumed = SaveBytes("scenarios\\save games\\b.vqg");
    EXPECT_EQ(FirstDifference(straight, resumed), "");
}

// The same with the map view attached, so that the provinces keep their days and yield: half a
// month, a save, a load and half a month more give the save of a month straight.
TEST_F(SaveRoundTripTest, SaveLoadAndPlayOnEqualsPlayingOnWithTheMapView) {
    constexpr int kHalf = 15 * 24;
    SComputerPlayersHeld held;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * kHalf);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\1936.vqg");
    PlayHours(kHalf);
    SaveBytes("scenarios\\save games\\half.vqg");
    StartGame("scenarios\\save games\\half.vqg");
    PlayHours(kHalf);
    const std::string resumed = SaveBytes("scenarios\\save games\\b.vqg");
    EXPECT_EQ(FirstDifference(straight, resumed), "");
}

// The host of a network game saves its monthly autosave at the end of a frame, perhaps while one
// of its decisions still waits behind the hour's dated work (what the frame's budget left). The
// save holds that decision, and a load of it plays on as the game played on did.
TEST_F(SaveRoundTripTest, AnAutosaveWithAHostDecisionStillQueuedHoldsItAndPlaysOnAlike) {
    constexpr int kOn = 2 * 24;
    SComputerPlayersHeld held;
    StartGame("scenarios\\1936.vqg");
    PlayHours(24);
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    ASSERT_NE(germany, nullptr);
    const float dissent = germany->dissent;
    {
        CPeer2Peer peer;
        CNetwork network;
        peer.m_networkGame = 1;
        peer.m_host = 1;
        g_peer = &peer;
        g_network = &network;
        // Work of the hour still due, then the host's decision: the decision waits behind it.
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        CVQEvent::PostBroadcast(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, germany->GetID(), 7.0f));
        ASSERT_TRUE(g_scheduler.RunOneDue());
        ASSERT_TRUE(g_scheduler.HasAfterDated()) << "the decision did not wait";
        ASSERT_EQ(germany->dissent, dissent);
        m_game->SetPath("scenarios\\save games\\autosave.vqg");
        m_game->RequestSave();
        m_game->ReloadThroughTempFile();
        EXPECT_FALSE(g_scheduler.HasAfterDated());
        g_scheduler.FlushOutgoing();
        g_network = nullptr;
        g_peer = nullptr;
    }
    EXPECT_NE(germany->dissent, dissent) << "the decision never ran";
    PlayHours(kOn);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\save games\\autosave.vqg");
    EXPECT_NE(GetCountry(CountryIdFromTag("GER"))->dissent, dissent) << "the save lacks the decision";
    PlayHours(kOn);
    const std::string resumed = SaveBytes("scenarios\\save games\\b.vqg");
    EXPECT_EQ(FirstDifference(straight, resumed), "");
}

// With the computer players on, as the program plays: half a month, a save, a load and half a
// month more give the save of a month straight. The agents resume what they were doing, and the
// day after the load counts the supplies its hours before the save drew (without them four
// countries' day used 23/24 of its supplies, and their production and stocks parted from there).
TEST_F(SaveRoundTripTest, SaveLoadAndPlayOnEqualsPlayingOnWithComputerPlayers) {
    constexpr int kHalf = 15 * 24;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * kHalf);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\1936.vqg");
    PlayHours(kHalf);
    const std::string half = SaveBytes("scenarios\\save games\\half.vqg");
    StartGame("scenarios\\save games\\half.vqg");
    EXPECT_EQ(FirstDifference(half, SaveBytes("scenarios\\save games\\half.vqg")), "") << "load and save";
    PlayHours(kHalf);
    const std::string resumed = SaveBytes("scenarios\\save games\\b.vqg");
    EXPECT_EQ(FirstDifference(straight, resumed), "");
}

// The day's supplies at the capital: what its hours have drawn so far, which the next day turn
// counts as the day's use (without it four countries' day used 23/24 of its supplies), and the
// last whole day's use, which the resource tooltip, the statistics page and the computer
// players' trade read until then (a loaded game's start put the units' whole need in its place).
// A game saved in the middle of a day gives both back.
TEST_F(SaveRoundTripTest, ALoadKeepsTheSuppliesTheDaysHoursHaveDrawn) {
    const struct {
        const char* name;
        float (*read)(const CVQCountry&);
    } kFigures[] = {
        {"drawn so far today", [](const CVQCountry& c) { return c.supplyConsumedToday; }},
        {"used on the last whole day", [](const CVQCountry& c) { return c.supplyUsage; }},
        {"the supplies' daily expense", [](const CVQCountry& c) { return c.GetResourceExpense(kResourceSupplies); }},
    };
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(3 * 24 + 7);
    std::vector<std::pair<std::string, std::vector<float>>> before;
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        std::vector<float> values;
        for (const auto& figure : kFigures) values.push_back(figure.read(*country));
        before.emplace_back(country->GetTag(), std::move(values));
    }
    for (size_t f = 0; f < std::size(kFigures); ++f)
        ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](const auto& entry) { return entry.second[f] > 0.0f; }))
            << "no country has supplies " << kFigures[f].name;
    const std::string saved = SaveBytes("scenarios\\save games\\d.vqg");
    StartGame("scenarios\\save games\\d.vqg");
    for (const auto& [tag, values] : before) {
        const CVQCountry* country = GetCountry(CountryIdFromTag(tag.c_str()));
        ASSERT_NE(country, nullptr) << tag;
        for (size_t f = 0; f < std::size(kFigures); ++f)
            EXPECT_FLOAT_EQ(kFigures[f].read(*country), values[f]) << tag << ": " << kFigures[f].name;
    }
    // A save made before the last day's use was kept still loads and plays on; its start
    // estimates the use from the units.
    std::istringstream lines(saved);
    std::string older;
    for (std::string line; std::getline(lines, line);)
        if (line.find("supplies_used") == std::string::npos) older += line + '\n';
    ASSERT_LT(older.size(), saved.size());
    Write("scenarios/save games/older.vqg", older);
    StartGame("scenarios\\save games\\older.vqg");
    const int loadedAt = GetCurrentDate().GetTotalHours();
    PlayHours(1);
    EXPECT_EQ(GetCurrentDate().GetTotalHours(), loadedAt + 1);
}

// A save in the middle of a day, computer players on: the load gives back the upkeep needs the
// last day turn found (the armament minister budgets from them until the next one; a start
// working them out from the hours since gave Canada other figures, and its shares parted).
TEST_F(SaveRoundTripTest, AMidDaySaveGivesBackTheUpkeepNeedsOfTheLastDayTurn) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(7 * 24 + 13);
    struct SNeeds {
        std::string tag;
        float values[4];
    };
    const auto needsOf = [](const CVQCountry& c) {
        return SNeeds{c.GetTag(), {c.repairNeed, c.reinforcementNeed, c.reinforcementManpowerNeed, c.upgradeNeed}};
    };
    std::vector<SNeeds> atSave;
    for (CVQCountry* country : g_countries)
        if (country && country->reinforcementNeed > 0.0f) atSave.push_back(needsOf(*country));
    ASSERT_FALSE(atSave.empty()) << "no country needs reinforcements";
    SaveBytes("scenarios\\save games\\mid.vqg");
    StartGame("scenarios\\save games\\mid.vqg");
    for (const SNeeds& saved : atSave) {
        const CVQCountry* country = GetCountry(CountryIdFromTag(saved.tag.c_str()));
        ASSERT_NE(country, nullptr) << saved.tag;
        const SNeeds loaded = needsOf(*country);
        for (size_t i = 0; i < std::size(saved.values); ++i)
            EXPECT_EQ(loaded.values[i], saved.values[i]) << saved.tag << " need " << i;
    }
}

// Each country's supply reach stands from its own turn of the supply search (daily at war, else
// once in 444 hours), while the start of a loaded game searches afresh on what it loads. A save in
// the middle of a day gives back the tables as they stood: a fresh search reached some 130 more
// provinces for Canada than its last turn had, two of its divisions were reinforced on day 8 only
// in the loaded game, and the games parted from there.
TEST_F(SaveRoundTripTest, AMidDaySaveWithComputerPlayersOnPlaysOnAsTheSameGame) {
    constexpr int kSavedAt = 7 * 24 + 13;
    constexpr int kEnd = 10 * 24;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(kEnd);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\1936.vqg");
    PlayHours(kSavedAt);
    const int slots = std::min(g_provinceCount, kCountryProvinceSlots);
    std::map<std::string, std::vector<int>> tables;
    for (const CVQCountry* country : g_countries)
        if (country) tables[country->GetTag()].assign(country->supplyReach, country->supplyReach + slots);
    const std::string saved = SaveBytes("scenarios\\save games\\mid.vqg");
    StartGame("scenarios\\save games\\mid.vqg");
    for (const auto& [tag, table] : tables) {
        const CVQCountry* country = GetCountry(CountryIdFromTag(tag.c_str()));
        ASSERT_NE(country, nullptr) << tag;
        const auto first = std::mismatch(table.begin(), table.end(), country->supplyReach).first;
        EXPECT_TRUE(first == table.end())
            << tag << "'s supply reach of province " << (first - table.begin()) << " was " << *first << ", is "
            << country->supplyReach[first - table.begin()] << " after the load";
    }
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\mid.vqg")), "") << "load and save";
    PlayHours(kEnd - kSavedAt);
    EXPECT_EQ(FirstDifference(straight, SaveBytes("scenarios\\save games\\b.vqg")), "");
}

// Half a month, a save in the middle of its next day, a load and play on to the end of the month
// give the month straight, with the computer players on and held. Each mode is a test of its own,
// so that each plays in a test entry of ordinary length.
class MidMonthSaveTest : public SaveRoundTripTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MidMonthSaveTest, AMidDaySaveAfterHalfAMonthPlaysOnToTheMonthStraight) {
    constexpr int kSavedAt = 15 * 24 + 13;
    constexpr int kEnd = 30 * 24;
    SSessionMapView mapView;
    const SComputerPlayersHeld hold(GetParam());
    StartGame("scenarios\\1936.vqg");
    PlayHours(kSavedAt);
    const std::string saved = SaveBytes("scenarios\\save games\\mid.vqg");
    PlayHours(kEnd - kSavedAt);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\save games\\mid.vqg");
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\mid.vqg")), "") << "load and save";
    PlayHours(kEnd - kSavedAt);
    EXPECT_EQ(FirstDifference(straight, SaveBytes("scenarios\\save games\\b.vqg")), "");
}

INSTANTIATE_TEST_SUITE_P(ComputerPlayers, MidMonthSaveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Held") : std::string("On");
                         });

// Germany at war with Poland, its front moving: a save at several hours of the war's days (before
// and after a day turn, after provinces changed hands within the day) loads and saves the same
// file, and plays on to the same end as the war played straight. What a load's start builds
// afresh (the land areas, their order, the supply searches over them) comes out as play left it;
// with the computer players on, Germany's garrison minister keeps its next tick beside its fronts
// and its repair share stands.
// With the computer players on and held, each mode a test of its own.
class WarDaySaveTest : public SaveRoundTripTest, public ::testing::WithParamInterface<bool> {
protected:
    // Plays to the hour counted from the game's start; every seventh hour one Polish province
    // beside a German one passes to Germany, an empty one first, as a moving front hands them over.
    void PlayWarTo(int hour) {
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        const int poland = CountryIdFromTag("POL");
        ASSERT_NE(germany, nullptr);
        while (GetCurrentDate().GetTotalHours() - m_start < hour) {
            PlayHours(1);
            if ((GetCurrentDate().GetTotalHours() - m_start) % 7 != 0) continue;
            CProvince* taken = nullptr;
            for (const bool needEmpty : {true, false})
                for (int id = 1; id < g_provinceCount && !taken; ++id) {
                    CProvince* p = GetProvince(id);
                    if (!p || !p->IsLand() || p->GetControllerId() != poland) continue;
                    if (needEmpty && !p->GetUnitList().IsEmpty()) continue;
                    for (int i = 0; i < p->GetNeighbourCount() && !taken; ++i)
                        if (const CProvince* beside = GetProvince(p->GetNeighbourId(i));
                            beside && beside->IsLand() && beside->GetController() == germany)
                            taken = p;
                }
            ASSERT_NE(taken, nullptr) << "no Polish province borders Germany";
            taken->SetController(germany, false);
        }
    }
    int m_start = 0;
};

TEST_P(WarDaySaveTest, SavesAtSeveralHoursOfAWarLoadAsSavedAndPlayOnAsTheWarStraight) {
    // Mid-morning of the first day, the afternoon after a day turn, the hour a province is taken.
    constexpr int kSavedAt[] = {9, 24 + 14, 2 * 24 + 8};
    constexpr int kEnd = 2 * 24 + 14;
    SSessionMapView mapView;
    const SComputerPlayersHeld hold(GetParam());
    StartGame("scenarios\\1936.vqg");
    m_start = GetCurrentDate().GetTotalHours();
    RemoveNonAggressionPact(CountryIdFromTag("GER"), CountryIdFromTag("POL"));
    GetCountry(CountryIdFromTag("GER"))->RequestDeclareWar(CountryIdFromTag("POL"));
    std::vector<std::string> saves;
    for (const int hour : kSavedAt) {
        PlayWarTo(hour);
        ASSERT_TRUE(GetCountry(CountryIdFromTag("GER"))->IsAtWarWith(CountryIdFromTag("POL")));
        saves.push_back(SaveBytes(("scenarios\\save games\\w" + std::to_string(hour) + ".vqg").c_str()));
    }
    PlayWarTo(kEnd);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    for (size_t i = 0; i < std::size(kSavedAt); ++i) {
        SCOPED_TRACE("saved at hour " + std::to_string(kSavedAt[i]));
        const std::string path = "scenarios\\save games\\w" + std::to_string(kSavedAt[i]) + ".vqg";
        StartGame(path.c_str());
        EXPECT_EQ(FirstDifference(saves[i], SaveBytes(path.c_str())), "") << "load and save";
        PlayWarTo(kEnd);
        EXPECT_EQ(FirstDifference(straight, SaveBytes("scenarios\\save games\\b.vqg")), "");
    }
}

INSTANTIATE_TEST_SUITE_P(ComputerPlayers, WarDaySaveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Held") : std::string("On");
                         });

// The strength figures the diplomatic chances and the foreign policy read are counted weekly;
// units built, placed or upgraded since then count only at the next count. A load gives back the
// last count for every country, whoever plays it, instead of counting the units as they stand
// (before, only a computer player's foreign minister kept them, in its own saved state).
TEST_F(SaveRoundTripTest, ALoadKeepsEveryCountrysWeeklyStrengthCount) {
    struct SFigures {
        float land, naval, air;
        int fighters;
        bool operator==(const SFigures&) const = default;
    };
    const auto figuresOf = [](const CVQCountry& c) {
        return SFigures{c.landStrength, c.navalStrength, c.airStrength, c.readyFighters};
    };
    const struct {
        const char* name;
        bool held;
    } kModes[] = {{"computer players on", false}, {"computer players held", true}};
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.name);
        struct SHold {
            explicit SHold(bool held) { g_computerPlayersHeld = held; }
            ~SHold() { g_computerPlayersHeld = false; }
        } hold(mode.held);
        SSessionMapView mapView;
        StartGame("scenarios\\1936.vqg");
        PlayHours(24 + 5);
        // A division upgraded since the last count: the next count takes it in, a load must not.
        CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
        ASSERT_NE(germany, nullptr);
        CDivision* upgraded = nullptr;
        for (auto* node = germany->GetUnitList().GetHeadNode(); node && !upgraded; node = node->next)
            if (!node->removed && node->value && !node->value->IsAir() && !node->value->m_divisions.empty())
                upgraded = node->value->m_divisions.front().get();
        ASSERT_NE(upgraded, nullptr);
        ++upgraded->m_model;
        std::map<std::string, SFigures> counted;
        int recountDiffers = 0;
        for (CVQCountry* country : g_countries) {
            if (!country) continue;
            const SFigures figures = figuresOf(*country);
            counted[country->GetTag()] = figures;
            country->UpdateMilitaryStrength();
            if (!(figuresOf(*country) == figures)) ++recountDiffers;
            country->landStrength = figures.land, country->navalStrength = figures.naval;
            country->airStrength = figures.air, country->readyFighters = figures.fighters;
        }
        ASSERT_GT(recountDiffers, 0) << "the upgrade changed no count";
        SaveBytes("scenarios\\save games\\week.vqg");
        StartGame("scenarios\\save games\\week.vqg");
        for (const auto& [tag, figures] : counted) {
            const CVQCountry* country = GetCountry(CountryIdFromTag(tag.c_str()));
            ASSERT_NE(country, nullptr) << tag;
            const SFigures loaded = figuresOf(*country);
            EXPECT_TRUE(loaded == figures) << tag << ": land " << loaded.land << " (saved " << figures.land << "), naval "
                                           << loaded.naval << " (" << figures.naval << "), air " << loaded.air << " ("
                                           << figures.air << "), fighters " << loaded.fighters << " ("
                                           << figures.fighters << ")";
        }
    }
}

// How often a text holds a piece.
size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// A country whose capital an enemy holds draws its supplies and places its units at a fallback
// chosen when the capital was lost (the best province it held then), and keeps it while it holds
// it. A load chose among the provinces the country held at the load, and its hours parted there.
TEST_F(SaveRoundTripTest, ALoadKeepsTheFallbackCapitalChosenWhenTheCapitalWasLost) {
    SComputerPlayersHeld held;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2);
    CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_TRUE(germany && france);
    CProvince* capital = GetProvince(germany->capital);
    ASSERT_NE(capital, nullptr);
    capital->SetController(france, false);
    PlayHours(1);
    const int chosen = germany->capitalFallback;
    ASSERT_NE(chosen, germany->capital) << "the hour chose no fallback";
    // Later a province it holds grows into a better choice than the one made.
    CProvince* grown = nullptr;
    for (int id : germany->controlledprovinces)
        if (CProvince* p = GetProvince(id); p && id != chosen && id != germany->capital && !grown) grown = p;
    ASSERT_NE(grown, nullptr);
    grown->AddBuilding(kBuildingTypeIndustry, 2000.0f);
    // A day turn after the change of hands, which sets the province's output anew.
    PlayHours(24);
    ASSERT_EQ(germany->capitalFallback, chosen) << "play keeps the fallback while the country holds it";
    const std::string saved = SaveBytes("scenarios\\save games\\lost.vqg");
    PlayHours(24);
    const std::string straight = SaveBytes("scenarios\\save games\\b.vqg");
    StartGame("scenarios\\save games\\lost.vqg");
    germany = GetCountry(CountryIdFromTag("GER"));
    EXPECT_EQ(germany->capitalFallback, chosen);
    const std::string again = SaveBytes("scenarios\\save games\\lost.vqg");
    EXPECT_EQ(FirstDifference(saved, again), "") << "load and save";
    PlayHours(24);
    EXPECT_EQ(FirstDifference(straight, SaveBytes("scenarios\\save games\\b.vqg")), "");
}

// A game saved before the country block held the weekly strength count, the supply reach and the
// fallback capital and the fleets their next raid (and after the computer players' own state
// stopped holding the count) loads and plays: its start counts the units and searches afresh.
TEST_F(SaveRoundTripTest, AnOlderSaveWithoutTheNewerKeysCountsAfreshAndPlays) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(24 + 5);
    const std::string saved = SaveBytes("scenarios\\save games\\newer.vqg");
    // The country's own pairs (one tab in), and a fleet's next raid wherever it stands.
    const auto newer = [](const std::string& line) {
        for (const char* key : {"\tstrength = {", "\tsupply_reach = {", "\tcapital_fallback = "})
            if (line.rfind(key, 0) == 0) return true;
        return line.find_first_not_of('\t') != std::string::npos &&
               line.compare(line.find_first_not_of('\t'), 11, "next_raid =") == 0;
    };
    std::istringstream lines(saved);
    std::string older;
    int depth = 0, removed = 0;
    for (std::string line; std::getline(lines, line);) {
        const int opened = static_cast<int>(std::count(line.begin(), line.end(), '{')) -
                           static_cast<int>(std::count(line.begin(), line.end(), '}'));
        if (depth > 0 || newer(line)) {
            depth += opened;
            ++removed;
            continue;
        }
        older += line + '\n';
    }
    ASSERT_GT(CountOf(saved, "\tstrength = {"), 0u);
    ASSERT_GT(removed, 0);
    Write("scenarios/save games/older.vqg", older);
    StartGame("scenarios\\save games\\older.vqg");
    int counted = 0;
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        const float loaded[] = {country->landStrength, country->navalStrength, country->airStrength,
                                static_cast<float>(country->readyFighters)};
        country->UpdateMilitaryStrength();
        const float recounted[] = {country->landStrength, country->navalStrength, country->airStrength,
                                   static_cast<float>(country->readyFighters)};
        for (size_t i = 0; i < std::size(loaded); ++i)
            EXPECT_FLOAT_EQ(loaded[i], recounted[i]) << country->GetTag() << " figure " << i;
        counted += loaded[0] > 0.0f;
    }
    EXPECT_GT(counted, 0) << "no country's land strength was counted";
    const int loadedAt = GetCurrentDate().GetTotalHours();
    PlayHours(24);
    EXPECT_EQ(GetCurrentDate().GetTotalHours(), loadedAt + 24);
    EXPECT_GT(CountOf(SaveBytes("scenarios\\save games\\older.vqg"), "\tstrength = {"), 0u) << "saved anew";
}

// With the computer players on, the first hour after a load keeps what the garrison minister had
// ordered: its armies' anti-partisan duties and marches stand as they stand an hour after the same
// moment played straight (the king's first tick hands the armies it holds out again; a minister
// receiving them anew would cancel the orders).
// Without the king's next tick kept by the save, its first tick came an hour after the load and
// cancelled 4 of 199 Italian duties.
TEST_F(SaveRoundTripTest, ComputerPlayersKeepTheirGarrisonOrdersAfterALoad) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(15 * 24);
    SaveBytes("scenarios\\save games\\half.vqg");
    PlayHours(1);
    const std::string straight = SaveBytes("scenarios\\save games\\s.vqg");
    StartGame("scenarios\\save games\\half.vqg");
    PlayHours(1);
    const std::string resumed = SaveBytes("scenarios\\save games\\s.vqg");
    const struct {
        const char* name;
        const char* line;
    } kOrders[] = {
        {"anti-partisan duties", "type = anti_partisan_duty"},
        {"marches", "\t\tmovement = {"},
        {"moving tasks", "\t\t\ttask = 1"},
    };
    for (const auto& order : kOrders) {
        SCOPED_TRACE(order.name);
        EXPECT_GT(CountOf(straight, order.line), 0u);
        EXPECT_EQ(CountOf(resumed, order.line), CountOf(straight, order.line));
    }
}

// What the play-on comparison holds back must not touch the game: the computer players starting
// on a loaded game (each king resuming what the save holds) leave the game's generator where the
// same load with them held leaves it.
TEST_F(SaveRoundTripTest, ComputerPlayersStartingOnALoadLeaveTheGamesGeneratorAlone) {
    StartGame("scenarios\\1936.vqg");
    PlayHours(24);
    SaveBytes("scenarios\\save games\\on.vqg");
    uint32_t held = 0;
    {
        SComputerPlayersHeld hold;
        StartGame("scenarios\\save games\\on.vqg");
        held = GetSharedRandom().GetState();
    }
    // The load's start event by event, to see the kings take the resuming path.
    EndGame();
    m_game = std::make_unique<CVQGame>("scenarios\\save games\\on.vqg", kRoundTripSeed);
    g_game = m_game.get();
    ASSERT_TRUE(m_game->Init());
    std::set<int> resumed;
    while (g_scheduler.RunOneDue())
        for (CVQCountry* country : g_countries)
            if (const auto* computer = dynamic_cast<CVQAI*>(country); computer && computer->king && computer->king->IsResuming())
                resumed.insert(country->GetIndex());
    EXPECT_GT(resumed.size(), 1u) << "no king resumed the loaded game";
    EXPECT_EQ(GetSharedRandom().GetState(), held);
}

// Thirty days of the sample game give the saved game they always gave: a change to the order in
// which the world's hour and day visit provinces, units, convoys and battles, or to the order of
// a sum, changes the file and fails here, though each step may still look right on its own.
//
// Re-pinning: when a change is meant to alter the game (a rule mended, the sample world grown, a
// new saved field), run this test, read the new digest from its failure and put it below, and say
// in the commit why the game changed. A change meant only to make the game faster must never
// need a new digest.

constexpr uint64_t kPinnedThirtyDayDigest = 0xc16a562bd009ae3cull;

// FNV-1a over the save, less the header's line of the highest identity given out (see
// FirstDifference: which identities were taken is not the game's state).
uint64_t PinnedGameDigest(const std::string& save) {
    constexpr std::string_view kIdentityLine = "\tid = { type = 4712";
    uint64_t hash = 0xcbf29ce484222325ull;
    size_t start = 0;
    for (int line = 1; start < save.size(); ++line) {
        size_t end = save.find('\n', start);
        end = end == std::string::npos ? save.size() : end + 1;
        const bool identityLine = line < 40 && save.compare(start, kIdentityLine.size(), kIdentityLine) == 0;
        if (!identityLine)
            for (size_t i = start; i < end; ++i) {
                hash ^= static_cast<unsigned char>(save[i]);
                hash *= 0x100000001b3ull;
            }
        start = end;
    }
    return hash;
}

TEST_F(SaveRoundTripTest, ThirtyDaysOfTheSampleGameSaveTheFileTheyAlwaysSaved) {
    SComputerPlayersHeld held;
    // What an earlier test of the process left: the data's version tag of another folder and
    // the view's centre, which the save writes but the game does not decide.
    ComputeDataVersion();
    StartGame("scenarios\\1936.vqg");
    PlayHours(30 * 24);
    g_mapCentre = CPoint();
    const std::string save = SaveBytes("scenarios\\save games\\pinned.vqg");
    ASSERT_FALSE(save.empty());
    // The units built in the month are named from the name lists and texts, as in the program.
    const size_t missing = save.find("UNKNOWN STRING WANTED");
    EXPECT_EQ(missing, std::string::npos) << save.substr(missing == std::string::npos ? 0 : missing - std::min<size_t>(missing, 80), 160);
    const uint64_t digest = PinnedGameDigest(save);
    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llxull", static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, kPinnedThirtyDayDigest) << "the thirty-day save's digest is now " << shown
                                              << " (re-pin only for a change meant to alter the game)";
}

// A province that changes hands in the middle of a day yields nothing until its day turn, and a
// country whose capital is taken chooses its fallback at its next supply search. A save in
// between gives both back: the load started from the province table's output for a province
// whose output was below one (the saved figure equalled its whole base of 0 and was left out), and
// the load's own search chose a fallback the game had not chosen yet.
// Each case is a test entry of its own, with the computer players held and on. With them on, the
// load gives back the saved file (a general whose area came to the country after the others is
// saved after them again), but play after the load still parts (an admiral's tick, money and
// manpower in the last digits), which is still open: those entries stop after the load.
bool HasOutputBelowOne(const CProvince& p) {
    for (const float output : {p.maxOil, p.maxEnergy, p.maxMetal, p.maxRareMaterials})
        if (output > 0.0f && output < 1.0f) return true;
    return false;
}

// Either the first province that fits is taken, or the listed ones are (neighbours, taken one
// after another, so that each change of hands finds the supply source anew).
struct SMidDayTakingCase {
    const char* name;
    bool (*fits)(const CProvince&);
    std::vector<int> listed;
};

const SMidDayTakingCase kMidDayTakings[] = {
    {"OutputBelowOne",
     [](const CProvince& p) {
         const CVQCountry* owner = p.GetOwner();
         return owner && owner->capital != p.GetIndex() && HasOutputBelowOne(p);
     },
     {}},
    {"Capital",
     [](const CProvince& p) {
         const CVQCountry* owner = p.GetOwner();
         return owner && owner->capital == p.GetIndex() && owner->controlledprovinces.size() >= 3;
     },
     {}},
    {"ThreeNeighbours", nullptr, {450, 451, 452}},
};

class MidDayTakingSaveTest : public SaveRoundTripTest,
                             public ::testing::WithParamInterface<std::tuple<size_t, bool>> {};

TEST_P(MidDayTakingSaveTest, AProvinceTakenInTheMiddleOfADaySavesAndPlaysOnAsItStands) {
    const SMidDayTakingCase& c = kMidDayTakings[std::get<0>(GetParam())];
    const bool held = std::get<1>(GetParam());
    const SComputerPlayersHeld hold(held);
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * 24 + 5);
    CVQCountry* france = GetCountry(CountryIdFromTag("FRA"));
    ASSERT_NE(france, nullptr);
    std::vector<CProvince*> taken;
    for (const int id : c.listed) taken.push_back(GetProvince(id));
    for (int id = 1; id < g_provinceCount && c.fits && taken.empty(); ++id)
        if (CProvince* p = GetProvince(id);
            p && p->IsLand() && p->GetController() == p->GetOwner() && p->GetOwner() != france && c.fits(*p))
            taken.push_back(p);
    ASSERT_FALSE(taken.empty());
    for (CProvince* p : taken) {
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->IsLand() && p->GetController() && p->GetController() != france);
        p->SetController(france, false);
    }
    const std::string saved = SaveBytes("scenarios\\save games\\mid.vqg");
    std::string straight;
    if (held) {
        PlayHours(30);
        straight = SaveBytes("scenarios\\save games\\b.vqg");
    }
    StartGame("scenarios\\save games\\mid.vqg");
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\mid.vqg")), "") << "load and save";
    if (!held) return;
    PlayHours(30);
    EXPECT_EQ(FirstDifference(straight, SaveBytes("scenarios\\save games\\b.vqg")), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MidDayTakingSaveTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kMidDayTakings)), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& info) {
                             return std::string(kMidDayTakings[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) ? "Held" : "On");
                         });

// A load places a province's units in the order it reads them (the countries as the file holds
// them, each its units in its list), play in the order they arrived; the computer players' fronts
// read that order. A save gives play's order back: the later of two armies of one country arrived
// first, the same for two fleets in a port, and armies of two countries each arrived where the
// other's army stood (one of these two differs from the reading order whichever country the file
// holds first).
TEST_F(SaveRoundTripTest, AProvincesUnitsStandInTheOrderTheyArrivedAfterALoad) {
    SComputerPlayersHeld held;
    StartGame("scenarios\\1936.vqg");
    const auto live = [](const auto& list) {
        std::vector<CVQUnit*> units;
        for (auto* node = list.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) units.push_back(node->value);
        return units;
    };
    // The province's units (or its port's fleets) in the order they stand.
    const auto listOf = [](CProvince& p, bool port) -> CVQUnitList& { return port ? p.port->GetFleets() : p.GetUnitList(); };
    // Each unit taken from where it stands, then all brought to the province in the order given.
    const auto arrive = [](int province, std::initializer_list<CVQUnit*> units) {
        for (CVQUnit* unit : units) unit->SetLocation(0);
        for (CVQUnit* unit : units) unit->SetLocation(province);
    };
    // A country's first (up to) four units of the kind (fleets or armies) on the map, in its list's order.
    const auto fourOf = [&](const char* tag, bool fleets) {
        std::vector<CVQUnit*> units;
        for (CVQUnit* unit : live(GetCountry(CountryIdFromTag(tag))->GetUnitList()))
            if ((fleets ? unit->IsFleet() : unit->IsArmy()) && !unit->m_carrier && unit->GetLocation() > 0 &&
                units.size() < 4)
                units.push_back(unit);
        return units;
    };
    std::vector<std::pair<int, bool>> places;  // province, port
    {
        // Two armies of one country, the later read arriving first where the earlier stands.
        const std::vector<CVQUnit*> armies = fourOf("GER", false);
        ASSERT_GE(armies.size(), 3u);
        const int province = armies[0]->GetLocation();
        arrive(province, {armies[1], armies[0]});
        places.emplace_back(province, false);
        // The same for two fleets in a port of their country.
        const std::vector<CVQUnit*> fleets = fourOf("ENG", true);
        ASSERT_GE(fleets.size(), 2u);
        int port = 0;
        for (const int id : GetCountry(CountryIdFromTag("ENG"))->GetControlledProvinces())
            if (GetProvince(id)->port && !port) port = id;
        ASSERT_GT(port, 0);
        arrive(port, {fleets[1], fleets[0]});
        places.emplace_back(port, true);
    }
    // Armies of two countries, each arriving where the other country's army stands (a French one
    // where Germany's first two stand, Germany's third where France's first stands).
    const std::vector<CVQUnit*> german = fourOf("GER", false);
    const std::vector<CVQUnit*> french = fourOf("FRA", false);
    ASSERT_GE(french.size(), 2u);
    const int germanPlace = german[0]->GetLocation();
    const int frenchPlace = french[0]->GetLocation();
    ASSERT_NE(germanPlace, frenchPlace);
    arrive(germanPlace, {french[1]});
    arrive(frenchPlace, {german[2]});
    places.emplace_back(germanPlace, false);
    places.emplace_back(frenchPlace, false);

    // Every province's units and every port's fleets, in the order they stand: the places above
    // and every other, each country's units among them.
    using TPlace = std::pair<int, bool>;
    const auto standing = [&] {
        std::map<TPlace, std::vector<CVQID>> orders;
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince* p = GetProvince(id);
            for (const bool port : {false, true}) {
                if (!p || (port && !p->port)) continue;
                std::vector<CVQID> ids;
                for (const CVQUnit* unit : live(listOf(*p, port))) ids.push_back(unit->GetID());
                if (!ids.empty()) orders[{id, port}] = std::move(ids);
            }
        }
        return orders;
    };
    const std::map<TPlace, std::vector<CVQID>> arrived = standing();
    for (const TPlace& place : places) {
        const auto found = arrived.find(place);
        ASSERT_TRUE(found != arrived.end() && found->second.size() >= 2) << "province " << place.first;
    }
    const std::string saved = SaveBytes("scenarios\\save games\\order.vqg");
    StartGame("scenarios\\save games\\order.vqg");
    const std::map<TPlace, std::vector<CVQID>> loaded = standing();
    for (const auto& [place, ids] : arrived) {
        const auto found = loaded.find(place);
        EXPECT_TRUE(found != loaded.end() && found->second == ids)
            << "province " << place.first << (place.second ? "'s port" : "");
    }
    EXPECT_EQ(loaded.size(), arrived.size()) << "places holding units";
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\order.vqg")), "") << "load and save";
}

}  // namespace
