// The spy results: each runs for the target country on every machine with the same data, charges
// the mission to the acting country, applies its effect, punishes a detected spy and posts the
// game messages the local player should read. The spy report (490) runs for the acting country.
#include "country/Country.h"
#include "country/economy/Development.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"

#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "events/CommandEvents.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "screens/IntelligenceWindow.h"
#include "shell/GameMessages.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Cap on an actor's spies in one target country; OnSpyGatherIntelligence enforces it when it adds
// one.
constexpr int kMaxSpies = 100;
// Cost entries of the missions the results stand for.
constexpr int kCostSmear = 4, kCostSabotage = 6, kCostPartisans = 8, kCostMassMedia = 12, kCostStealTech = 1,
              kCostDisruptTeam = 13, kCostNuclear = 7, kCostChangeMode = 14, kCostCoup = 5, kCostAssassination = 2,
              kCostCounterFee = 15;
// Where a disrupted project is chosen when the actor researches nothing itself.
constexpr int64_t kNoProjectOffset = 1234;

// A result's two countries and its outcome bytes; null countries when either is not in play.
struct SSpyOutcome {
    // Both pointers can be null after ReadOutcome answers false, so targetId and actorId, which
    // dereference them, are for use only after it answers true.
    CVQCountry* target = nullptr;
    CVQCountry* actor = nullptr;
    // Success and detection are separate bytes: a mission can succeed and still be detected, or
    // fail unseen, so the messages come in four kinds.
    bool success = false;
    bool undetected = false;
    int targetId() const { return target->GetIndex(); }
    int actorId() const { return actor->GetIndex(); }
};

// A nonzero byte counts as true, byte 0 for success and byte 1 for undetected. Its callers act
// only on a true answer, so an event naming a country not in play changes no money, spies or
// relations.
bool ReadOutcome(const CVQEvent& event, SSpyOutcome& outcome) {
    const CVQTwoCountryEventData record = DecodeEvent<CVQTwoCountryEventData>(event);
    outcome.target = GetCountry(record.target);
    outcome.actor = GetCountry(record.actor);
    outcome.success = record.bytes[0] != 0;
    outcome.undetected = record.bytes[1] != 0;
    return outcome.target && outcome.actor;
}

bool IsLocalPlayer(int id) {
    const CVQCountry* country = GetCountry(id);
    return country && country->IsLocalHuman();
}

// A player who is not the actor's.
bool IsOtherPlayer(int actor) {
    // Without a local human GetLocalCountryId answers -1, which would differ from the actor and
    // pass as a player. The target's player counts as other too.
    const int local = GetLocalCountryId();
    return local >= 0 && local != actor;
}

std::string Text(const char* key) { return g_text.Lookup(key); }

// Step 1: the mission's cost, as the actor's interventionism makes it.
void ChargeMission(const SSpyOutcome& outcome, int entry) {
    outcome.actor->AddToStockpile(-outcome.actor->GetDiplomacy().GetSpyMissionCost(entry), kResourceMoney);
}

// Step 2: a failed mission loses a spy.
void LoseSpyOnFailure(const SSpyOutcome& outcome) {
    if (outcome.success) return;
    // A reference into the actor's table, so the assignment writes the count back: 3 becomes 2, 0
    // stays 0.
    int& spies = outcome.actor->NumberOfSpies[outcome.targetId()];
    spies = std::max(0, spies - 1);
}

// Step 3: a detected spy costs 10 points of relation on both sides.
void PunishDetection(const SSpyOutcome& outcome) {
    if (!outcome.undetected) outcome.target->ChangeRelation(-10.0f, outcome.actorId());
}

// Step 4: the handler country's report text.
std::string FormatReport(CVQCountry& handler, const SSpyOutcome& outcome) {
    // The text is cut to fit the handler's fixed buffer, with one byte kept for the terminator.
    // The answer is read back from that buffer, so a posted report matches the stored one even
    // when cut.
    const std::string report = FormatText(g_text.Lookup("SPY_FOUND3"), outcome.target->GetName(), outcome.actor->GetName());
    const size_t length = std::min(report.size(), sizeof handler.spyMessageText - 1);
    std::memcpy(handler.spyMessageText, report.data(), length);
    handler.spyMessageText[length] = '\0';
    return handler.spyMessageText;
}

std::string DetectionKey(const SSpyOutcome& outcome) { return Text(outcome.undetected ? "EMPTYLINE" : "SPY_FOUND"); }

