// The diplomatic state of a game: alliances (and the three fixed ones), wars with their two sides
// and war-score tables, peace offers, and each country's diplomatic record with its relation
// entries. The rules object's lists hold the alliances, wars and peace offers; everything is
// found by dynamic identity. Read by the country handlers, the servers, the AI and the screens.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/List.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <string>


// Country ids in order: an alliance's or war side's members (the first is the leader), a war's
// declarations.
using CVQCountryList = CList<int>;

class CScriptReader;
class CVQCountry;
struct CVQDipRelation;

// An alliance, or one side of a war (war-side flag set): its members by country id, the leader
// first. An ordinary alliance with one member stays active only while an offer is pending.
class CVQAlliance : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    CVQAlliance() = default;
    explicit CVQAlliance(bool warSide);
    // The identity chosen by the host (an event carries it).
    static std::unique_ptr<CVQAlliance> ConstructWithId(const CVQID& id, bool warSide);
    ~CVQAlliance() override;

    // Drops vanished members; an alliance no longer active with no pending country dissolves
    // itself and answers kEventDelete so the event processor deletes it.
    int HandleEvent(CVQEvent* event) override;
    // The block after its "{" up to and including its "}"; answers 0.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    virtual bool IsAxis() const { return false; }
    virtual bool IsAllies() const { return false; }
    virtual bool IsComintern() const { return false; }

    CVQCountryList& GetMembers() { return m_members; }
    const CVQCountryList& GetMembers() const { return m_members; }
    int GetMemberCount() const { return m_members.GetCount(); }
    // The first member's id, or 0 when the alliance is empty.
    int GetLeader() const { return m_members.IsEmpty() ? 0 : m_members.GetHead(); }
    bool IsActive() const;
    bool IsMember(int countryId) const { return IsActive() && m_members.Contains(countryId); }
    // On the member list, active or not.
    bool Holds(int countryId) const { return m_members.Contains(countryId); }
    // One of the three fixed alliances of the rules database.
    bool IsFixedAlliance() const;
    // The first human-played member moves to the head of the list; none leaves it as it is.
    void PromoteHumanLeader();
    // Moves a member to the head of the list.
    void MakeLeader(int countryId);

    bool m_warSide = false;
    int32_t m_pendingOffers = 0;
    bool m_defensive = false;
    bool m_dissolved = false;
    int32_t m_exception = 0;
    // Never filled by the rules here; an alliance holding a pending country does not dissolve.
    CVQCountryList m_pendingCountries;

private:
    CVQCountryList m_members;
};

class CAxis : public CVQAlliance {
public:
    CAxis() : CVQAlliance(false) {}
    bool IsAxis() const override { return true; }
};
class CAllies : public CVQAlliance {
public:
    CAllies() : CVQAlliance(false) {}
    bool IsAllies() const override { return true; }
};
class CComintern : public CVQAlliance {
public:
    CComintern() : CVQAlliance(false) {}
    bool IsComintern() const override { return true; }
};

// One country's battle counters against each enemy country.
class CVQWarScore {
public:
    uint8_t counters[444] = {};
    void Clear();
    void Read(CScriptReader& reader);
    CLSList* ToScript() const;
};

// A war side's score table: a row per country id; only the rows of the side's members are saved.
class CVQWarScoreDB {
public:
    CVQWarScore rows[444];
    const CVQAlliance* side = nullptr;
    void Clear();
    // Row a takes row b and column a takes column b (capped at 95), as a tag change needs.
    void CopyCountry(int a, int b);
    void Read(CScriptReader& reader);
    CLSList* ToScript() const;
};

constexpr int kWarScoreCap = 95;

class CVQWar : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    // A new identity when the given one is null (the reader's war). The sides start without
    // identity; their war owns them.
    CVQWar();
    explicit CVQWar(const CVQID& id);
    // A war to be read: no identity is drawn until the reader finds none in the block.
    static std::unique_ptr<CVQWar> ForReading();
    ~CVQWar() override;

    // The block after its "{" up to and including its "}"; answers 0. HasBothSides tells
    // whether both "attackers" and "defenders" were there.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;
    bool HasBothSides() const { return m_attackersRead && m_defendersRead; }

    CVQAlliance& GetAttackers() { return m_attackers; }
    CVQAlliance& GetDefenders() { return m_defenders; }
    const CVQAlliance& GetAttackers() const { return m_attackers; }
    const CVQAlliance& GetDefenders() const { return m_defenders; }
    CVQWarScoreDB& GetAttackerTable() { return *m_attackerTable; }
    CVQWarScoreDB& GetDefenderTable() { return *m_defenderTable; }

    void SetDates(const CGameDate& date) { m_startDate = m_endDate = date; }
    // The country's row: in the attacker table when the active attacker side holds it.
    CVQWarScore& GetScoreRow(int countryId);
    // The score of a's side, -100..100: b and c (when not 0) replace a's side and the other side.
    int ComputeScore(int a, int b = 0, int c = 0) const;

    CGameDate m_startDate;
    CGameDate m_endDate;
    CVQCountryList m_declarations;  // not saved
    // Set at game start when no land path joins the two sides' convoy ports; not saved.
    bool m_needsSeaRoute = false;

