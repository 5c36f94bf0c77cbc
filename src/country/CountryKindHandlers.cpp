// The handlers the country kinds replace: the computer-run country gives its king the work that
// reaches the country and answers proposals by the dice; the aliens are fed, armed and sent to
// war every day; the rebels merge and march once a month. The AI decides on the host or in
// single play only; what it decides travels as the usual answer and command events.
#include "country/CountryKinds.h"

#include "ai/AIKing.h"
#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "core/Random.h"
#include "core/NewIdentity.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "rules/CountryCreation.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "world/AreaGraph.h"
#include "world/Building.h"
#include "world/Province.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kHandled = 3;
// The diplomatic event's fields and the proposals the computer answers.
constexpr size_t kDipAction = 26, kDipStatus = 30, kDipActor = 34, kDipTerms = 54, kDipAmounts = 214, kDipFlags = 238;
constexpr int kProposal = 0;
constexpr int kDeclined = 1;
constexpr int kAskMilitaryControl = 11;
constexpr int kDemandTerritoryAction = 17;
constexpr int kTradeDeal = 18;
constexpr int kNonAggression = 19;
constexpr int kTradeAgreement = 21;
constexpr int kDiplomacyServer = 7;

bool IsAnsweredProposal(int action) {
    return action == kAskMilitaryControl || action == kDemandTerritoryAction || action == kTradeDeal ||
           action == kNonAggression || action == kTradeAgreement;
}

// A chance of p percent, from the computer players' own generator: the answers are drawn on the
// host alone, and the game's shared generator stays in step on every machine.
bool Roll(int chance) { return AIRand() % 100 < chance; }

CTradeDeal DealFromEvent(const CVQEvent& event) {
    STradeOffer offer;
    for (int i = 0; i < 6; ++i) {
        const float amount = FieldF32(event, kDipAmounts + static_cast<size_t>(i) * 4);
        offer.amounts[i] = std::isfinite(amount) ? amount : 0.0f;
    }
    offer.agreementMarks[0] = FieldU8(event, kDipFlags) != 0;
    offer.agreementMarks[1] = FieldU8(event, kDipFlags + 1) != 0;
    for (int list = 0; list < 8; ++list)
        for (int item = 0; item < 5; ++item)
            offer.items[list][item] = FieldI32(event, kDipTerms + static_cast<size_t>(list * 5 + item) * 4);
    CTradeDeal deal;
    deal.InitFromOffer(offer);
    return deal;
}

void DeclineMilitaryControl(int own, int proposer) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeServer, kDiplomacyServer));
    event->SetI32(kDipAction, kAskMilitaryControl).SetI32(kDipStatus, kDeclined).SetI32(kDipActor, own).SetI32(38, proposer);
    CVQEvent::PostRequest(std::move(event));
}

const CVQAirMarshalPrefs* AirPrefs(const CVQCountry& country) { return country.ai ? &country.ai->airMarshal : nullptr; }

// A loss tolerance of 0 would divide by zero; such a loss counts as unbearable, not as NaN.
float Tolerated(float loss, float tolerance) { return tolerance != 0.0f ? loss / tolerance : 0.0f; }

CVQID TakeDynamicId() { return TakeNewIdentity(); }

const CAIAirMarshal* MarshalOf(const CVQAI& country) { return country.king ? country.king->GetAirMarshal() : nullptr; }

bool HoldsFrontMark(const CVQAI& country, const CProvince& p) {
    const CAIAirMarshal* marshal = MarshalOf(country);
    return marshal && marshal->HasFrontMark(p.GetIndex());
}

// The air marshal's modifier of the province; neutral without a marshal.
CAIAirMarshal::SModifier ModifierOf(const CVQAI& country, CAIAirMarshal::EModifierList list, const CProvince& p) {
    const CAIAirMarshal* marshal = MarshalOf(country);
    return marshal ? marshal->GetModifier(list, p.GetIndex()) : CAIAirMarshal::SModifier();
}

}  // namespace

