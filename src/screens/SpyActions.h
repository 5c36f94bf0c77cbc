// The espionage mission dialogs the intelligence window shows over itself: one table of the 17
// mission codes (dialog, picture, title and description keys), the base CIWSpyAction with the
// common drawing, the factory CreateSpyActionDialog and the two dialogs that collect a choice
// (the minister to assassinate, the area to raise partisans in). A dialog only presents and
// collects: the window reads the choice and sends the mission.
#pragma once

#include "engine/draw/Sprite.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CVQLightedButton;

constexpr int kSpyMissionCodes = 17;
// The minister post of the assassination dialog while none is chosen.
constexpr int kNoMinisterChosen = 10;

enum class ESpyDialog : uint8_t {
    kNone,          // codes 9 to 11
    kChangeMode,    // title by the mode flag, no chance
    kPlain,         // the common drawing
    kSendSpy,       // the own country: defence text, chance 100
    kCounter,       // the own country: defence text
    kAssassination,
    kPartisans,
};

struct SSpyMissionInfo {
    int code;
    ESpyDialog dialog;
    const char* picture;
    const char* title;
    const char* description;
    const char* ownDescription;  // against the player's own country; null when the same
};
const std::array<SSpyMissionInfo, kSpyMissionCodes>& SpyMissionTable();
// Null outside 0..16.
const SSpyMissionInfo* FindSpyMission(int code);

// The colour of a chance c: red 250 - 2.5 c, green 2.5 c, each within 0..255.
struct SSpyChanceColour {
    int red, green, blue;
};
SSpyChanceColour SpyChanceColour(int chance);

// The texts of the keys "<stem>0", "<stem>1", ... up to the first key the tables lack.
std::vector<std::string> NumberedTexts(const char* stem);

class CIWSpyAction : public CSprite {
public:
    // info: the table row the dialog was made from (the steal-technology row for codes above 16).
    CIWSpyAction(int mission, int target, const char* picture, const SSpyMissionInfo& info);
    ~CIWSpyAction() override;

    int HandleEvent(CVQEvent*) override { return 0; }
    int Draw(int layer = 0) override;
    virtual const char* GetRollOverText(int, int) { return nullptr; }
    virtual const char* GetDisabledRollOverText(int, int) { return nullptr; }
    virtual int GetSelectedArea() const { return 0; }
    virtual int GetSelectedMinister() const { return 0; }
    virtual bool IsConfirmAllowed() const { return true; }
    virtual bool PassesInputToWindow() const { return true; }

    int GetMission() const { return m_mission; }
    int GetTarget() const { return m_target; }
    const SSpyMissionInfo& GetInfo() const { return m_info; }
    const std::string& GetPicture() const { return m_picture; }
    CPoint GetTextOffset() const { return m_textOffset; }

    // What the drawing shows: the title, the description lines and the chance (-1 for none).
    virtual std::string TitleText() const;
    std::vector<std::string> DescriptionLines() const;
    virtual int ShownChance() const;

protected:
    // Steps of the common drawing: the frame and its three lines; the title and description
    // (false when the target is gone); the chance at the given height of the dialog.
    void DrawFrame();
    bool DrawTitleAndDescription();
    void DrawChance(int y);
    bool TargetIsPlayer() const;

    int m_target;
    int m_mission;
    CPoint m_textOffset{0, 0};
    const SSpyMissionInfo& m_info;
    std::string m_picture;
};

class CIWChangeMode : public CIWSpyAction {
public:
    CIWChangeMode(int mission, int target, bool mode);
    ~CIWChangeMode() override;
    std::string TitleText() const override;
    int ShownChance() const override { return -1; }
    bool GetMode() const { return m_mode; }

private:
    bool m_mode;
};

class CIWMinisterAssassination : public CIWSpyAction {
public:
    static constexpr int kPosts = 10;
    explicit CIWMinisterAssassination(int target);
    ~CIWMinisterAssassination() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y) override;
    int GetSelectedMinister() const override { return m_selected; }

    // The screen point of a post's button: posts 2 to 9 only; the heads of state and
    // government cannot be chosen.
    static CPoint PostPoint(int post);
    CVQLightedButton* GetButton(int post) const { return m_buttons[static_cast<size_t>(post)]; }
    CSprite* GetMarker() const { return m_marker.get(); }

private:
    void PlaceButtons();
    std::array<CVQLightedButton*, kPosts> m_buttons{};  // owned, made by SetPictureButton
    int m_selected = kNoMinisterChosen;
    std::unique_ptr<CSprite> m_marker;
    std::string m_rollOver;
};

// A region row of the partisans dialog.
class CSpyAreaSlot : public CNewListBoxEntry {
public:
    CSpyAreaSlot(int area, int country);
    ~CSpyAreaSlot() override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 24; }
    int GetWidth() const override { return 148; }
    int GetArea() const { return m_area; }
    const std::string& GetText() const { return m_text; }
    // Not the player's country, a spy there awake, money left and national provinces to stir.
    bool IsEnabled() const;

private:
    int m_area;
    std::string m_text;
    int m_country;
    std::unique_ptr<CSprite> m_highlight;
};

class CIWFoundPartisans : public CIWSpyAction {
public:
    explicit CIWFoundPartisans(int target);
    ~CIWFoundPartisans() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetSelectedArea() const override;
    CNewListBox* GetList() const { return m_areas.get(); }

private:
    std::unique_ptr<CNewListBox> m_areas;
};

// Null for codes 9 to 11 and below 0; a code above 16 gives the steal-technology dialog on the
// negotiations picture, keeping its code. mode: the player's sleep flag for the target.
std::unique_ptr<CIWSpyAction> CreateSpyActionDialog(int mission, int target, bool mode);
