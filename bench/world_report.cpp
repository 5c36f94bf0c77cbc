// The world report: the sample scenario played with every country computer-run for N game years
// (VQ_WORLD_REPORT_YEARS, 5 by default), as a single-player game plays it, on a copy of data/
// (or of the folder VQ_WORLD_REPORT_DATA names).
// Each year prints the wars declared and ended, the annexations, the trade agreements made and
// cancelled, each major's IC, money, divisions and technologies (those its own research finished,
// and all it came to know, which exchange and events add to), and the months a country ended in
// the red; then the floors the sample world must keep:
//   - a war in Europe (a European major against a European country) declared by the end of 1939;
//   - a war in the Pacific (Japan against the United States, England or Holland) by the end of 1941;
//   - trade agreements made in the first year and in force at the end of every year;
//   - no major ending more than three months on end in the red, nor more than three months of any
//     year; a month in which other countries hold most of a major's homeland is not counted (its
//     treasury then shows the war, not how it is run), and an annexed major is counted no more;
//   - every major finishing research of its own every year.
// A floor is checked only for the years the run covers. The program exits non-zero when one
// fails. The report goes to the error stream, so that the benchmark's own output stays
// readable JSON when asked for.
#include "ai/StrengthHistory.h"
#include "ai/TickSampler.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "engine/draw/DisplayList.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "shell/Settings.h"
#include "world/GameMap.h"
#include "world/MapInit.h"
#include "world/Province.h"
#include "world/ProvinceDatabase.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMajors[] = {"ENG", "FRA", "GER", "ITA", "SOV", "USA", "JAP"};
constexpr const char* kEuropeanMajors[] = {"ENG", "FRA", "GER", "ITA", "SOV"};
// The countries of Europe on the 1936 map (the Soviet Union with them).
constexpr const char* kEurope[] = {"ALB", "AUS", "BEL", "BUL", "CZE", "DEN", "ENG", "EST", "FIN", "FRA",
                                   "GER", "GRE", "HOL", "HUN", "ICL", "IRE", "ITA", "LAT", "LIT", "LUX",
                                   "NOR", "POL", "POR", "ROM", "SCH", "SOV", "SPA", "SWE", "TUR", "YUG"};  // AUS: Austria
constexpr const char* kPacificFoes[] = {"USA", "ENG", "HOL"};
constexpr int kSeed = 1936;
constexpr int kMonthsInTheRed = 3;

bool TagIn(int country, const auto& tags) {
    const char* tag = CountryTagFromId(country);
    if (!tag) return false;
    for (const char* t : tags)
        if (std::string(t) == tag) return true;
    return false;
}

std::string Tag(int country) {
    const char* tag = CountryTagFromId(country);
    return tag ? tag : std::to_string(country);
}

std::pair<int, int> Key(const CVQID& id) { return {id.type, id.id}; }

std::vector<int> Members(const CVQAlliance& side) {
    std::vector<int> members;
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) members.push_back(node->value);
    return members;
}

std::string SideText(const std::vector<int>& side) {
    std::string text;
    for (int c : side) text += (text.empty() ? "" : "+") + Tag(c);
    return text.empty() ? "-" : text;
}

std::string DateText(const CGameDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.GetYear(), date.GetMonth() + 1, date.GetDay() + 1);
    return text;
}

