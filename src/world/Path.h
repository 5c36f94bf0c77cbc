// The path searches of the three kinds of unit and the convoy route search. For now each walks
// the provinces' neighbour lists breadth first (fewest provinces, lower ids first on ties) and
// the travel time is the sum of the entered provinces' travel hours; the weighted area search of
// the world map replaces both.
#pragma once

#include <vector>

class CVQUnit;

class CVQPath {
public:
    virtual ~CVQPath() = default;

    // Fills the path from `from` to `to`: the start left out, the goal last; empty when there is
    // none (or when from is to). Answers whether a path was found.
    bool FindFor(const CVQUnit* unit, int from, int to);
    // Whole hours along the path from `from` to `to`; 0 when there is none.
    int GetTravelTime(const CVQUnit* unit, int from, int to);

    const std::vector<int>& GetPath() const { return m_path; }

protected:
    // Whether the unit may pass through the province (the goal is always tested too).
    virtual bool MayPass(const CVQUnit* unit, int province, bool goal) const = 0;

private:
    std::vector<int> m_path;
};

// Armies: land provinces; the goal may be a sea province (embarking).
class CVQLandPath : public CVQPath {
protected:
    bool MayPass(const CVQUnit* unit, int province, bool goal) const override;
};

// Fleets: sea provinces; the goal may be a port.
class CVQNavalPath : public CVQPath {
protected:
    bool MayPass(const CVQUnit* unit, int province, bool goal) const override;
};

// Air units: every province.
class CVQAirPath : public CVQPath {
protected:
    bool MayPass(const CVQUnit* unit, int province, bool goal) const override;
};

// The path search of the unit's kind.
CVQPath& PathSearchFor(const CVQUnit* unit);

// The convoy route of a country between two port provinces: through sea provinces from the
// start port's sea to the end port's sea.
class CVQConvoyPath {
public:
    // Answers whether a route exists; the route leaves the start out and ends at `end`.
    bool Find(int country, int start, int end);
    const std::vector<int>& GetRoute() const { return m_route; }

private:
    std::vector<int> m_route;
};
