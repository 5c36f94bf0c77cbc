// The sample game run by the computer alone, as a game started from the menus seats it: every
// computer-run country's king starts, a proposal is answered, the aliens land and spawn, a rebel
// unit marches at the month's turn, and the game's end leaves no agent and no agent's event.
#include "GameLegs.h"
#include "SavedGameSession.h"

#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "ai/ministers/AIForeignMinister.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "country/economy/Development.h"
#include "engine/draw/DisplayList.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/TechnologyProject.h"
#include "shell/Console.h"
#include "world/Building.h"
#include "world/GameMap.h"

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr int kSampleAliens = 163;
constexpr int kAskMilitaryControl = 11;

// Every seat the computer's but the rebels' and the aliens' own, as the menus leave them, and
// one country played here, whose land the aliens take: a person annexes nobody by conquest, so
// the landing stays while the test watches it.
struct SComputerSeats {
    explicit SComputerSeats(int played = 0) {
        ClearHumanPlayerFlags();
        if (played > 0 && played < kCountryCount) g_humanPlayerFlags[played] = 1;
    }
    ~SComputerSeats() { std::fill(std::begin(g_humanPlayerFlags), std::end(g_humanPlayerFlags), 0); }
    SComputerSeats(const SComputerSeats&) = delete;
    SComputerSeats& operator=(const SComputerSeats&) = delete;
};

// The map view as the program attaches it (SavedGameSession.h).
using SSampleMapView = SSessionMapView;

bool IsAgentEvent(uint16_t type) {
    return type == _CVQEVT_AI_TICK_ || type == _CVQEVT_KILL_ || type == _CVQEVT_TICK_RESOURCE_ ||
           type == _CVQEVT_ADD_OWNERAREA_;
}

int CountAgentEvents() {
    int found = 0;
    g_scheduler.ForEach([&](CVQEvent* event) { found += event && IsAgentEvent(event->GetType()) ? 1 : 0; });
    return found;
}

std::vector<int> UnitIds(const CVQCountry& country) {
    std::vector<int> ids;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) ids.push_back(node->value->GetID().id);
    return ids;
}

// A land province of the country's, not its capital, where no unit stands and that borders
// another province of the country's: a place for a rising that has somewhere to go.
int QuietProvinceOf(const CVQCountry& country) {
    for (int id : country.controlledprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p || id == country.capital || !p->IsLand() || p->GetOwnerId() != country.GetIndex()) continue;
        if (p->GetUnitList().GetHeadNode()) continue;
        for (int i = 0; i < p->GetNeighbourCount(); ++i)
            if (const CProvince* n = GetProvince(p->GetNeighbourId(i));
                n && n->GetOwnerId() == country.GetIndex())
                return id;
    }
    return 0;
}

