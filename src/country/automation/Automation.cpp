// The country's daily automation: its entry with the player's switches and the scenario's rule
// switches, and the convoy steps (upkeep of ships, supply and resource convoys, cancellation of
// convoys whose ports became unusable, naval brigades for the fleets).
#include "country/Country.h"

#include "core/GameDate.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/Convoy.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "shell/Settings.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <vector>

namespace {

// Ports that hold less than this are not worth a supply convoy's trip.
constexpr float kLowStartSupplies = 20.0f;
// LowOnStock asks for both limits to be undercut: a port with 5 supplies and 12 oil still counts
// as stocked, one with 5 and 8 does not.
constexpr float kLowStartOil = 10.0f;
// A home port with more than this keeps its supply convoy busy.
constexpr float kBusyStartStock = 10.0f;
// Needs are floats, so the cancellation test takes anything below this as no need instead of
// comparing with zero.
constexpr float kNoNeed = 0.00001f;
// Days after an attack during which a convoy keeps (14) or may receive (100) escorts.
constexpr int kEscortKeepDays = 14;
constexpr int kEscortGrantDays = 100;
// Pooled brigades that may go to ships: those held by a division of type 14, or 16 and above
// (a detached brigade is type 31).
constexpr int kShipBrigadeHolderType = 14;
constexpr int kShipBrigadeHolderFirst = 16;

// Without a settings record each switch reads as off, so a local human's optional steps do not
// run.
bool SwitchOn(int offset) { return g_settings && g_settings->GetRecordInt(offset) != 0; }
bool RuleConvoy() { return g_global && g_global->ruleConvoy; }
bool RuleProduction() { return g_global && g_global->ruleProduction; }

// The difference of whole day numbers, without the hour: an attack earlier today gives 0. Small
// values mean a recent attack.
int DaysSinceAttack(const CConvoy& convoy) {
    return GetCurrentDate().GetTotalDays() - convoy.m_attackDate.GetTotalDays();
}

// A convoy order to every host-side server. With the request rule a client only sends it; the
// host and a single player run it, so the counts change before the next step reads them.
void PostConvoyOrder(uint16_t code, const CConvoy& convoy, int value, bool queued) {
    CVQConvoyEventData record;
    record.header = CommandHeader(code, kAllServersID);
    record.object = convoy.GetID();
    record.value = value;
    auto event = std::make_unique<CVQConvoyEvent>(record);
    // Cancellations are queued, while changes of ship counts run at once, because RebalanceConvoys
    // reads m_transports and m_escorts again in its later steps.
    if (queued)
        CVQEvent::PostRequest(std::move(event));
    else
        CVQEvent::ProcessRequestNow(std::move(event));
}

void CancelConvoy(const CConvoy& convoy) { PostConvoyOrder(_CVQEVT_CONVOY_CANCEL_, convoy, 0, true); }

// The convoys of the list, so that events run during a walk cannot disturb it.
std::vector<CConvoy*> ConvoysOf(const CList<CConvoy*>& list) {
    // Only the pointers are copied, so the convoys stay the property of others. Nodes marked
    // removed can still be linked in the list and have to be skipped here.
    std::vector<CConvoy*> out;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) out.push_back(node->value);
    return out;
}

// The flag picks the direction: true finds convoys leaving home with supplies, false those
// bringing resources in. Trade convoys and those of other owners do not count, so they never stop
// a new convoy from being requested.
bool HasHomeConvoyOf(const CList<CConvoy*>& list, int country, bool shipsFromHome) {
    for (auto* node = list.GetHeadNode(); node; node = node->next) {
        const CConvoy* convoy = node->removed ? nullptr : node->value;
        if (convoy && !convoy->m_trade && convoy->m_owner == country && convoy->ShipsFromHome() == shipsFromHome)
            return true;
    }
    return false;
}

// A missing start province counts as low, so callers need no null check of their own before
// asking.
bool LowOnStock(const CProvince* start) {
    return !start || (start->supplyStock < kLowStartSupplies && start->oilStock < kLowStartOil);
}

