// The country's handlers of its cabinet (ministers, ideas, a minister's death), its leaders
// (replacing, killing, handing over) and its research teams (activating, sleeping, waking,
// handing over). Every handler runs on every machine, so every peer makes the same changes.
#include "country/ComputerRun.h"
#include "country/Country.h"

#include "ai/AISubscriber.h"
#include "military/Leader.h"
#include "core/GameClock.h"
#include "core/Utilities.h"
#include "country/politics/DomesticPolicy.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/Personality.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEconomyMinisterLockFree = 94, kEconomyMinisterLock = 95, kEconomyIdeaLockFree = 96,
              kEconomyIdeaLock = 97, kEconomyLeaderLock = 98, kEconomyIdeaDissent = 99,
              kEconomyMinisterDissent = 100;
constexpr int kResearchTeamSlots = 8;
// A unit with organisation 50 drops to 40 in OnReplaceLeader.
constexpr float kOrganisationKeptOnNewLeader = 0.8f;

// The fraction of a day is dropped by the cast, so a setting of 30.9 gives a date 30 days ahead.
CGameDate DaysFromNow(float days) {
    CGameDate date = GetCurrentDate();
    date.AddDays(static_cast<int64_t>(days));
    return date;
}


// The position in the record is not compared, so a minister pooled for one post counts as pooled
// for every post. Nodes marked removed can still be linked in the list and must be skipped.
bool InPool(const CVQCountry& country, const CVQID& minister) {
    for (auto* node = country.ministerReplacements.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->minister == minister) return true;
    return false;
}

// A minister already waiting keeps his first record and its position; a second call for another
// post changes nothing. The record is allocated here, and whoever takes it out of the list must
// delete it, as OnKillMinister does.
void AddToPool(CVQCountry& country, const CVQID& minister, int position) {
    if (!InPool(country, minister)) country.ministerReplacements.AddTail(new CMinisterReplacement(minister, position));
}

// The leader leaves the unit it commands; its pool is the unit's controlling country's.
void LeaveUnit(CVQLeader& leader) {
    CVQUnit* unit = leader.m_unit;
    if (!unit) return;
    // Today's date replaces a later one that OnReplaceLeader may have set as a lock, so the
    // vacated unit carries no wait over from this leader.
    unit->m_leaderArrival = GetCurrentDate();
    // The unit may already point at another leader, who must keep the command; only a link back to
    // this leader is cut.
    if (unit->m_leader == &leader) unit->m_leader = nullptr;
    leader.m_unit = nullptr;
}

// Makes the country the leader's home and lists him once at most. It does not take him off another
// country's list or out of his unit, so callers have to do both themselves.
void AddToLeaderPool(CVQCountry& country, CVQLeader& leader) {
    if (!country.dormant_leaders.Contains(&leader)) country.dormant_leaders.AddTail(&leader);
    leader.m_country = &country;
    leader.m_countryId = country.GetIndex();
}

}  // namespace

// ---- Ministers and ideas ---------------------------------------------------------------------

int CVQCountry::OnChangeIdea(CVQEvent* event) {
    const CVQChangeIdeaEventData record = DecodeEvent<CVQChangeIdeaEventData>(*event);
    // The slot comes from the event and indexes two arrays below, so it is checked before use.
    if (record.slot < 0 || record.slot >= kIdeaSlots) return kEventConsumed;
    // The idea is looked up by name, and an unknown name leaves slot, lock and dissent as they
    // were.
    const CMinisterPersonality* idea = FindPersonalityByName(g_ideas, record.name.c_str());
    if (!idea) return kEventConsumed;
    nationalIdeas[static_cast<size_t>(record.slot)] = idea;
    // The stored date is the end of the lock, not the day of the change. The event's flag picks
    // which of the two lock lengths applies.
    idea_changed[static_cast<size_t>(record.slot)] =
        DaysFromNow(MiscEconomy(record.flag ? kEconomyIdeaLockFree : kEconomyIdeaLock));
    // The clamp keeps dissent within 0 to 100: at 98, a charge of 5 gives 100. Unlike a minister
    // change, this charge does not depend on the government type.
    if (record.flag) dissent = std::clamp(dissent + MiscEconomy(kEconomyIdeaDissent), 0.0f, 100.0f);
    return kEventConsumed;
}