std::pair<int, bool> CVQCountry::GetMilitaryController() const {
    // Asked in the computer players' loops: the flags are searched as bytes (a true bool is 1).
    const void* first = std::memchr(control, 1, sizeof control);
    if (!first) return {kCountryCount, false};
    const int id = static_cast<int>(static_cast<const bool*>(first) - control);
    return {id, id == 0 || g_humanPlayerFlags[id] != 0};
}

CVQAI::CVQAI() : king(std::make_unique<CAIKing>(this)) {}

CVQAI::~CVQAI() {
    // The agents go before the country they point at.
    m_releasedKing.reset();
    king.reset();
}

bool CVQAI::HasActiveKing() const { return king && king->IsActive(); }

bool g_computerPlayersHeld = false;

// The king takes its identity when it first starts.
void CVQAI::StartAI() {
    if (!king || g_computerPlayersHeld) return;
    const CVQID& id = king->GetID();
    if (id.IsNull() || id.type == kIdTypeCleared) king->SetOwner(nullptr);
    // Starting a loaded game, the computer resumes what the save holds rather than starting
    // afresh; a country made later in it starts as any new one.
    if (settingUp && GetScenarioSavedFlag())
        king->StartOnLoadedGame();
    else
        king->Start();
}

void CVQAI::StopAI() {
    if (!king) return;
    m_releasedKing = std::move(king);
    m_releasedKing->Cancel();
    for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->m_agent = nullptr;
}

void CVQAI::DeleteReleasedKing(CAIKing* released) {
    if (released && m_releasedKing.get() == released) m_releasedKing.reset();
}

namespace {

// The agent's peons and theirs, deepest first.
void CollectTree(const CAIAgent& agent, std::vector<CAIAgent*>& tree) {
    for (auto* node = agent.GetPeons().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && CAIAgent::IsLiveAgent(node->value)) {
            CollectTree(*node->value, tree);
            tree.push_back(node->value);
        }
}

}  // namespace

int CVQAI::ShutdownAI() {
    m_shuttingDown = true;
    if (king) {
        // Every agent goes now, children before their owners, so nothing waits for a kill event
        // the session's end would drop.
        std::vector<CAIAgent*> tree;
        CollectTree(*king, tree);
        for (CAIAgent* agent : tree)
            if (CAIAgent::IsLiveAgent(agent)) delete agent;
        king->Stop();
        king.reset();
    }
    m_releasedKing.reset();
    for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) {
            node->value->m_watchers.RemoveAll();
            node->value->m_agent = nullptr;
        }
    return 0;
}

void CVQAI::AddManpower(float amount) {
    const float before = manpower;
    CVQCountry::AddManpower(amount);
    if (HasActiveKing() && manpower > before) king->AddManpower(manpower - before);
}

int CVQAI::RemoveUnit(const CVQID& id) {
    const int result = CVQCountry::RemoveUnit(id);
    if (CVQUnit* unit = CVQUnit::Find(id); unit && king) ReleaseByKind(king.get(), unit);
    return result;
}

int CVQAI::AddLandArea(CVQLandArea* area) {
    if (HasActiveKing()) king->AddOwnerArea(area);
    return CVQCountry::AddLandArea(area);
}

void CVQAI::RemoveLandArea(CVQLandArea* area) {
    if (HasActiveKing()) king->CancelGeneralsOf(area);
    CVQCountry::RemoveLandArea(area);
}

void CVQAI::GiveMoneyToKing(float amount, bool flag) {
    if (amount == 0.0f || !flag || !HasActiveKing()) return;
    if (amount < 0.0f)
        king->SpendMoney(-amount);
    else
        king->AddMoney(amount);
}