const CProvince* AreaHeadOf(const CProvince* province) {
    return province ? GetProvince(province->GetAreaMainProvince()) : nullptr;
}

// The country itself, a fellow alliance member or belligerent, its overlord or its vassal.
bool IsFriendlyPartner(const CVQCountry& country, int other) {
    // The country itself is settled first, so the relation is looked up only for another country
    // that exists.
    if (other == country.GetIndex()) return true;
    const CVQCountry* partner = GetCountry(other);
    if (!partner) return false;
    const CVQDipRelation& relation = country.GetRelation(other);
    return relation.sameSide || relation.allied || partner->overlord == country.GetIndex() || country.overlord == other;
}

}  // namespace

// ---- The entry

void CVQCountry::RunAutomation(bool setUp) {
    // Losses are drawn once, where the game is decided, whoever plays the country.
    if (IsAuthoritative()) CheckLeaderLosses();
    // For the local player each optional step needs its own switch, and the convoy steps also need
    // the scenario's rule. The check for unsafe convoys depends on neither.
    if (IsLocalHuman()) {
        if (SwitchOn(kSettingsAutoSupplyConvoys) && RuleConvoy()) AutoSupplyConvoys();
        if (SwitchOn(kSettingsAutoResourceConvoys) && RuleProduction()) AutoResourceConvoys();
        if (SwitchOn(kSettingsAutoConvoyUpkeep) && RuleConvoy()) RebalanceConvoys();
        // While a scenario is being set up with a saved flag of 0, leaders are assigned even if
        // the player's switch is off.
        if (SwitchOn(kSettingsAutoAssignLeaders) || (setUp && GetScenarioSavedFlag() == 0)) AutoAssignLeaders();
        if (SwitchOn(kSettingsAutoNavalUnits) || SwitchOn(kSettingsAutoNavalUnitsAlso)) AutoAttachNavalBrigades(true);
        if (SwitchOn(kSettingsAutoPromoteLeaders)) AutoPromoteLeaders();
        CancelUnsafeConvoys();
        const bool create = SwitchOn(kSettingsAutoTradeCreate);
        // Either trade switch brings the computing of needs and the cancelling of deals; only the
        // create switch also lets the country propose deals.
        if (create || SwitchOn(kSettingsAutoTradeReply)) {
            // Set-up ends here or in the else branch below, whichever way the trade switches
            // stand, so neither trade nor the sliders are touched before an ordinary run.
            if (setUp) return;
            ComputeTradeNeeds();
            // Days 1, 4, 7 and so on leave the remainder 1, so cancelling a deal is considered
            // about every third day.
            if (GetCurrentDate().GetDay() % 3 == 1) AutoCancelTradeDeal();
            if (create) {
                if (tradeImportWanted) AutoProposeImportDeal();
                if (tradeExportWanted) AutoOfferAllianceExports();
            }
        } else if (setUp) {
            return;
        }
        if (SwitchOn(kSettingsAutoSliders)) DistributeIC();
        return;
    }
    // A computer-run country is decided for once, where the game is decided; the peers learn
    // its orders from the events the host sends.
    if (!IsAI() || !IsAuthoritative()) return;
    // The player's switches are not consulted for a computer-run country; only the scenario's
    // rules hold back the convoy steps. Trade and sliders are not handled in this branch.
    if (RuleConvoy()) AutoSupplyConvoys();
    if (RuleProduction()) AutoResourceConvoys();
    if (RuleConvoy()) RebalanceConvoys();
    AutoAssignLeaders();
    AutoPromoteLeaders();
    CancelUnsafeConvoys();
    AutoAttachNavalBrigades(true);
}

// ---- Upkeep of the convoys' ships

