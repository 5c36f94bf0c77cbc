// Path search over the province graph: one best-first search frame whose rule slots each path
// kind fills (armies, redeployment, air, fleets, sea distance, transports, convoys). The open
// list is the one global heap and the search marks live in the provinces, so one search runs
// at a time and each leaves the heap empty and every mark cleared when it returns.
#pragma once

#include "core/List.h"

#include <cstdint>
#include <memory>
#include <vector>

class CProvince;
class CVQCountry;
class CVQUnit;
struct SNeighbour;

// Provinces in a path are the same when their ids are.
template <>
struct CListEquality<CProvince> {
    static bool Equal(const CProvince& a, const CProvince& b);
};

// A step that data makes impossible (speed or efficiency 0) takes this many hours.
constexpr int kMaxStepHours = 99999;

// The open list: a binary min-heap over pathEstimate, 1-based, one entry per province at most.
class CVQPathHeap {
public:
    // Appends and moves up while the parent's estimate is strictly greater; false when full.
    bool Push(CProvince* province);
    // The smallest estimate; null when empty.
    CProvince* Pop();
    int GetCount() const { return m_count; }
    void Clear() { m_count = 0; }
    static constexpr int kCapacity = 10004;

protected:
    virtual bool IsLess(const CProvince* a, const CProvince* b) const;

private:
    CProvince* m_items[kCapacity + 1] = {};
    int m_count = 0;
};

extern CVQPathHeap g_pathHeap;

class CVQPath : public CList<CProvince&> {
public:
    ~CVQPath() override;

    // The rule slots; see each kind.
    virtual bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                         const SNeighbour& record);
    virtual bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal);
    virtual bool IsGoal(const CVQUnit* unit, CProvince& goal, CProvince& province);
    virtual float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record);
    virtual float Heuristic(const CVQUnit* unit, CProvince& province, CProvince& goal);
    virtual void MarkVisited(CProvince& province);
    virtual bool AddIfNeighbour(const CVQUnit* unit, CProvince& start, CProvince& goal);

    // Fills the list with the path from the first step to the goal (the start left out); empty
    // and false when there is none.
    bool Find(const CVQUnit* unit, int start, int goal);
    bool FindFor(const CVQUnit* unit, int start, int goal) { return Find(unit, start, goal); }
    // Hours of movement along the path of this kind; 1 when there is none.
    int GetTravelTime(const CVQUnit* unit, int from, int to);
    // The same hours when this list already holds the path that Find(unit, from, to) found:
    // no second search.
    int GetFoundTravelTime(const CVQUnit* unit, int from, int to);
    // The ids of the list, in walking order.
    std::vector<int> GetPath() const;

    // Marks a province reached in this search (once) so the exits clear exactly those.
    static void Touch(CProvince& province);
    // Clears the scratch fields of every reached province and empties the heap.
    static void ClearMarks();
    static int GetTouchedCount();

protected:
    // The hours of the steps of the list, walked from the start.
    int SumStepHours(const CVQUnit* unit, int from) const;
    // Walks the parents back from the goal, inserting at the head; the start is left out.
    void AppendFromParents(CProvince& goal);
    // The main loop after seeding the start.
    bool RunSearch(const CVQUnit* unit, CProvince& start, CProvince& goal);
};

// Whole hours for one step of the unit over the record.
int ComputeStepTime(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record);

// Armies on land; the goal may be a sea province that borders land.
class CVQLandPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
    virtual bool HasLowInfrastructure() const;
    // The land search without a unit, avoiding provinces at war with the goal's controller.
    virtual bool FindWithoutUnit(int start, int goal);
};

// Whether CVQLandPath::FindWithoutUnit finds a way between the two provinces: the same steps,
// taken breadth first without costs, for callers that want only the answer.
bool LandPathExists(int start, int goal);

// LandPathExists for many goals from one start while no province changes hands and no war starts
// or ends: one flood that ignores wars, and the full answer only for a goal whose controller is
// at war with a controller met on the way.
// The flood from a start is kept for later searches until terrain, neighbours or closed
// provinces change (NoteLandShapeChanged).
struct SLandFlood;
class CLandReach {
public:
    CLandReach();
    ~CLandReach();
    bool Exists(int start, int goal);

private:
    int m_start = -1;
    std::shared_ptr<const SLandFlood> m_flood;
    std::vector<const CVQCountry*> m_controllers;  // each controller of the flood's land once
};

// Armies kept away from enemy units.
class CVQSafeLandPath : public CVQLandPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
};

// Strategic redeployment through friendly and usable land.
class CVQReDepPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
};

class CVQAirPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
    float Heuristic(const CVQUnit* unit, CProvince& province, CProvince& goal) override;
};

// The sea rules, shared by fleets: sea to sea, or between a port and its sea province.
class CVQSeaPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
};

class CVQNavalPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
    bool AddIfNeighbour(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
};

class CVQSafeNavalPath : public CVQNavalPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
};

// An army carried by sea: once ashore the route stays ashore.
class CVQTransportPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    bool CanSearch(const CVQUnit* unit, CProvince& start, CProvince& goal) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
    float Heuristic(const CVQUnit* unit, CProvince& province, CProvince& goal) override;
    void MarkVisited(CProvince& province) override;
};

// The convoy route of a country (searched without a unit).
class CVQConvoyPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
    int country = 0;
};

// Route legs for the trade code.
class CVQQuickConvoyPath : public CVQPath {
public:
    bool CanStep(const CVQUnit* unit, CProvince& goal, CProvince& current, CProvince& next,
                 const SNeighbour& record) override;
    float StepCost(const CVQUnit* unit, CProvince& from, CProvince& to, const SNeighbour& record) override;
    int country = 0;
};

// The supply network of a country: costs from the capital and the stocked provinces over its
// usable land and one shared sea node, written into the country's supply reach.
class CVQLogisticPath : public CVQPath {
public:
    using CVQPath::StepCost;
    // Answers false: the result is the country's supply reach, not a path.
    virtual bool FindForCountry(CVQCountry* country);
    virtual float StepCost(CVQCountry* country, CProvince& from, CProvince& to, const SNeighbour& record, CProvince& origin);
};

// The path search of the unit's kind: fleets naval, air units air, armies land.
CVQPath& PathSearchFor(const CVQUnit* unit);
