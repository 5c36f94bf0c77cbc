/*
 * Carries out an effect block for one country by turning its commands into engine events or, for
 * some types, into direct changes of the world. The three entry points at the end build a CWalk
 * that executes a list, takes it back, or applies it on this machine alone, and the walk hands
 * each command to a handler picked by its type. Handlers fill an event by byte offset and give it
 * to the current CCommandPoster, which decides between queued, immediate, local, request and dated
 * delivery. The walk remembers the last corps it made and the lock toggles it has posted, so the
 * order of commands in a list matters. On a network client, executing and taking back are cut down
 * to the types that change state directly.
 */
#include "scripted/CommandExecution.h"

#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "events/servers/Servers.h"
#include "shell/Player.h"
#include "events/EventCatalogue.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "ai/Preferences.h"
#include "country/politics/DomesticPolicy.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/Minister.h"
#include "country/economy/ProductionCosts.h"
#include "country/diplomacy/Treaty.h"
#include "events/servers/Servers.h"
#include "rules/Personality.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "rules/Global.h"
#include "persistence/Game.h"
#include "scripted/Command.h"
#include "scripted/Flags.h"
#include "scripted/GameEvent.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <map>
#include <vector>

namespace {

using Posting = ECommandPosting;

// Used while g_poster is null, so posting works without any setup.
CCommandPoster g_defaultPoster;
// Set through SetCommandPoster and not owned here: whoever installs a poster keeps it alive until
// it is replaced.
CCommandPoster* g_poster = nullptr;

// Trigger addresses its event executions to this server; the war, liberation and access requests
// go to the diplomacy server below.
constexpr CVQID kEventCheckServer{kIdTypeServer, 6};
constexpr CVQID kDiplomacyServer{kIdTypeServer, 7};

// Payload offsets of the effect records that have no named layout of their own.
constexpr size_t kAt26 = 26, kAt30 = 30, kAt34 = 34, kAt38 = 38, kAt42 = 42, kAt46 = 46, kAt50 = 50,
                 kAt54 = 54, kAt58 = 58;

// kExecute applies a list, kRemove runs the same handlers with the Signed amounts negated, and
// kLocal goes through the narrower Local and keeps what passes through Post on this machine.
enum class EWalk { kExecute, kRemove, kLocal };

CVQID CountryID(int index) { return {kIdTypeCountry, index}; }
CVQID ProvinceID(int index) { return {kIdTypeProvince, index}; }
// Index 0 passes this test, so a handler that must refuse province 0 checks for it itself, as
// types 229 and 276 do.
bool IsProvinceIndex(int index) { return g_provinces && index >= 0 && index < g_provinceCount; }
// The whole part of a command number, held within an int: a sum or difference of numbers from
// the event file may lie beyond it.
int Truncate(float value) {
    // NaN would pass through std::clamp unchanged, since its comparisons are false, and converting
    // it to int is undefined.
    if (std::isnan(value)) return 0;
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // The cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2. RoundCommandValue
    // rounds instead, so the two are not interchangeable.
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// Types 172 to 220 but 188: the row of the country's unit modifier table.
int UnitModifierIndex(int type) {
    // The second range subtracts 173 to close the gap that 188 leaves: 187 gives row 15 and 189
    // gives row 16, up to row 47 for 220. The -1 tells ExecuteModifier to go on to its switch.
    if (type >= 172 && type <= 187) return type - 172;
    if (type >= 189 && type <= 220) return type - 173;
    return -1;
}

// Type 8 measures its change from the relation held to this range, so a stored value beyond 200
// counts as 200.
float ClampRelation(float relation) { return std::clamp(relation, -200.0f, 200.0f); }

// The country a minister {9, n} or research team {10, n} works for; -1 when not found.
int PersonCountry(const CVQID& id) {
    // A failed lookup gives null, on which both casts give null too, so an unknown person ends at
    // -1 and the callers' GetCountry test stops there.
    CVQDynamicObject* person = LookupDynamicObject(id);
    if (const auto* minister = dynamic_cast<const CMinister*>(person)) return minister->country;
    if (const auto* team = dynamic_cast<const CTechnologyTeam*>(person)) return team->m_country;
    return -1;
}

// A country without a policy object reads as slider position 0, so a relative move then starts
// from 0.
int PolicySlider(const CVQCountry& country, int slider) {
    return country.policy ? country.policy->GetSlider(slider) : 0;
}

std::unique_ptr<CVQRecordEvent> MakeCommandEvent(uint16_t type, const CVQID& addressee) {
    return std::make_unique<CVQRecordEvent>(type, addressee);
}

CGameDate Today() { return g_gameClock ? g_gameClock->GetDate() : CGameDate(); }

// The command types that change the world directly rather than through an event: the host's walk
// reaches no other machine with them, so each machine's walk applies these itself.
bool ChangesStateDirectly(int type) { return type == 26 || type == 98 || type == 99 || (type >= 285 && type <= 298); }

// One pass over one command list for one country. It keeps references and raw pointers to its
// arguments, so it is built on the stack for a single Run and must not outlive them. Its memory of
// corps and locks starts empty with each new walk.
class CWalk {
public:
    // The event and the controller may be null, and are in the removal and local walks; the
    // handlers that use them test for that.
    CWalk(EWalk walk, CVQCountry& country, CVQGameEvent* event, CVQCountry* controller)
        : m_walk(walk), m_country(country), m_event(event), m_controller(controller) {}

    // A network client's walk: only what the host's walk cannot send.
    CWalk& DirectChangesOnly() {
        // Affects the execute and removal walks as set up by the entry points. Without it a client
        // would repeat the events that the host's walk already sends out.
        m_directOnly = true;
        return *this;
    }

    // The list is const, but its commands are reached through pointers and stay writable:
    // HandOverUnits writes to a command's working field. Commands run in list order, which the
    // corps and lock memory relies on.
    void Run(const CVQCommandList& list) {
        for (const auto& command : list.commands) {
            if (!command) continue;
            if (m_directOnly && !ChangesStateDirectly(command->type)) continue;
            // The removal walk shares Execute with the execute walk; the differences between them
            // lie in Signed and in the Removing tests of single handlers.
            if (m_walk == EWalk::kLocal)
                Local(*command);
            else
                Execute(*command);
        }
    }

private:
    bool Removing() const { return m_walk == EWalk::kRemove; }
    int Index() const { return m_country.GetIndex(); }
    CVQID Self() const { return CountryID(Index()); }
    // The amount of a modifier that the removal walk takes back.
    float Signed(float value) const { return Removing() ? -value : value; }

    // Takes over the event. In the local walk the caller's choice of delivery is overridden, so a
    // handler can name its normal posting without asking which walk it is in. The date matters for
    // the dated postings alone.
    void Post(Posting how, std::unique_ptr<CVQEvent> event, const CGameDate* date = nullptr) {
        // The local walk runs everything on this machine alone, at once.
        if (m_walk == EWalk::kLocal) how = Posting::kLocalAtOnce;
        (g_poster ? g_poster : &g_defaultPoster)->Post(how, std::move(event), date);
    }

    // The small Post helpers fix where the payload starts, at byte 26, with four bytes for a
    // number, so a second value lands at 30.
    void PostInt(Posting how, uint16_t type, const CVQID& to, int32_t value) {
        auto event = MakeCommandEvent(type, to);
        event->SetI32(kAt26, value);
        Post(how, std::move(event));
    }
    void PostFloat(Posting how, uint16_t type, const CVQID& to, float value) {
        auto event = MakeCommandEvent(type, to);
        event->SetF32(kAt26, value);
        Post(how, std::move(event));
    }
    // This and PostFloatInt fill the same two places in opposite order: here the whole number is
    // at 26 and the amount at 30. Swapping them would put float bits where a whole number is
    // expected.
    void PostIntFloat(Posting how, uint16_t type, const CVQID& to, int32_t index, float amount) {
        auto event = MakeCommandEvent(type, to);
        event->SetI32(kAt26, index).SetF32(kAt30, amount);
        Post(how, std::move(event));
    }
    void PostFloatInt(Posting how, uint16_t type, const CVQID& to, float amount, int32_t index) {
        auto event = MakeCommandEvent(type, to);
        event->SetF32(kAt26, amount).SetI32(kAt30, index);
        Post(how, std::move(event));
    }
    void PostIdentityInt(Posting how, uint16_t type, const CVQID& to, const CVQID& object, int32_t value) {
        auto event = MakeCommandEvent(type, to);
        event->SetID(Rec::kIdentityObject, object).SetI32(Rec::kIdentityValue, value);
        Post(how, std::move(event));
    }
    void PostGeneric(Posting how, uint16_t type, const CVQID& to) { Post(how, MakeCommandEvent(type, to)); }
    // The province follows the amount; types that have no province to name pass -1.
    void PostResource(uint16_t type, float amount, int32_t province) {
        PostFloatInt(Posting::kQueued, type, Self(), amount, province);
    }
    // The byte 1 at offset 30 goes with each event sent through here. PostCountryEvent fills the
    // same layout but has its delivery fixed to at once.
    void PostProvEvent(Posting how, uint16_t type, const CVQID& to, int32_t value) {
        auto event = MakeCommandEvent(type, to);
        event->SetI32(kAt26, value).SetU8(kAt30, 1);
        Post(how, std::move(event));
    }
    void PostCountryEvent(uint16_t type, const CVQID& to, int32_t value) {
        auto event = MakeCommandEvent(type, to);
        event->SetI32(kAt26, value).SetU8(kAt30, 1);
        Post(Posting::kAtOnce, std::move(event));
    }
    // Carries a change, not a target: type 8 turns its target into a difference before calling
    // this. Both country indices travel in the payload, although the event is also addressed to
    // the executing country.
    void PostRelation(int other, float change) {
        auto event = MakeCommandEvent(_CVQEVT_EXEC_RELATION_, Self());
        event->SetF32(kAt26, change).SetF32(kAt30, 0.0f).SetI32(kAt34, Index()).SetI32(kAt38, other);
        Post(Posting::kQueued, std::move(event));
    }
    // The fields lie end to end: whole numbers at 26, 30, 34, 38 and 42, then the treaty identity
    // at 46. Handlers without a treaty pass g_nullID there.
    void PostDiplomatic(const CVQID& to, int action, int actor, int target, int extra, const CVQID& treaty) {
        auto event = MakeCommandEvent(_CVQEVT_DIPLOMATIC_EVENT_, to);
        event->SetI32(kAt26, action).SetI32(kAt30, 2).SetI32(kAt34, actor).SetI32(kAt38, target);
        event->SetI32(kAt42, extra).SetID(kAt46, treaty);
        Post(Posting::kQueued, std::move(event));
    }
    // Executes the move outright with the forced byte set and takes the final position, not a
    // shift. RequestChangePolicy fills the same fields but sends a request and leaves that byte
    // alone.
    void PostPolicy(int slider, int position) {
        auto event = MakeCommandEvent(_CVQEVT_EXEC_CHANGE_POLICY_, Self());
        event->SetI32(Rec::kPolicySlider, slider).SetI32(Rec::kPolicyValue, position).SetI32(Rec::kPolicyCountry, Index()).SetU8(Rec::kPolicyForced, 1);
        Post(Posting::kAtOnce, std::move(event));
    }
    // The event goes to the province in the command's where, which the callers have checked, while
    // which and value together form the pattern's identity. The province in the payload is
    // separate because ending a pattern sends -1 there.
    void PostWeatherPattern(uint16_t type, Posting how, const CVQCommand& c, int province, int parameter) {
        auto event = MakeCommandEvent(type, ProvinceID(c.where));
        event->SetID(kAt26, CVQID(static_cast<uint16_t>(c.which), Truncate(c.value)));
        event->SetI32(kAt34, province).SetI32(kAt38, parameter);
        Post(how, std::move(event));
    }

    // A request of the country's, under the host rule, at once.
    void PostRequestNow(std::unique_ptr<CVQEvent> event) {
        (g_poster ? g_poster : &g_defaultPoster)->Post(Posting::kRequestAtOnce, std::move(event), nullptr);
    }
    void Research(const CVQCommand& c);

    // The country's request of a slider move, under the host rule.
    void RequestChangePolicy(int slider, int position) {
        // Like PostRequestNow, this goes straight to the poster and not through Post, so even the
        // local walk sends it as a request. That is why type 241 has its own test for a client's
        // local walk.
        auto event = MakeCommandEvent(_CVQEVT_REQ_CHANGE_POLICY_, Self());
        event->SetI32(Rec::kPolicySlider, slider).SetI32(Rec::kPolicyValue, position).SetI32(Rec::kPolicyCountry, Index());
        (g_poster ? g_poster : &g_defaultPoster)->Post(Posting::kRequestAtOnce, std::move(event), nullptr);
    }

    // The identity is taken before its object exists, so that the creating event and the ones
    // after it can name the same object.
    CVQID NewDynamicId() { return TakeNewIdentity(); }

    // The command is not const because the share form of types 107 and 108 restores its working
    // which.
    void Execute(CVQCommand& c);
    void Local(CVQCommand& c);
    // This and ExecuteModifier answer true for a type they have a case for, even when a bad target
    // made them do nothing. Execute and Local ignore the answer.
    bool ExecuteLow(CVQCommand& c);
    bool ExecuteModifier(CVQCommand& c);
    void Trigger(const CVQCommand& c);
    void Alliance(const CVQCommand& c);
    void JoinAlliance(int addressee, const CVQID& alliance, int country);
    void LeaveAlliance(int country, const CVQAlliance& alliance);
    void AccessToAlliance(const CVQCommand& c);
    void ChangeIdea(const CVQCommand& c);
    void EndTrades(const CVQCommand& c);
    void PostUnitEvent(uint16_t type, const CVQID& to, const CVQID& unit, uint8_t first, uint8_t second);
    void HandOverUnits(CVQCommand& c);
    void CreateCorps(int kind, const CVQID& id, int province, const CVQID& leader, const std::string& name, int owner);
    void AddDivisionToUnit(int owner, const CVQID& unit, const CVQID& division);
    void AddDivision(const CVQCommand& c);
    void BuildDivision(const CVQCommand& c);
    void AddCorps(const CVQCommand& c);
    void ActivateDivision(const CVQCommand& c);
    void SetFlag(CFlags* flags, const CVQCommand& c);
    void LockDivision(const CVQCommand& c);
    void RemoveDivision(const CVQCommand& c);
    CFlags* LocalFlags();

    EWalk m_walk;
    bool m_directOnly = false;
    CVQCountry& m_country;
    // Null except in an execute walk that was given one; type 33 then passes the null identity on.
    CVQGameEvent* m_event;
    // When given, the country that Trigger names in place of the target event's owner.
    CVQCountry* m_controller;
    // Keyed by the identity's type and number. Lock toggles are queued, so a division's own
    // m_locked may lag behind what this walk has already asked for.
    std::map<std::pair<uint16_t, int32_t>, bool> m_lockPosts;
    // Set by AddCorps and ActivateDivision. The users look the corps up again each time, since an
    // identity noted here does not prove that the unit exists.
    CVQID m_lastCorps = g_nullID;  // the corps the walk made last; divisions go into it  // lock state each division will have after this walk's posts
};

// ---- Types 0 to 99 ---------------------------------------------------------------------------------

// Answers false for a type this part does not handle.
bool CWalk::ExecuteLow(CVQCommand& c) {
    switch (c.type) {
        case 0:
            if (IsProvinceIndex(c.which)) StartRevolt(c.which);
            return true;
        case 31:
            // Only the host's walk would reload the world: with other players the peers would play
            // on in the old one, so the switch is refused there.
            if (g_game && IsMultiplayerSession())
                LogError("Scenario switch to %s refused in a game of several players", c.text.c_str());
            else if (g_game)
                g_game->RequestScenarioSwitch(c.text.c_str(), c.when, c.value > 0.0f);
            return true;
        // which counts months of 30 days, 720 hours each: 3 gives 2160 hours. A which below 1
        // stands for twelve such months, 8640 hours.
        case 1: {
            // The reader refuses more months than hours can count; this keeps the product safe.
            const int hours = c.which >= 1 ? std::min(c.which, INT32_MAX / 720) * 720 : 8640;
            CGameDate duration;
            duration.SetFromHours(hours);
            auto event = MakeCommandEvent(_CVQEVT_CHANGE_MODIFIER_, Self());
            event->SetI32(kAt26, Truncate(c.value)).SetDate(kAt30, duration);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 3: {
            auto event = MakeCommandEvent(_CVQEVT_EXEC_SET_ANNEXATION_, Self());
            event->SetI32(kAt26, Index()).SetI32(kAt30, c.which).SetU8(kAt34, 1).SetU8(35, c.value > 0.0f ? 1 : 0);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        // When which names a country, value is a percentage of that country's province manpower
        // income: an income of 40 and a value of 50 give 20. Otherwise value is the amount itself.
        // Either way the men go to the executing country.
        case 4: {
            float amount = c.value;
            if (const CVQCountry* other = GetCountry(c.which))
                amount = other->GetProvinceManpowerIncome() * c.value / 100.0f;
            PostInt(Posting::kQueued, _CVQEVT_GAIN_MANPOWER_, Self(), RoundCommandValue(amount));
            return true;
        }
        // The leader is looked up first because the event must go to the country that has the
        // leader, which need not be the one executing the command.
        case 5:
        case 20:
        case 21: {
            const auto* leader = dynamic_cast<const CVQLeader*>(LookupIdentity({kIdTypeLeader, c.which}));
            if (!leader || !GetCountry(leader->m_countryId)) return true;
            const CVQID to = CountryID(leader->m_countryId);
            const CVQID id{kIdTypeLeader, c.which};
            if (c.type == 5) {
                auto event = MakeCommandEvent(_CVQEVT_ACTIVATE_LEADER_, to);
                event->SetID(Rec::kActivateUnit, g_nullID).SetID(Rec::kActivateLeader, id);
                Post(Posting::kAtOnce, std::move(event));
            } else if (c.type == 20) {
                auto event = MakeCommandEvent(153, to);
                event->SetID(kAt26, id);
                const CGameDate today = Today();
                Post(Posting::kDated, std::move(event), &today);
            } else if (c.where != 0) {
                // A where of 0 names no receiver, so nothing is posted for it.
                PostIdentityInt(Posting::kQueued, _CVQEVT_GIVE_LEADER_, to, id, c.where);
            }
            return true;
        }
        case 2: Alliance(c); return true;
        case 6: PostCountryEvent(_CVQEVT_CHANGE_TAG_, Self(), c.which); return true;
        case 7: PostRelation(c.which, c.value); return true;
        // value is the relation to reach, so the difference to the present one is sent: from -30
        // to 50 is a change of 80. The difference loses its fraction, so from 10.6 to 50 it is 39
        // and the relation ends at 49.6.
        case 8: {
            const float current = ClampRelation(m_country.GetRelation(c.which).relation);
            PostRelation(c.which, static_cast<float>(Truncate(c.value - current)));
            return true;
        }
        // The three types differ in the event type alone; the event goes to the province itself,
        // not to the country.
        case 9:
        case 10:
        case 19: {
            if (!IsProvinceIndex(c.which)) return true;
            const uint16_t type = c.type == 9    ? _CVQEVT_CHANGE_MANPOWER_PROVINCE_
                                  : c.type == 10 ? _CVQEVT_CHANGE_MINE_PROVINCE_
                                                 : _CVQEVT_CHANGE_PROVINCE_RRISK_;
            PostFloat(Posting::kQueued, type, ProvinceID(c.which), c.value);
            return true;
        }
        case 11: Trigger(c); return true;
        case 12: {
            auto event = MakeCommandEvent(_CVQEVT_ADD_VP_, Self());
            event->SetF32(kAt26, c.value).SetI32(kAt30, 5);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 14:
            if (IsProvinceIndex(c.which)) PostProvEvent(Posting::kQueued, _CVQEVT_SET_CAPITAL_, ProvinceID(c.which), c.which);
            return true;
        case 15: PostProvEvent(Posting::kAtOnce, _CVQEVT_ADD_CORE_, Self(), c.which); return true;
        case 16: PostProvEvent(Posting::kAtOnce, _CVQEVT_REMOVE_CORE_, Self(), c.which); return true;
        // Here which is the country and value the province. 18 changes control alone; 17 changes
        // control and then ownership, both at once and in that order.
        case 17:
        case 18:
            PostProvEvent(Posting::kAtOnce, _CVQEVT_PROVCHANGECONTROL_, CountryID(c.which), Truncate(c.value));
            if (c.type == 17)
                PostProvEvent(Posting::kAtOnce, _CVQEVT_PROVCHANGEOWNER_, CountryID(c.which), Truncate(c.value));
            return true;
        // 22 concerns a minister (identity type 9), the others a research team (type 10). The
        // event goes to the country the person works for, found by PersonCountry; a person without
        // a known country ends the command.
        case 22:
        case 23:
        case 24:
        case 25: {
            const uint16_t idType = c.type == 22 ? 9 : 10;
            const CVQID id{idType, c.which};
            const int owner = PersonCountry(id);
            if (!GetCountry(owner)) return true;
            if (c.type == 25) {
                if (c.where != 0) PostIdentityInt(Posting::kQueued, _CVQEVT_GIVE_TEAM_, CountryID(owner), id, c.where);
                return true;
            }
            auto event = MakeCommandEvent(c.type == 22 ? _CVQEVT_KILL_MINISTER_ : c.type == 23 ? _CVQEVT_SLEEP_TEAM_ : _CVQEVT_WAKE_TEAM_,
                              CountryID(owner));
            event->SetID(kAt26, id);
            // The minister's event runs at once, while the two team events wait in the queue.
            Post(c.type == 22 ? Posting::kAtOnce : Posting::kQueued, std::move(event));
            return true;
        }
        // Works on the event object directly and sends nothing, so each machine's walk must do it
        // for itself. An unknown event number changes nothing.
        case 26: {
            CVQGameEvent* target = FindGameEvent(c.which);
            if (target) target->sleeping = true;
            if (target && g_gameEventServer) g_gameEventServer->MarkEventDone(*target);
            return true;
        }
        // The executing country is the attacker and which the defender. It is processed on this
        // machine at once, without a broadcast, and the three war identities stay null.
        case 27: {
            auto event = MakeCommandEvent(_CVQEVT_REQ_SETUP_WAR_, kDiplomacyServer);
            event->SetID(Rec::kWarFirst, g_nullID).SetID(Rec::kWarSecond, g_nullID).SetID(Rec::kWarThird, g_nullID);
            event->SetI32(Rec::kWarAttacker, Index()).SetI32(Rec::kWarDefender, c.which).SetU8(Rec::kWarFlag, 1);
            Post(Posting::kLocalAtOnce, std::move(event));
            return true;
        }
        // Byte 34 is inverted: it is 1 when value is zero or less. Byte 36 is 1 when when is above
        // zero.
        case 29: {
            auto event = MakeCommandEvent(_CVQEVT_LIBERATE_VASSAL_, kDiplomacyServer);
            event->SetI32(Rec::kFirstCountry, c.which).SetI32(Rec::kSecondCountry, Index());
            event->SetU8(34, c.value <= 0.0f ? 1 : 0).SetU8(35, 1).SetU8(36, c.when > 0 ? 1 : 0);
            PostRequestNow(std::move(event));
            return true;
        }
        case 30:
            if (GetCountry(c.which)) BringIntoAlliesWars(Index(), c.which, false);
            return true;
        case 48: ChangeIdea(c); return true;
        case 49: AccessToAlliance(c); return true;
        // The record borrows the rename layout for its object and text, so a change to those
        // offsets affects this event too.
        case 32: {
            auto event = MakeCommandEvent(_CVQEVT_CHANGE_SONGS_, Self());
            event->SetID(Rec::kRenameObject, Self()).SetText(Rec::kRenameText, Rec::kRenameTextField, c.text);
            Post(Posting::kAtOnce, std::move(event));
            return true;
        }
        // The ten types share one event, with the position worked out from the type: 34 sends 0,
        // 36 sends 2 and 43 sends 9. Type 44 takes its number from value instead.
        case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: {
            auto event = MakeCommandEvent(_CVQEVT_CHANGE_MINISTER_, Self());
            event->SetI32(kAt26, c.type - 34).SetID(kAt30, CVQID(9, c.which)).SetU8(kAt38, 0);
            Post(Posting::kAtOnce, std::move(event));
            return true;
        }
        case 44: {
            auto event = MakeCommandEvent(_CVQEVT_ADD_MINISTER_, Self());
            event->SetI32(kAt26, Truncate(c.value)).SetID(kAt30, CVQID(9, c.which)).SetU8(kAt38, 0);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 50:
            if (GetCountry(c.which)) PostFloat(Posting::kQueued, _CVQEVT_BELLIGERENCE_, CountryID(c.which), c.value);
            return true;
        case 51: {
            auto event = MakeCommandEvent(_CVQEVT_PURGE_, Self());
            event->SetI32(kAt26, c.which).SetI32(kAt30, RoundCommandValue(c.value));
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 52: PostFloat(Posting::kQueued, _CVQEVT_DISSENT_, Self(), c.value); return true;
        case 53: PostInt(Posting::kQueued, _CVQEVT_REGIME_FALLS_, Self(), c.which); return true;
        // Four types map onto four consecutive events: 54 sends 347 and 57 sends 350. Both ranges
        // must stay in step; 59 to 62 do the same with 352 to 355 for research teams.
        case 54: case 55: case 56: case 57:
            PostIdentityInt(Posting::kQueued, static_cast<uint16_t>(347 + (c.type - 54)), Self(), {kIdTypeLeader, c.which},
                            RoundCommandValue(c.value));
            return true;
        case 58: {
            // Through a 64-bit integer: a negative value has no unsigned form of its own.
            const auto team = static_cast<uint32_t>(static_cast<int64_t>(c.value));
            auto event = MakeCommandEvent(351, Self());
            event->SetID(kAt26, CVQID(10, static_cast<int32_t>(team)));
            // The field holds 16 bytes, so at most 15 characters go in and one byte is left for
            // the terminator. The payload also carries the length used and the limit of 15: a text
            // of 20 characters is cut and sends 15 and 15.
            const size_t length = std::min<size_t>(c.text.size(), 15);
            event->SetText(kAt34, 16, std::string_view(c.text).substr(0, length));
            event->SetI32(kAt50, static_cast<int32_t>(length)).SetI32(kAt54, 15);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 59: case 60: case 61: case 62:
            PostIdentityInt(Posting::kQueued, static_cast<uint16_t>(352 + (c.type - 59)), Self(), {10, c.which},
                            RoundCommandValue(c.value));
            return true;
        case 63:
            PostIdentityInt(Posting::kQueued, _CVQEVT_SET_MINISTER_SKILL_, Self(), {9, c.which}, RoundCommandValue(c.value));
            return true;
        // A whichToken of 0 means that no which token was recorded; 0 is then sent in place of the
        // working field.
        case 65: PostInt(Posting::kQueued, _CVQEVT_CIVIL_WAR_, Self(), c.whichToken != 0 ? c.which : 0); return true;
        case 67: PostInt(Posting::kQueued, _CVQEVT_GAIN_TECH_, Self(), Truncate(c.value)); return true;
        // 67 and 68 send the same event, the first with the number from value and the second with
        // it from which, where -1 means nothing to send.
        case 68:
            if (c.which != -1) PostInt(Posting::kQueued, _CVQEVT_GAIN_TECH_, Self(), c.which);
            return true;
        case 69: PostGeneric(Posting::kQueued, _CVQEVT_RESEARCH_SABOTAGED_, Self()); return true;
        // when is a set of five bits, one for each cargo switch. A when of 5 has bits 0 and 2 set,
        // so events 336 and 339 carry 1 and the other three carry 0; switches that are off are
        // sent as well. The table swaps 338 and 339, so an event number cannot be computed from
        // its bit.
        case 80: {
            // A route from or to no province of the table makes no convoy.
            if (!IsProvinceIndex(c.which) || !IsProvinceIndex(Truncate(c.value))) return true;
            // The convoy itself is a request of the country's; its cargo switches follow.
            const CVQID convoy = NewDynamicId();
            // The identity is taken beforehand so that the switches below can name the convoy. The
            // creation must come first, because they refer to the convoy it makes.
            m_country.RequestCreateConvoy(convoy, c.which, Truncate(c.value), 0);
            static constexpr uint16_t kToggles[] = {336, 337, 339, 338, 340};
            for (int bit = 0; bit < 5; ++bit) {
                auto event = MakeCommandEvent(kToggles[bit], g_allServersID);
                event->SetID(Rec::kIdentityObject, convoy).SetI32(Rec::kIdentityValue, (c.when >> bit) & 1);
                Post(Posting::kRequest, std::move(event));
            }
            return true;
        }
        case 98: case 99:
            // Partisan activity counts in whole points.
            if (IsProvinceIndex(c.which)) {
                // 98 adds and 99 replaces. Both numbers lose their fraction before they are added:
                // 3.7 with a value of 2.5 becomes 3 + 2 = 5.
                float& activity = g_provinces[c.which].revoltRisk;
                activity = static_cast<float>((c.type == 98 ? Truncate(activity) : 0) + Truncate(c.value));
            }
            return true;
        // Takes effect for a computer country that has a king object; otherwise the cast or the
        // test fails and nothing happens.
        case 28:
            if (auto* computer = dynamic_cast<CVQAI*>(&m_country); computer && computer->king)
                computer->king->SetWarPreparation(c.which, 10000.0f);
            return true;
        case 33:
            if (g_player) g_player->CheckVictory(true, Truncate(c.value), m_event ? m_event->GetID() : g_nullID);
            return true;
        // Supplies and oil pass the province from where, while the resources below and money pass
        // -1.
        case 81: PostResource(_CVQEVT_SUPPLIES_, c.value, c.where); return true;
        case 82: PostResource(_CVQEVT_OIL_, c.value, c.where); return true;
        case 83: PostResource(_CVQEVT_ENERGY_, c.value, -1); return true;
        case 85: PostResource(_CVQEVT_METAL_, c.value, -1); return true;
        case 86: PostResource(_CVQEVT_RARE_MATERIALS_, c.value, -1); return true;
        case 84: PostFloat(Posting::kQueued, _CVQEVT_CONVOYPOOL_, Self(), c.value); return true;
        case 87: {
            auto event = MakeCommandEvent(_CVQEVT_PROVINCE_KEYPOINTS_, Self());
            event->SetI32(kAt26, c.which).SetI32(kAt30, RoundCommandValue(c.value));
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        // The table turns the type into a resource code by position: 88 gives -1, 90 gives 5 and
        // 97 gives 3. The ten codes are exactly the numbers from -4 to 5, the same range that type
        // 276 accepts in where.
        case 88: case 89: case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97: {
            static constexpr int kResource[] = {-1, -2, 5, -3, -4, 0, 1, 4, 2, 3};
            auto event = MakeCommandEvent(_CVQEVT_CHANGE_OFFMAP_PRODUCTION_, Self());
            event->SetI32(kAt26, kResource[c.type - 88]).SetI32(kAt30, -1).SetF32(kAt34, c.value);
            Post(Posting::kAtOnce, std::move(event));
            return true;
        }
        default: return false;
    }
}

// Asks the event server to run another event, now or after value days. An unknown event number is
// ignored.
void CWalk::Trigger(const CVQCommand& c) {
    CVQGameEvent* target = FindGameEvent(c.which);
    if (!target) return;
    const int days = Truncate(c.value);
    // The country named in the request is picked in order: the given controller in an execute
    // walk, then the target event's owner country if it has one, then the executing country. The
    // removal walk skips the first choice.
    CVQID checked = Self();
    if (m_walk == EWalk::kExecute && m_controller)
        checked = CountryID(m_controller->GetIndex());
    else if (target->ownerCountry != 0)
        checked = CountryID(target->ownerCountry);
    std::unique_ptr<CVQEvent> event =
        std::make_unique<CVQGameEventEvent>(_CVQEVT_EXECUTE_EVENT_, kEventCheckServer, target->GetID(), checked, VQRand());
    // value counts whole days: 3 makes the event due three days from today, and a fraction such as
    // 0.5 is cut to 0 and runs at once. The delayed mark and the due date go together; the
    // immediate form sets neither.
    if (days != 0) {
        event->SetDelayed(true);
        CGameDate due = Today();
        due.AddDays(days);
        Post(Posting::kDatedLocal, std::move(event), &due);
    } else {
        Post(Posting::kRequestAtOnce, std::move(event));
    }
}

// A country's alliance as its diplomacy gives it: null when it has none.
CVQAlliance* AllianceOf(const CVQCountry& country) { return country.alliance; }

// The addressee is the country whose alliance is being joined, and country is the one that comes
// in; swapping them would send the event to the newcomer.
void CWalk::JoinAlliance(int addressee, const CVQID& alliance, int country) {
    auto event = MakeCommandEvent(_CVQEVT_EXEC_JOIN_ALLIANCE_, CountryID(addressee));
    event->SetID(Rec::kAllianceID, alliance).SetI32(Rec::kAllianceSecond, country).SetU8(Rec::kAllianceFlag, 0);
    Post(Posting::kAtOnce, std::move(event));
}

// The identity and the leader are copied into the event before it runs. The event runs at once, so
// a caller must not count on the alliance object afterwards, and Alliance does not touch it again.
void CWalk::LeaveAlliance(int country, const CVQAlliance& alliance) {
    auto event = MakeCommandEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, CountryID(country));
    event->SetID(Rec::kAllianceID, alliance.GetID()).SetI32(Rec::kAllianceSecond, alliance.GetLeader());
    event->SetU8(Rec::kAllianceFlag, 0);
    Post(Posting::kAtOnce, std::move(event));
}

// The executing country A and country which B end up in one alliance. Each event runs at once,
// so every step sees the one before.
void CWalk::Alliance(const CVQCommand& c) {
    CVQCountry* other = GetCountry(c.which);
    if (!other) return;
    const int a = Index();
    const int b = c.which;
    CVQAlliance* ours = AllianceOf(m_country);
    CVQAlliance* theirs = AllianceOf(*other);
    if (ours && theirs) {
        // Nothing changes when both are already in one alliance, or when B is the sole member of
        // its own.
        if (ours == theirs || theirs->GetMemberCount() == 1) return;
        // A moves over to B when B leads the axis or the allies; in the other cases B leaves and
        // joins A, even if B leads an alliance of another name.
        const bool bLeads = theirs->GetLeader() == b && g_global &&
                            (theirs == g_global->axis || theirs == g_global->allies);
        if (bLeads) {
            // Leaving comes before joining, so the country is never asked to be in two alliances.
            // In each branch the first argument of BringIntoAlliesWars is the newcomer and the
            // second the country it joined.
            LeaveAlliance(a, *ours);
            JoinAlliance(b, theirs->GetID(), a);
            BringIntoAlliesWars(a, b, true);
        } else {
            LeaveAlliance(b, *theirs);
            JoinAlliance(a, ours->GetID(), b);
            BringIntoAlliesWars(b, a, true);
        }
    } else if (ours) {
        JoinAlliance(a, ours->GetID(), b);
        BringIntoAlliesWars(b, a, true);
    } else if (theirs) {
        JoinAlliance(b, theirs->GetID(), a);
        BringIntoAlliesWars(a, b, true);
    } else {
        // Neither has an alliance, so A founds one and B joins it by the identity taken here. The
        // creation runs at once and must come before the join. The payload has no padding, so the
        // date after the byte at 42 starts at the odd offset 43.
        const CVQID founded = NewDynamicId();
        auto event = MakeCommandEvent(_CVQEVT_CREATE_ALLIANCE_, Self());
        event->SetID(kAt30, founded).SetI32(kAt38, a).SetU8(kAt42, 0).SetDate(43, Today()).SetU8(59, 0).SetI32(60, 0);
        Post(Posting::kAtOnce, std::move(event));
        JoinAlliance(a, founded, b);
        BringIntoAlliesWars(b, a, true);
    }
}

void CWalk::AccessToAlliance(const CVQCommand& c) {
    if (!g_global) return;
    // The names compare exactly: "Allies" names no alliance.
    const CVQAlliance* alliance = c.text == "allies"      ? g_global->allies
                                  : c.text == "axis"      ? g_global->axis
                                  : c.text == "comintern" ? g_global->comintern
                                                          : nullptr;
    if (!alliance) return;
    // One access event goes out for each existing country that is a member at this moment;
    // countries that join later are not covered.
    for (int i = 0; i < kCountryCount; ++i)
        if (g_countries[i] && alliance->IsMember(i)) PostInt(Posting::kQueued, _CVQEVT_ACCESS_, Self(), i);
}

void CWalk::ChangeIdea(const CVQCommand& c) {
    const CMinisterPersonality* idea = FindPersonalityByName(g_ideas, c.text.c_str());
    if (!idea) return;
    // A negative value stands for the executing country, otherwise value is a country index: -1
    // means itself and 12 means country 12. The cut comes first, so -0.5 counts as country 0.
    const int target = Truncate(c.value) < 0 ? Index() : Truncate(c.value);
    if (!GetCountry(target)) return;
    auto event = MakeCommandEvent(_CVQEVT_CHANGE_IDEA_, CountryID(target));
    // The text field takes 128 bytes from offset 26, which is why the position follows at 154 and
    // the last byte at 158.
    event->SetText(kAt26, 128, idea->personalityString).SetI32(154, idea->position).SetU8(158, 0);
    Post(Posting::kAtOnce, std::move(event));
}

void CWalk::EndTrades(const CVQCommand& c) {
    if (!GetCountry(c.which) || !GetCountry(c.where) || !g_global) return;
    // Matching treaties are gathered first and the events posted afterwards, so nothing can change
    // the treaty list while it is being walked.
    std::vector<CVQID> ended;
    g_global->treaties.ForEachDo([&](const CVQTreaty* treaty) {
        if (!treaty || treaty->m_type != CVQTreaty::kTrade) return;
        // A treaty does not say which side the script named first, so both orders of the pair
        // count.
        if ((treaty->m_country1 == c.which && treaty->m_country2 == c.where) ||
            (treaty->m_country1 == c.where && treaty->m_country2 == c.which))
            ended.push_back(treaty->GetID());
    });
    for (const CVQID& treaty : ended) PostDiplomatic(CountryID(c.where), 22, c.which, c.where, 0, treaty);
}

// ---- Types 100 to 298 ------------------------------------------------------------------------------

bool CWalk::ExecuteModifier(CVQCommand& c) {
    // The two table-driven ranges, 109 to 142 and 172 to 220 without 188, are taken out first; the
    // switch below deals with single types and short runs.
    const int type = c.type;
    if (const int statistic = DivisionStatisticIndex(type); statistic >= 0) {
        // Division statistics do not pass through Post, so the walk's mode has to be turned into
        // the right function here: local delivery, negated amount or plain amount.
        if (m_walk == EWalk::kLocal)
            ApplyDivisionValueUpdateLocally(c, statistic, &m_country);
        else if (Removing())
            PostDivisionValueUpdateReversed(&m_country, c, statistic);
        else
            PostDivisionValueUpdate(&m_country, c, statistic);
        return true;
    }
    if (const int row = UnitModifierIndex(type); row >= 0) {
        // Unit types outside the table post nothing.
        if (c.which < 0 || c.which > (c.brigade ? 50 : 30)) return true;
        // The row tells the receiver which modifier to change and which tells the unit type: type
        // 190 sends row 17. The amount is negated on removal, so executing and then removing
        // cancel out.
        auto event = MakeCommandEvent(_CVQEVT_UNIT_MODIFIER_, Self());
        event->SetF32(kAt26, Signed(c.value)).SetI32(kAt30, c.which).SetI32(kAt34, row);
        Post(Posting::kAtOnce, std::move(event));
        return true;
    }
    switch (type) {
        case 100: PostResource(_CVQEVT_MONEY_, c.value, -1); return true;
        case 101: {
            auto event = MakeCommandEvent(_CVQEVT_PEACE_, Self());
            event->SetI32(kAt26, c.which).SetU8(kAt30, c.value > 0.0f ? 1 : 0);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 102: {
            // which is used as an index into the relations of the other countries below, so it
            // must be checked before the loop.
            if (c.which < 0 || c.which >= kCountryCount) return true;
            for (int i = 0; i < kCountryCount; ++i) {
                const CVQCountry* other = g_countries[i];
                // A peace event is queued for each country at war with which; all of them go to
                // which and carry the other side's index.
                if (!other || !other->GetRelation(c.which).war) continue;
                auto event = MakeCommandEvent(_CVQEVT_PEACE_, CountryID(c.which));
                event->SetI32(kAt26, i).SetU8(kAt30, 1);
                Post(Posting::kQueued, std::move(event));
            }
            return true;
        }
        case 104: PostInt(Posting::kQueued, _CVQEVT_ACCESS_, Self(), c.which); return true;
        case 105:
        case 106:
            if (GetCountry(c.which))
                PostDiplomatic(CountryID(c.which), type == 105 ? 16 : 7, Index(), c.which, type == 105 ? 0 : 1, g_nullID);
            return true;
        case 143: {
            auto event = MakeCommandEvent(_CVQEVT_NEW_UNIT_MODEL_, Self());
            event->SetI32(kAt26, Truncate(c.value)).SetI32(kAt30, c.which).SetU8(kAt34, c.brigade);
            Post(Posting::kAtOnce, std::move(event));
            return true;
        }
        // Both types use one event and differ in the byte at 30, 1 for 144 and 0 for 145. The byte
        // right after it tells brigade types from division types, whose numbers overlap.
        case 144:
        case 145: {
            auto event = MakeCommandEvent(_CVQEVT_ACTIVATE_UNIT_TYPE_, Self());
            event->SetI32(kAt26, c.which).SetU8(kAt30, type == 144 ? 1 : 0).SetU8(31, c.brigade);
            Post(Posting::kAtOnce, std::move(event));
            return true;
        }
        case 146: PostGeneric(Posting::kQueued, _CVQEVT_ALLOW_DIG_IN_, Self()); return true;
        case 147: PostInt(Posting::kAtOnce, _CVQEVT_ALLOW_BUILDING_, Self(), c.which); return true;
        // Amounts that add up go through Signed: 5 is posted as 5 when executed and as -5 when
        // taken back.
        case 148: PostIntFloat(Posting::kAtOnce, _CVQEVT_BUILDING_EFF_MOD_, Self(), c.which, Signed(c.value)); return true;
        case 149: PostIntFloat(Posting::kAtOnce, _CVQEVT_BUILDING_PROD_MOD_, Self(), c.which, Signed(c.value)); return true;
        case 150: PostIntFloat(Posting::kAtOnce, _CVQEVT_CONVOY_PROD_MOD_, Self(), c.which, Signed(c.value)); return true;
        case 151: PostIntFloat(Posting::kAtOnce, _CVQEVT_MANPOWER_MOD_, Self(), c.which, Signed(c.value)); return true;
        case 152:
        case 153: PostInt(Posting::kQueued, type == 152 ? _CVQEVT_NUCLEAR_CARRIER_ : _CVQEVT_MISSILE_CARRIER_, Self(), c.which); return true;
        case 154: PostInt(Posting::kQueued, _CVQEVT_MAX_REACTOR_SIZE_, Self(), RoundCommandValue(c.value)); return true;
        // value is given in percent and sent as a fraction: 25 becomes 0.25, or -0.25 on removal.
        case 155: PostFloat(Posting::kQueued, _CVQEVT_NUKE_DAMAGE_, Self(), Signed(c.value * 0.01f)); return true;
        case 156: PostGeneric(Posting::kQueued, _CVQEVT_ABOMB_ALLOWED_, Self()); return true;
        case 157: PostFloat(Posting::kQueued, _CVQEVT_MINISUB_BONUS_, Self(), c.value); return true;
        // The event follows from the type, 158 to 160 giving 392 to 394. Here the amount comes
        // first and which second, unlike types 148 to 151.
        case 158: case 159: case 160:
            PostFloatInt(Posting::kAtOnce, static_cast<uint16_t>(392 + (type - 158)), Self(), Signed(c.value), c.which);
            return true;
        case 161: PostFloat(Posting::kAtOnce, _CVQEVT_AA_BATTERIES_, Self(), Signed(c.value)); return true;
        case 162: PostFloatInt(Posting::kAtOnce, _CVQEVT_INDUSTRIAL_MULTIPLIER_, Self(), c.value, c.which); return true;
        case 163: PostFloatInt(Posting::kAtOnce, _CVQEVT_INDUSTRIAL_MODIFIER_, Self(), Signed(c.value), c.which); return true;
        // One event serves all four types and the difference travels as an index from 0 to 3: 166
        // sends 2.
        case 164: case 165: case 166: case 167:
            PostFloatInt(Posting::kAtOnce, _CVQEVT_EFFICIENCY_MODIFIER_, Self(), Signed(c.value), type - 164);
            return true;
        case 168: PostFloat(Posting::kQueued, _CVQEVT_HQ_SUPPLY_EFF_, Self(), Signed(c.value)); return true;
        case 169: PostFloat(Posting::kQueued, _CVQEVT_HQ_COMBAT_EVENT_CHANCE_, Self(), Signed(c.value)); return true;
        case 170: PostInt(Posting::kAtOnce, _CVQEVT_CARRIER_LEVEL_, Self(), Truncate(c.value)); return true;
        case 171: PostGeneric(Posting::kAtOnce, _CVQEVT_DOUBLE_NUKE_PROD_, Self()); return true;
        // The removal walk sends event 404 in place of the deactivation, with the same which; this
        // reversal needs another event because there is no amount to negate.
        case 221: PostInt(Posting::kAtOnce, Removing() ? 404 : _CVQEVT_DEACTIVATE_TECH_, Self(), c.which); return true;
        // Works on the country directly and sends no event; text holds the file's name.
        case 222: m_country.ReadAIFile(c.text.c_str(), false); return true;
        case 224: {
            auto event = MakeCommandEvent(_CVQEVT_ADD_BUILDING_, Self());
            event->SetI32(kAt26, c.which).SetF32(kAt30, c.value).SetI32(kAt34, c.where);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        // Another run of consecutive events: 231 sends 120, 233 sends 122 and 237 sends 126.
        case 231: case 232: case 233: case 234: case 235: case 236: case 237:
            PostFloat(Posting::kQueued, static_cast<uint16_t>(120 + (type - 231)), Self(), Signed(c.value));
            return true;
        case 238: PostInt(Posting::kQueued, _CVQEVT_ENABLE_TASK_, Self(), c.which); return true;
        // 239 shifts the slider from where it stands, so position 5 with a value of -2 gives 3.
        // 240 sets it, and since the script counts positions from 1 and the slider from 0, a value
        // of 4 gives 3. Sliders are numbered 0 to 6.
        case 239:
        case 240: {
            if (c.which < 0 || c.which > 6) return true;
            const int position = type == 239
                                     ? Truncate(static_cast<float>(PolicySlider(m_country, c.which)) + c.value)
                                     : RoundCommandValue(c.value - 1.0f);
            PostPolicy(c.which, position);
            return true;
        }
        case 241:
            if (c.which < 0 || c.which > 6) return true;
            // The host's own load already asked for it: a client's second request would move the
            // slider and charge its dissent again.
            if (m_walk == EWalk::kLocal && IsNetworkClient()) return true;
            RequestChangePolicy(c.which, Truncate(static_cast<float>(PolicySlider(m_country, c.which)) + c.value));
            return true;
        case 244:
            if (m_country.alliance) LeaveAlliance(Index(), *m_country.alliance);
            return true;
        case 245: PostCountryEvent(_CVQEVT_END_PUPPET_, Self(), 0); return true;
        case 246: PostCountryEvent(_CVQEVT_END_MASTERY_, Self(), c.which); return true;
        case 247: {
            auto event = MakeCommandEvent(_CVQEVT_REQ_REVOKE_MILITARY_ACCESS_, kDiplomacyServer);
            event->SetI32(Rec::kFirstCountry, Index()).SetI32(Rec::kSecondCountry, c.which);
            PostRequestNow(std::move(event));
            return true;
        }
        case 242:
        case 243: Research(c); return true;
        case 248: {
            if (!GetCountry(c.which) || !GetCountry(c.where)) return true;
            auto event = MakeCommandEvent(_CVQEVT_EXEC_GUARANTEE_, CountryID(c.where));
            event->SetI32(kAt26, c.where).SetI32(kAt30, c.which).SetU8(kAt34, 1).SetU8(35, 0).SetU8(36, 0);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        // Goes to which and carries where in the payload, while 248 goes to where and carries both
        // countries.
        case 249: {
            if (!GetCountry(c.which) || !GetCountry(c.where)) return true;
            auto event = MakeCommandEvent(_CVQEVT_BREAK_GUARANTEE_, CountryID(c.which));
            event->SetI32(kAt26, c.where).SetU8(kAt30, 1);
            Post(Posting::kQueued, std::move(event));
            return true;
        }
        case 250: PostGeneric(Posting::kQueued, 442, Self()); return true;
        case 251:
        case 252:
            if (GetCountry(c.which)) PostInt(Posting::kQueued, static_cast<uint16_t>(type == 251 ? 443 : 444), CountryID(c.which), Truncate(c.value));
            return true;
        case 253: PostFloat(Posting::kQueued, 445, Self(), Signed(c.value)); return true;
        // 254 passes a fresh identity in the treaty field and 255 the null one. Both go to the
        // country in where, with which as the acting side.
        case 254:
        case 255:
            if (!GetCountry(c.which) || !GetCountry(c.where)) return true;
            PostDiplomatic(CountryID(c.where), type == 254 ? 19 : 20, c.which, c.where, 0,
                           type == 254 ? NewDynamicId() : g_nullID);
            return true;
        case 256: EndTrades(c); return true;
        case 259: {
            // A share of a day's production of oil, energy, metal or rare materials, or of what
            // the industry would make of money or supplies.
            static constexpr uint16_t kResourceEvent[] = {_CVQEVT_OIL_, _CVQEVT_ENERGY_, _CVQEVT_METAL_, _CVQEVT_RARE_MATERIALS_};
            const float share = c.value / 100.0f;
            const float industry = static_cast<float>(m_country.ic);
            if (c.which >= 0 && c.which <= 3) {
                PostFloatInt(Posting::kQueued, kResourceEvent[c.which], Self(), share * m_country.resProduction[c.which], -1);
            } else if (c.which == 4) {
                // Follows the pattern of supplies below without the two percentage bonuses:
                // industry times share times the money figure of the economy table, scaled by the
                // country's policy.
                const float amount = industry * share * MiscEconomy(3) * m_country.GetPolicyMoneyFactor();
                PostFloatInt(Posting::kQueued, _CVQEVT_MONEY_, Self(), amount, -1);
            } else if (c.which == 5) {
                // The summed modifiers are fractions while supply_modifier is in percent, hence
                // its 0.01. With industry 100, a value of 50, a table figure of 1, modifiers of
                // 0.1 and supply_modifier 10 the amount is 1.1 * 100 * 0.5 * 1 * 1.1 = 60.5.
                const float factor = 1.0f + SumCountryModifiers(Index(), kModProductionCategory, 2);
                const float amount = factor * industry * share * MiscEconomy(1) * (1.0f + m_country.supply_modifier * 0.01f);
                PostFloatInt(Posting::kQueued, _CVQEVT_SUPPLIES_, Self(), amount, -1);
            }
            return true;
        }
        // The sign is applied before the fraction is cut. Since the cut goes towards zero it is
        // the same both ways: 2.7 adds 2 and later takes back 2.
        case 260: PostInt(Posting::kAtOnce, _CVQEVT_EXTRA_TC_, Self(), Truncate(Signed(c.value))); return true;
        case 261: case 262: case 263: case 264: case 265: case 266: case 267:
        case 269: case 275: {
            // Indexed by the type less 261, so 263 sends 429; 269 and 275 lie outside the run and
            // have events of their own.
            static constexpr uint16_t kEvent[] = {427, 428, 429, 430, 431, 432, 433};
            const uint16_t event = type == 269   ? static_cast<uint16_t>(_CVQEVT_RESEARCH_MOD_)
                                   : type == 275 ? static_cast<uint16_t>(_CVQEVT_RADAR_EFF_)
                                                 : kEvent[type - 261];
            const bool added = type != 265;  // the amphibious maximum is set, not added
            PostFloat(Posting::kAtOnce, event, Self(), added ? Signed(c.value) : c.value);
            return true;
        }
        case 268: {
            const float model = m_walk == EWalk::kLocal ? c.value : static_cast<float>(Truncate(c.value));
            PostIntFloat(Posting::kAtOnce, c.brigade ? _CVQEVT_SCRAP_BRIGADE_MODEL_ : _CVQEVT_SCRAP_DIVISION_MODEL_, Self(),
                         c.which, model);
            return true;
        }
        case 271: PostGeneric(Posting::kAtOnce, _CVQEVT_GAS_ATTACK_, Self()); return true;
        case 272: PostGeneric(Posting::kAtOnce, _CVQEVT_GAS_PROTECTION_, Self()); return true;
        case 273: PostInt(Posting::kAtOnce, _CVQEVT_ACTIVATE_TECH_, Self(), c.which); return true;
        case 274: PostIntFloat(Posting::kAtOnce, _CVQEVT_TASK_EFFICIENCY_, Self(), c.which, Signed(c.value)); return true;
        // Province 0 is refused here, although IsProvinceIndex accepts it. where holds the
        // resource code, and which holds the province.
        case 276: {
            if (c.which <= 0 || !IsProvinceIndex(c.which) || c.where < -4 || c.where > 5) return true;
            auto event = MakeCommandEvent(_CVQEVT_ADD_PROV_RESOURCE_, Self());
            event->SetI32(kAt26, c.where).SetI32(kAt30, c.which).SetF32(kAt34, c.value);
            Post(Posting::kAtOnce, std::move(event));
            return true;
        }
        case 277: PostIntFloat(Posting::kAtOnce, _CVQEVT_MAX_POSITIONING_, Self(), c.which, Signed(c.value)); return true;
        case 278: PostIntFloat(Posting::kAtOnce, _CVQEVT_MIN_POSITIONING_, Self(), c.which, Signed(c.value)); return true;
        // Starting a pattern runs at once while adding to it is queued, so a pattern started
        // earlier in the walk is in place before its additions are processed.
        case 279:
        case 280:
            if (IsProvinceIndex(c.where))
                PostWeatherPattern(type == 279 ? _CVQEVT_START_PATTERN_ : _CVQEVT_ADD_TO_PATTERN_,
                                   type == 279 ? Posting::kAtOnce : Posting::kQueued, c, c.where, c.when);
            return true;
        // Ending a pattern names no province in the payload, so -1 stands there, and the parameter
        // is the fixed number 7 in place of when.
        case 281:
            if (IsProvinceIndex(c.where)) PostWeatherPattern(_CVQEVT_END_PATTERN_, Posting::kQueued, c, -1, 7);
            return true;
        case 282:
            if (IsProvinceIndex(c.which))
                PostIntFloat(Posting::kQueued, _CVQEVT_SET_GROUND_, ProvinceID(c.which), c.which,
                             static_cast<float>(Truncate(c.value)));
            return true;
        default: return false;
    }
}

// 242 starts research of a technology; 243 puts the country's project of it first.
void CWalk::Research(const CVQCommand& c) {
    const CIdentity* found = LookupIdentity({kIdTypeTechnology, c.which});
    if (!found) return;
    // which may name a whole technology or one component of it. Projects belong to the whole, so a
    // component is first traced to its application; comparing its own identity would find no
    // project.
    const auto* component = dynamic_cast<const CTechnologyComponent*>(found);
    const CVQID application = component ? component->application : found->GetID();
    if (c.type == 242) {
        auto event = MakeCommandEvent(_CVQEVT_START_PROJECT_, CVQID(kIdTypeServer, kServerProduction));
        event->SetID(Rec::kProjectCountry, Self()).SetID(Rec::kProjectApplication, application);
        event->SetID(Rec::kProjectTeam, g_nullID);
        PostRequestNow(std::move(event));
        return;
    }
    // The first project of that application is put first and the search ends. If the country has
    // none, nothing is sent.
    for (const auto& project : m_country.application) {
        if (!project || !project->application || project->application->GetID() != application) continue;
        auto event = MakeCommandEvent(_CVQEVT_PRIO_PROJECT_, CVQID(kIdTypeServer, kServerProduction));
        event->SetID(kAt26, Self()).SetID(kAt34, project->GetID());
        PostRequestNow(std::move(event));
        return;
    }
}

// ---- Units and divisions ---------------------------------------------------------------------------

CDivision* FindDivisionObject(const CVQID& id) { return dynamic_cast<CDivision*>(LookupDynamicObject(id)); }

// Kinds by the share forms' which: -1 land, -2 naval, -3 air.
int KindOfShareWhich(int which) {
    // The 0 for other numbers makes HandOverUnits stop before it gathers units.
    return which == -1 ? kUnitLand : which == -2 ? kUnitNaval : which == -3 ? kUnitAir : 0;
}

// The two bytes tell the callers' cases apart: 1 and 0 go with a deletion, 0 and 1 with a change
// of allegiance.
void CWalk::PostUnitEvent(uint16_t type, const CVQID& to, const CVQID& unit, uint8_t first, uint8_t second) {
    auto event = MakeCommandEvent(type, to);
    event->SetID(Rec::kUnitObject, unit).SetU8(Rec::kUnitFirst, first).SetU8(Rec::kUnitSecond, second);
    Post(Posting::kAtOnce, std::move(event));
}

// switch_allegiance (107) and delete_unit (108).
void CWalk::HandOverUnits(CVQCommand& c) {
    // There are two forms. With when at zero or below, which and value are the identity of one
    // unit; with when above zero, it is the percentage of the country's units of one kind to take,
    // chosen at random.
    const bool deleting = c.type == 108;
    if (c.when <= 0) {
        // Caught before the cast to 16 bits, which would turn -4 into the identity type 65532.
        if (c.which == -4) return;
        CVQUnit* unit = CVQUnit::Find({static_cast<uint16_t>(c.which), Truncate(c.value)});
        // The execute walk leaves out units already marked as deleted; the removal walk does not
        // make that test.
        if (!unit || (!Removing() && unit->m_deleted)) return;
        if (deleting) {
            PostUnitEvent(_CVQEVT_UNITDELETE_, CountryID(unit->m_owner), unit->GetID(), 1, 0);
        } else if (GetCountry(c.where)) {
            PostUnitEvent(_CVQEVT_SWITCH_ALLEGIANCE_, CountryID(c.where), unit->GetID(), 0, 1);
        }
        return;
    }
    // The kind is read from the parsed which, since the working copy may have been changed since
    // reading.
    c.which = c.parsedWhich;
    if (!deleting && !GetCountry(c.where)) {
        // The missing country is reported when executing and passed over silently on removal; both
        // stop here.
        if (!Removing()) ShowCriticalError("Invalid country");
        return;
    }
    const int share = deleting ? c.when : std::min(c.when, 100);
    const int kind = KindOfShareWhich(c.which);
    if (kind == 0) return;
    // The units are gathered before anything is posted, because each event below runs at once and
    // could change the country's list while it is being walked. A unit counts if it is of the kind
    // asked for and under this country's control.
    std::vector<CVQUnit*> units;
    m_country.GetUnitList().ForEachDo([&](CVQUnit* unit) {
        if (unit && unit->m_kind == kind && unit->GetControllingCountryId() == Index()) units.push_back(unit);
    });
    // More than every unit takes every unit; the count never leaves an int.
    const float wanted = static_cast<float>(share) / 100.0f * static_cast<float>(units.size());
    // The count is rounded down: 50 percent of 7 units is 3, and 40 percent of 2 units is none.
    int count = wanted >= static_cast<float>(units.size()) ? static_cast<int>(units.size()) : static_cast<int>(wanted);
    while (count > 0 && !units.empty()) {
        // Each unit drawn is taken out of the list, so none is picked twice. The loop condition
        // keeps the list from being empty here, which the remainder needs.
        const size_t drawn = static_cast<size_t>(VQRand()) % units.size();
        CVQUnit* unit = units[drawn];
        if (deleting)
            PostUnitEvent(_CVQEVT_UNITDELETE_, CountryID(unit->m_owner), unit->GetID(), 1, 0);
        else
            PostUnitEvent(_CVQEVT_SWITCH_ALLEGIANCE_, CountryID(c.where), unit->GetID(), 0, 1);
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(drawn));
        --count;
    }
}

// The caller supplies the identity, so it can find the corps afterwards. The event runs at once,
// and what is neither land nor naval is made as an air unit.
void CWalk::CreateCorps(int kind, const CVQID& id, int province, const CVQID& leader, const std::string& name,
                        int owner) {
    const uint16_t type = kind == kUnitLand ? _CVQEVT_CREATE_ARMY_ : kind == kUnitNaval ? _CVQEVT_CREATE_FLEET_ : _CVQEVT_CREATE_AIR_;
    auto event = MakeCommandEvent(type, CountryID(owner));
    event->SetID(Rec::kBuildUnit, id).SetI32(Rec::kBuildProvince, province).SetID(Rec::kBuildLeader, leader);
    event->SetText(Rec::kBuildName, Rec::kBuildNameField, name);
    Post(Posting::kAtOnce, std::move(event));
}

void CWalk::AddDivisionToUnit(int owner, const CVQID& unit, const CVQID& division) {
    auto event = MakeCommandEvent(_CVQEVT_ADD_DIVISION_, CountryID(owner));
    event->SetID(Rec::kAddDivisionUnit, unit)
        .SetID(Rec::kAddDivisionDivision, division)
        .SetI32(Rec::kAddDivisionDays, -1);
    Post(Posting::kAtOnce, std::move(event));
}

// A division fits a unit of its own kind; a division of no kind fits any.
bool Fits(const CDivision& division, const CVQUnit& unit) {
    const int kind = division.GetKind();
    return kind == 0 || kind == unit.m_kind;
}

// Creates a division and, if the walk's last corps exists and suits it, puts it in there. Here
// value is the division type, where the brigade type and when the model.
void CWalk::AddDivision(const CVQCommand& c) {
    CVQUnit* unit = m_lastCorps == g_nullID ? nullptr : CVQUnit::Find(m_lastCorps);
    const CVQID id = NewDynamicId();
    const int type = Truncate(c.value);
    // A where of zero or less means no brigade. when works differently: 0 is a real model number,
    // and a negative when asks for the country's best model.
    const int brigade = c.where > 0 ? c.where : 0;
    const int model = c.when >= 0 ? c.when : m_country.GetBestDivisionModel(type);
    auto event = MakeCommandEvent(_CVQEVT_CREATE_DIVISION_, Self());
    event->SetID(kAt26, id).SetU8(kAt34, static_cast<uint8_t>(type)).SetU8(35, static_cast<uint8_t>(brigade));
    event->SetU8(36, static_cast<uint8_t>(model)).SetText(37, 65, c.text);
    Post(Posting::kAtOnce, std::move(event));
    // The creation has already run, so the division can be looked up; if it was not made, the
    // lookup fails and nothing is attached.
    const CDivision* division = FindDivisionObject(id);
    if (division && unit && Fits(*division, *unit)) AddDivisionToUnit(Index(), unit->GetID(), id);
}

// A division of the best model ordered into production at the capital, when the country has the
// men for it.
void CWalk::BuildDivision(const CVQCommand& c) {
    // Here which is the division type and value the brigade type, with a negative value standing
    // for none. AddDivision takes the division type from value instead.
    const int type = c.which;
    const int model = m_country.GetBestDivisionModel(type);
    const int brigade = c.value >= 0.0f ? RoundCommandValue(c.value) : 0;
    const int brigadeModel = c.value >= 0.0f ? m_country.GetBestBrigadeModel(brigade) : 0;
    const int days = m_country.GetDivisionBuildTime(type, model, 1);
    // Only the first of the five brigade places is filled; the rest keep their default values.
    const std::array<CVQCountry::SBrigadeChoice, 5> brigades = {{{brigade, brigadeModel}}};
    const float cost = m_country.GetDivisionOrderDailyCost(type, model, brigades);
    const float men = m_country.GetDivisionManpower(type, model, brigade, brigadeModel);
    // Checked before the identity is taken, so a refused order leaves no unused identity behind.
    if (m_country.manpower < men) return;
    const CVQID item = NewDynamicId();
    const std::string name = CVQUnitServer::MakeUnitName(&m_country, type);
    // Called on the country directly instead of through an event. The build time is at least one
    // day and the daily cost is rounded to a whole number.
    m_country.StartScriptedDevelopment(type, brigade, m_country.GetCapitalProvince(), name.c_str(), model, brigadeModel,
                                       std::max(1, days), static_cast<float>(RoundCommandValue(cost)), men, item);
}

void CWalk::AddCorps(const CVQCommand& c) {
    // Replaces the corps remembered so far, so AddDivision commands that follow put their
    // divisions in this one.
    m_lastCorps = NewDynamicId();
    const CVQID leader = c.when > 0 ? CVQID(kIdTypeLeader, c.when) : g_nullID;
    // The comparison is exact: 0 is land, 1 is naval, and any other value, even 0.5, is air. A
    // when of zero or less makes the corps without a leader.
    const int kind = c.value == 0.0f ? kUnitLand : c.value == 1.0f ? kUnitNaval : kUnitAir;
    CreateCorps(kind, m_lastCorps, c.where, leader, c.text, Index());
}

// Brings a waiting division into play: finds or makes a corps for it, adds it there, then
// activates it. which and value are the division's identity, and the events go to its own country,
// not to the executing one.
void CWalk::ActivateDivision(const CVQCommand& c) {
    const CVQID id{static_cast<uint16_t>(c.which), Truncate(c.value)};
    CDivision* division = FindDivisionObject(id);
    const CVQCountry* owner = division ? GetCountry(division->m_country) : nullptr;
    if (!owner) return;
    // A province held by an enemy is dropped for this run only: the list may belong to a
    // technology and run again later.
    int where = c.where;
    // A when of 1 or more keeps the province even if its owner is at war with the division's
    // country.
    if (IsProvinceIndex(where) && c.when < 1) {
        const int provinceOwner = g_provinces[where].GetOwnerId();
        if (GetCountry(provinceOwner) && owner->IsAtWarWith(provinceOwner)) where = 0;
    }
    CVQUnit* unit = m_lastCorps == g_nullID ? nullptr : CVQUnit::Find(m_lastCorps);
    // Without a province, a corps is made only into a known last corps; province 0 or less never
    // gets a new one.
    if (where > 0 || unit) {
        const int kind = division->GetKind();
        // A new corps is needed when there is none, when the last one stands in another province
        // or is of another kind, or when it is an air group already at its limit. With a limit of
        // 4, the fifth air division gets a new group.
        const bool needed = !unit || (where > 0 && unit->GetLocation() != where) ||
                            unit->m_kind != kind ||
                            (unit->m_kind == kUnitAir && g_global &&
                             unit->GetDivisionCount() >= g_global->maxAirGroupDivisions);
        if (needed && where > 0) {
            m_lastCorps = NewDynamicId();
            CreateCorps(kind == kUnitNaval ? kUnitNaval : kind == kUnitLand ? kUnitLand : kUnitAir, m_lastCorps, where,
                        g_nullID, "", division->m_country);
        }
        // Attaches the division when the last corps will do or a new one was just made. If a new
        // one is needed but there is no province for it, the division is activated without being
        // added to a corps.
        if (!needed || where > 0) {
            // Looked up again because the block above may have replaced the last corps, which
            // leaves the earlier pointer on the old one.
            const CVQUnit* corps = CVQUnit::Find(m_lastCorps);
            if (corps && !Fits(*division, *corps)) return;
            AddDivisionToUnit(division->m_country, m_lastCorps, id);
        }
    }
    // Sent last, so the attachment has been processed before the activation. where is 0 here if
    // the province was dropped above.
    auto event = MakeCommandEvent(_CVQEVT_ACTIVATE_DIVISION_, id);
    event->SetI32(kAt26, where);
    Post(Posting::kAtOnce, std::move(event));
}

// ---- Divisions and direct changes --------------------------------------------------------------------

CFlags* CWalk::LocalFlags() {
    // Creates the preferences if the country has none, so that a flag set for it has a place to
    // live.
    if (!m_country.ai) m_country.ai = std::make_unique<CVQPreferences>();
    return &m_country.ai->localFlags;
}

// 291 and 294 set a flag, 293 and 296 clear it to 0, and 292 and 295 add to it. A missing value
// counts as 1: setting with 0 gives 1, adding with 0 adds 1, and adding -2 takes 2 away.
void CWalk::SetFlag(CFlags* flags, const CVQCommand& c) {
    if (!flags) return;
    const char* name = c.text.c_str();
    switch (c.type) {
        case 291: case 294: flags->Set(name, c.value >= 1.0f ? static_cast<int16_t>(Truncate(c.value)) : 1); break;
        case 293: case 296: flags->Set(name, 0); break;
        default: flags->Add(name, c.value == 0.0f ? 1 : Truncate(c.value)); break;
    }
}

void CWalk::LockDivision(const CVQCommand& c) {
    const CVQID id{static_cast<uint16_t>(c.which), Truncate(c.value)};
    auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(id));
    if (!division) return;
    // Each event toggles the lock: post one only while the state, with this walk's earlier posts
    // counted, is not yet what the command asks.
    const bool wanted = c.type == 283;
    const std::pair<uint16_t, int32_t> key{id.type, id.id};
    auto known = m_lockPosts.find(key);
    // What the walk has already asked for outranks the division's own state. Locking and then
    // unlocking an open division posts two toggles and leaves it open; by m_locked alone the
    // second command would find it still open, post nothing and leave it locked.
    const bool current = known != m_lockPosts.end() ? known->second : division->m_locked;
    if (current == wanted) return;
    // Noted together with the post, so locking the same division twice sends one toggle, not two
    // that would cancel out.
    m_lockPosts[key] = wanted;
    PostGeneric(Posting::kQueued, _CVQEVT_LOCK_DIVISION_, id);
}

void CWalk::RemoveDivision(const CVQCommand& c) {
    const CVQID id{static_cast<uint16_t>(c.which), Truncate(c.value)};
    auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(id));
    if (!division) return;
    auto kill = [&](const CVQID& to) {
        auto event = MakeCommandEvent(_CVQEVT_KILL_DIVISION_, to);
        event->SetID(Rec::kKillDivision, id).SetID(Rec::kKillKiller, g_nullID).SetU8(Rec::kKillDisband, 0);
        Post(Posting::kAtOnce, std::move(event));
    };
    // The local walk sends the removal to the executing country and stops: it neither checks the
    // division's country nor clears away an emptied unit.
    if (m_walk == EWalk::kLocal) {
        kill(Self());
        return;
    }
    if (!GetCountry(division->m_country)) return;
    CVQUnit* unit = division->m_unit;
    // The unit's identity is kept from before the removal, because the event runs at once and the
    // unit may be gone afterwards. It is looked up again below instead of trusting the old
    // pointer.
    const CVQID unitId = unit ? unit->GetID() : g_nullID;
    kill(CountryID(division->m_country));
    unit = unit ? dynamic_cast<CVQUnit*>(LookupDynamicObject(unitId)) : nullptr;
    // A unit that lost its last division is deleted too, through the queue and on behalf of its
    // own owner.
    if (unit && unit->m_divisions.empty()) {
        auto event = MakeCommandEvent(_CVQEVT_UNITDELETE_, CountryID(unit->m_owner));
        event->SetID(Rec::kUnitObject, unitId).SetU8(Rec::kUnitFirst, 1).SetU8(Rec::kUnitSecond, 0);
        Post(Posting::kQueued, std::move(event));
    }
}

void CWalk::Execute(CVQCommand& c) {
    // Also drops the type -1 that a block without a "type" key is left with.
    if (c.type < 0 || c.type >= kCommandTypeCount) return;
    switch (c.type) {
        // These types are known but have no effect here; listing them keeps them away from the two
        // handlers below.
        case 13: case 45: case 46: case 47: case 64: case 66: case 75: case 76: case 77: case 78: case 79:
        case 103: case 188: case 257: case 258: case 270:
            return;
        // where is a percentage. 227 takes it from the present strength and 230 from the highest
        // organisation, and the other field is 0: a where of 25 on a strength of 80 sends a loss
        // of 20.
        case 227:
        case 230: {
            const CVQID id{static_cast<uint16_t>(c.which), Truncate(c.value)};
            auto* division = dynamic_cast<CDivision*>(LookupDynamicObject(id));
            if (!division) return;
            const float share = static_cast<float>(c.where) / 100.0f;
            auto event = MakeCommandEvent(_CVQEVT_DIVISION_LOSSES_, id);
            event->SetF32(kAt34, c.type == 227 ? share * division->m_strength : 0.0f);
            event->SetF32(kAt38, c.type == 230 ? share * division->GetEffectiveMaxOrganisation() : 0.0f);
            Post(Posting::kAtOnce, std::move(event));
            return;
        }
        case 107: case 108: HandOverUnits(c); return;
        case 223: BuildDivision(c); return;
        case 225: AddDivision(c); return;
        case 226: AddCorps(c); return;
        case 229: ActivateDivision(c); return;
        case 228: RemoveDivision(c); return;
        case 283: case 284: LockDivision(c); return;
        case 285:
        case 286: {
            // Divisions are matched by their exact name; set values and additions alike stay
            // within the experience cap.
            const float amount = static_cast<float>(Truncate(c.value));
            // 285 adds to the experience and 286 replaces it, on all divisions of that name in the
            // country's units.
            m_country.GetUnitList().ForEachDo([&](CVQUnit* unit) {
                if (!unit) return;
                for (const auto& division : unit->m_divisions) {
                    if (!division || c.text != division->GetName()) continue;
                    const float xp = c.type == 285 ? division->m_experience + amount : amount;
                    division->m_experience = std::max(0.0f, xp);
                    division->ClampExperience();
                }
            });
            return;
        }
        // 287 adds to the leader's experience and 288 replaces it, with whole numbers and never
        // below 0. The leader is changed directly, so no event goes out.
        case 287:
        case 288: {
            auto* leader = dynamic_cast<CVQLeader*>(LookupIdentity({kIdTypeLeader, c.which}));
            if (!leader) return;
            const int amount = Truncate(c.value);
            leader->m_experience = std::max(0.0f, static_cast<float>(c.type == 287 ? leader->m_experience + static_cast<float>(amount) : static_cast<float>(amount)));
            return;
        }
        case 289:
        case 290: {
            if (!g_global) return;
            const int amount = Truncate(c.value);
            // The removal walk adds in both forms.
            const bool adds = c.type == 289 || Removing();
            // The old time loses its fraction before the addition and the result never falls below
            // 0: 10.8 with 5 more gives 15, and 3 with -5 gives 0.
            g_global->retoolTime = static_cast<float>(std::max(0, adds ? Truncate(g_global->retoolTime) + amount : amount));
            return;
        }
        // The same three operations work on the shared flags here and on the country's own flags
        // in the line below. Without the global object the pointer is null and SetFlag does
        // nothing.
        case 291: case 293: case 292: SetFlag(g_global ? g_global->flags.get() : nullptr, c); return;
        case 294: case 296: case 295: SetFlag(LocalFlags(), c); return;
        case 297:
        case 298: {
            if (c.which < 0 || c.which >= kCountryCount) return;
            const uint8_t granted = c.type == 297 ? 1 : 0;
            // Executing writes this country's entry for which; removal writes the entry for this
            // country in the other one's table, with the same granted value. The range test above
            // protects the direct index.
            if (!Removing()) {
                m_country.control[c.which] = granted;
            } else if (CVQCountry* other = GetCountry(c.which)) {
                other->control[Index()] = granted;
            }
            return;
        }
        default: break;
    }
    // The types left over are split at 100. A type that neither handler knows is passed over
    // without a message.
    if (c.type < 100) {
        ExecuteLow(c);
        return;
    }
    ExecuteModifier(c);
}

// ---- The local walk ------------------------------------------------------------------------------------

void CWalk::Local(CVQCommand& c) {
    // Lets through just the types the local walk may apply; the rest, such as triggers, alliances
    // and new units, are skipped in silence. A new type must be added here as well as to its
    // handler to work in this walk.
    const int type = c.type;
    if (type < 7 || type > 282) return;
    if (type == 7 || type == 8 || type == 50) {
        ExecuteLow(c);
        return;
    }
    if (type == 228) {
        RemoveDivision(c);
        return;
    }
    // 188 and 270 are left out of their ranges, as they are among the types that Execute ignores.
    const bool handled = (type >= 109 && type <= 221 && type != 188) || (type >= 231 && type <= 241) ||
                         (type >= 250 && type <= 253) || type == 259 || (type >= 260 && type <= 282 && type != 270);
    if (handled) ExecuteModifier(c);
}

}  // namespace

// The default delivery. Broadcasts and requests each come in a queued and an immediate form,
// kLocalAtOnce processes the event without a broadcast, and a dated posting without a date falls
// back to today.
void CCommandPoster::Post(ECommandPosting how, std::unique_ptr<CVQEvent> event, const CGameDate* date) {
    switch (how) {
        case ECommandPosting::kQueued: CVQEvent::PostBroadcast(std::move(event)); break;
        case ECommandPosting::kAtOnce: CVQEvent::ProcessBroadcastNow(std::move(event)); break;
        case ECommandPosting::kLocalAtOnce: CVQEvent::ProcessNow(std::move(event)); break;
        case ECommandPosting::kRequest: CVQEvent::PostRequest(std::move(event)); break;
        case ECommandPosting::kRequestAtOnce: CVQEvent::ProcessRequestNow(std::move(event)); break;
        case ECommandPosting::kDated: CVQEvent::PostAt(std::move(event), date ? *date : Today()); break;
        case ECommandPosting::kDatedLocal: CVQEvent::PostLocalAt(std::move(event), date ? *date : Today()); break;
    }
}

// Hands back the poster that was set before, so a caller can put it back when done; null restores
// the default.
CCommandPoster* SetCommandPoster(CCommandPoster* poster) {
    CCommandPoster* previous = g_poster;
    g_poster = poster;
    return previous;
}

// Follows the current rounding mode, by default to the nearest whole number with halves going to
// the even one: 2.5 gives 2 and 3.5 gives 4.
int RoundCommandValue(float value) { return static_cast<int>(std::nearbyint(value)); }

int DivisionStatisticIndex(int type) {
    // One entry for each type from 109 to 142, 34 in all. The order is not regular, so it cannot
    // become a subtraction: 114 gives 5, 115 gives 7 and 120 gives 14.
    static constexpr int8_t kIndex[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 14, 12, 13, 16, 15, 17,
                                        18, 19, 20, 21, 22, 23, 24, 26, 27, 25, 28, 29, 30, 31, 33, 32, 34};
    return type >= 109 && type <= 142 ? kIndex[type - 109] : -1;
}

namespace {

// Sends one statistic change for a brigade type, for a single division type, or for each division
// type of a category. The caller sets the sign and the delivery, since this goes to the poster
// without passing through a walk.
void DivisionUpdates(CVQCountry* country, const CVQCommand& command, int statistic, float amount, ECommandPosting how) {
    if (!country) return;
    auto post = [&](uint16_t type, int unitType) {
        auto event = MakeCommandEvent(type, CountryID(country->GetIndex()));
        event->SetF32(kAt26, amount).SetI32(kAt30, command.when).SetI32(kAt34, unitType);
        event->SetI32(kAt38, statistic).SetU8(kAt42, command.where != 0 ? 1 : 0);
        (g_poster ? g_poster : &g_defaultPoster)->Post(how, std::move(event), nullptr);
    };
    // A unit type outside its table gets no update.
    if (!command.category && (command.which < 0 || command.which > (command.brigade ? 50 : 30))) return;
    // The brigade mark is tested first and wins over a category; brigades have an event type of
    // their own because their numbers overlap with those of divisions.
    if (command.brigade) {
        post(_CVQEVT_UPDATE_EXTRA_VALUE_, command.which);
    } else if (command.category) {
        // For a category, which is 0 for land, 1 for naval and 2 for air. The 31 division types
        // are gone through and one event is posted for each type of that kind.
        const int kind = command.which == 0 ? kUnitLand : command.which == 1 ? kUnitNaval : command.which == 2 ? kUnitAir : -1;
        for (int type = 0; type < 31; ++type)
            if (DivisionTypeKind(type) == kind) post(_CVQEVT_UPDATE_DIVISION_VALUE_, type);
    } else {
        post(_CVQEVT_UPDATE_DIVISION_VALUE_, command.which);
    }
}

}  // namespace

void PostDivisionValueUpdate(CVQCountry* country, const CVQCommand& command, int statistic) {
    DivisionUpdates(country, command, statistic, command.value, ECommandPosting::kAtOnce);
}

// The opposite amount undoes an earlier PostDivisionValueUpdate of the same command; the other
// fields must be the same for the two to cancel out.
void PostDivisionValueUpdateReversed(CVQCountry* country, const CVQCommand& command, int statistic) {
    DivisionUpdates(country, command, statistic, -command.value, ECommandPosting::kAtOnce);
}

// Takes the country last, not first as the two functions above do.
void ApplyDivisionValueUpdateLocally(const CVQCommand& command, int statistic, CVQCountry* country) {
    DivisionUpdates(country, command, statistic, command.value, ECommandPosting::kLocalAtOnce);
}

// The normal way to run a list. On a network client just the direct changes run, because the
// events of the rest come from the host.
void ExecuteCommands(const CVQCommandList& list, CVQCountry* country, CVQGameEvent* event,
                     CVQCountry* provinceController) {
    if (!country) return;
    CWalk walk(EWalk::kExecute, *country, event, provinceController);
    if (IsNetworkClient()) walk.DirectChangesOnly();
    walk.Run(list);
}

// In spite of its plain name this is the removal walk: it takes back what a list gave, negating
// the amounts that go through Signed. Types without such an amount run as they do when executed,
// unless their handler tests for removal.
void ExecuteCountryCommands(const CVQCommandList& list, CVQCountry* country) {
    if (!country) return;
    CWalk walk(EWalk::kRemove, *country, nullptr, nullptr);
    if (IsNetworkClient()) walk.DirectChangesOnly();
    walk.Run(list);
}

// Has no reduced form for a client, because Post keeps its events on this machine and each machine
// must apply the list for itself.
void ApplyCommandsLocally(const CVQCommandList& list, CVQCountry* country) {
    if (!country) return;
    CWalk(EWalk::kLocal, *country, nullptr, nullptr).Run(list);
}