int CVQAI::OnDiplomaticEvent(CVQEvent* event) {
    if (!event) return kHandled;
    const int action = FieldI32(*event, kDipAction);
    const bool proposal = FieldI32(*event, kDipStatus) == kProposal;
    CVQCountry::OnDiplomaticEvent(event);
    // An annexation carried by this event deletes this country inside the handler above: only
    // the proposals answered here, which remove nobody, read the country afterwards.
    if (!proposal || !IsAnsweredProposal(action)) return kHandled;
    // A country whose AI has not started (or was released) leaves proposals to the player.
    if (!HasActiveKing()) return kHandled;
    const int proposer = FieldI32(*event, kDipActor);
    switch (action) {
        case kAskMilitaryControl: {
            const CVQCountry* other = GetCountry(proposer);
            if (other && ic < other->ic)
                AcceptMilitaryControl(proposer);
            else
                DeclineMilitaryControl(GetIndex(), proposer);
            break;
        }
        case kDemandTerritoryAction:
            if (Roll(GetTerritoryDemandAcceptChance(proposer)))
                AcceptTerritoryDemand(proposer);
            else
                DeclineTerritoryDemand(proposer);
            break;
        case kTradeDeal:
        case kTradeAgreement: {
            const CTradeDeal deal = DealFromEvent(*event);
            const CVQCountry* other = GetCountry(proposer);
            if (!other)
                DeclineTradeDeal(proposer, deal);
            else if (g_aiAlwaysAccepts && !other->IsAI())
                AcceptTradeDeal(proposer, deal);
            // Read on this country whether or not a foreign minister exists.
            else if (HasOverlord() && overlord != proposer)
                DeclineTradeDeal(proposer, deal);
            else if (Roll(other->GetTradeDealAcceptChance(GetIndex(), deal)))
                AcceptTradeDeal(proposer, deal);
            else
                DeclineTradeDeal(proposer, deal);
            break;
        }
        case kNonAggression:
            if (Roll(GetNonAggressionAcceptChance(proposer)))
                AcceptNonAggressionPact(proposer);
            else
                DeclineNonAggressionPact(proposer);
            break;
        default:
            break;
    }
    return kHandled;
}

int CVQAI::OnOfferMilitaryAccess(CVQEvent* event) {
    if (!event || !HasActiveKing()) return kHandled;
    // The record names the country that asks second, as the player's answer box reads it.
    const int other = FieldI32(*event, Rec::kSecondCountry);
    if (Roll(GetMilitaryAccessAcceptChance(other)))
        AcceptMilitaryAccess(other);
    else
        DeclineMilitaryAccess(other);
    return kHandled;
}

int CVQAI::OnOfferPeace(CVQEvent* event) {
    if (!event) return kHandled;
    const CVQID offerId = FieldID(*event, Rec::kPeaceAnswerOffer);
    const int from = FieldI32(*event, Rec::kPeaceAnswerCountry);
    CVQPeaceOffer* offer = FindPeaceOffer(offerId);
    if (offer) ++offer->m_offered;
    if (!HasActiveKing()) return kHandled;
    if (!offer) {
        DeclinePeace(from, offerId);
        return kHandled;
    }
    offer->m_war = GetDiplomacy().FindWarIdWith(from);
    // Without a foreign minister the offer is declined rather than left unanswered.
    CAIForeignMinister* minister = king->GetForeignMinister();
    const bool accepted = minister && minister->DecidePeaceOffer(from, offerId);
    AITrace(accepted ? "%s accepts peace with %s" : "%s declines peace with %s", GetIndex(), from);
    if (accepted)
        AcceptPeace(from, offerId);
    else
        DeclinePeace(from, offerId);
    return kHandled;
}

int CVQAI::AnswerAlliance(CVQEvent* event, bool invitation) {
    if (!event) return kHandled;
    if (HasActiveKing()) {
        const CVQID alliance = FieldID(*event, Rec::kAllianceID);
        const int other = FieldI32(*event, Rec::kAllianceSecond);
        const bool exists = FindAlliance(alliance) != nullptr;
        const bool yes = exists && Roll(invitation ? GetAllianceAcceptChance(other) : GetJoinAllianceAcceptChance(other));
        if (invitation) {
            if (yes)
                AcceptAllianceInvitation(alliance, other);
            else
                DeclineAllianceInvitation(alliance, other);
        } else if (yes) {
            AcceptJoinRequest(alliance, other);
        } else {
            DeclineJoinRequest(alliance, other);
        }
    }
    // The inviter's flag clears and it pays, whether or not an answer was given.
    return invitation ? CVQCountry::OnExecInviteAlliance(event) : CVQCountry::OnExecAskJoinAlliance(event);
}

