// The pieces the technology window shows: the research-type icon, the row of a research slot with
// its team, the row of a candidate team in the team selection, the panel of a running project,
// the picture of an application and the overview of the country's research-given modifiers. Each
// holds identities only and looks its team, project or application up at every draw.
#pragma once

#include "core/VQID.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CTechnologyApp;
class CTechnologyProject;
class CTechnologyTeam;
class CTechnologyWindow;
class CVQCountry;
class CVQGenericButton;
class CVQStatusBar;

// Every research picture takes this palette.
inline constexpr const char* kResearchPicturePalette = "leader_minister_palette.bmp";

// One research-type icon: a frame of the 34-pixel strip, and with the highlight an overlay when
// the application the window looks at needs that type.
class CTechIcon : public CSprite {
public:
    static constexpr int kFrameWidth = 34;
    CTechIcon(int type, bool highlight);
    int Draw(int layer = 0) override;
    const char* GetRollOverText() const;
    // The frame of another type (the detail panels re-frame their five icons).
    void SetType(int type);
    int GetType() const { return m_type; }
    bool IsOverlaid() const { return m_overlaid; }

private:
    int m_type;
    bool m_highlight;
    bool m_overlaid = false;
    std::unique_ptr<CSprite> m_overlay;
};

// The icons of a team, one per research type it has, in type order; placed from (x, y) to the
// right, each its frame width plus 4 after the previous.
std::vector<std::unique_ptr<CTechIcon>> MakeTeamIcons(const CTechnologyTeam& team);
void PlaceIcons(std::vector<std::unique_ptr<CTechIcon>>& icons, int x, int y);
// The name of the research type of the icon under the point; null over none.
const char* IconRollOver(const std::vector<std::unique_ptr<CTechIcon>>& icons, int x, int y);

// "gfx\interface\pics\%s.bmp" of a team picture, probed under the mod folder, then plainly; the
// default stays when neither opens.
std::unique_ptr<CSprite> LoadTeamPicture(const CTechnologyTeam& team);

class CIWTechTeamSlot : public CNewListBoxEntry {
public:
    static constexpr int kHeight = 122;
    static constexpr int kWidth = 256;
    // A team that no longer exists makes a row without team.
    CIWTechTeamSlot(const CTechnologyTeam* team, CTechnologyWindow* window, int slot);
    ~CIWTechTeamSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;

    // The row's team, null when the slot is empty or the team is gone.
    CTechnologyTeam* GetTeam() const;
    const CVQID& GetTeamId() const { return m_team; }
    int GetSlot() const { return m_slot; }
    // 0 paid, 1 the running project's salary was not paid on the last day.
    int GetSalaryFrame() const;
    CVQGenericButton* GetReplaceButton() const { return m_replace.get(); }
    CVQBtn* GetNoTeamButton() const { return m_noTeam.get(); }
    const std::vector<std::unique_ptr<CTechIcon>>& GetIcons() const { return m_icons; }
    bool m_selected = false;
    bool m_treeRefreshPending = true;

private:
    // The replace or no-team click: the selection opens for this slot and this row is selected.
    void OpenSelection(const CTechnologyTeam* team);
    CVQID m_team;
    std::unique_ptr<CSprite> m_picture;
    std::unique_ptr<CSprite> m_selectionFrame;
    std::unique_ptr<CVQBtn> m_noTeam;
    std::unique_ptr<CVQGenericButton> m_replace;
    std::vector<std::unique_ptr<CTechIcon>> m_icons;
    std::unique_ptr<CSprite> m_salary;
    int m_slot;
    CTechnologyWindow* m_window;
};

class CIWReplaceTechTeamSlot : public CNewListBoxEntry {
public:
    static constexpr int kHeight = 60;
    static constexpr int kWidth = 256;
    CIWReplaceTechTeamSlot(const CTechnologyTeam& candidate, const CVQID& current, int slot);
    ~CIWReplaceTechTeamSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    const CVQID& GetCandidate() const { return m_candidate; }
    const CVQID& GetCurrent() const { return m_current; }
    int GetSlot() const { return m_slot; }

private:
    CVQID m_candidate;
    CVQID m_current;
    int m_slot;
    std::unique_ptr<CSprite> m_picture;
    std::vector<std::unique_ptr<CTechIcon>> m_icons;
};

// The picture of an application: "gfx\interface\tech\<id>.bmp" when the probe finds it (under
// the mod folder when one is set, else plainly), else the default.
class CTechPicture : public CSprite {
public:
    explicit CTechPicture(const CTechnologyApp& application);
    // The path the picture came from.
    const std::string& GetSource() const { return m_source; }

private:
    std::string m_source;
};

class CIWProjectDetail : public CSprite {
public:
    explicit CIWProjectDetail(const CTechnologyProject& project);
    ~CIWProjectDetail() override;

    // 1 when the project is gone (the window removes the panel), else the text box's answer.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y);
    CTechnologyProject* GetProject() const;
    const CVQID& GetProjectId() const { return m_project; }
    CVQStatusBar* GetComponentBar(int i) const { return m_componentBars[static_cast<size_t>(i)].get(); }
    CVQStatusBar* GetProgressBar() const { return m_progress.get(); }
    // Component i's difficulty as shown and its bar's fill: progress points over 200 for a
    // double-time component, over 100 otherwise.
    static int ShownDifficulty(int difficulty, bool doubled);
    static int ComponentPercent(float progress, bool doubled);

private:
    CVQID m_project;
    std::unique_ptr<CSprite> m_background;
    std::unique_ptr<CTechPicture> m_picture;
    std::unique_ptr<CNewListBox> m_effects;
    std::unique_ptr<CVQStatusBar> m_progress;
    std::array<std::unique_ptr<CVQStatusBar>, 5> m_componentBars;
    std::vector<std::unique_ptr<CTechIcon>> m_icons;
    std::unique_ptr<CSprite> m_blueprint;
};

// The overview of the country's research-given modifiers in three columns; it keeps nothing and
// reads the player's country at every draw.
class CTechOverview : public CSprite {
public:
    CTechOverview();
    int Draw(int layer = 0) override;
    // The division type whose positioning figures type t shows: 27 those of 26, 29 those of 28.
    static int PositioningSource(int type);
};

// The text of a number times 100 with a percent sign, as the panels print modifiers.
std::string PercentText(float value);
// The wrapped description of an application's effects into a text box.
void FillEffectsText(CNewListBox& box, const CTechnologyApp& application);
// Fonts of the research screens.
class CFont;
CFont* TechFont14();
CFont* TechFont14Bold();
CFont* TechFont24Bold();
// The overview's rows: an 11-pixel face of the same letters, from the language's font folder; a
// missing face is reported once and the rows take the normal 14 face.
CFont* TechRowFont();