// Seats a minister and sends the outgoing one to the pool, then sets the post's lock and perhaps
// charges dissent. OnKillMinister runs this same handler to refill a post, so a change here also
// alters what follows a minister's death.
int CVQCountry::OnChangeMinister(CVQEvent* event) {
    const CVQChangeMinisterEventData record = DecodeEvent<CVQChangeMinisterEventData>(*event);
    if (record.position < 0 || record.position >= kMinisterPositions) return kEventConsumed;
    const size_t position = static_cast<size_t>(record.position);
    // The holder must be pooled before his ID is overwritten below. An ID that finds no minister,
    // such as that of an emptied post, is not pooled.
    if (FindMinister(ministers[position])) AddToPool(*this, ministers[position], record.position);
    // Seating the present holder again starts no new lock and costs no dissent.
    if (record.minister == ministers[position]) return kEventConsumed;
    ministers[position] = record.minister;
    minister_changed[position] =
        DaysFromNow(MiscEconomy(record.flag ? kEconomyMinisterLockFree : kEconomyMinisterLock));
    const int government = GetGovernmentType();
    // Dissent is charged only for government types 3 to 6, a set flag and posts 0 to 5. Under type
    // 4, a flagged change of post 5 costs dissent, while the same change of post 6 only sets the
    // lock.
    if (government >= 3 && government <= 6 && record.flag && record.position < 6)
        dissent = std::clamp(dissent + MiscEconomy(kEconomyMinisterDissent), 0.0f, 100.0f);
    return kEventConsumed;
}

int CVQCountry::OnInitMinister(CVQEvent* event) {
    const CVQChangeMinisterEventData record = DecodeEvent<CVQChangeMinisterEventData>(*event);
    if (record.position < 0 || record.position >= kMinisterPositions) return kEventConsumed;
    // A dormant minister may not take a post at setup; OnKillMinister applies the same test when
    // it looks for a successor.
    if (std::find(dormant_ministers.begin(), dormant_ministers.end(), record.minister) != dormant_ministers.end())
        return kEventConsumed;
    // A minister whose year lies ahead is refused: with a year of 1938 he is turned away in 1936
    // and accepted from 1938 on.
    if (const CMinister* minister = FindMinister(record.minister); minister && minister->year > GetCurrentDate().GetYear())
        return kEventConsumed;
    const size_t position = static_cast<size_t>(record.position);
    // Only a post whose ID finds no minister is filled, so the first accepted event for a post
    // wins and later ones do nothing. No lock or dissent comes with it.
    if (!FindMinister(ministers[position])) ministers[position] = record.minister;
    return kEventConsumed;
}

int CVQCountry::OnAddMinister(CVQEvent* event) {
    const CVQChangeMinisterEventData record = DecodeEvent<CVQChangeMinisterEventData>(*event);
    if (record.position < 0 || record.position >= kMinisterPositions) return kEventConsumed;
    // The minister only joins those waiting; the posts are untouched, and AddToPool ignores a
    // repeat.
    AddToPool(*this, record.minister, record.position);
    return kEventConsumed;
}

int CVQCountry::OnShadowMinister(CVQEvent* event) {
    // The fields are packed one after another: the position at 26, the eight-byte identity at 30
    // and the cabinet index at 38. The sender has to write the same layout.
    const int position = FieldI32(*event, 26);
    const CVQID minister = FieldID(*event, 30);
    const int index = FieldI32(*event, 38);
    if (position < 0 || position >= kMinisterPositions || index < 0 || index >= kShadowCabinets) return kEventConsumed;
    // Entries are appended without looking for an earlier one, so a repeated event lists the
    // minister twice.
    shadowCabinets[static_cast<size_t>(index)].push_back({minister, position});
    return kEventConsumed;
}