TEST_F(SaveRoundTripTest, ComputerPlayersRunTheSampleGameAndLeaveNothingBehind) {
    SComputerSeats seats(CountryIdFromTag("POL"));
    SSampleMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(m_game->HasStarted());
    ASSERT_NE(g_console, nullptr);

    // Every computer-run country's king started with the game, its ministers with it.
    std::vector<CVQAI*> computers;
    for (CVQCountry* country : g_countries)
        if (auto* computer = dynamic_cast<CVQAI*>(country)) computers.push_back(computer);
    ASSERT_FALSE(computers.empty());
    // Countries may go during the month; they are looked up again by id afterwards.
    std::vector<int> computerIds;
    for (const CVQAI* computer : computers) computerIds.push_back(computer->GetIndex());
    for (const CVQAI* computer : computers) {
        ASSERT_TRUE(computer->HasKing()) << computer->GetName();
        EXPECT_TRUE(computer->king->IsActive()) << computer->GetName();
        EXPECT_NE(computer->king->GetForeignMinister(), nullptr) << computer->GetName();
    }
    EXPECT_GT(CAIAgent::CountLiveAgents(), computers.size());
    EXPECT_GT(CountAgentEvents(), 0) << "the kings tick";

    // A proposal answered: the strongest asks the weakest for military control, and the weaker
    // one, a computer-run country, grants it. The first day's economy gives them their industry.
    PlayHours(24);
    CVQAI* strongest = computers.front();
    CVQAI* weakest = computers.front();
    for (CVQAI* computer : computers) {
        if (computer->ic > strongest->ic) strongest = computer;
        if (computer->ic < weakest->ic && !computer->controlledprovinces.empty()) weakest = computer;
    }
    ASSERT_LT(weakest->ic, strongest->ic);
    ASSERT_FALSE(weakest->control[strongest->GetIndex()]);
    strongest->PerformDiplomaticAction(kAskMilitaryControl, 0, weakest->GetIndex(), 0, CVQID());
    PlayHours(2);
    EXPECT_TRUE(weakest->control[strongest->GetIndex()])
        << weakest->GetName() << " answers " << strongest->GetName();

    // The aliens land on a province of the sample world and spawn their units on the host.
    const CVQCountry* landing = GetCountry(CountryIdFromTag("POL"));
    ASSERT_NE(landing, nullptr);
    ASSERT_EQ(dynamic_cast<const CVQAI*>(landing), nullptr) << "played here";
    const int beach = QuietProvinceOf(*landing);
    ASSERT_NE(beach, 0);
    g_console->Execute("alienattack " + std::to_string(beach));
    auto* aliens = dynamic_cast<CVQAliens*>(GetCountry(kSampleAliens));
    ASSERT_NE(aliens, nullptr);
    EXPECT_TRUE(aliens->HasKing() && aliens->king->IsActive());
    const std::vector<int> landed = UnitIds(*aliens);
    EXPECT_GE(landed.size(), 32u);
    // Their first day: one or two units more (whatever the battles took), an air base at home.
    PlayHours(24);
    aliens = dynamic_cast<CVQAliens*>(GetCountry(kSampleAliens));
    ASSERT_NE(aliens, nullptr);
    int spawned = 0;
    for (int id : UnitIds(*aliens))
        spawned += std::find(landed.begin(), landed.end(), id) == landed.end() ? 1 : 0;
    EXPECT_GE(spawned, 1) << "the aliens' day spawns more";
    EXPECT_TRUE(GetProvince(aliens->GetCapitalProvince())->GetBuilding(kBuildingTypeAirBase).IsAirBase());

    // A rising in a quiet province of the weakest, held by the rebels, in the month's last hours:
    // it marches at the month's turn, before the country's garrison can put it down.
    for (int hours = 0; hours < 40 * 24; ++hours) {
        CGameDate soon = GetCurrentDate();
        soon.AddHours(3);
        if (soon.GetMonth() != GetCurrentDate().GetMonth()) break;
        PlayHours(1);
    }
    const int rising = QuietProvinceOf(*weakest);
    ASSERT_NE(rising, 0);
    CVQCountry* rebels = GetCountry(kRebelCountry);
    ASSERT_NE(dynamic_cast<CVQRebels*>(rebels), nullptr);
    g_console->Execute("revolt " + std::to_string(rising));
    GetProvince(rising)->ResolveCapture(rebels);
    g_scheduler.RunAllDue();
    ASSERT_EQ(GetProvince(rising)->GetControllerId(), kRebelCountry);
    CVQUnit* rebel = nullptr;
    for (auto* node = rebels->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetLocation() == rising) rebel = node->value;
    ASSERT_NE(rebel, nullptr);
    const CVQID rebelId = rebel->GetID();

    // Into the next month: the rebel marches at the month's turn.
    const int month = GetCurrentDate().GetMonth();
    int hours = 0;
    while (GetCurrentDate().GetMonth() == month && hours < 40 * 24) PlayHours(1), ++hours;
    PlayHours(1);
    ASSERT_NE(GetCurrentDate().GetMonth(), month);
    rebel = CVQUnit::Find(rebelId);
    ASSERT_NE(rebel, nullptr);
    EXPECT_TRUE(rebel->HasPath() || rebel->GetLocation() != rising) << "the rebel unit marches";
    for (int id : computerIds)
        if (const auto* computer = dynamic_cast<const CVQAI*>(GetCountry(id));
            computer && computer->HasKing()) {
            EXPECT_TRUE(computer->king->IsActive()) << computer->GetName();
        }

    // The game's end deletes every agent; none of their events is left.
    m_game->Shutdown();
    EXPECT_EQ(CAIAgent::CountLiveAgents(), 0u);
    EXPECT_EQ(CountAgentEvents(), 0);
}

