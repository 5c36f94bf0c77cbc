// The texts of a unit's mission in the unit panels: the target, the short status line and the
// tooltip. Text-table entries are formats and pass through the checked formatter.
#include "core/GameClock.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "military/MissionEvents.h"
#include "military/Unit.h"
#include "world/Areas.h"
#include "world/Province.h"

#include <string>

namespace {

// An end date with exactly this hour count is treated as open, and GetDescription leaves the end
// line out.
constexpr int32_t kOpenEndHours = 297760320;
constexpr int kStormWeather = 4, kBlizzardWeather = 5;

std::string Text(const char* key) { return g_text.Lookup(key); }

// Province 12 is looked up under "PROV12".
std::string MissionProvinceName(int id) { return Text(("PROV" + std::to_string(id)).c_str()); }

std::string DateText(const CGameDate& date) { return FormatDateText(date, 128); }

// Missions aimed at one province whatever their scope.
bool TargetsProvince(int type) {
    // Type 6 is missing because GetTargetText returns an empty text for it earlier. Types not
    // listed go by their scope.
    return (type >= 1 && type <= 5) || (type >= 7 && type <= 8) || type == 18 || type == 21 || type == 22 ||
           (type >= 26 && type <= 28) || type == 30 || type == 31;
}

}  // namespace

// For the wider scopes the target is still a single province, and the text names the area, region
// or continent that contains it. A target off the map gives an empty text there.
std::string CMission::GetTargetText() const {
    if (m_type <= 0 || m_type == 6 || m_type >= kMissionTypeCount) return std::string();
    if (TargetsProvince(m_type)) return MissionProvinceName(m_target);
    const CProvince* target = GetProvince(m_target);
    switch (m_scope) {
        case 0: return MissionProvinceName(m_target);
        case 1: return target ? GetAreaText(target->GetAreaRecordIndex()) : std::string();
        case 2: return target ? GetRegionText(target->GetRegion()) : std::string();
        case 3: return target ? GetContinentText(target->continent) : std::string();
        default: return std::string();
    }
}

std::string CMission::GetStatusText(const CVQUnit& unit) const {
    // Retreat hides the assigned mission, and the text names the next province on the path instead
    // of the mission's target.
    if (unit.m_retreating) return Text("MISSION_RETREAT") + ":" + MissionProvinceName(unit.GetNextPathProvince());
    std::string name;
    if (m_type == kMissionNone) {
        if (!unit.IsInCombat()) return Text("HAVE_NO_MISSION");
        // A unit that fights without a mission is shown as attacking if it has a path, otherwise
        // as defending.
        name = unit.HasPath() ? GetMissionName(1) : Text("MISSION_DEFEND");
    } else if (m_type == 1) {
        const CProvince* target = GetProvince(m_target);
        const CVQCountry* owner = GetCountry(unit.m_owner);
        // Type 1 reads as an attack only when the target's owner is at war with the unit's owner;
        // unowned or friendly land reads as a move.
        const bool enemy = target && target->owner && owner && target->owner->IsAtWarWith(unit.m_owner);
        name = enemy ? GetMissionName(1) : Text("MISSION_MOVE");
    } else {
        name = GetMissionName(m_type);
    }
    return name + ":" + GetTargetText();
}

std::string CMission::GetDescription(const CVQUnit& unit) const {
    if (m_type == kMissionNone) return Text("HAVE_NO_MISSION");
    std::string text;
    const CProvince* target = GetProvince(m_target);
    const bool ownAttack = m_type == 1 && target && target->owner && target->owner->IsLocalHuman();
    text += ownAttack ? Text("MISSION_MOVE") : GetMissionName(m_type);
    text += "\n";
    text += FormatText(g_text.Lookup("MISSION_TARGET"), GetTargetText());
    // With both flags set a single text covers the whole day; with neither set nothing is added.
    if (m_night && m_day) text += Text("MISSION_ALL");
    else if (m_night) text += Text("MISSION_NIGHTS");
    else if (m_day) text += Text("MISSION_DAYS");
    if (!unit.IsArmy()) {
        // Zero means no loss limit. Other values are fractions shown as percent, so 0.5 is printed
        // as 50.
        if (m_percentage != 0.0f)
            text += FormatText(g_text.Lookup("MISSION_PERC"), static_cast<double>(m_percentage) * 100.0);
        else
            text += Text("MISSION_UNTIL_DEATH");
    }
    const int32_t now = GetCurrentDate().GetTotalHours();
    // A start in the current hour does not count as started yet, so its date is still printed.
    if (m_start.GetTotalHours() < now) text += Text("MISSION_STARTED");
    else text += FormatText(g_text.Lookup("MISSION_STARTAT"), DateText(m_start));
    // An end date that has passed is left out, like an open one.
    if (m_end.GetTotalHours() > now && m_end.GetTotalHours() != kOpenEndHours)
        text += FormatText(g_text.Lookup("MISSION_ENDAT"), DateText(m_end));
    if (m_task == 1) {
        text += FormatText(g_text.Lookup("MISSION_SUBTASK"), MissionProvinceName(m_taskTarget));
        text += "\n";
        text += FormatText(g_text.Lookup("DEV_READY"), DateText(unit.GetArrivalDate()));
        // The next stop gets its own line and arrival date unless it is already the subtask's
        // target.
        const int next = unit.GetNextPathProvince();
        if (next != m_taskTarget) {
            text += "\n";
            text += FormatText("--> %s : ", MissionProvinceName(next));
            text += FormatText(g_text.Lookup("DEV_READY"), DateText(unit.GetArrivalDateAt(next)));
        }
    } else if (unit.IsAir() && !unit.HasPath()) {
        // Weather is reported for an air unit that has no path and is not on subtask 1.
        const CProvince* here = unit.GetProvince();
        if (here && (here->weather == kStormWeather || here->weather == kBlizzardWeather))
            text += Text("MISSION_BADWEATHER");
    }
    return text;
}
