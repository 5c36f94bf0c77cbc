// Uniform-cost search over land areas of the area graph, for plans coarser than provinces. Each
// search has its own open and visited lists, so it may run while a province search is going on.
#pragma once

#include "core/List.h"

class CVQCountry;
class CVQOwnerArea;

// The cost of entering an area: 0 or more, or negative when the area may not be entered.
class CAreaCostCallback {
public:
    virtual ~CAreaCostCallback() = default;
    virtual float GetCost(CVQOwnerArea* area) = 0;
};

// 1 where the country may use the area's first province, else barred.
class CAccessAreaCostCallback : public CAreaCostCallback {
public:
    explicit CAccessAreaCostCallback(const CVQCountry* country) : m_country(country) {}
    float GetCost(CVQOwnerArea* area) override;

private:
    const CVQCountry* m_country;
};

// Barred without provinces or owner; 1 where the country may use the first province, 0 on its
// own land, else barred.
class CMilAccessAreaCostCallback : public CAreaCostCallback {
public:
    explicit CMilAccessAreaCostCallback(const CVQCountry* country) : m_country(country) {}
    float GetCost(CVQOwnerArea* area) override;

private:
    const CVQCountry* m_country;
};

// On success the areas from the first step after the start up to the goal go to the head of
// `path`, in walking order; the start itself never does. Same start and goal: true, path
// untouched. No path: false, path untouched.
bool FindAreaPath(CVQOwnerArea* start, CVQOwnerArea* goal, CAreaCostCallback& callback,
                  CList<CVQOwnerArea*>& path);

// Trade reach: 1 for an area whose first province is held by a country of the same alliance as
// the given one (two countries outside any alliance count as alike), else barred.
class CTAEffectivityCallback : public CAreaCostCallback {
public:
    explicit CTAEffectivityCallback(const CVQCountry* country) : m_country(country) {}
    float GetCost(CVQOwnerArea* area) override;

private:
    const CVQCountry* m_country;
};