// Steps 1 to 4 of the missions that have them all; answers the report text.
std::string ApplyCommonSteps(CVQCountry& handler, const SSpyOutcome& outcome, int entry) {
    // Handlers call this before they look for a queue item, project or blueprint, so a mission
    // that then finds none is still paid for. The report is built whatever the detection; the
    // callers decide who sees it.
    ChargeMission(outcome, entry);
    LoseSpyOnFailure(outcome);
    PunishDetection(outcome);
    return FormatReport(handler, outcome);
}

// The two message kinds of a result by outcome: the actor's and, when detected, the others'.
struct SSpyMessages {
    // Callers fill this by position, as in {168, 169, 190, 191}, so the order must stay: the
    // actor's pair first, success before failure.
    int actorSuccess, actorFailure, othersSuccess, othersFailure;
};

// The most common messages: the actor's (target's name, key) and the others' when detected
// (actor's name, target's name, report).
void PostSimpleMessages(const SSpyOutcome& outcome, const SSpyMessages& kinds, const std::string& report) {
    const int a = outcome.actorId();
    if (IsLocalPlayer(a))
        PostMessageWith2Args(outcome.success ? kinds.actorSuccess : kinds.actorFailure, a, outcome.target->GetName(),
                             DetectionKey(outcome));
    if (!outcome.undetected && IsOtherPlayer(a))
        PostMessageWith3Args(outcome.success ? kinds.othersSuccess : kinds.othersFailure, a, outcome.actor->GetName(),
                             outcome.target->GetName(), report);
}

// A position from the current hour and an offset, 0 to count - 1, in 64 bits.
size_t PickIndex(int64_t offset, size_t count) {
    // The count must not be 0, or the remainder divides by it. There is no random draw, so equal
    // hours, offsets and counts give equal picks. The second remainder handles negatives: hour 10,
    // offset -17 and count 5 give -7, then -2, then 3.
    const int64_t n = static_cast<int64_t>(count);
    const int64_t value = static_cast<int64_t>(GetCurrentDate().GetTotalHours()) + offset;
    return static_cast<size_t>(((value % n) + n) % n);
}

// The whole part of a stockpile as a 64-bit offset, bounded so that no stock can overflow it.
int64_t StockOffset(float stock) {
    // NaN and infinity become 0, since converting them to an integer is undefined. The fraction is
    // dropped toward zero, so -3.7 gives -3, and the limit leaves ample room for PickIndex to add
    // the hours.
    constexpr float kLimit = 1.0e15f;
    if (!std::isfinite(stock)) return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(stock, -kLimit, kLimit)));
}

std::string IdentityName(const CVQID& id) {
    const auto* object = dynamic_cast<const CVQObj*>(LookupIdentity(id));
    return object ? object->GetName() : "";
}

// Nodes marked removed can still be linked in the list, so a walk has to test the flag before it
// trusts the value.
bool Holds(const CList<CVQID>& list, const CVQID& id) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value == id) return true;
    return false;
}

void RefreshIntelligenceWindow() {
    if (g_intelligenceWindow) g_intelligenceWindow->RefreshSpyInfo();
}

}  // namespace

int GetLocalCountryId() {
    for (int id = 0; id < kCountryCount; ++id)
        if (const CVQCountry* country = GetCountry(id); country && country->IsLocalHuman()) return id;
    return -1;
}

// Does not go through ApplyCommonSteps: it takes no money and a failure loses no spy, while a
// success adds one.
int CVQCountry::OnSpyGatherIntelligence(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const int t = outcome.targetId();
    const int a = outcome.actorId();
    if (outcome.success) {
        int& spies = outcome.actor->NumberOfSpies[t];
        if (spies < kMaxSpies) ++spies;
    }
    PunishDetection(outcome);
    const std::string report = FormatReport(*this, outcome);
    if (IsLocalPlayer(a)) {
        PostMessageWith2Args(outcome.success ? 166 : 167, a, outcome.target->GetName(), DetectionKey(outcome));
        if (outcome.success && g_intelligenceWindow) g_intelligenceWindow->FillTechTeamList();
    }
    // Only the target's own player reads this, not third countries; the a != t test keeps a
    // country acting on itself from getting both messages.
    if (a != t && !outcome.undetected && IsLocalPlayer(t))
        PostMessageWith3Args(outcome.success ? 188 : 189, a, outcome.actor->GetName(), outcome.target->GetName(), report);
    return kEventConsumed;
}

int CVQCountry::OnSpySmearCampaign(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const std::string report = ApplyCommonSteps(*this, outcome, kCostSmear);
    // Held between 0 and 100: a dissent of 99 becomes 100, not 101.
    if (outcome.success) outcome.target->SetDissent(std::clamp(outcome.target->dissent + 2.0f, 0.0f, 100.0f));
    PostSimpleMessages(outcome, {168, 169, 190, 191}, report);
    return kEventConsumed;
}