void CVQCountry::RebalanceConvoys() {
    // Local tallies of the free ships, cut to whole numbers (7.8 gives 7). Each step below must
    // adjust them together with the order it posts, or a later step would grant ships that are not
    // there.
    int freeTransports = static_cast<int>(transports);
    int freeEscorts = static_cast<int>(escorts);
    int totalEscorts = freeEscorts;
    int shortfall = 0;
    int prioritySum = 0;
    transportsWanted = 0;
    std::vector<CConvoy*> dropped, spare;
    // Needed convoys are pushed to the front, so they are served in reverse list order: A, B, C
    // becomes C, B, A. Spare convoys keep the list order.
    std::deque<CConvoy*> needed;
    const std::vector<CConvoy*> all = ConvoysOf(convoys);

    // 1. Sort the convoys; trade convoys keep their transports.
    for (CConvoy* convoy : all) {
        if (convoy->m_trade) continue;
        totalEscorts += convoy->m_escorts;
        // A path of fewer than two points has no leg to sail, so the convoy is dropped before its
        // cargo and needs are worked out.
        if (convoy->m_path.size() < 2) {
            dropped.push_back(convoy);
            continue;
        }
        convoy->UpdateCargoFromTradeDeal();
        if (convoy->ShipsFromHome()) {
            const CProvince* start = convoy->GetStartProvince();
            // A supply convoy stays in service if its receiver needs oil or supplies, or if its
            // start port holds more than 10 of either. A missing start port leaves only the need
            // to decide.
            const bool busy = convoy->IsOilNeeded() || convoy->IsSupplyNeeded() ||
                              (start && (start->supplyStock > kBusyStartStock || start->oilStock > kBusyStartStock));
            if (!busy) {
                dropped.push_back(convoy);
                continue;
            }
            convoy->UpdateRequiredTransports();
            convoy->UpdatePriorityScore();
            needed.push_front(convoy);
            prioritySum += convoy->m_priority;
            // The floor of zero keeps one convoy's surplus from hiding another's lack: needing 10
            // with 4 held adds 6, and needing 5 with 8 held adds 0 rather than -3.
            shortfall += std::max(0, convoy->m_transportsNeeded - convoy->m_transports);
            continue;
        }
        convoy->UpdateRequiredTransports();
        convoy->UpdatePriorityScore();
        const int raw[] = {kResourceOil, kResourceEnergy, kResourceMetal, kResourceRareMaterials};
        // Only these four resources count, so a convoy carrying none of them is dropped whatever
        // else is in its cargo.
        if (std::none_of(std::begin(raw), std::end(raw), [&](int r) { return convoy->m_cargo[r] > 0.0f; })) {
            dropped.push_back(convoy);
            continue;
        }
        // One resource must pass both tests: the cargo is at least a tenth of its income, and the
        // stock is below thirty times its expense. With income 50, expense 10 and stock 250, a
        // cargo of 6 is wanted, since 6 >= 5 and 300 > 250.
        const bool wanted = std::any_of(std::begin(raw), std::end(raw), [&](int r) {
            return convoy->m_cargo[r] >= 0.1f * GetResourceIncome(r) && 30.0f * GetResourceExpense(r) > GetStock(r);
        });
        if (wanted)
            needed.push_front(convoy);
        else
            spare.push_back(convoy);
        prioritySum += convoy->m_priority;
    }

    // 2. Dropped convoys give everything back.
    for (CConvoy* convoy : dropped) {
        // The count is taken before the order is posted, because an order that runs at once
        // changes m_transports.
        if (const int t = convoy->m_transports; t > 0) {
            freeTransports += t;
            PostConvoyOrder(_CVQEVT_REM_TRANSPORTS_, *convoy, t, false);
        }
        if (const int e = convoy->m_escorts; e > 0) {
            freeEscorts += e;
            PostConvoyOrder(_CVQEVT_REM_ESCORTS_, *convoy, e, false);
        }
    }

    // 3. and 4. Spare convoys give up their surplus, all of it while the needed ones lack ships.
    int netShortfall = shortfall - freeTransports;
    for (CConvoy* convoy : spare) {
        // This can be negative when the convoy is short of ships; unless the next line replaces
        // it, nothing is then taken.
        int surplus = convoy->m_transports - convoy->m_transportsNeeded;
        // With a net shortfall of 8, a spare convoy holding 10 gives up all 10 and the shortfall
        // becomes -2. The next one, holding 6 and needing 5, gives only 1, unless 6 is below its
        // base need, in which case all of them go.
        if (netShortfall > 0 || convoy->m_transports < convoy->GetBaseTransportNeed()) surplus = convoy->m_transports;
        if (surplus > 0) {
            netShortfall -= surplus;
            freeTransports += surplus;
            PostConvoyOrder(_CVQEVT_REM_TRANSPORTS_, *convoy, surplus, false);
        }
        // The comparison is strict: an attack 14 days ago still holds the escorts, one 15 days ago
        // releases them.
        if (DaysSinceAttack(*convoy) > kEscortKeepDays && convoy->m_escorts > 0) {
            // Add to the tally before posting: the order may run at once and lower m_escorts, and
            // the addition would then read the reduced count.
            freeEscorts += convoy->m_escorts;
            PostConvoyOrder(_CVQEVT_REM_ESCORTS_, *convoy, convoy->m_escorts, false);
        }
    }

    // 5. Needed convoys give back what they do not want, and a fleet too small to sail.
    for (CConvoy* convoy : needed) {
        if (const int surplus = convoy->m_transports - convoy->m_transportsNeeded; surplus > 0) {
            freeTransports += surplus;
            PostConvoyOrder(_CVQEVT_REM_TRANSPORTS_, *convoy, surplus, false);
        }
        // The count is read afresh after the surplus has gone. A convoy with 3 transports and a
        // base need of 5 returns all 3, and they join the pool that step 6 shares out.
        if (const int t = convoy->m_transports; t > 0 && t < convoy->GetBaseTransportNeed()) {
            freeTransports += t;
            PostConvoyOrder(_CVQEVT_REM_TRANSPORTS_, *convoy, t, false);
        }
    }

    // 6. Transports go to the needed convoys first, then to the spare ones.
    auto allocate = [&](CConvoy* convoy) {
        // The full need is added even if nothing can be granted, so transportsWanted is the demand
        // of the needed and spare convoys, not what they received. Trade and dropped convoys are
        // left out.
        transportsWanted += convoy->m_transportsNeeded;
        // With 6 free, a convoy that needs 10 and holds 7 gets 3; with 2 free it gets 2. An empty
        // pool or a covered need gives zero or less, and no order is posted.
        const int grant = std::min(freeTransports, convoy->m_transportsNeeded - convoy->m_transports);
        if (grant <= 0) return;
        freeTransports -= grant;
        PostConvoyOrder(_CVQEVT_ADD_TRANSPORTS_, *convoy, grant, false);
    };
    for (CConvoy* convoy : needed) allocate(convoy);
    for (CConvoy* convoy : spare) allocate(convoy);

    // 7. Escorts by priority share, trade convoys included.
    if (all.empty()) return;
    // Scales priorities down to the escorts at hand, never up: 30 escorts against a priority sum
    // of 60 give 0.5, so a convoy of priority 20 with 4 escorts wishes for 6 more. A sum of zero
    // gives 1 and avoids the division.
    const float ratio =
        prioritySum > 0 ? std::min(1.0f, static_cast<float>(totalEscorts) / static_cast<float>(prioritySum)) : 1.0f;
    for (CConvoy* convoy : all) {
        // The cast cuts towards zero, so a difference of less than one escort in either direction
        // moves nothing.
        const int wish = static_cast<int>(static_cast<float>(convoy->m_priority) * ratio -
                                          static_cast<float>(convoy->m_escorts));
        if (wish > 0) {
            // A convoy not attacked for 100 days gets no new escorts. Taking escorts away in the
            // branch below has no such condition.
            if (DaysSinceAttack(*convoy) >= kEscortGrantDays) continue;
            const int grant = std::min(wish, freeEscorts);
            if (grant <= 0) continue;
            freeEscorts -= grant;
            PostConvoyOrder(_CVQEVT_ADD_ESCORTS_, *convoy, grant, false);
        } else if (wish < 0) {
            // These escorts are not added to freeEscorts, so no later convoy in this walk receives
            // them.
            PostConvoyOrder(_CVQEVT_REM_ESCORTS_, *convoy, -wish, false);
        }
    }
}