// A diplomatic event may annex the computer-run country it is addressed to: the country is gone
// when its handler returns, and its answer code must not read it any more.
TEST_F(SaveRoundTripTest, AComputerCountryAnnexedByTheEventItReceivesIsNotReadAfterwards) {
    constexpr int kAnnexAction = 15;
    SComputerSeats seats;
    SSampleMapView mapView;
    StartGame("scenarios\\1936.vqg");
    const int germany = CountryIdFromTag("GER");
    const int annexed = CountryIdFromTag("HOL");
    ASSERT_NE(dynamic_cast<CVQAI*>(GetCountry(annexed)), nullptr);
    ASSERT_NE(GetCountry(germany), nullptr);
    auto annex = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, GetCountry(annexed)->GetID());
    annex->SetI32(26, kAnnexAction).SetI32(30, 2).SetI32(34, germany).SetI32(38, annexed);
    CVQEvent::ProcessBroadcastNow(std::move(annex));
    EXPECT_EQ(GetCountry(annexed), nullptr);
    PlayHours(24);
    m_game->Shutdown();
    EXPECT_EQ(CAIAgent::CountLiveAgents(), 0u);
}

// The technologies a country has under research.
std::vector<CVQID> ProjectsOf(const CVQCountry& country) {
    std::vector<CVQID> projects;
    for (const auto& project : country.application)
        if (project && project->application) projects.push_back(project->application->GetID());
    return projects;
}

std::vector<const CVQTreaty*> Treaties() {
    std::vector<const CVQTreaty*> treaties;
    for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) treaties.push_back(node->value);
    return treaties;
}

// What a country should have received today of a resource through the agreements carried over
// land that stand: the day's settlement books each one's amount at its efficiency. An agreement
// made after the settlement is in the sum but not yet in the booking.
float DueOverLand(int country, int resource) {
    float due = 0.0f;
    for (const CVQTreaty* treaty : Treaties()) {
        if (treaty->m_type != CVQTreaty::kTrade || !treaty->m_active || treaty->m_isOversea) continue;
        const float x = treaty->m_amounts[resource];
        if ((treaty->m_country2 == country && x < 0.0f) || (treaty->m_country1 == country && x > 0.0f))
            due += treaty->m_efficiency * std::fabs(x);
    }
    return due;
}

// Whether an agreement made during the game between two computer countries brought the country
// that asked for it at least one unit a day of a raw material, and today's settlement delivered it.
// What arrived through trade is the sum of all the country's agreements, so it must match what
// every agreement due to deliver that material books, this one among them; an agreement carried by
// convoy delivers outside that sum and does not count here.
bool RawMaterialsArrivedAsAsked(const std::vector<CVQID>& scenarioTreaties) {
    constexpr int kRawMaterials = 4;  // oil, energy, metal, rare materials
    for (const CVQTreaty* treaty : Treaties()) {
        if (treaty->m_type != CVQTreaty::kTrade || !treaty->m_active || treaty->m_isOversea ||
            std::find(scenarioTreaties.begin(), scenarioTreaties.end(), treaty->GetID()) != scenarioTreaties.end())
            continue;
        // The second country proposed it; a negative amount is delivered to it.
        const auto* asker = dynamic_cast<const CVQAI*>(GetCountry(treaty->m_country2));
        if (!asker || !dynamic_cast<const CVQAI*>(GetCountry(treaty->m_country1))) continue;
        for (int r = 0; r < kRawMaterials; ++r) {
            const float due = DueOverLand(asker->GetIndex(), r);
            if (treaty->m_amounts[r] <= -1.0f && std::fabs(asker->resTradeIn[r] - due) <= 0.001f * std::max(1.0f, due))
                return true;
        }
    }
    return false;
}