// Death goes by name, not by identity: pooled ministers and post holders sharing the dead
// minister's name go with him. The doomed are gathered first, vacant posts are refilled next, and
// the objects are deleted last.
int CVQCountry::OnKillMinister(CVQEvent* event) {
    CMinister* killed = FindMinister(FieldID(*event, Rec::kPayload));
    if (!killed || !g_global) return kEventConsumed;
    const std::string name = killed->GetName();
    std::vector<CMinister*> doomed{killed};
    // Several records or posts can lead to the same minister. Entering him once keeps the final
    // loop from deleting the same object twice.
    auto doom = [&](CMinister* minister) {
        if (std::find(doomed.begin(), doomed.end(), minister) == doomed.end()) doomed.push_back(minister);
        g_global->ministerPool.Remove(minister);
    };
    g_global->ministerPool.Remove(killed);
    // 3. Every pooled minister of that name goes with the record naming it.
    for (auto* node = ministerReplacements.GetHeadNode(); node;) {
        // The next node is read first because the current record may be removed from the list
        // below.
        auto* next = node->next;
        CMinisterReplacement* record = node->removed ? nullptr : node->value;
        CMinister* minister = record ? FindMinister(record->minister) : nullptr;
        if (minister && EqualNoCase(minister->GetName(), name.c_str())) {
            doom(minister);
            ministerReplacements.Remove(record);
            delete record;
        }
        node = next;
    }
    // 4. Each post a doomed name held is filled again, by a generic minister when nobody waits.
    // Every peer runs this: the generic minister takes the identity of the post's doomed holder,
    // so all peers make the same one.
    for (int position = 0; position < kMinisterPositions; ++position) {
        CMinister* holder = FindMinister(ministers[static_cast<size_t>(position)]);
        if (!holder || !EqualNoCase(holder->GetName(), name.c_str())) continue;
        CVQID chosen;
        // The first waiting minister in list order who was pooled for this very post and is not
        // dormant succeeds; the walk stops once one is chosen.
        for (auto* node = ministerReplacements.GetHeadNode(); node && chosen.IsNull(); node = node->next) {
            const CMinisterReplacement* record = node->removed ? nullptr : node->value;
            if (record && record->position == position &&
                std::find(dormant_ministers.begin(), dormant_ministers.end(), record->minister) == dormant_ministers.end())
                chosen = record->minister;
        }
        doom(holder);
        if (chosen.IsNull()) {
            const CVQID id = holder->GetID();
            // The doomed holder gives up the identity before the generic minister takes it, so the
            // two objects do not carry the same one at the same time.
            holder->ClearID();
            auto* generic = new CMinister;
            generic->SetID(id);
            generic->country = GetIndex();
            generic->SetName(PickRandomLeaderName(GetIndex(), id.id).c_str());
            generic->position = position;
            generic->loyalty = 3;
            generic->personality = FindPersonalityByName(g_personalities, "undistinguished suit");
            // The second personality is tried only when the first name is not found.
            if (!generic->personality) generic->personality = FindPersonalityByName(g_personalities, "none");
            generic->cabinet = {0};
            // An early year keeps the year test in OnInitMinister from refusing him on any date
            // from 1900 on.
            generic->year = 1900;
            generic->category = GetGovernmentType();
            generic->picture = "unknown";
            // The generic minister is both pooled and listed globally before the change event
            // below names him.
            ministerReplacements.AddTail(new CMinisterReplacement(id, position));
            g_global->ministerPool.AddTail(generic);
            chosen = id;
        }
        // The post is emptied first: the change below would otherwise pool the doomed holder,
        // who is deleted below, and (for a generic minister under his identity) find the new
        // one already seated, without its lock and dissent.
        ministers[static_cast<size_t>(position)] = CVQID();
        // Run here on every peer rather than broadcast by each.
        CVQChangeMinisterEventData change;
        change.header = CommandHeader(_CVQEVT_CHANGE_MINISTER_, GetID());
        change.position = position;
        change.minister = chosen;
        // The set flag selects the LockFree length and lets the dissent charge apply where the
        // government type and post call for it.
        change.flag = 1;
        auto run = std::make_unique<CVQChangeMinisterEvent>(std::move(change));
        run->SetSend(false);
        run->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(run));
    }
    // Deletion waits until here because the loops above still look up the doomed by identity and
    // compare their names.
    for (CMinister* minister : doomed) {
        g_global->ministerPool.Remove(minister);
        delete minister;
    }
    return kEventConsumed;
}

// ---- Leaders -----------------------------------------------------------------------------------

