// CLeaderWindow, side window 8: the commander of one unit (portrait, name, rank, skill with the
// progress toward the next skill, trait) and the leaders of the same country and kind who may
// take the unit over, sortable by rank, skill, name or traits; buttons promote the leader, take
// it (or every leader of the kind) off, go back to the unit, and show the leader's history. Two
// check boxes hold the automatic promotion and assignment settings.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/InformationWindow.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CNewListBox;
class CVQBackButton;
class CVQGenericButton;
class CVQLeader;
class CVQLightedButton;

// The leader's skill and experience line: the skill, and the way to the next skill in per cent,
// reckoned from the experience held to at least the skill's threshold. Changes nothing.
std::string LeaderSkillLine(const CVQLeader& leader);
// The per cent of the way from the skill's threshold to the next one (skill held to 0..10).
double LeaderExperiencePercent(const CVQLeader& leader);
// The name of the highest trait the leader has; empty without one.
std::string LeaderTraitLine(const CVQLeader& leader);
// The traits sort key: the set traits' names from 30 down to 0, each with a blank, then " %d" of
// the skill (compared as text).
std::string LeaderTraitKey(const CVQLeader& leader);

class CIWLeaderSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 64;

    CIWLeaderSlot(const CVQLeader& leader, const CVQID& unit);
    ~CIWLeaderSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }

    const CVQID& GetLeaderId() const { return m_leader; }
    CVQLeader* FindLeader() const;
    CVQLightedButton* GetPortrait() const { return m_portrait; }

private:
    CVQID m_leader;
    CVQID m_unit;
    CVQLightedButton* m_portrait = nullptr;  // owned; SetPictureButton replaces it in place
    std::unique_ptr<CSprite> m_backdrop;
    std::string m_text;
};

class CLeaderWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 8;
    enum ESort { kByRank = 0, kBySkill = 1, kByName = 2, kByTraits = 3 };

    explicit CLeaderWindow(CVQPlayer* owner);
    ~CLeaderWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    void FillLeaderList();
    void ShowHistory(const CVQLeader& leader);
    // The candidates in the current sort and direction, as FillLeaderList lists them.
    std::vector<CVQLeader*> SortedCandidates() const;

    CVQLeader* FindShownLeader() const;
    CNewListBox& GetList() { return *m_list; }
    int GetSortMode() const { return m_sort; }
    bool IsDescending() const { return m_descending != 0; }
    bool IsHistoryShown() const { return m_history != nullptr; }
    CVQBtn* GetSortButton(int sort) const { return m_sortButtons[static_cast<size_t>(sort)].get(); }
    CVQGenericButton* GetPromoteButton() const { return m_promote.get(); }
    CVQGenericButton* GetRemoveButton() const { return m_remove.get(); }
    CVQBtn* GetPromotionBox() const { return m_autoPromote.get(); }
    CVQBtn* GetAssignmentBox() const { return m_autoAssign.get(); }

private:
    void ClickSort(int sort);
    void HandToSelection(const CVQID& unit);

    std::unique_ptr<CSprite> m_backdrop;
    std::unique_ptr<CNewListBox> m_list;
    int m_sort = kByRank;
    uint8_t m_descending = 0;
    int m_previousSort = kByRank;
    CVQID m_leader;
    CVQID m_unit;
    std::unique_ptr<CVQBackButton> m_backButton;
    std::unique_ptr<CVQGenericButton> m_promote;
    std::unique_ptr<CVQGenericButton> m_remove;
    std::unique_ptr<CVQGenericButton> m_removeAll;
    CVQLightedButton* m_portrait = nullptr;  // owned
    std::array<std::unique_ptr<CVQBtn>, 4> m_sortButtons;  // by sort mode
    std::unique_ptr<CSprite> m_separator;
    std::unique_ptr<CVQBtn> m_autoPromote;
    std::unique_ptr<CVQBtn> m_autoAssign;
    std::unique_ptr<CVQBtn> m_book;
    std::unique_ptr<CNewListBox> m_history;
    std::string m_text;
};
