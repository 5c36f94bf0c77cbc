// CTechTree, the drawn tree of one technology area: its background, labels, one button per
// position of each application (pictured by the application's research state when the tree is
// built) and a marker per technology event. Where everything goes comes from the area files.
#pragma once

#include "core/Geometry.h"
#include "core/VQID.h"
#include "engine/widgets/Button.h"

#include <memory>
#include <vector>

class CTechnologyApp;
class CTechTree;

class CIWTechTreeSlot : public CVQBtn {
public:
    CIWTechTreeSlot(const CTechnologyApp& application, const CPoint& position, CTechTree& tree);
    ~CIWTechTreeSlot() override;
    int Draw(int layer = 0) override;
    void OnClicked() override {}
    // Unselects every button of the tree and selects this one.
    void OnClickedLatched() override;
    void Unselect();
    bool IsSelected() const { return m_selected; }
    CTechnologyApp* GetApplication() const;
    const CVQID& GetApplicationId() const { return m_application; }
    const CPoint& GetRelativePosition() const { return m_relative; }
    // What the last draw put beside the frame.
    bool DrewOutline() const { return m_drewOutline; }
    bool DrewBlueprint() const { return m_drewBlueprint; }

private:
    CPoint m_relative;
    CVQID m_application;
    CTechTree& m_tree;
    bool m_selected = false;
    bool m_drewOutline = false;
    bool m_drewBlueprint = false;
    std::unique_ptr<CSprite> m_outline;
    std::unique_ptr<CSprite> m_blueprint;
};

class CIWTechEventSlot : public CVQBtn {
public:
    CIWTechEventSlot(const CPoint& position, int eventId, int technology);
    const CPoint& GetRelativePosition() const { return m_relative; }
    int GetEventId() const { return m_eventId; }
    int GetTechnology() const { return m_technology; }

private:
    CPoint m_relative;
    int m_eventId;
    int m_technology;
};

class CTechTree : public CSprite {
public:
    // The tree's place on the screen.
    static constexpr int kX = 348;
    static constexpr int kY = 166;

    explicit CTechTree(int category);
    ~CTechTree() override;
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    bool HitTestPixel(int x, int y) override;
    const char* GetRollOverText(int x, int y);
    // The application of the first selected button; null when none is.
    CTechnologyApp* GetSelectedApplication() const;
    int GetCategory() const { return m_category; }
    const std::vector<std::unique_ptr<CIWTechTreeSlot>>& GetButtons() const { return m_buttons; }
    const std::vector<std::unique_ptr<CIWTechEventSlot>>& GetMarkers() const { return m_markers; }
    CSprite* GetBackground() const { return m_background.get(); }

private:
    int m_category;
    std::vector<std::unique_ptr<CIWTechTreeSlot>> m_buttons;
    std::vector<std::unique_ptr<CIWTechEventSlot>> m_markers;
    std::unique_ptr<CSprite> m_background;
};

// The button picture of a research state.
const char* TechButtonPicture(int researchState);