// ---- Supply convoys

void CVQCountry::AutoSupplyConvoys() {
    const CVQOwnerArea* capitalArea = GetCapitalArea();
    // Without a capital area there is no port to ship from; with a single land area and no convoys
    // there is nothing to supply or cancel.
    if ((landAreas.GetCount() == 1 && convoys.IsEmpty()) || !capitalArea) return;
    const int self = GetIndex();
    // One request per area and day: the new convoy joins the area's lists only when its queued
    // creation runs.
    std::set<const CVQOwnerArea*> served;

    // Answers false when the whole step ends.
    auto consider = [&](CVQOwnerArea* area, bool firstPass) {
        // True means only that the walk goes on, not that a convoy was requested.
        if (!area || area == capitalArea || area->IsEmpty() || served.contains(area)) return true;
        const CProvince* first = area->GetFirstProvince();
        const CProvince* target = first ? GetProvince(first->GetAreaMainProvince()) : nullptr;
        if (!target || target->GetIndex() == 0 || target->IsSea()) return true;
        // The first pass serves the demanded provinces and may fall back on the area's own main
        // province if the head has no port. The second pass accepts only a head with a port.
        if (firstPass && !target->HasPort()) {
            // Both callers return on false, so this also skips the remaining areas and the
            // cancellation walk at the end.
            if (area->GetMainProvince() == 0) return false;
            target = GetProvince(area->GetMainProvince());
            if (!target) return true;
        }
        if (!firstPass && !target->HasPort()) return true;
        if (HasHomeConvoyOf(area->convoys[1], self, true)) return true;
        // Only the second pass tests the need; in the first, being listed in needProvinces is
        // reason enough.
        if (!firstPass && !(target->landAreaSupplyNeed > 0.0f) && !(target->landAreaOilNeed > 0.0f)) return true;
        const CProvince* start = GetProvince(capitalArea->FindNearestPort(self, target->GetIndex()));
        if (!start || !target->IsCoastal() || !start->IsCoastal()) return true;
        // Marked only when a request is really made, so an area turned down in the first pass can
        // still be considered in the second.
        served.insert(area);
        RequestCreateConvoy(DrawIdentity(), start->GetIndex(), target->GetIndex(), 1);
        return true;
    };
    // The loop walks a copy, so it does not depend on needProvinces staying unchanged while
    // requests are made. The demand test further down reads the member itself.
    const std::vector<int> demand = needProvinces;
    for (int id : demand) {
        const CProvince* province = GetProvince(id);
        if (province && !consider(province->GetArea(), true)) return;
    }
    std::vector<CVQOwnerArea*> areas;
    for (auto* node = landAreas.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) areas.push_back(node->value);
    for (CVQOwnerArea* area : areas)
        if (!consider(area, false)) return;

    // Supply convoys that lost their purpose or their safe ports are cancelled.
    auto demanded = [&](int id) { return std::find(needProvinces.begin(), needProvinces.end(), id) != needProvinces.end(); };
    for (CConvoy* convoy : ConvoysOf(convoys)) {
        if (convoy->m_trade || !convoy->ShipsFromHome()) continue;
        const CProvince* start = convoy->GetStartProvince();
        const CProvince* end = convoy->GetEndProvince();
        // A missing end province must set the flag here, since the block below uses end without
        // checking it.
        bool cancel = convoy->IsPathBlocked() || !end;
        if (!cancel) {
            const int endOwner = end->GetOwnerId();
            const CVQCountry* receiver = endOwner != self ? GetCountry(endOwner) : nullptr;
            const CProvince* head = AreaHeadOf(end);
            const bool low = LowOnStock(start);
            if (receiver) {
                const CVQDipRelation& relation = GetRelation(endOwner);
                if (self == kRebelCountry || endOwner == kRebelCountry || (relation.war && !relation.nonAggression))
                    cancel = true;
                // A convoy into the receiver's capital area is matched against the demand by the
                // capital province, not by the port where it lands.
                const int looked = receiver->IsInFriendlyCapitalArea(end) ? receiver->GetCapitalProvince() : end->GetIndex();
                if (!demanded(looked)) cancel = true;
            } else if (endOwner == self && head && head->landAreaSupplyNeed < kNoNeed && head->landAreaOilNeed < kNoNeed &&
                       low) {
                // Lack of need alone is not enough: with 25 supplies in the start port the convoy
                // stays, and it goes only when the port is low as well.
                cancel = true;
            }
            if (head && head->GetArea() == capitalArea && low) cancel = true;
            // A supply convoy should run from the capital area to another one. If it does not, it
            // is still kept until its start port is low.
            if (start && (start->GetArea() == end->GetArea() || start->GetArea() != capitalArea) && low) cancel = true;
        }
        if (cancel) CancelConvoy(*convoy);
    }
}