// A copy of the sample world in a folder of its own, set up as the program sets up a game.
class CReportWorld {
public:
    CReportWorld() : m_root(fs::temp_directory_path() / ("vq_world_report_" + std::to_string(getpid()))) {
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        // VQ_WORLD_REPORT_DATA plays another data folder, e.g. an older revision's, to compare.
        const char* other = std::getenv("VQ_WORLD_REPORT_DATA");
        const fs::path data = other && *other ? fs::path(other) : fs::path(VQ_DATA_DIR);
        for (const char* folder : {"db", "scenarios", "gfx", "map", "ai", "config"})
            fs::copy(data / folder, m_root / folder, fs::copy_options::recursive);
        m_previous = fs::current_path();
        // The computer players write their invasion log into the working folder.
        CloseInvasionLog();
        fs::current_path(m_root);
        BuildKeywordMap();
        SetDataRoot(m_root);
        InvalidateDataPathCache();
        int rows = 0;
        std::ifstream csv(m_root / "db" / "province.csv");
        for (std::string line; std::getline(csv, line);) rows += line.empty() ? 0 : 1;
        MakeProvinceArray(rows - 1);
        for (int id = 0; id < g_provinceCount; ++id) g_provinces[id].SetProvinceId(id);
        g_global = new CVQGlobal;
        g_global->LoadUnitTypes();
        g_global->strengthHistories.assign(kStrengthHistoryCount, CStrengthHistory());
        g_settings = new CSettings;
        m_mapReady = InitMap() == 1;
        if (m_mapReady) ReadProvinceDatabase();
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // The map view hands the provinces their share of the game-wide events.
        m_view = std::make_unique<CGameMap>();
        g_gameMap = m_view.get();
        g_displayList = &m_displays;
        ClearHumanPlayerFlags();
    }
    ~CReportWorld() {
        g_game = nullptr;
        m_game.reset();
        g_displayList = nullptr;
        g_gameMap = nullptr;
        m_view.reset();
        CGameClock::Stop();
        ShutdownMap();
        delete g_settings;
        g_settings = nullptr;
        delete g_global;
        g_global = nullptr;
        FreeProvinceArray();
        g_scheduler.RemoveAll();
        CloseInvasionLog();
        fs::current_path(m_previous);
        SetDataRoot({});
        fs::remove_all(m_root);
    }
    CReportWorld(const CReportWorld&) = delete;
    CReportWorld& operator=(const CReportWorld&) = delete;

    bool Start() {
        if (!m_mapReady) return false;
        m_game = std::make_unique<CVQGame>("scenarios\\1936.vqg", kSeed);
        g_game = m_game.get();
        if (!m_game->Init()) return false;
        g_scheduler.RunAllDue();
        return true;
    }
    // One game hour as the clock gives it: one date step with its drawn value.
    static void PlayHour() {
        auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
        step->SetRunLocally(true);
        g_scheduler.Push(std::move(step), true);
        g_scheduler.RunAllDue();
    }

private:
    fs::path m_root;
    fs::path m_previous;
    bool m_mapReady = false;
    CDisplayList m_displays;
    std::unique_ptr<CGameMap> m_view;
    std::unique_ptr<CVQGame> m_game;
};

struct SWarSeen {
    std::vector<int> attackers, defenders;
    CGameDate declared;
    bool before = false;  // under way when the run began
    bool ended = false;
};

struct SMajorYear {
    int ic = 0;
    float money = 0.0f;
    int divisions = 0;
    int technologies = 0;  // its own research finished this year
    int known = 0;         // technologies it came to know this year, by research or otherwise
    // The stocks that bound the IC, and what trade has promised away of them.
    float energy = 0.0f, metal = 0.0f, rare = 0.0f;
    float shipped[3] = {};
};

struct SYear {
    explicit SYear(int y) : year(y) {}
    int year = 0;
    std::vector<std::string> declared, ended, annexed;
    int tradeMade = 0, tradeCancelled = 0, tradeInForce = 0;
    std::map<std::string, SMajorYear> majors;
    std::map<std::string, int> monthsInTheRed;  // countries that ended a month in the red
    std::map<std::string, int> majorMonthsInTheRed;  // majors, the months the floors count
    std::map<std::string, int> majorMonthsOccupied;  // majors, the months most of the homeland was held
};

// Watches the world once a game day and at each month's turn and keeps the year's figures.
class CWorldWatch {
public:
    void Begin() {
        for (auto& [key, war] : Wars()) {
            war.before = true;
            m_wars[key] = war;
        }
        m_trade = TradeTreaties();
        for (int id = 1; id < kCountryCount; ++id)
            if (IsPresent(id)) m_present.insert(id);
        for (const char* tag : kMajors)
            if (const CVQCountry* major = GetCountry(CountryIdFromTag(tag))) {
                m_techs[tag] = major->techapps.GetCount();
                m_projects[tag] = Projects(*major);
            }
    }