int CVQAI::OnExecInviteAlliance(CVQEvent* event) { return AnswerAlliance(event, true); }
int CVQAI::OnExecAskJoinAlliance(CVQEvent* event) { return AnswerAlliance(event, false); }
int CVQAI::OnTimerMonth(CVQEvent* event) { return CVQCountry::OnTimerMonth(event); }

int CVQAI::OnAddDivision(CVQEvent* event) {
    const int result = CVQCountry::OnAddDivision(event);
    if (king)
        if (CAIAirMarshal* marshal = king->GetAirMarshal()) marshal->UpdateAirOOB();
    return result;
}

int CVQAI::OnSwitchAllegiance(CVQEvent* event) {
    CVQCountry::OnSwitchAllegiance(event);
    return kHandled;
}

float CVQAI::ScoreAirSuperiorityTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs* prefs = AirPrefs(*this);
    if (!prefs) return CVQCountry::ScoreAirSuperiorityTarget(own, target, p);
    const float antiAir = p.GetOwner() ? p.GetBuilding(kBuildingTypeAntiAir).currentSize : 0.0f;
    const float exchange = target.values[6] * own.values[0] -
                           Tolerated(own.values[6] * target.values[0], prefs->airsuperioritylosstolerance);
    const CAIAirMarshal::SModifier modifier = ModifierOf(*this, CAIAirMarshal::EModifierList::AirSuperiority, p);
    return (antiAir * 0.01f + static_cast<float>(AIRand() % 100) * 0.01f + exchange * prefs->airsuperioritydesirability) *
               modifier.factor + modifier.addend;
}

float CVQAI::ScoreInterdictionTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs* prefs = AirPrefs(*this);
    if (!prefs) return CVQCountry::ScoreInterdictionTarget(own, target, p);
    float s = -1000000.0f;
    if (p.GetUnitList().CountEnemyDivisions(this) != 0) {
        const float tolerance = prefs->interdictionlosstolerance;
        s = (target.values[6] * own.values[0] - Tolerated(own.values[6] * target.values[0], tolerance) +
             target.values[8] * own.values[2] + target.values[9] * own.values[1] -
             Tolerated(own.values[7] * target.values[5], tolerance)) *
            prefs->inderdictiondesirability;
    }
    return HoldsFrontMark(*this, p) ? 2.0f * s : 0.5f * s;
}

float CVQAI::ScoreLogisticalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const float score = CVQCountry::ScoreLogisticalStrikeTarget(own, target, p);
    return HoldsFrontMark(*this, p) ? score * 10.0f : score;
}

float CVQAI::ScoreNavalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) {
    const CVQAirMarshalPrefs* prefs = AirPrefs(*this);
    if (!prefs) return CVQCountry::ScoreNavalStrikeTarget(own, target, p);
    if (!p.IsSea() && p.terrain != kTerrainInlandWater) return -1000.0f;
    float s = 0.0f;
    if (p.IsSea() && p.GetAreaRecordIndex() != 0 && p.GetAreaRecordIndex() != 1) {
        const int side = own.country;
        for (auto* node = p.GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->value;
            if (node->removed || !unit || !unit->IsFleet() || unit->m_owner == side) continue;
            const CVQCountry* owner = GetCountry(unit->m_owner);
            const bool hostile = unit->m_owner == kRebelCountry || side == kRebelCountry ||
                                 (owner && owner->IsAtWarWith(side));
            if (hostile) target.Add(unit->GetCombatValues());
        }
        const float tolerance = prefs->navalstriketolerance;
        s = (target.values[6] * own.values[0] - Tolerated(own.values[6] * target.values[0], tolerance) +
             target.values[10] * own.values[4] - Tolerated(own.values[7] * target.values[5], tolerance)) *
            prefs->navalstrikedesirability;
    }
    const CAIAirMarshal::SModifier modifier = ModifierOf(*this, CAIAirMarshal::EModifierList::NavalStrike, p);
    return modifier.factor * s + modifier.addend;
}

