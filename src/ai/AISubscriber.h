// The AI's notifications: other subsystems tell the agents what happens in the world by one of
// 37 notification types. A unit notification reaches the unit's owning agent first, then every
// agent subscribed to the type, head to tail, inside the sender's call. Nothing is delivered on
// a network client: the AI runs on the host or in a single-player game only.
#pragma once

#include <cstddef>
#include <vector>

class CAIAgent;
class CProvince;
class CVQCombat;
class CVQCountry;
class CVQUnit;

enum : int {
    AIN_ARMY_ENTERED = 0,
    AIN_FLEET_ENTERED = 1,
    AIN_AIR_ENTERED = 2,
    AIN_ARMY_STOPPED = 3,
    AIN_FLEET_STOPPED = 4,
    AIN_AIR_STOPPED = 5,
    AIN_ARMY_COMPLETED = 6,
    AIN_FLEET_COMPLETED = 7,
    AIN_AIR_COMPLETED = 8,
    AIN_ARMY_DELETED = 9,
    AIN_FLEET_DELETED = 10,
    AIN_AIR_DELETED = 11,
    AIN_RESERVED_12 = 12,
    AIN_RESERVED_13 = 13,
    AIN_RESERVED_14 = 14,
    AIN_ARMY_COMBAT_STARTED = 15,
    AIN_FLEET_COMBAT_STARTED = 16,
    AIN_AIR_COMBAT_STARTED = 17,
    AIN_ARMY_COMBAT_ENDED = 18,
    AIN_FLEET_COMBAT_ENDED = 19,
    AIN_AIR_COMBAT_ENDED = 20,
    AIN_BATTLE_RESULT = 21,
    AIN_PEACE = 22,
    AIN_WAR = 23,
    AIN_RESERVED_24 = 24,
    AIN_CONTROL_CHANGED = 25,
    AIN_OWNER_SET = 26,
    AIN_ARMY_CREATED = 27,
    AIN_RESERVED_28 = 28,
    AIN_ALLIANCE_JOINED = 29,
    AIN_ALLIANCE_LEFT = 30,
    AIN_RESERVED_31 = 31,
    AIN_RESERVED_32 = 32,
    AIN_RESERVED_33 = 33,
    AIN_RESERVED_34 = 34,
    AIN_LEADER_ARRIVED = 35,
    AIN_CONVOY_LOSSES = 36,
};
constexpr int kAINotificationCount = 37;

// The base through which the notification lists hold their agents.
class CAISubscriber {
public:
    virtual ~CAISubscriber() = default;
};

// The agents subscribed to one notification type, in delivery order; it owns nothing. Kept in
// one array, since a notification walks every entry and a type may have a thousand. A callback
// may subscribe and unsubscribe during a walk: a removed entry is emptied and skipped, and the
// emptied entries go when the outermost walk ends.
class CAISubscriberList {
public:
    void AddHead(CAISubscriber* subscriber);
    void AddTail(CAISubscriber* subscriber);
    // Takes out every entry of the subscriber.
    void Remove(const CAISubscriber* subscriber);
    void RemoveAll();
    bool Contains(const CAISubscriber* subscriber) const;
    // Sorts the run of head entries that `atHead` picks by `before`, the others keeping their
    // places; nothing during a walk.
    void SortHead(bool (*atHead)(const CAISubscriber*), bool (*before)(const CAISubscriber*, const CAISubscriber*));
    int GetCount() const { return static_cast<int>(m_entries.size() - m_emptied); }
    bool IsEmpty() const { return GetCount() == 0; }

    // Calls `call` for each entry, head to tail, including those added at the tail meanwhile.
    template <class F>
    void ForEach(F&& call) {
        ++m_walks;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            CAISubscriber* subscriber = m_entries[i];
            if (!subscriber) continue;
            const std::size_t heads = m_headsAdded;
            call(subscriber);
            i += m_headsAdded - heads;  // entries added at the head moved this one on
        }
        if (--m_walks == 0) Compact();
    }

private:
    void Compact();

    std::vector<CAISubscriber*> m_entries;
    std::size_t m_emptied = 0;
    std::size_t m_headsAdded = 0;
    int m_walks = 0;
};

// One list per notification type.
extern CAISubscriberList g_aiSubscribers[kAINotificationCount];

using AIUnitCallback = void (CAIAgent::*)(CVQUnit*);
using AICountryPairCallback = void (CAIAgent::*)(CVQCountry*, CVQCountry*);
using AICountryProvinceCallback = void (CAIAgent::*)(CVQCountry*, CProvince*);

// The one-unit form: the unit's owning agent first, then the subscribers of the type.
void NotifyAISubscribers(int type, AIUnitCallback callback, CVQUnit* unit);
// The two-argument forms: the subscribers of the type.
void NotifyAISubscribers2(int type, AICountryPairCallback callback, CVQCountry* first, CVQCountry* second);
void NotifyAISubscribers2(int type, AICountryProvinceCallback callback, CVQCountry* country, CProvince* province);
// The country-pair form: OnAllianceChanged of the subscribers of the type.
void NotifyAISubscribersCountry(int type, CVQCountry* country, CVQCountry* other);
// A battle's result for one country on one of its sides: 0 won, 1 lost, 2 neither.
void NotifyBattleResult(int countryId, CVQCombat* battle, int outcome);
// A rebel land unit was made in the province.
void NotifyArmyCreated(CProvince* province);
// A leader arrived for the country, with the leader's skill.
void NotifyLeaderArrived(CVQCountry* country, int skill);

// A finished unit: its owning agent receives it, the completed notification of its kind goes
// out, and a unit that no agent holds goes to the active king of its computer-run country.
void NotifyArmyCompleted(CVQUnit* unit);
void NotifyFleetCompleted(CVQUnit* unit);
void NotifyAirCompleted(CVQUnit* unit);

// ---- The unit's senders, by its kind: army, fleet or air unit.
void NotifyUnitEntered(CVQUnit* unit);
void NotifyUnitStopped(CVQUnit* unit);
// The finished unit's completed routine of its kind, then its entered notification.
void NotifyUnitFinished(CVQUnit* unit);
void NotifyUnitCombatStarted(CVQUnit* unit);
void NotifyUnitCombatEnded(CVQUnit* unit);
// The unit's owning agent lets it go and is cleared (the unit leaves the AI's hands).
void ReleaseUnitFromAgent(CVQUnit* unit);
// Its country deletes the unit: the owning agent lets it go and is cleared, then the deleted
// notification of its kind goes out.
void NotifyUnitDeleted(CVQUnit* unit);

// The unit lost its leader: nothing listens to this yet.
void NotifyLeaderRemoved(CVQUnit* unit);
