// The area graph: land areas (largest connected groups of land with one controller), sea areas
// (connected sea provinces of one region) and lake areas, each with its provinces, its main
// province and its neighbouring areas counted by shared borders; and the allied groups that join
// touching land areas of allied countries. Built when a game starts, patched on each change of
// controller, torn down when the game ends.
#pragma once

#include "core/List.h"

#include <cstdint>

class CAlliedArea;
class CConvoy;
class CProvince;
class CVQCountry;
class CVQLakeArea;
class CVQLandArea;
class CVQOwnerArea;
class CVQSeaArea;

struct CVQNeighborArea {
    CVQOwnerArea* area = nullptr;
    int borderCount = 0;  // always above 0
};

// Owns its entries.
class CVQNeighborAreaList : public CList<CVQNeighborArea*> {
public:
    ~CVQNeighborAreaList() override { FreeAll(); }
    void FreeAll();
};

constexpr int kOwnerAreaLand = 0;
constexpr int kOwnerAreaLake = 1;
constexpr int kOwnerAreaSea = 2;

class CVQOwnerArea {
public:
    explicit CVQOwnerArea(int areaKind) : kind(areaKind) {}
    virtual ~CVQOwnerArea();
    CVQOwnerArea(const CVQOwnerArea&) = delete;
    CVQOwnerArea& operator=(const CVQOwnerArea&) = delete;

    virtual CVQLandArea* AsLandArea() { return nullptr; }
    virtual CVQSeaArea* AsSeaArea() { return nullptr; }
    virtual CVQLakeArea* AsLakeArea() { return nullptr; }
    // Appends the province unless the area holds it.
    virtual void AddProvince(CProvince* province);
    // Removes it and chooses the main province again.
    virtual bool RemoveProvince(CProvince* province);

    // The controller of the first province; null for an empty area.
    CVQCountry* GetOwner() const;
    bool IsEmpty() const { return provinces.IsEmpty(); }
    bool IsSeaArea() const { return kind == kOwnerAreaSea; }
    CList<CProvince*>& GetProvinces() { return provinces; }
    CVQNeighborAreaList& GetNeighbors() { return neighbours; }
    CProvince* GetFirstProvince() const;
    int GetProvinceCount() const { return provinces.GetCount(); }
    int GetMainProvince() const { return mainProvince; }
    // The divisions of the units standing in the area's provinces.
    int CountDivisions() const;
    // The industry output of its provinces together.
    float GetTotalIndustry() const;
    bool IsNeighbor(const CVQOwnerArea* area) const;
    // The border count toward the area; 0 when it is no neighbour.
    int GetBorderCount(const CVQOwnerArea* area) const;

    // Adds delta to the border count toward the area, dropping the entry at 0 or below and
    // making one for a positive delta.
    void AddNeighbourLink(CVQOwnerArea* area, int delta);
    void ComputeNeighbours();
    bool HasNeighbourOwnedBy(const CVQCountry* country) const;
    bool BordersEnemy() const;
    bool IsOwnersCapitalArea() const;
    bool IsLandlocked() const;
    // Appends the sea provinces beside its coastal provinces that the list lacks.
    void CollectBorderProvinces(CList<CProvince*>& list) const;
    // The port province of the area nearest by sea to the province whose port sea the
    // country's ships can reach from the province's own port sea; the main province when none.
    int FindNearestPort(int country, int from) const;
    // The same search over the ports no raiding or idle enemy fleet lies in (an enemy of the
    // country or of the port's owner); 0 when none qualifies.
    int FindNearestSafePort(int country, int from) const;

    // Takes the province and everything connected to it by the kind's rule.
    void GrowFrom(CProvince* province);
    void ChooseMainProvince();

    CList<CConvoy*> convoys[2];
    CList<CProvince*> provinces;
    CVQNeighborAreaList neighbours;
    int kind;
    int32_t drawnDivisions = 0;  // the AI king's divisions taken out of the area
    int mainProvince = 0;
    class CAIGeneral* general = nullptr;  // the AI general of the area
};

class CVQLandArea : public CVQOwnerArea {
public:
    CVQLandArea() : CVQOwnerArea(kOwnerAreaLand) {}
    ~CVQLandArea() override;
    CVQLandArea* AsLandArea() override { return this; }
    CAlliedArea* GetAlliedArea() const { return alliedArea; }

    float divisionCount = 0.0f;
    int divisionCountHour = -1;
    // The AI garrison minister's figures.
    int32_t garrisonLack = 0;
    int32_t garrisonNeed = 0;
    int32_t garrisonDivisions = 0;
    CAlliedArea* alliedArea = nullptr;
};

class CVQSeaArea : public CVQOwnerArea {
public:
    CVQSeaArea() : CVQOwnerArea(kOwnerAreaSea) {}
    CVQSeaArea* AsSeaArea() override { return this; }
};

class CVQLakeArea : public CVQOwnerArea {
public:
    CVQLakeArea() : CVQOwnerArea(kOwnerAreaLake) {}
    CVQLakeArea* AsLakeArea() override { return this; }
};

// Touching land areas of allied countries.
class CAlliedArea : public CList<CVQLandArea*> {
public:
    ~CAlliedArea() override;
    bool ContainsArea(const CVQLandArea* area) const { return Contains(const_cast<CVQLandArea*>(area)); }
    int SumAreaSizes() const;
    void CollectGroupProvinces(CList<CProvince*>& list) const;
    bool AnyAreaBordersEnemy() const;
    bool HasAreaControlledBy(const CVQCountry* country) const;
    // The id of the group's leading country; the given country's id when none leads.
    int ChooseAreaByValue(const CVQCountry* country) const;
};

extern CList<CVQOwnerArea*> g_seaAreas;
extern CList<CVQOwnerArea*> g_lakeAreas;

void BuildSeaAndLakeAreas();
void DestroyAllAreas();
// Called once the province has passed to its new controller (its lists moved); null for no
// controller.
void UpdateAreasOnControllerChange(CProvince* province, CVQCountry* newController, CVQCountry* oldController);
void BuildAlliedAreas();
void ClearAlliedAreas();
void RebuildAreas();
// Takes the area out of its group, deleting the group when it becomes empty.
void RemoveGroupArea(CAlliedArea* group, CVQLandArea* area);