// ---- Resource convoys

void CVQCountry::AutoResourceConvoys() {
    const CVQOwnerArea* capitalArea = GetCapitalArea();
    if ((landAreas.GetCount() == 1 && convoys.IsEmpty()) || !capitalArea) return;
    const int self = GetIndex();
    std::vector<CVQOwnerArea*> areas;
    for (auto* node = landAreas.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) areas.push_back(node->value);
    for (CVQOwnerArea* area : areas) {
        if (area == capitalArea) continue;
        const CProvince* main = GetProvince(area->GetMainProvince());
        if (!main || area->GetMainProvince() == 0 || !main->HasPort()) continue;
        // List 0 is searched for convoys coming home, where the supply step searches list 1 for
        // those going out. One of the country's own is enough for the area.
        if (!HasHomeConvoyOf(area->convoys[0], self, false)) CreateResourceConvoy(area);
    }
    for (int id = 0; id < kCountryCount; ++id) {
        CVQCountry* puppet = id != self ? GetCountry(id) : nullptr;
        if (!puppet || puppet->overlord != self) continue;
        // GetCapitalArea gives a const pointer, but CreateResourceConvoy takes a changeable area.
        auto* area = const_cast<CVQOwnerArea*>(puppet->GetCapitalArea());
        // For a vassal, a convoy of any owner in list 0 blocks the request, and so does a
        // neighbour held by this country.
        if (area && area->convoys[0].IsEmpty() && !area->HasNeighbourOwnedBy(this)) CreateResourceConvoy(area);
    }
    for (CConvoy* convoy : ConvoysOf(convoys)) {
        if (convoy->m_trade || convoy->m_supply) continue;
        const CProvince* start = convoy->GetStartProvince();
        const CProvince* end = convoy->GetEndProvince();
        // Oil convoys that start in the capital area are exempt from all the tests below, which
        // would otherwise cancel one sailing from a port other than the hub.
        if (convoy->m_oil && start && start->GetArea() && start->GetArea() == capitalArea) continue;
        // The order matters: the null checks come first, because the later terms and the hub test
        // use start, end and the start's area.
        bool keep = start && end && start->GetArea() && start->GetArea() != end->GetArea() &&
                    IsFriendlyPartner(*this, end->GetOwnerId()) && IsFriendlyPartner(*this, start->GetOwnerId());
        if (keep) {
            const CProvince* head = AreaHeadOf(start);
            const int hub = head && head->IsCoastal() ? head->GetIndex() : start->GetArea()->GetMainProvince();
            // The convoy must leave from the port a new one would be judged by: the area's head if
            // it is coastal, otherwise the area's main province. When that port changes, the old
            // convoy is cancelled.
            keep = start->GetIndex() == hub;
        }
        if (!keep) CancelConvoy(*convoy);
    }
}