int CVQCountry::OnSpySabotageIndustry(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const std::string report = ApplyCommonSteps(*this, outcome, kCostSabotage);
    const int a = outcome.actorId();
    const std::string targetName = outcome.target->GetName();
    const auto& queue = outcome.target->developments;
    // Must come before the pick, since PickIndex divides by the queue's size. The common steps
    // stay applied, and even a success gets message 171 here.
    if (queue.empty()) {
        if (IsLocalPlayer(a)) PostMessageWith2Args(171, a, targetName, DetectionKey(outcome));
        return kEventConsumed;
    }
    // Hour 100, 57.9 energy and 4 items give (100 + 57) % 4 = 1, the second item. The slot may
    // hold null, hence the tests below.
    CDevelopment* item = queue[PickIndex(StockOffset(outcome.target->GetStockpile(kResourceEnergy)), queue.size())].get();
    const std::string itemName = item ? item->GetName() : "";
    // Takes 0.2 off the progress without going below 0: 0.7 becomes 0.5, 0.15 becomes 0.
    if (outcome.success && item) item->progress = item->progress <= 0.2f ? 0.0f : item->progress - 0.2f;
    if (IsLocalPlayer(a)) {
        if (outcome.success)
            PostMessageWith3Args(170, a, itemName, targetName, DetectionKey(outcome));
        else
            PostMessageWith2Args(171, a, targetName, DetectionKey(outcome));
    }
    if (outcome.success && !outcome.undetected && IsOtherPlayer(a))
        PostMessageWith4Args(192, a, outcome.actor->GetName(), itemName, targetName, report);
    return kEventConsumed;
}

int CVQCountry::OnSpyFoundPartisans(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const int area = DecodeEvent<CVQFoundPartisansEventData>(*event).province;
    // Area 0 is no area; an index the area table does not hold is none either.
    const AreaRecord& record = GetAreaRecord(area);
    // Tested before the common steps, so a bad area costs the actor neither money nor a spy.
    if (area <= 0 || record.index != area) return kEventConsumed;
    const std::string report = ApplyCommonSteps(*this, outcome, kCostPartisans);
    const int a = outcome.actorId();
    const std::string areaName = GetAreaText(area);
    if (IsLocalPlayer(a)) PostMessageWith2Args(outcome.success ? 158 : 159, a, areaName, DetectionKey(outcome));
    if (!outcome.undetected && IsOtherPlayer(a))
        PostMessageWith3Args(outcome.success ? 180 : 181, a, outcome.actor->GetName(), areaName, report);
    // The unrest rises whatever the outcome.
    for (CProvince* province : record.provinces) {
        if (!province) continue;
        // The limit is tested before the rise, so 19 goes to 29 while 20 stays at 20.
        if (province->revoltRisk < 20.0f) province->revoltRisk += 10.0f;
        province->GetRevoltPressure();
    }
    return kEventConsumed;
}

int CVQCountry::OnSpyMassMedia(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const std::string report = ApplyCommonSteps(*this, outcome, kCostMassMedia);
    if (outcome.success) outcome.target->belligerence = std::max(0.0f, outcome.target->belligerence + 2.0f);
    PostSimpleMessages(outcome, {164, 165, 186, 187}, report);
    return kEventConsumed;
}

// Takes no money itself; kCostCounterFee is charged in OnSpyCost493. A failure costs the actor a
// spy in the target, a success costs the target a spy in the actor.
int CVQCountry::OnSpyCounterEspionage(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const int a = outcome.actorId();
    LoseSpyOnFailure(outcome);
    FormatReport(*this, outcome);
    if (IsLocalPlayer(a)) {
        // The message has to be chosen before the count drops below: with 1 enemy spy it is 156
        // and the count then becomes 0, while the other order would see 0 and post 157.
        if (outcome.success && outcome.target->NumberOfSpies[a] > 0)
            PostMessageWith2Args(156, a, outcome.target->GetName(), Text("EMPTYLINE"));
        else
            PostMessageWith2Args(157, a, Text("EMPTYLINE"), Text("EMPTYLINE"));
    }
    if (outcome.success) outcome.target->NumberOfSpies[a] = std::max(0, outcome.target->NumberOfSpies[a] - 1);
    return kEventConsumed;
}