CAIForeignMinister* ForeignMinisterOf(int id) {
    auto* computer = dynamic_cast<CVQAI*>(GetCountry(id));
    return computer && computer->HasKing() ? computer->king->GetForeignMinister() : nullptr;
}

// The foreign countries a spy mission of the country went to after the date: each mission's
// result sets the date from which the next one may go there.
std::vector<std::string> SpiedOnAfter(const CVQCountry& country, int32_t hours) {
    std::vector<std::string> targets;
    for (int id = 1; id < kCountryCount; ++id)
        if (const CVQCountry* target = id == country.GetIndex() ? nullptr : GetCountry(id);
            target && country.spyDates[id].GetTotalHours() > hours)
            targets.push_back(target->GetName());
    return targets;
}

std::vector<long long> IdentityNumbers(const std::vector<CVQID>& ids) {
    std::vector<long long> numbers;
    for (const CVQID& id : ids) numbers.insert(numbers.end(), {id.type, id.id});
    return numbers;
}

std::vector<CVQID> IdentitiesOf(const std::vector<long long>& numbers) {
    std::vector<CVQID> ids;
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        ids.emplace_back(static_cast<uint16_t>(numbers[i]), static_cast<int32_t>(numbers[i + 1]));
    return ids;
}

// What the spring war's game has seen so far, as one leg hands it to the next.
struct SSpringWarSeen {
    // What the computer countries had when the game began.
    struct SStart {
        int known = 0;
        std::vector<CVQID> projects;
    };
    std::map<int, SStart> start;
    std::vector<CVQID> scenarioTreaties;
    // The scenario's own wars may end or change leaders meanwhile (a leader that makes a separate
    // peace hands its side on); a war that is not one of them was declared.
    std::vector<CVQID> scenarioWars;
    int32_t begun = 0;  // the game's first hour
    bool delivered = false;
    // The computer countries that sent a spy mission abroad in an earlier leg: a save keeps a
    // mission's date only while it still holds the next one back.
    std::vector<long long> spied;
    bool atWar = false;  // the war was declared and the checks of its declaration made
    bool polishOffer = false;
    int polishOfferScore = 0;

    void Note(CLegNotes& notes) const {
        std::vector<long long> countries;
        for (const auto& [id, before] : start) {
            countries.insert(countries.end(), {id, before.known});
            notes.SetInts("projects." + std::to_string(id), IdentityNumbers(before.projects));
        }
        notes.SetInts("countries", countries);
        notes.SetInts("scenario_treaties", IdentityNumbers(scenarioTreaties));
        notes.SetInts("scenario_wars", IdentityNumbers(scenarioWars));
        notes.SetInt("begun", begun);
        notes.SetInt("delivered", delivered ? 1 : 0);
        notes.SetInts("spied", spied);
        notes.SetInt("at_war", atWar ? 1 : 0);
        notes.SetInt("polish_offer", polishOffer ? 1 : 0);
        notes.SetInt("polish_offer_score", polishOfferScore);
    }
    void Read(const CLegNotes& notes) {
        const std::vector<long long> countries = notes.GetInts("countries");
        for (size_t i = 0; i + 1 < countries.size(); i += 2) {
            const int id = static_cast<int>(countries[i]);
            start[id] = {static_cast<int>(countries[i + 1]),
                         IdentitiesOf(notes.GetInts("projects." + std::to_string(id)))};
        }
        scenarioTreaties = IdentitiesOf(notes.GetInts("scenario_treaties"));
        scenarioWars = IdentitiesOf(notes.GetInts("scenario_wars"));
        begun = static_cast<int32_t>(notes.GetInt("begun"));
        delivered = notes.GetInt("delivered") != 0;
        spied = notes.GetInts("spied");
        atWar = notes.GetInt("at_war") != 0;
        polishOffer = notes.GetInt("polish_offer") != 0;
        polishOfferScore = static_cast<int>(notes.GetInt("polish_offer_score"));
    }
};