int CVQCountry::OnReplaceLeader(CVQEvent* event) {
    CVQUnit* unit = CVQUnit::Find(FieldID(*event, 26));
    if (!unit) return kEventConsumed;
    // Finding no leader is a valid order: the unit then loses its present one through ClearLeader
    // below.
    CVQLeader* leader = FindLeader(FieldID(*event, 34));
    const bool flag = FieldU8(*event, 42) != 0;
    // Only this country's leaders command its units.
    if (leader && leader->m_countryId != GetIndex()) return kEventConsumed;
    // A leader who commands elsewhere must leave that unit first, or two units would point at him.
    // He goes for the moment to the pool of that unit's controlling country, or of its owner when
    // nobody controls it.
    if (leader && leader->m_unit && leader->m_unit != unit) {
        CVQUnit* other = leader->m_unit;
        CVQCountry* home = other->GetControllingCountry();
        if (!home) home = GetCountry(other->m_owner);
        if (home) AddToLeaderPool(*home, *leader);
        LeaveUnit(*leader);
    }
    // A unit without a leader of its own is compared by its default leader. Naming the one already
    // in place changes nothing and costs no organisation.
    const CVQLeader* current = unit->m_leader ? unit->m_leader : &unit->GetDefaultLeader();
    if (leader && current == leader) return kEventConsumed;
    if (CVQLeader* previous = unit->m_leader) {
        CVQCountry* home = unit->GetControllingCountry();
        if (!home) home = GetCountry(unit->m_owner);
        if (home) AddToLeaderPool(*home, *previous);
        // Only the leader's side of the link is cut here; the unit's side is overwritten or
        // cleared just below.
        previous->m_unit = nullptr;
    }
    if (leader) {
        unit->m_leader = leader;
        // A country some person plays waits before changing the leader again, AI-run or not.
        if (flag && (!IsComputerRun(*this) || !playerName.empty()))
            unit->m_leaderArrival = DaysFromNow(MiscEconomy(kEconomyLeaderLock));
        leader->m_unit = unit;
        // His country can differ from this one by now, because leaving another unit may have
        // pooled him with its controlling country. That list has to drop him before m_country is
        // overwritten.
        if (leader->m_country) leader->m_country->dormant_leaders.Remove(leader);
        dormant_leaders.Remove(leader);
        leader->m_country = this;
        leader->m_countryId = GetIndex();
    } else {
        unit->ClearLeader();
    }
    // The loss applies to countries flagged as human, and also when the leader was merely taken
    // away.
    if (g_humanPlayerFlags[GetIndex()] != 0)
        for (auto& division : unit->m_divisions)
            if (division->m_organisation > 0.0f) division->m_organisation *= kOrganisationKeptOnNewLeader;
    return kEventConsumed;
}

int CVQCountry::OnPromoteLeader(CVQEvent* event) {
    const CVQPromoteLeaderEventData record = DecodeEvent<CVQPromoteLeaderEventData>(*event);
    // Only this country's own leaders rise by its order.
    CVQLeader* leader = FindLeader(record.leader);
    if (leader && leader->m_countryId == GetIndex()) leader->Promote(record.flag != 0);
    return kEventConsumed;
}

// With flag 0 the leader is gone for good and leaves the global lists too. With another value he
// is only marked dormant and his object lives on; flag 1 also returns him to this country's pool
// if he held a unit.
int CVQCountry::OnKillLeader(CVQEvent* event, int flag) {
    CVQLeader* leader = FindLeader(FieldID(*event, Rec::kPayload));
    if (!leader || leader->m_countryId != GetIndex()) return kEventNotHandled;
    if (flag == 0)
        leader->m_endYear = 0;
    else
        leader->m_dormant = true;
    leader->m_changed = true;
    if (!m_units.IsEmpty() && leader->m_unit) {
        // The unit is kept in a local because LeaveUnit clears the leader's own pointer, and the
        // notification still needs it.
        CVQUnit* unit = leader->m_unit;
        LeaveUnit(*leader);
        NotifyLeaderRemoved(unit);
        if (flag == 1) AddToLeaderPool(*this, *leader);
    }
    leadertable.Remove(leader);
    if (flag == 0) {
        dormant_leaders.Remove(leader);
        if (g_global) g_global->leaderPool.Remove(leader);
        // g_leaders holds him through a smart pointer, so erasing comes last, after the other
        // lists have dropped him, and the raw pointer must not be used afterwards.
        auto it = std::find_if(g_leaders.begin(), g_leaders.end(), [&](const auto& held) { return held.get() == leader; });
        if (it != g_leaders.end()) g_leaders.erase(it);
    }
    return kEventNotHandled;
}