void CVQCountry::CreateResourceConvoy(CVQOwnerArea* area) {
    const CVQOwnerArea* capitalArea = GetCapitalArea();
    if (!area || !capitalArea) return;
    // Output and stock are added together, so an area that produces nothing but still holds 5
    // metal gets a convoy, while a wholly empty one does not.
    float produced = 0.0f;
    for (auto* node = area->GetProvinces().GetHeadNode(); node; node = node->next) {
        const CProvince* p = node->removed ? nullptr : node->value;
        if (p)
            produced += p->oil + p->oilStock + p->energy + p->energyStock + p->metal + p->metalStock + p->rareMaterials +
                        p->rareMaterialsStock;
    }
    if (!(produced > 0.0f)) return;
    const CVQID id = DrawIdentity();
    const CProvince* main = GetProvince(area->GetMainProvince());
    const int start = main ? main->GetAreaMainProvince() : 0;
    if (start == 0) return;
    // The reverse of a supply convoy: it starts in the outlying area and ends at the capital
    // area's port nearest to that start. The last argument is 0 here and 1 for supply.
    RequestCreateConvoy(id, start, capitalArea->FindNearestPort(GetIndex(), start), 0);
}

// ---- Convoys whose ports became unusable

void CVQCountry::CancelUnsafeConvoys() {
    const int self = GetIndex();
    for (CConvoy* convoy : ConvoysOf(convoys)) {
        if (convoy->m_trade) continue;
        const CProvince* start = convoy->GetStartProvince();
        const CProvince* end = convoy->GetEndProvince();
        // Convoys lacking an end point are left to the supply and resource steps, which have their
        // own tests for that.
        if (!start || !end) continue;
        const int startOwner = start->GetOwnerId();
        bool cancel;
        if (end->GetOwnerId() == convoy->m_owner) {
            // Imports are judged more strictly than the last branch: a start port owned by a
            // neutral country is enough to cancel, without any war.
            cancel = !IsFriendlyPartner(*this, startOwner);
        } else if (startOwner == self) {
            // Shipping from an own port to a foreign one is not judged here; the supply step
            // checks the relation with the receiver.
            cancel = false;
        } else if (self == kRebelCountry || startOwner == kRebelCountry) {
            cancel = true;
        } else {
            const CVQDipRelation& relation = GetRelation(startOwner);
            cancel = relation.war && !relation.nonAggression;
        }
        if (cancel) CancelConvoy(*convoy);
    }
}