// The sample world played by its computer players alone, one run for all that their ministers do
// by themselves. Before the spring: the researchers start a new project once one is finished, the
// traders make a new trade agreement between computer countries, which brings the country that
// asked for it the raw materials it asked for, and the foreign ministers send spies abroad.
// Germany claims Polish land, wants a war with Poland most and guards that border;
// no country declares a war in winter (a northern capital goes to war only from April to June),
// and in the spring Germany declares war on Poland by itself: the war rating, the king's
// preparation, the garrisons' readiness and the declaration, as the game plays them. Poland, soon
// losing, offers to give land; Germany wants more and takes Poland's provinces, and the war ends
// in a peace on Germany's demanding terms that Poland accepts.
// The game plays in legs (GameLegs.h), each on from the save of the one before at a midnight: the
// first to the end of February, the second to the end of April, the third to the peace.
constexpr int kSpringWarLegs = 3;
constexpr int kSpringWarLegEndDays[kSpringWarLegs - 1] = {31 + 29, 31 + 29 + 31 + 30};

TEST_F(SaveRoundTripTest, ComputerPlayersResearchTradeSpyStartAWarInTheSpringAndMakePeace) {
    const auto playLeg = [this](const CGameLegs& legs, int leg) {
        std::string missing;
        const fs::path before = legs.Before(leg, missing);
        ASSERT_EQ(missing, "");
        const fs::path folder = legs.Begin(leg);
        SComputerSeats seats;
        SSampleMapView mapView;
        SSpringWarSeen seen;
        if (before.empty()) {
            StartGame("scenarios\\1936.vqg");
        } else {
            CLegNotes notes;
            ASSERT_TRUE(notes.Read(before / "notes.txt"));
            seen.Read(notes);
            fs::create_directories(m_root / "scenarios" / "save games");
            fs::copy_file(before / "game.vqg", m_root / "scenarios" / "save games" / "spring_leg.vqg",
                          fs::copy_options::overwrite_existing);
            StartGame("scenarios\\save games\\spring_leg.vqg");
        }
        ASSERT_TRUE(m_game->HasStarted());
        const int germany = CountryIdFromTag("GER");
        const int poland = CountryIdFromTag("POL");
        if (before.empty()) {
            // This game is about the war a computer player starts by itself, so the pact goes first.
            RemoveNonAggressionPact(germany, poland);
            ASSERT_FALSE(GetCountry(germany)->GetRelation(poland).nonAggression);
            ASSERT_NE(dynamic_cast<CVQAI*>(GetCountry(germany)), nullptr);
            ASSERT_NE(dynamic_cast<CVQAI*>(GetCountry(poland)), nullptr);
            ASSERT_FALSE(GetCountry(germany)->IsAtWarWith(poland));
            for (CVQCountry* country : g_countries)
                if (dynamic_cast<CVQAI*>(country))
                    seen.start[country->GetIndex()] = {country->techapps.GetCount(), ProjectsOf(*country)};
            for (const CVQTreaty* treaty : Treaties()) seen.scenarioTreaties.push_back(treaty->GetID());
            for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value) seen.scenarioWars.push_back(node->value->GetID());
            seen.begun = GetCurrentDate().GetTotalHours();
        }
        const int32_t legEnd = legs.IsLast(leg) ? 0 : seen.begun + kSpringWarLegEndDays[leg - 1] * 24;

        auto declaredWars = [&seen] {
            std::vector<std::pair<int, int>> declared;
            for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next)
                if (const CVQWar* war = node->removed ? nullptr : node->value;
                    war && std::find(seen.scenarioWars.begin(), seen.scenarioWars.end(), war->GetID()) == seen.scenarioWars.end())
                    declared.emplace_back(war->GetAttackers().GetLeader(), war->GetDefenders().GetLeader());
            return declared;
        };
        auto atWar = [&] { return GetCountry(germany) && GetCountry(germany)->IsAtWarWith(poland); };
        constexpr int kJuly = 6;
        constexpr int kDecember = 11;
        // Day by day: up to the first declared war (by the end of June), then the war to its end (by
        // December at the latest).
        for (;;) {
            if (!seen.atWar && (GetCurrentDate().GetMonth() >= kJuly || !declaredWars().empty())) {
                seen.atWar = true;
                const std::vector<std::pair<int, int>> wars = declaredWars();
                ASSERT_FALSE(wars.empty()) << "no computer player started a war by the end of June";
                const int month = GetCurrentDate().GetMonth();
                EXPECT_GE(month, 3) << "a war started before April";
                EXPECT_LT(month, kJuly);
                ASSERT_EQ(wars.size(), 1u);
                EXPECT_EQ(wars.front(), std::make_pair(germany, poland));
                EXPECT_TRUE(GetCountry(germany)->IsAtWarWith(poland));

                // By then: a project finished and the freed team given a technology nobody of the
                // country studied at the start; a trade agreement between two computer countries that
                // the scenario did not have; a spy mission of a computer country to another country.
                std::vector<std::string> researched, spying;
                for (const auto& [id, started] : seen.start) {
                    const CVQCountry* country = GetCountry(id);
                    if (!country) continue;
                    bool fresh = false;
                    for (const CVQID& project : ProjectsOf(*country))
                        fresh = fresh || std::find(started.projects.begin(), started.projects.end(), project) ==
                                             started.projects.end();
                    if (country->techapps.GetCount() > started.known && fresh) researched.push_back(country->GetName());
                    if (!SpiedOnAfter(*country, seen.begun).empty() ||
                        std::find(seen.spied.begin(), seen.spied.end(), id) != seen.spied.end())
                        spying.push_back(country->GetName());
                }
                EXPECT_FALSE(researched.empty()) << "no computer country finished a project and started another";
                EXPECT_FALSE(spying.empty()) << "no computer country sent a spy mission abroad";
                bool traded = false;
                for (const CVQTreaty* treaty : Treaties())
                    traded = traded || (treaty->m_type == CVQTreaty::kTrade &&
                                        std::find(seen.scenarioTreaties.begin(), seen.scenarioTreaties.end(),
                                                  treaty->GetID()) == seen.scenarioTreaties.end() &&
                                        dynamic_cast<const CVQAI*>(GetCountry(treaty->m_country1)) &&
                                        dynamic_cast<const CVQAI*>(GetCountry(treaty->m_country2)));
                EXPECT_TRUE(traded) << "no new trade agreement between computer countries";
                EXPECT_TRUE(seen.delivered)
                    << "no computer country received through a new agreement the raw materials it asked for";
            }
            if (seen.atWar && (!atWar() || GetCurrentDate().GetMonth() >= kDecember)) break;
            if (!legs.IsLast(leg) && GetCurrentDate().GetTotalHours() >= legEnd) {
                // The leg ends at a midnight: its save and what it has seen go to the next.
                for (const auto& [id, started] : seen.start)
                    if (const CVQCountry* country = GetCountry(id);
                        country && !SpiedOnAfter(*country, seen.begun).empty() &&
                        std::find(seen.spied.begin(), seen.spied.end(), id) == seen.spied.end())
                        seen.spied.push_back(id);
                CLegNotes notes;
                seen.Note(notes);
                ASSERT_TRUE(notes.Write(folder / "notes.txt"));
                std::ofstream(folder / "game.vqg", std::ios::binary) << SaveBytes("scenarios\\save games\\spring.vqg");
                EndGame();
                legs.Finish(leg);
                return;
            }
            PlayHours(24);
            if (!seen.atWar) {
                seen.delivered = seen.delivered || RawMaterialsArrivedAsAsked(seen.scenarioTreaties);
                continue;
            }
            // The first offer Poland makes is made while it is losing and gives land away.
            const CAIForeignMinister* polish = ForeignMinisterOf(poland);
            if (seen.polishOffer || !polish || polish->lastOwnPeaceTarget != germany) continue;
            seen.polishOffer = true;
            const CVQWar* war = nullptr;
            for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->GetDefenders().GetLeader() == poland) war = node->value;
            ASSERT_NE(war, nullptr);
            seen.polishOfferScore = war->ComputeScore(poland);
            EXPECT_FALSE(polish->lastOwnPeaceDemanding);
        }
        ASSERT_TRUE(legs.IsLast(leg)) << "the war was over before the last leg";
        ASSERT_FALSE(atWar()) << "the war still goes on in December";
        EXPECT_TRUE(seen.polishOffer) << "Poland never offered peace";
        EXPECT_LT(seen.polishOfferScore, -9);
        // Peace, not annexation: both still there, bound by a peace treaty, on Germany's demands.
        const CAIForeignMinister* polish = ForeignMinisterOf(poland);
        ASSERT_NE(polish, nullptr) << "Poland is gone";
        bool peace = false;
        for (const CVQTreaty* treaty : Treaties())
            peace = peace || (treaty->m_type == CVQTreaty::kOther &&
                              std::minmax(treaty->m_country1, treaty->m_country2) == std::minmax(germany, poland));
        EXPECT_TRUE(peace) << "no peace treaty between Germany and Poland";
        const CAIForeignMinister* german = ForeignMinisterOf(germany);
        ASSERT_NE(german, nullptr);
        EXPECT_EQ(german->lastOwnPeaceTarget, poland);
        EXPECT_TRUE(german->lastOwnPeaceDemanding);
        EXPECT_EQ(polish->lastReceivedPeaceSender, germany);
        EXPECT_TRUE(polish->lastReceivedPeaceDemanding);
    };
    const CGameLegs legs(kSpringWarLegs);
    for (const int leg : legs.ToPlay()) {
        SCOPED_TRACE("leg " + std::to_string(leg) + " of " + std::to_string(legs.Count()));
        playLeg(legs, leg);
        if (HasFailure()) return;
    }
}

