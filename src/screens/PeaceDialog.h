// The peace dialog of the politics window: the player first chooses to offer tribute, demand it
// or make peace without it, then moves provinces between the candidate and chosen lists and ticks
// the terms. It composes the peace offer the window sends.
#pragma once

#include "screens/DiplomaticActions.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CVQAlliance;
class CVQBtn;
class CVQGenericButton;
class CVQPeaceOffer;

// One province that can change hands, with its worth and its receiver.
class CVQSpoil : public CNewListBoxEntry {
public:
    CVQSpoil(int province, int value, const std::string& newOwner, CNewListBox* current, CNewListBox* other);
    ~CVQSpoil() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return 10; }
    int GetWidth() const override { return 90; }
    const char* GetRollOverText(int x, int y) override;

    int GetProvinceId() const { return m_province; }
    int GetValue() const { return m_value; }
    const std::string& GetProvinceName() const { return m_provinceName; }
    // Moves the row into the other list in name order; answers 3.
    int Move();

private:
    int m_value;
    CNewListBox* m_current;
    CNewListBox* m_other;
    std::string m_newOwnerName;
    std::string m_provinceName;
    int m_province;
};

class CIWPeaceAction : public CIWAction {
public:
    explicit CIWPeaceAction(int target);
    ~CIWPeaceAction() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    const char* GetRollOverText(int x, int y) override;
    bool UsesStandardButtons() override { return m_mode == 1; }
    bool WideOkButton() override { return true; }
    CVQPeaceOffer* GetPeaceOffer() override { return m_offer.get(); }

    // The kind of peace: demanding (true) or offering tribute.
    void ChooseTribute(bool demanding);
    // The player's status line names what the dialog is doing (a text key).
    static void ShowStatus(const char* key);
    // Moves a candidate into the chosen list, or back, as a click on its row does.
    void ChooseProvince(int province);
    void ReturnProvince(int province);
    // The latched state of the three terms: disarmament, access, puppet.
    void SetTerm(int term, bool ticked);

    int GetMode() const { return m_mode; }
    bool IsDemanding() const { return m_demanding; }
    int GetWarScore() const { return m_warScore; }
    bool IsOwnSideSeparate() const { return m_ownSeparate; }
    bool IsEnemySideSeparate() const { return m_enemySeparate; }
    CNewListBox* GetCandidates() const { return m_candidates.get(); }
    CNewListBox* GetChosen() const { return m_chosen.get(); }
    // The new owner of a candidate province; 0 for none.
    int NewOwnerOf(int province) const;
    CVQGenericButton* GetNoTributeButton() const { return m_noTribute.get(); }

private:
    void Refresh();
    void RecomputeScore();
    void RebuildLists();
    void ResetOffer();
    // The provinces of the chosen list not yet in the offer join it; those gone leave it.
    void SyncOffer();
    void FinishEvent();
    int Receiver() const;
    bool WarExists() const;

    std::unique_ptr<CVQBtn> m_ownShield;
    std::unique_ptr<CVQBtn> m_enemyShield;
    int m_targetCopy;
    int m_warScore = 0;
    CVQID m_war;
    CVQAlliance* m_ownSide = nullptr;
    CVQAlliance* m_enemySide = nullptr;
    std::unique_ptr<CVQPeaceOffer> m_offer;
    // The receiver of each province id, sized from the map's province count.
    std::vector<int> m_newOwners;
    std::unique_ptr<CNewListBox> m_candidates;
    std::unique_ptr<CNewListBox> m_chosen;
    int m_mode = 0;
    bool m_demanding = true;
    bool m_ownSeparate = false;
    bool m_enemySeparate = false;
    std::array<std::unique_ptr<CVQBtn>, 3> m_terms;
    std::unique_ptr<CVQGenericButton> m_offerTribute;
    std::unique_ptr<CVQGenericButton> m_noTribute;
    std::unique_ptr<CVQGenericButton> m_demandTribute;
    std::string m_rollOver;
};