// ---- Aliens.

void CVQAliens::StartAI() {
    // The aliens exist on every machine, but spawn and think on the host alone.
    if (IsNetworkClient()) return;
    SpawnUnits(32);
    CVQAI::StartAI();
}

int CVQAliens::OnOfferPeace(CVQEvent* event) {
    if (!event) return kHandled;
    const CVQID offerId = FieldID(*event, Rec::kPeaceAnswerOffer);
    if (CVQPeaceOffer* offer = FindPeaceOffer(offerId)) ++offer->m_offered;
    DeclinePeace(FieldI32(*event, Rec::kPeaceAnswerCountry), offerId);
    return kHandled;
}

namespace {

constexpr float kAlienBaseLevel = 10.0f;

// A base of the type at the province, built to level 10 as far as the type allows.
std::unique_ptr<CBuilding> MakeAlienBase(int type, int province) {
    std::unique_ptr<CBuilding> base = MakeBuilding(type);
    base->location = province;
    base->size = CBuilding::CapLevel(*base, kAlienBaseLevel);
    base->SetLevel(kAlienBaseLevel);
    return base;
}

// The home province keeps an air base and its area's nearest port a naval base. The air base goes
// where its slot was looked at, the home province, so that its location and its slot agree.
void KeepAlienBases(CVQCountry& aliens) {
    const int home = aliens.GetCapitalProvince();
    CProvince* homeProvince = home > 0 ? GetProvince(home) : nullptr;
    if (!homeProvince) return;
    if (homeProvince->GetBuilding(kBuildingTypeAirBase).type == 0)
        homeProvince->SetBuilding(MakeAlienBase(kBuildingTypeAirBase, home));
    const CVQOwnerArea* area = homeProvince->GetArea();
    const int port = area ? area->FindNearestPort(aliens.GetIndex(), home) : 0;
    CProvince* harbour = port > 0 ? GetProvince(port) : nullptr;
    if (harbour && harbour->HasPort() && harbour->GetBuilding(kBuildingTypeNavalBase).type == 0)
        harbour->SetNavalBase(MakeAlienBase(kBuildingTypeNavalBase, port));
}

// Every application within reach becomes known on every machine. Their effects run once all are
// known: on the host they change what the later areas would offer (deactivated applications)
// before a client's walk could see it. Each machine's walk applies the direct changes; the
// host's sends the rest.
void LearnAlienTechnologies(CVQCountry& aliens) {
    std::vector<CTechnologyApp*> learnt;
    for (const auto& area : g_technologies) {
        if (!area) continue;
        for (CTechnologyApp* application : area->CollectNew(aliens)) {
            aliens.techapps.AddTail(application->GetID());
            learnt.push_back(application);
        }
    }
    for (CTechnologyApp* application : learnt) aliens.ExecuteTechnologyCommands(*application);
}

}  // namespace

int CVQAliens::OnTimerDay(CVQEvent* event) {
    constexpr float kTopUp = 99999.0f;
    if (supplies < kTopUp) supplies = std::max(0.0f, supplies + kTopUp);
    if (oil < kTopUp) oil = std::max(0.0f, oil + kTopUp);
    if (nuke < 1) nuke = 1;
    KeepAlienBases(*this);
    LearnAlienTechnologies(*this);
    if (!IsNetworkClient()) {
        int divisions = 0;
        for (auto* node = GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) divisions += DivisionsOf(*node->value);
        if (divisions < 1000) SpawnUnits(1 + AIRand() % 2);
        for (int id = 0; id < kCountryCount; ++id) {
            const CVQCountry* other = g_countries[id];
            // Never a war on themselves.
            if (!other || other == this) continue;
            const bool wanted =
                other->relationFlags[GetIndex()] || AIRand() % 100 < 20 || other->alliance != nullptr;
            if (wanted && !GetRelation(id).war) RequestDeclareWar(id);
        }
    }
    return CVQCountry::OnTimerDay(event);
}