// The sample world's mines and its industry on the first day, when every country still runs its
// whole industry on its opening stocks: the world yields at least the energy, metal and rare
// materials that industry burns (2, 1 and 1/2 a point of IC), so that the industrial countries
// can make up with trade what their own provinces lack.
TEST_F(SaveRoundTripTest, TheSampleWorldMinesWhatItsIndustryBurns) {
    SSampleMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(24);
    float ic = 0.0f, energy = 0.0f, metal = 0.0f, rare = 0.0f;
    for (const CVQCountry* country : g_countries) {
        if (!country) continue;
        ic += static_cast<float>(country->ic);
        energy += country->potentialEnergy;
        metal += country->potentialMetal;
        rare += country->potentialRare;
    }
    ASSERT_GT(ic, 0.0f);
    const struct {
        const char* resource;
        float mined, perIc;
    } kRows[] = {{"energy", energy, 2.0f}, {"metal", metal, 1.0f}, {"rare materials", rare, 0.5f}};
    for (const auto& row : kRows)
        EXPECT_GE(row.mined, row.perIc * ic) << row.resource << " for " << ic << " IC";
}

// The identities of the divisions that stand in the country's armies.
std::set<int> ArmyDivisionIds(const CVQCountry& country) {
    std::set<int> ids;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (const CVQUnit* unit = node->removed ? nullptr : node->value; unit && unit->IsArmy())
            for (const auto& division : unit->m_divisions)
                if (division) ids.insert(division->GetID().id);
    return ids;
}

