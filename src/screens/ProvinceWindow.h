// CHProvinceWindow, side window 4: the land province selected on the map, its picture, name and
// victory points, its neighbours, and for a province the player controls the construction
// buttons, the priority toggle and the player's units there. It asks for changes only through
// the country's requests (a construction, the priority toggle 457).
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CNewListBox;
class CProvince;
class CSprite;
class CVQBtn;
class CVQCountry;
class CVQGenericButton;
class CVQLightedButton;

class CHProvinceWindow : public CInformationWindow {
public:
    static constexpr int kMaxNeighbours = 9;
    static constexpr int kConstructionButtons = 8;
    static constexpr size_t kMaxRollOver = 2047;
    static constexpr int kBuildingPictures = 37;
    static constexpr int kPoliticsWindow = 21;
    // The icons of the building, resource and province rows.
    enum EIcon {
        kIconAntiAir, kIconLandFort, kIconIndustry, kIconCoastalFort, kIconAirBase, kIconNavalBase, kIconRadar,
        kIconInfrastructure, kIconPartisans, kIconMetal, kIconOil, kIconRareMaterials, kIconEnergy, kIconManpower,
        kIconDepot, kIconBeach, kIconCount
    };

    explicit CHProvinceWindow(CVQPlayer* owner);
    ~CHProvinceWindow() override;

    void Open() override;
    int Draw(int layer = 0) override;
    int HandleEvent(CVQEvent* event) override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;
    bool HasForwardBack() override;
    void Forward() override;
    void Back() override;

    // One row per unit of the player's in the province, then per ship of the player's in its port.
    void FillUnitList();
    // One row per construction under way in the province, in list order.
    void FillConstructionList();
    // Whether the construction button of the building type (1 to 8) may be pressed now.
    bool IsConstructionAllowed(int type) const;
    // Days of one building of the type here: the country's time, for types 5 to 8 times the
    // terrain's defence factor.
    int ConstructionDays(int type) const;
    // Sends the construction request of the type for the shown province.
    void RequestConstruction(int type);
    // The victory-point symbol's text: the controller's points, rank and the leading country.
    std::string VictoryPointsText() const;
    // The frame of the victory-point symbol for the viewing country.
    static int VictoryPointsFrame(int country);

    int GetShownProvince() const { return m_province; }
    int GetRememberedController() const { return m_controller; }
    CNewListBox* GetUnitList() const { return m_units.get(); }
    CNewListBox* GetNeighbourList() const { return m_neighbours.get(); }
    CVQBtn* GetConstructionButton(int type) const;
    CVQBtn* GetPriorityToggle() const { return m_priority.get(); }
    CSprite* GetIcon(int icon) const;
    CNewListBox* GetConstructionList() const { return m_constructions.get(); }
    CVQBtn* GetOwnerShield() const { return m_ownerShield.get(); }
    CVQBtn* GetControllerShield() const { return m_controllerShield.get(); }
    CVQBtn* GetLargeShield() const { return m_largeShield.get(); }
    CVQGenericButton* GetCapitalButton() const { return m_capital.get(); }
    CSprite* GetBuildingPicture(int type) const;
    CVQLightedButton* GetPortrait(bool headOfState) const { return headOfState ? m_headOfState : m_headOfGovernment; }
    // The texts each icon value shows, as the last drawing wrote them.
    const std::string& GetIconValue(int icon) const { return m_iconValues[static_cast<size_t>(icon)]; }
    // The lines of the foreign dossier the last drawing wrote, top to bottom.
    const std::vector<std::string>& GetDossierLines() const { return m_dossier; }
    // The AI overlay's lines as the last drawing wrote them, in drawing order.
    struct SOverlayLine {
        int x = 0;
        int y = 0;
        std::string text;
        uint32_t colour = 0;
    };
    const std::vector<SOverlayLine>& GetAIOverlayLines() const { return m_aiOverlay; }
    CSprite* GetPointsSymbol() const { return m_points.get(); }
    const std::string& GetPicturePath() const { return m_picturePath; }

private:
    CProvince* Shown() const;
    // The controller's research while allied, a puppet of the player or the viewtech switch is
    // on; the AI overlay of a computer-run controller while the debugAI switch is on (its name,
    // AI file, manpower, division preferences, stocks, industry shares and production queue).
    void DrawResearchLines(const CVQCountry& controller);
    void DrawAIOverlay(const CVQCountry& controller);
    void DrawIcons(const CProvince& province);
    void DrawBuildingPictures(const CProvince& province);
    void DrawDossier(const CVQCountry& controller);
    const char* IconRollOver(int icon, const CProvince& province);
    // The capital the window names for the country: its capital, else the fallback.
    static int ShownCapital(const CVQCountry& country);
    // Input to the capital button and the shields; true when one took it.
    bool OfferToShields(CVQEvent* event, int& answer);
    bool PlayerControls() const;
    void Step(int direction);

    int m_province = 0;
    int m_controller = -1;  // the controller's id when opened; -1 none
    std::unique_ptr<CNewListBox> m_units;
    std::unique_ptr<CSprite> m_points;
    std::unique_ptr<CSprite> m_frame;
    std::unique_ptr<CSprite> m_picture;
    std::string m_picturePath;
    std::array<std::unique_ptr<CVQBtn>, kConstructionButtons> m_buttons;
    std::unique_ptr<CNewListBox> m_neighbours;
    std::unique_ptr<CVQBtn> m_priority;
    std::string m_rollOver;
    std::array<std::unique_ptr<CSprite>, kIconCount> m_icons;
    std::array<std::string, kIconCount> m_iconValues;
    std::unique_ptr<CNewListBox> m_constructions;
    CVQLightedButton* m_headOfState = nullptr;  // owned; SetPictureButton replaces them in place
    CVQLightedButton* m_headOfGovernment = nullptr;
    std::unique_ptr<CVQBtn> m_largeShield;
    std::array<std::unique_ptr<CSprite>, kBuildingPictures> m_buildingPictures;
    std::unique_ptr<CVQBtn> m_ownerShield;
    std::unique_ptr<CVQBtn> m_controllerShield;
    std::unique_ptr<CVQGenericButton> m_capital;
    std::vector<std::string> m_dossier;
    std::vector<SOverlayLine> m_aiOverlay;
};