int CVQCountry::OnSpyStealTech(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const std::string report = ApplyCommonSteps(*this, outcome, kCostStealTech);
    CVQCountry& actor = *outcome.actor;
    const int a = outcome.actorId();
    std::vector<CVQID> candidates;
    // Keeps only what the actor has neither as a technology nor as a blueprint, so a blueprint
    // already held is not added again.
    for (auto* node = outcome.target->techapps.GetHeadNode(); node; node = node->next)
        if (!node->removed && !Holds(actor.techapps, node->value) && !Holds(actor.blueprints, node->value))
            candidates.push_back(node->value);
    const std::string targetName = outcome.target->GetName();
    // With nothing left to steal, a success is reported like a failure yet loses no spy, since
    // LoseSpyOnFailure looks at the outcome byte alone.
    if (!outcome.success || candidates.empty()) {
        if (IsLocalPlayer(a)) PostMessageWith2Args(163, a, targetName, DetectionKey(outcome));
        return kEventConsumed;
    }
    const CVQID stolen = candidates[PickIndex(kNoProjectOffset, candidates.size())];
    // The actor gains the blueprint, not the technology itself: its techapps stay as they were.
    actor.blueprints.AddTail(stolen);
    const std::string name = IdentityName(stolen);
    if (IsLocalPlayer(a)) PostMessageWith3Args(162, a, name, targetName, DetectionKey(outcome));
    if (!outcome.undetected && IsOtherPlayer(a)) PostMessageWith4Args(184, a, actor.GetName(), name, targetName, report);
    return kEventConsumed;
}

int CVQCountry::OnSpyDisruptTechTeam(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    const std::string report = ApplyCommonSteps(*this, outcome, kCostDisruptTeam);
    const int a = outcome.actorId();
    const std::string targetName = outcome.target->GetName();
    const auto& projects = outcome.target->application;
    if (projects.empty()) {
        if (IsLocalPlayer(a)) PostMessageWith3Args(173, a, targetName, Text("EMPTYLINE"), Text("EMPTYLINE"));
        return kEventConsumed;
    }
    const auto& own = outcome.actor->application;
    // The id of the actor's first project shifts the pick, so two actors in the same hour can hit
    // different projects. An empty list or a null first entry falls back to 1234.
    const int64_t offset = !own.empty() && own.front() ? own.front()->GetID().id : kNoProjectOffset;
    CTechnologyProject* project = projects[PickIndex(offset, projects.size())].get();
    const std::string teamName = project && project->team ? project->team->GetName() : "";
    if (outcome.success && project && project->application) {
        // The shorter of the two lengths, so that neither the components nor the progress values
        // are read past their end.
        const int n = std::min(project->application->GetComponentCount(), static_cast<int>(project->progress.size()));
        for (int i = 0; i < n; ++i) {
            const CTechnologyComponent* component = project->application->GetComponent(i);
            const float cap = ComponentRequirement(component && component->doubleTime);
            // Every component but the last is halved.
            const float factor = (i + 1) / n == 0 ? 0.5f : 1.0f;
            float& progress = project->progress[static_cast<size_t>(i)];
            // Fractions are cut before and after halving: 7.8 counts as 7, becomes 3.5 and is
            // stored as 3, while the last component goes from 7.8 to 7. The component's
            // requirement caps the result.
            progress = std::min(cap, std::trunc(factor * std::trunc(progress)));
        }
    }
    if (IsLocalPlayer(a)) {
        if (outcome.success)
            PostMessageWith3Args(172, a, teamName, targetName, DetectionKey(outcome));
        else
            PostMessageWith3Args(173, a, targetName, outcome.actor->GetName(), DetectionKey(outcome));
    }
    if (!outcome.undetected && IsOtherPlayer(a)) {
        if (outcome.success)
            PostMessageWith4Args(194, a, outcome.actor->GetName(), teamName, targetName, report);
        else
            PostMessageWith3Args(195, a, outcome.actor->GetName(), targetName, report);
    }
    return kEventConsumed;
}

int CVQCountry::OnSpyNuclearSabotage(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    ApplyCommonSteps(*this, outcome, kCostNuclear);
    const int a = outcome.actorId();
    // With nuke at 0 a success destroys nothing and gets the failure messages; the test also keeps
    // the count from going below 0.
    const bool destroyed = outcome.success && outcome.target->nuke > 0;
    if (destroyed) --outcome.target->nuke;
    if (IsLocalPlayer(a)) PostMessageWith2Args(destroyed ? 174 : 175, a, outcome.target->GetName(), DetectionKey(outcome));
    if (!outcome.undetected && IsOtherPlayer(a)) {
        if (destroyed)
            PostMessageWith2Args(196, a, outcome.actor->GetName(), Text("SPY_FOUND"));
        else
            PostMessageWith3Args(197, a, outcome.actor->GetName(), outcome.target->GetName(), Text("SPY_FOUND"));
    }
    return kEventConsumed;
}