    void Day(SYear& year) {
        const CGameDate now = GetCurrentDate();
        // A project of yesterday gone today, its technology now known, was finished by research
        // (a project takes days: none starts and ends between two looks).
        for (const char* tag : kMajors) {
            const CVQCountry* major = GetCountry(CountryIdFromTag(tag));
            if (!major) continue;
            std::set<std::pair<int, int>> projects = Projects(*major);
            for (const auto& key : m_projects[tag])
                if (!projects.count(key) && major->techapps.Contains(CVQID(static_cast<uint16_t>(key.first), key.second)))
                    ++year.majors[tag].technologies;
            m_projects[tag] = std::move(projects);
        }
        auto wars = Wars();
        for (auto& [key, war] : wars) {
            auto seen = m_wars.find(key);
            if (seen != m_wars.end()) {
                // Joiners: the sides as they stand now.
                seen->second.attackers = war.attackers;
                seen->second.defenders = war.defenders;
                continue;
            }
            war.declared = now;
            year.declared.push_back(SideText(war.attackers) + " v " + SideText(war.defenders) + " " + DateText(now));
            m_wars[key] = war;
        }
        for (auto& [key, war] : m_wars) {
            if (war.ended || wars.count(key)) continue;
            war.ended = true;
            year.ended.push_back(SideText(war.attackers) + " v " + SideText(war.defenders) + " " + DateText(now));
        }
        const auto trade = TradeTreaties();
        for (const auto& key : trade) year.tradeMade += m_trade.count(key) ? 0 : 1;
        for (const auto& key : m_trade) year.tradeCancelled += trade.count(key) ? 0 : 1;
        m_trade = trade;
        year.tradeInForce = static_cast<int>(trade.size());
        for (auto it = m_present.begin(); it != m_present.end();) {
            if (IsPresent(*it)) {
                ++it;
                continue;
            }
            year.annexed.push_back(Tag(*it) + " " + DateText(now));
            it = m_present.erase(it);
        }
    }

    // At a month's turn: the countries that ended the month in the red.
    void MonthTurn(SYear& year) {
        for (int id : m_present) {
            const CVQCountry* country = GetCountry(id);
            if (!country) continue;
            const std::string tag = Tag(id);
            const bool red = country->money < 0.0f;
            if (red) ++year.monthsInTheRed[tag];
            if (!TagIn(id, kMajors)) continue;
            if (IsOccupied(*country)) {
                ++year.majorMonthsOccupied[tag];
                continue;
            }
            if (red) {
                ++year.majorMonthsInTheRed[tag];
                m_redRun[tag] += 1;
                m_longestRedRun[tag] = std::max(m_longestRedRun[tag], m_redRun[tag]);
            } else {
                m_redRun[tag] = 0;
            }
        }
    }

    void YearEnd(SYear& year) {
        for (const char* tag : kMajors) {
            const CVQCountry* major = GetCountry(CountryIdFromTag(tag));
            if (!major) continue;
            SMajorYear& figures = year.majors[tag];
            figures.ic = major->ic;
            figures.money = major->money;
            figures.energy = major->energy, figures.metal = major->metal, figures.rare = major->rare_materials;
            figures.shipped[0] = major->resTradeShipped[kResourceEnergy];
            figures.shipped[1] = major->resTradeShipped[kResourceMetal];
            figures.shipped[2] = major->resTradeShipped[kResourceRareMaterials];
            for (auto* node = major->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && !node->value->m_deleted)
                    figures.divisions += static_cast<int>(node->value->m_divisions.size());
            const int known = major->techapps.GetCount();
            figures.known = known - m_techs[tag];
            m_techs[tag] = known;
        }
    }

