// A unit being made is placed in its province, it does not arrive there: while a
// CUnitPlacement for it lives, its entering the province is not announced to the computer
// players, who hear of the unit when it is finished.
#pragma once

class CVQUnit;

class CUnitPlacement {
public:
    explicit CUnitPlacement(const CVQUnit* unit);
    ~CUnitPlacement();
    CUnitPlacement(const CUnitPlacement&) = delete;
    CUnitPlacement& operator=(const CUnitPlacement&) = delete;

    // The unit a live placement is for.
    static bool IsBeingPlaced(const CVQUnit* unit);

private:
    const CVQUnit* m_previous;
};