private:
    CVQAlliance m_attackers;
    CVQAlliance m_defenders;
    std::unique_ptr<CVQWarScoreDB> m_attackerTable;
    std::unique_ptr<CVQWarScoreDB> m_defenderTable;
    bool m_attackersRead = false;
    bool m_defendersRead = false;
};

// One side of a war as the peace terms see it.
struct SWarSideRecord {
    CVQAlliance* side = nullptr;
    CVQWarScoreDB* table = nullptr;
    bool separate = false;
    int32_t country = 0;
};
// Fills the record with the war side that holds r.country (the defenders when the attackers
// don't) and answers the side.
CVQAlliance* FindWarSideOf(SWarSideRecord& r, CVQWar& war);

constexpr int kPeaceOfferProvinces = 10000;

class CVQPeaceOffer : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;
    // The worth of the terms into m_total.
    void ComputeValue();
    // The provinces of r's country that no offer lists yet, its capital left out.
    std::unique_ptr<CList<int>> CollectOfferableProvinces(const SWarSideRecord& r) const;
    bool ListsProvince(int province) const;

    int32_t m_type = 0;
    CVQID m_war;
    int32_t m_from = 0;
    int32_t m_to = 0;
    int32_t m_extra = 0;  // copied from the creation event
    std::vector<int32_t> m_provinces;
    std::vector<int32_t> m_newOwners;
    bool m_separateFrom = false;
    bool m_separateTo = false;
    int32_t m_offered = 0;
    int32_t m_accepted = 0;
    int32_t m_declined = 0;
    bool m_annexation = false;
    bool m_demanding = false;
    float m_value = 0.0f;
    int32_t m_total = 0;
    int32_t m_continent = 0;
    bool m_puppet = false;
    bool m_access = false;
    bool m_disarm = false;
};

// A country's diplomatic record: one relation entry per country id.
class CVQDiplomacy {
public:
    explicit CVQDiplomacy(CVQCountry* owner);

    // The day (drift on days 0, 6, 12, 18, 24) and the start of a game; answers 0.
    int HandleEvent(CVQEvent* event);
    // Every entry zeroed and tagged with its index.
    void InitRelations();
    void UpdateAtWarFlag();
    // Money the action costs the owner against the target (negative: it pays the owner).
    int GetActionCost(int type, int second, int target) const;
    float GetSpyMissionCost(int type) const;
    CVQID FindWarIdWith(int countryId) const;
    class CVQWar* FindWarWith(int countryId) const;
    CVQID GetAllianceId() const;
    CVQAlliance* GetAllianceIfMember(int countryId) const;
    // The "relation" blocks of the country block's "diplomacy" block.
    int Read(CScriptReader* reader);
    CLSList* ToScript() const;

    CVQDipRelation* relations;  // kCountryCount entries
    CVQCountry* owner;

private:
    std::unique_ptr<CVQDipRelation[]> m_entries;
};

// Rebuilds the allied, same-side and peace-offer bytes of every pair and adds the at-war bytes
// of the wars; deletes a war whose side has emptied.
void RecomputeRelationFlags();
bool HasPeaceOfferBetweenLeaders(const CVQAlliance& a, const CVQAlliance& b, const CVQID& war);
bool HasSeparatePeaceOffer(const CVQCountryList& countries, const CVQAlliance& side, const CVQID& war);
bool HasMutualSeparatePeaceOffer(const CVQCountryList& first, const CVQCountryList& second, const CVQID& war);
// The localised names; empty outside the tables (0-27 actions, 0-16 missions).
std::string GetDiplomaticActionName(int type);
std::string GetSpyMissionName(bool flag, int type);
// Deletes the treaties, wars, peace offers and alliances of the rules object's lists (the fixed
// alliances only leave the list): a game file's global block replaces them.
void DeleteDiplomaticObjects();
// After a game file is read: every member of a listed alliance without an alliance of its own
// points to it (the files keep membership only in the alliance blocks).
void LinkAllianceMembers();
// Finds a peace offer, a war or an alliance by identity.
CVQPeaceOffer* FindPeaceOffer(const CVQID& id);
CVQWar* FindWar(const CVQID& id);
CVQAlliance* FindAlliance(const CVQID& id);
// Game start: every war whose sides' convoy ports no land path joins is marked as needing a sea
// route (each side's capital chosen again first when it was lost).
void MarkWarSeaRoutes();
// A country's convoy port toward another, from its capital while it holds it (else its fallback
// capital); that home province itself when no port is found.
int ConvoyPortToward(const CVQCountry& country, int other);