    // The wars declared in the run, in the order they were.
    std::vector<SWarSeen> Declared() const {
        std::vector<SWarSeen> declared;
        for (const auto& [key, war] : m_wars)
            if (!war.before) declared.push_back(war);
        std::stable_sort(declared.begin(), declared.end(),
                         [](const SWarSeen& a, const SWarSeen& b) { return a.declared.GetTotalHours() < b.declared.GetTotalHours(); });
        return declared;
    }
    int LongestRedRun(const std::string& tag) const {
        const auto it = m_longestRedRun.find(tag);
        return it == m_longestRedRun.end() ? 0 : it->second;
    }

private:
    // Other countries hold more than half of the country's homeland.
    static bool IsOccupied(const CVQCountry& country) {
        size_t held = 0;
        for (int id : country.nationalprovinces) {
            const CProvince* province = GetProvince(id);
            if (province && province->GetController() && province->GetController() != &country) ++held;
        }
        return 2 * held > country.nationalprovinces.size();
    }
    static std::set<std::pair<int, int>> Projects(const CVQCountry& country) {
        std::set<std::pair<int, int>> projects;
        for (const auto& project : country.application)
            if (project && project->application) projects.insert(Key(project->application->GetID()));
        return projects;
    }
    static bool IsPresent(int id) {
        const CVQCountry* country = GetCountry(id);
        return country && !country->ownedprovinces.empty() && id != kRebelCountry && CountryTagFromId(id);
    }
    static std::map<std::pair<int, int>, SWarSeen> Wars() {
        std::map<std::pair<int, int>, SWarSeen> wars;
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
            const CVQWar* war = node->removed ? nullptr : node->value;
            if (!war) continue;
            SWarSeen seen;
            seen.attackers = Members(war->GetAttackers());
            seen.defenders = Members(war->GetDefenders());
            if (seen.attackers.empty() || seen.defenders.empty()) continue;
            wars[Key(static_cast<const CVQDynamicObject&>(*war).GetID())] = seen;
        }
        return wars;
    }
    static std::set<std::pair<int, int>> TradeTreaties() {
        std::set<std::pair<int, int>> trade;
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
            const CVQTreaty* treaty = node->removed ? nullptr : node->value;
            if (treaty && treaty->m_type == CVQTreaty::kTrade)
                trade.insert(Key(static_cast<const CVQDynamicObject&>(*treaty).GetID()));
        }
        return trade;
    }

    std::map<std::pair<int, int>, SWarSeen> m_wars;  // every war seen, ended ones too
    std::set<std::pair<int, int>> m_trade;
    std::set<int> m_present;
    std::map<std::string, int> m_techs;
    std::map<std::string, std::set<std::pair<int, int>>> m_projects;  // applications under research
    std::map<std::string, int> m_redRun, m_longestRedRun;
};

void PrintYear(const SYear& year) {
    auto list = [](const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& item : items) text += "\n    " + item;
        return text;
    };
    std::fprintf(stderr, "%d: wars declared %zu, ended %zu, annexations %zu; trade agreements made %d, cancelled %d, in force %d\n",
                 year.year, year.declared.size(), year.ended.size(), year.annexed.size(), year.tradeMade,
                 year.tradeCancelled, year.tradeInForce);
    if (!year.declared.empty()) std::fprintf(stderr, "  declared:%s\n", list(year.declared).c_str());
    if (!year.ended.empty()) std::fprintf(stderr, "  ended:%s\n", list(year.ended).c_str());
    if (!year.annexed.empty()) std::fprintf(stderr, "  annexed:%s\n", list(year.annexed).c_str());
    for (const auto& [tag, m] : year.majors)
        std::fprintf(stderr,
                     "  %s: IC %d, money %.0f, divisions %d, technologies researched %d (known +%d); energy %.0f, metal %.0f, "
                     "rare materials %.0f (promised in trade %.0f, %.0f, %.0f)\n",
                     tag.c_str(), m.ic, static_cast<double>(m.money), m.divisions, m.technologies, m.known,
                     static_cast<double>(m.energy), static_cast<double>(m.metal), static_cast<double>(m.rare),
                     static_cast<double>(m.shipped[0]), static_cast<double>(m.shipped[1]), static_cast<double>(m.shipped[2]));
    int months = 0;
    std::string red;
    for (const auto& [tag, count] : year.monthsInTheRed) {
        months += count;
        red += " " + tag + " " + std::to_string(count);
    }
    std::fprintf(stderr, "  months ended in the red: %d%s%s\n", months, red.empty() ? "" : ":", red.c_str());
    std::string majors;
    for (const auto& [tag, count] : year.majorMonthsInTheRed) majors += " " + tag + " " + std::to_string(count);
    for (const auto& [tag, count] : year.majorMonthsOccupied) majors += " (" + tag + " occupied " + std::to_string(count) + ")";
    if (!majors.empty()) std::fprintf(stderr, "  majors' months counted in the red:%s\n", majors.c_str());
}