int CVQCountry::OnSpyChangeMode(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    ChargeMission(outcome, kCostChangeMode);
    // A toggle, not a set: the same event applied twice brings back the old mode. The outcome
    // bytes play no part.
    bool& friendly = outcome.actor->spyFriendly[outcome.targetId()];
    friendly = !friendly;
    const int a = outcome.actorId();
    if (IsLocalPlayer(a)) {
        // Comes after the flip, so the refreshed window can read the new mode; 199 is posted when
        // the spies have just become friendly.
        RefreshIntelligenceWindow();
        PostMessageWith1Arg(friendly ? 199 : 198, a, outcome.target->GetName());
    }
    return kEventConsumed;
}

// The espionage server's report date toward the country it names.
int CVQCountry::OnSpyReport(CVQEvent* event) {
    const CVQSetAllowedToSendDateEventData record = DecodeEvent<CVQSetAllowedToSendDateEventData>(*event);
    // The named country arrives from the network: only a country id names a slot.
    if (record.target < 0 || record.target >= kCountryCount) return kEventConsumed;
    // Stored in this country's own table before the refresh, so that the window can show the new
    // date.
    spyDates[record.target] = CGameDate::FromStamp(record.date);
    RefreshIntelligenceWindow();
    return kEventConsumed;
}

int CVQCountry::OnSpyCoup(CVQEvent* event) {
    SSpyOutcome outcome;
    if (!ReadOutcome(*event, outcome)) return kEventConsumed;
    ChargeMission(outcome, kCostCoup);
    FormatReport(*this, outcome);
    // Called for failures too: the outcome is handed on, and what follows from it is left to
    // CarryOutCoup.
    outcome.target->CarryOutCoup(*outcome.actor, outcome.success, true);
    return kEventConsumed;
}

int CVQCountry::OnSpyAssassinateMinister(CVQEvent* event) {
    const CVQAssassinMinisterEventData record = DecodeEvent<CVQAssassinMinisterEventData>(*event);
    SSpyOutcome outcome;
    outcome.target = GetCountry(record.target);
    outcome.actor = GetCountry(record.actor);
    outcome.success = record.bytes[0] != 0;
    outcome.undetected = record.bytes[1] != 0;
    const int p = record.position;
    // This event has its own layout with a position, so the outcome is filled by hand. The guard
    // covers the position as well, which indexes target.ministers, and stands before the first
    // change.
    if (!outcome.target || !outcome.actor || p < 0 || p >= kMinisterPositions) return kEventConsumed;
    LoseSpyOnFailure(outcome);
    ChargeMission(outcome, kCostAssassination);
    FormatReport(*this, outcome);
    CVQCountry& target = *outcome.target;
    // When the seat has no minister the actor has already paid, and no message is posted.
    CMinister* minister = FindMinister(target.ministers[static_cast<size_t>(p)]);
    if (!minister) return kEventConsumed;
    bool killed = false;
    // A success kills only if another minister of the same position may take the seat; the loop
    // stops at the first such candidate. Without one the mission is reported as failed, with 177.
    if (outcome.success)
        for (auto* node = target.ministerReplacements.GetHeadNode(); node && !killed; node = node->next) {
            if (node->removed || !node->value || node->value->minister == minister->GetID()) continue;
            const CMinister* other = FindMinister(node->value->minister);
            killed = other && other->position == p && target.CanReplaceMinister(other, p);
        }
    const int t = outcome.targetId();
    const std::string ministerName = minister->GetName();
    if (IsLocalPlayer(outcome.actorId())) PostMessageWith2Args(killed ? 176 : 177, t, ministerName, target.GetName());
    const bool othersSee = !outcome.undetected && IsOtherPlayer(outcome.actorId()) && !IsLocalPlayer(t);
    if (othersSee || IsLocalPlayer(t))
        PostMessageWith3Args(killed ? 200 : 201, t, outcome.actor->GetName(), ministerName, target.GetName());
    // Runs last, after the messages that name the minister. The event is built and handled on the
    // spot instead of being sent, as each machine runs this code itself.
    if (killed) {
        CVQDynamicIDEventData kill;
        kill.header = CommandHeader(381, target.GetID());
        kill.object = minister->GetID();
        CVQDynamicIDEvent killEvent(kill);
        target.OnKillMinister(&killEvent);
    }
    return kEventConsumed;
}

// Charges entry 15 and nothing else; success and detection are ignored.
int CVQCountry::OnSpyCost493(CVQEvent* event) {
    SSpyOutcome outcome;
    if (ReadOutcome(*event, outcome)) ChargeMission(outcome, kCostCounterFee);
    return kEventConsumed;
}