void CVQAliens::SpawnUnits(int count) {
    const int home = GetCapitalProvince();
    const bool hasNavalBase = navalBaseCount > 0;
    CProvince* homeProvince = GetProvince(home);
    const CVQOwnerArea* area = homeProvince ? homeProvince->GetArea() : nullptr;
    const int port = area ? area->FindNearestPort(GetIndex(), home) : 0;
    const CProvince* portProvince = GetProvince(port);
    // Without a port in the home area a naval draw makes infantry.
    const bool canSail = hasNavalBase && portProvince && portProvince->HasPort();
    for (int i = 0; i < count; ++i) {
        static constexpr int kDraws[20] = {30, 26, 25, 13, 13, 14, 14, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        int type = kDraws[AIRand() % 20];
        const bool naval = type == 30 || type == 26 || type == 25;
        if (naval && !canSail) type = 0;
        const CVQID division = TakeDynamicId();
        PostCreateDivision(division, type, 0, GetBestDivisionModel(type), "");
        const CVQID unit = TakeDynamicId();
        const bool air = type == 13 || type == 14;
        if (naval && canSail)
            PostCreateFleet(port, unit, CVQID(), "");
        else if (air)
            PostCreateAir(home, unit, CVQID(), "");
        else
            PostCreateArmy(home, unit, CVQID(), "");
        if (auto* made = dynamic_cast<CDivision*>(LookupDynamicObject(division))) PostAddDivision(made, unit);
    }
}

// ---- Rebels.

int CVQRebels::OnProvChangeControl(CVQEvent* event) {
    CVQCountry::OnProvChangeControl(event);
    return kHandled;
}

int CVQRebels::OnTimerMonth(CVQEvent* event) {
    MoveRebelUnits();
    return CVQCountry::OnTimerMonth(event);
}

int CVQRebels::ChooseRebelDestination(const CProvince& province) const {
    const CVQCountry* owner = province.GetOwner();
    if (!owner) return 0;
    auto candidate = [&](int id) -> const CProvince* {
        // Province 0 and ids off the map are never a destination.
        const CProvince* p = GetProvince(id);
        return p && id > 0 && p->GetOwner() == owner && p->GetControllerId() != kRebelCountry ? p : nullptr;
    };
    int best = 0;
    float bestScore = 0.0f;
    auto offer = [&](int id, float score) {
        if (candidate(id) && (best == 0 || score > bestScore)) {
            best = id;
            bestScore = score;
        }
    };
    for (int freed : province.revoltClaimants) {
        if (freed < 0 || freed >= kCountryCount || g_countries[freed]) continue;
        if (const CVQCountryCreationInfo* info = GetCountryCreationInfo(freed)) {
            for (int id : info->minimum) offer(id, province.FindNeighbour(id) ? 2000.0f : 1000.0f);
            for (int id : info->extra) offer(id, province.FindNeighbour(id) ? 1500.0f : 500.0f);
        }
        break;
    }
    if (best) return best;
    for (int i = 0; i < province.GetNeighbourCount(); ++i) offer(province.GetNeighbourId(i), 101.0f);
    if (best) return best;
    const int capital = owner->capital;
    return capital > 0 && GetProvince(capital) ? capital : 0;
}

void CVQRebels::MoveRebelUnits() {
    if (IsNetworkClient()) return;
    for (int id : std::vector<int>(controlledprovinces)) {
        CProvince* province = GetProvince(id);
        if (!province) continue;
        CList<CVQUnit*> here;
        std::vector<CVQUnit*> selection;
        for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_owner == GetIndex()) {
                here.AddTail(node->value);
                selection.push_back(node->value);
            }
        if (selection.size() >= 2) {
            if (CanMergeSelectedUnits(selection)) RequestMergeUnits(here);
            continue;
        }
        if (selection.size() != 1 || province->GetControllerId() != kRebelCountry || !CanTakeOrders(selection[0])) continue;
        if (const int destination = ChooseRebelDestination(*province))
            CVQEvent::ProcessRequestNow(std::make_unique<CVQUnitMoveAddDestEvent>(
                selection[0]->GetID(), static_cast<uint16_t>(destination), static_cast<uint8_t>(1), CGameDate()));
    }
}