// The floors; false when one fails.
bool CheckFloors(const std::vector<SYear>& years, const CWorldWatch& watch) {
    bool sound = true;
    auto floor = [&](bool kept, const std::string& what) {
        std::fprintf(stderr, "floor %s: %s\n", kept ? "kept" : "FAILED", what.c_str());
        sound = sound && kept;
    };
    const int last = years.empty() ? 0 : years.back().year;
    const std::vector<SWarSeen> declared = watch.Declared();
    auto firstWar = [&](auto matches) -> const SWarSeen* {
        for (const SWarSeen& war : declared)
            if (matches(war)) return &war;
        return nullptr;
    };
    auto european = [](const SWarSeen& war) {
        for (const auto* side : {&war.attackers, &war.defenders}) {
            const auto* other = side == &war.attackers ? &war.defenders : &war.attackers;
            const bool major = std::any_of(side->begin(), side->end(), [](int c) { return TagIn(c, kEuropeanMajors); });
            const bool europe = std::any_of(other->begin(), other->end(), [](int c) { return TagIn(c, kEurope); });
            if (major && europe) return true;
        }
        return false;
    };
    auto pacific = [](const SWarSeen& war) {
        for (const auto* side : {&war.attackers, &war.defenders}) {
            const auto* other = side == &war.attackers ? &war.defenders : &war.attackers;
            const bool japan = std::any_of(side->begin(), side->end(), [](int c) { return Tag(c) == "JAP"; });
            const bool foe = std::any_of(other->begin(), other->end(), [](int c) { return TagIn(c, kPacificFoes); });
            if (japan && foe) return true;
        }
        return false;
    };
    for (const auto& [name, by, matches] :
         {std::tuple<const char*, int, bool (*)(const SWarSeen&)>{"a war in Europe", 1939, +european},
          std::tuple<const char*, int, bool (*)(const SWarSeen&)>{"a war in the Pacific", 1941, +pacific}}) {
        const SWarSeen* war = firstWar(matches);
        const bool inTime = war && war->declared.GetYear() <= by;
        if (last < by && !inTime) continue;
        floor(inTime, std::string(name) + " by the end of " + std::to_string(by) +
                          (war ? " (" + SideText(war->attackers) + " v " + SideText(war->defenders) + " " +
                                     DateText(war->declared) + ")"
                               : " (none)"));
    }
    // Trade goes on: agreements are made in the first year and some are in force at every year's
    // end (a world whose deals hold needs no new ones every year).
    if (!years.empty())
        floor(years.front().tradeMade > 0, std::to_string(years.front().year) + ": trade agreements made (" +
                                               std::to_string(years.front().tradeMade) + ")");
    for (const SYear& year : years)
        floor(year.tradeInForce > 0, std::to_string(year.year) + ": trade agreements in force at the end (" +
                                         std::to_string(year.tradeInForce) + ")");
    for (const char* tag : kMajors) {
        const int run = watch.LongestRedRun(tag);
        floor(run <= kMonthsInTheRed,
              std::string(tag) + " ends at most " + std::to_string(kMonthsInTheRed) + " months on end in the red (" +
                  std::to_string(run) + ")");
    }
    for (const SYear& year : years) {
        std::string most = "none";
        int count = 0;
        for (const auto& [tag, months] : year.majorMonthsInTheRed)
            if (months > count) count = months, most = tag + " " + std::to_string(months);
        floor(count <= kMonthsInTheRed, std::to_string(year.year) + ": no major ends more than " +
                                            std::to_string(kMonthsInTheRed) + " months of the year in the red (most: " +
                                            most + ")");
    }
    for (const SYear& year : years)
        for (const auto& [tag, m] : year.majors)
            floor(m.technologies > 0,
                  std::to_string(year.year) + ": " + tag + " finishes research of its own (" + std::to_string(m.technologies) + ")");
    return sound;
}