int CVQCountry::OnGiveLeader(CVQEvent* event) {
    CVQLeader* leader = FindLeader(FieldID(*event, Rec::kPayload));
    if (!leader || leader->m_countryId != GetIndex()) return kEventNotHandled;
    const int receiverId = FieldI32(*event, 34);
    if (!m_units.IsEmpty() && leader->m_unit) {
        CVQUnit* unit = leader->m_unit;
        LeaveUnit(*leader);
        NotifyLeaderRemoved(unit);
    }
    // He leaves this country's two lists before the receiver takes him, as AddToLeaderPool does
    // not clean up the former home.
    leadertable.Remove(leader);
    dormant_leaders.Remove(leader);
    leader->m_changed = true;
    if (CVQCountry* receiver = GetCountry(receiverId)) {
        AddToLeaderPool(*receiver, *leader);
    } else {
        // With no such country present, only the receiver's number is recorded and the leader goes
        // back to the global holder.
        leader->m_countryId = receiverId;
        if (g_global) g_global->ReturnLeader(leader);
    }
    return kEventNotHandled;
}

// ---- Research teams ----------------------------------------------------------------------------

int CVQCountry::OnActivateTeam(CVQEvent* event) {
    const CVQID team = FieldID(*event, Rec::kIdentityObject);
    CTechnologyTeam* record = FindTeam(team);
    // Only a team of this country takes a slot.
    if (!record || !tech_team.Contains(record) || team_slots.empty()) return kEventNotHandled;
    // An out-of-range slot is moved to the nearest one: with five slots, 9 becomes 4 and -1
    // becomes 0. The check for empty slots above is needed, since the upper bound would otherwise
    // be -1, below the lower one.
    const int slot = std::clamp(FieldI32(*event, Rec::kIdentityValue), 0, static_cast<int>(team_slots.size()) - 1);
    // The slot's former team may still be at work, so its project is cancelled before the slot
    // changes hands. The event runs at once and is not sent, because each peer cancels for itself.
    if (CTechnologyTeam* previous = FindTeam(team_slots[static_cast<size_t>(slot)]); previous && previous->m_project) {
        auto cancel = std::make_unique<CVQRecordEvent>(_CVQEVT_CANCEL_PROJECT_, GetID());
        cancel->SetID(Rec::kIdentityObject, previous->m_project->GetID());
        cancel->SetSend(false);
        cancel->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(cancel));
    }
    team_slots[static_cast<size_t>(slot)] = team;
    // Spending is worked out again only once the slot holds its new team.
    UpdateResearchSpending();
    return kEventNotHandled;
}

int CVQCountry::OnSleepTeam(CVQEvent* event) {
    if (CTechnologyTeam* team = FindTeam(FieldID(*event, Rec::kPayload)); team && tech_team.Contains(team)) {
        // The team stays in the country's list; only its years move, to 2001 and 2002.
        team->m_startYear = 2001;
        team->m_endYear = 2002;
        team->m_changed = true;
    }
    return kEventNotHandled;
}

int CVQCountry::OnWakeTeam(CVQEvent* event) {
    if (CTechnologyTeam* team = FindTeam(FieldID(*event, Rec::kPayload)); team && tech_team.Contains(team)) {
        // Last year is used as the start, so the team has already begun: woken in 1936, it starts
        // from 1935.
        team->m_startYear = GetCurrentDate().GetYear() - 1;
        team->m_endYear = 2002;
        team->m_changed = true;
    }
    return kEventNotHandled;
}

int CVQCountry::OnGiveTeam(CVQEvent* event) {
    CTechnologyTeam* team = FindTeam(FieldID(*event, Rec::kPayload));
    // A locked list refuses the handover before anything is altered, since the team has to be
    // removed from it below.
    if (!team || !tech_team.Contains(team) || tech_team.IsLocked()) return kEventNotHandled;
    if (team->IsAvailableTo()) {
        if (team->m_project) RequestCancelProject(team->m_project->GetID());
        // The slots hold identities rather than pointers, so each slot naming the team must be
        // blanked or it would go on referring to a team the country has given up.
        for (CVQID& slot : team_slots)
            if (slot == team->GetID()) slot = CVQID();
    }
    const int receiverId = FieldI32(*event, 34);
    team->m_country = receiverId;
    team->m_origin = receiverId;
    team->m_changed = true;
    // The team leaves this list before it joins another, so it is not held by two countries at
    // once. If the receiver does not exist, the global holder takes it.
    tech_team.Remove(team);
    if (CVQCountry* receiver = GetCountry(receiverId))
        receiver->tech_team.AddTail(team);
    else if (g_global)
        g_global->ReturnTechTeam(team);
    return kEventNotHandled;
}