// ---- Naval brigades

void CVQCountry::AutoAttachNavalBrigades(bool enable) {
    if (!enable) return;
    const int32_t now = GetCurrentDate().GetTotalHours();
    // Each pooled brigade goes to the first ship, fleets in list order and ships in order, that
    // has no attachment yet and may take it; a ship takes one brigade a day.
    std::vector<CDivision*> brigades;
    // The pointers are borrowed from divisions, which keeps ownership. A brigade still within its
    // m_newUntilHour period is passed over until that hour is reached.
    for (const auto& division : divisions)
        if (division && !division->m_dormant && division->HasBrigade() && now >= division->m_newUntilHour &&
            (division->m_type == kShipBrigadeHolderType || division->m_type >= kShipBrigadeHolderFirst))
            brigades.push_back(division.get());
    if (brigades.empty()) return;
    std::vector<CDivision*> ships;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || unit->m_deleted || !unit->IsFleet() || unit->m_owner != GetIndex()) continue;
        // Ships are gathered once, before any order is posted, so the list itself must record
        // which of them have been taken.
        for (const auto& ship : unit->m_divisions)
            if (ship && ship->GetKind() == kUnitNaval && ship->HasNoBrigade()) ships.push_back(ship.get());
    }
    for (CDivision* brigade : brigades) {
        // Taken ships are null and fail the test. If ships A and B both accept two brigades, the
        // first goes to A and the second to B.
        auto match = std::find_if(ships.begin(), ships.end(),
                                  [&](const CDivision* ship) { return ship && CanAttachBrigadeTo(*ship, *brigade); });
        // A brigade that fits no ship stays where it is, and the ships remain open to the brigades
        // after it.
        if (match == ships.end()) continue;
        PostAddBrigade((*match)->GetID(), brigade->GetID());
        *match = nullptr;
    }
}