// VQ_WORLD_REPORT_TRACE=GER,SOV prints those countries' money each day: the stock, its change,
// the parts the day's balance names (income from the consumer share, expenses, trade) and what
// nothing there explains (events, the sums spent on actions), with the consumer share and its need.
class CMoneyTrace {
public:
    CMoneyTrace() {
        const char* asked = std::getenv("VQ_WORLD_REPORT_TRACE");
        std::string tags = asked ? asked : "";
        for (size_t at = 0; at < tags.size();) {
            const size_t comma = std::min(tags.find(',', at), tags.size());
            if (const int id = CountryIdFromTag(tags.substr(at, comma - at).c_str())) m_countries[id] = 0.0f;
            at = comma + 1;
        }
    }
    void Begin() {
        for (auto& [id, money] : m_countries)
            if (const CVQCountry* country = GetCountry(id)) money = country->money;
    }
    void Day() {
        for (auto& [id, before] : m_countries) {
            const CVQCountry* country = GetCountry(id);
            if (!country) continue;
            const float change = country->money - before;
            const float income = country->resProduction[kResourceMoney];
            const float expenses = country->GetMoneyExpenses();
            const float trade = country->resTradeIn[kResourceMoney] - country->resTradeOut[kResourceMoney];
            const float other = change - (income - expenses + trade);
            std::fprintf(stderr,
                         "trace %s %s: money %.1f (%+.2f) = income %.2f - expenses %.2f %+.2f trade %+.2f other; "
                         "consumer %.3f need %.3f (goods %.2f, salaries %.2f), production %.3f, supplies %.3f "
                         "(stock %.0f), metal %.0f, energy %.0f, rare %.0f, IC %d (base %.1f of works %.1f, "
                         "efficiency %+.1f, occupied %+.1f, resource cut %+.0f; %zu provinces held), dissent %.1f\n",
                         Tag(id).c_str(), DateText(GetCurrentDate()).c_str(), static_cast<double>(country->money),
                         static_cast<double>(change), static_cast<double>(income), static_cast<double>(expenses),
                         static_cast<double>(trade), static_cast<double>(other), static_cast<double>(country->consumer),
                         static_cast<double>(country->GetFreeIc()),
                         static_cast<double>(country->GetMoneyIncome(1.0f) * country->GetConsumerGoodsShare() *
                                             (country->dissent == 0.0f ? 1.0f : 2.0f * country->expense_consumer_need)),
                         static_cast<double>(country->GetMilitarySalaries()), static_cast<double>(country->production),
                         static_cast<double>(country->supply), static_cast<double>(country->supplies),
                         static_cast<double>(country->metal), static_cast<double>(country->energy),
                         static_cast<double>(country->rare_materials), country->ic,
                         static_cast<double>(country->icBase), static_cast<double>(country->icTotalBase),
                         static_cast<double>(country->icEfficiency), static_cast<double>(country->icOccupied),
                         static_cast<double>(country->icResource), country->controlledprovinces.size(),
                         static_cast<double>(country->dissent));
            if (GetCurrentDate().GetDay() == 0) Treaties(id);
            before = country->money;
        }
    }

private:
    // The country's trade agreements, as (what it gets) per resource: oil, energy, metal, rare
    // materials, money, supplies; "held" when the last settlement could not be carried out.
    static void Treaties(int id) {
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
            const CVQTreaty* treaty = node->removed ? nullptr : node->value;
            if (!treaty || treaty->m_type != CVQTreaty::kTrade || (treaty->m_country1 != id && treaty->m_country2 != id)) continue;
            const float sign = treaty->m_country1 == id ? 1.0f : -1.0f;
            std::string amounts;
            for (float amount : treaty->m_amounts) amounts += " " + std::to_string(static_cast<int>(sign * amount * 100.0f) / 100.0f).substr(0, 6);
            std::fprintf(stderr, "trace %s trade with %s:%s%s\n", Tag(id).c_str(),
                         Tag(treaty->m_country1 == id ? treaty->m_country2 : treaty->m_country1).c_str(), amounts.c_str(),
                         treaty->m_active ? "" : " held");
        }
    }

    std::map<int, float> m_countries;  // id, money at the last look
};

int Years() {
    const char* asked = std::getenv("VQ_WORLD_REPORT_YEARS");
    const int years = asked ? std::atoi(asked) : 5;
    return years >= 1 && years <= 13 ? years : 5;
}

bool g_floorsKept = true;

void BM_WorldReport(benchmark::State& state) {
    for (auto _ : state) {
        CReportWorld world;
        if (!world.Start()) {
            state.SkipWithError("the sample game does not start");
            g_floorsKept = false;
            return;
        }
        CWorldWatch watch;
        watch.Begin();
        CMoneyTrace trace;
        trace.Begin();
        std::vector<SYear> years;
        const int count = Years();
        const auto start = std::chrono::steady_clock::now();
        const int firstYear = GetCurrentDate().GetYear();
        years.emplace_back(firstYear);
        while (true) {
            const CGameDate before = GetCurrentDate();
            CReportWorld::PlayHour();
            const CGameDate now = GetCurrentDate();
            if (now.GetDay() == before.GetDay()) continue;
            watch.Day(years.back());
            trace.Day();
            if (now.GetMonth() == before.GetMonth()) continue;
            watch.MonthTurn(years.back());
            if (now.GetYear() == before.GetYear()) continue;
            watch.YearEnd(years.back());
            PrintYear(years.back());
            if (static_cast<int>(years.size()) == count) break;
            years.emplace_back(now.GetYear());
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.counters["seconds_per_year"] = seconds.count() / count;
        g_floorsKept = CheckFloors(years, watch);
    }
}
BENCHMARK(BM_WorldReport)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_floorsKept ? 0 : 1;
}