// The identities of every division the country holds, standing or waiting in its pool.
std::set<int> DivisionIds(CVQCountry& country) {
    std::set<int> ids;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (const CVQUnit* unit = node->removed ? nullptr : node->value)
            for (const auto& division : unit->m_divisions)
                if (division) ids.insert(division->GetID().id);
    for (const auto& division : country.GetDivisions())
        if (division) ids.insert(division->GetID().id);
    return ids;
}

std::string FormatSeen(int country, size_t runs, bool delivered, size_t newInArmies, int scenarioLeft) {
    std::ostringstream out;
    const CVQCountry* held = GetCountry(country);
    out << CountryTagFromId(country) << (held ? "" : " (gone)") << ": " << runs << " land runs queued, "
        << (delivered ? "one delivered" : "none delivered") << ", " << newInArmies
        << " new divisions in armies, " << scenarioLeft << " left in the scenario's runs\n";
    return out.str();
}

bool IsLandDivisionRun(const CDevelopment& item) {
    if (!item.IsDivisionDevelopment()) return false;
    const auto& order = static_cast<const CDivisionDevelopment&>(item);
    const CDivisionTemplate* model = g_global->GetDivisionModel(order.type, order.model);
    return model && model->kind == kUnitLand;
}

// The sample world played by its computer players alone: a computer country's armament minister
// queues runs of land divisions, a run delivers a division to the deployment pool, and the king
// puts the new divisions into its armies - more of them than the scenario's own queue held.
TEST_F(SaveRoundTripTest, ComputerCountriesBuildLandDivisionsAndTheKingDeploysThem) {
    SComputerSeats seats;
    SSampleMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(m_game->HasStarted());

    struct SWatched {
        int country = 0;
        std::set<int> startDivisions;  // standing or pooled when the game starts
        size_t startInArmies = 0;
        std::set<int> startRuns;       // the scenario's own queue
        int startLandLeft = 0;         // land divisions the scenario's queue has still to make
        std::set<int> ownLandRuns;     // land runs the country queued itself
        bool ownRunDelivered = false;
        size_t newInArmies = 0;
    };
    std::vector<SWatched> watched;
    for (CVQCountry* country : g_countries) {
        if (!dynamic_cast<CVQAI*>(country)) continue;
        SWatched w;
        w.country = country->GetIndex();
        w.startDivisions = DivisionIds(*country);
        w.startInArmies = ArmyDivisionIds(*country).size();
        for (const auto& item : country->developments) {
            if (!item) continue;
            w.startRuns.insert(item->GetID().id);
            if (IsLandDivisionRun(*item)) w.startLandLeft += item->size - item->done;
        }
        watched.push_back(std::move(w));
    }
    ASSERT_FALSE(watched.empty());

    constexpr int kDays = 150;
    const SWatched* shown = nullptr;
    for (int day = 0; day < kDays && !shown; ++day) {
        PlayHours(24);
        for (SWatched& w : watched) {
            CVQCountry* country = GetCountry(w.country);
            if (!country) continue;
            for (const auto& item : country->developments) {
                if (!item || w.startRuns.count(item->GetID().id) || !IsLandDivisionRun(*item)) continue;
                w.ownLandRuns.insert(item->GetID().id);
                if (item->done > 0) w.ownRunDelivered = true;
            }
            w.newInArmies = 0;
            for (int id : ArmyDivisionIds(*country)) w.newInArmies += w.startDivisions.count(id) ? 0 : 1;
            if (w.ownRunDelivered && w.newInArmies > static_cast<size_t>(w.startLandLeft)) shown = &w;
        }
    }
    std::string seen;
    for (const SWatched& w : watched)
        if (!w.ownLandRuns.empty())
            seen += FormatSeen(w.country, w.ownLandRuns.size(), w.ownRunDelivered, w.newInArmies, w.startLandLeft);
    ASSERT_NE(shown, nullptr) << "no computer country built and deployed a land division in " << kDays
                              << " days; the countries that queued land runs:\n" << seen;
    // The armies hold more divisions than when the game started.
    const CVQCountry* country = GetCountry(shown->country);
    ASSERT_NE(country, nullptr);
    EXPECT_GT(ArmyDivisionIds(*country).size(), shown->startInArmies) << country->GetTag();
}

}  // namespace
