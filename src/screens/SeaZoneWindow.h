// CSeaWindow, side window 1: a sea province's picture and name, its water neighbours, the
// player's units in it and, for the five straits, whether the strait is closed to the player and
// who holds its shore. It only shows; it posts nothing.
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <memory>
#include <string>

class CNewListBox;
class CSprite;

// The land province that guards a strait sea province; 0 for any other province.
int StraitGuard(int seaProvince);

class CSeaWindow : public CInformationWindow {
public:
    static constexpr int kMaxNeighbours = 9;
    static constexpr size_t kMaxRollOver = 2047;

    explicit CSeaWindow(CVQPlayer* owner);
    ~CSeaWindow() override;

    void Open() override;
    int Draw(int layer = 0) override;
    int HandleEvent(CVQEvent* event) override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    // One row per unit of the player's country in the province, in list order.
    void FillUnitList();

    int GetSeaProvince() const { return m_province; }
    CNewListBox* GetUnitList() const { return m_units.get(); }
    CNewListBox* GetNeighbourList() const { return m_neighbours.get(); }
    CSprite* GetStraitIndicator() const { return m_indicator.get(); }
    const std::string& GetPicturePath() const { return m_picturePath; }
    // True for a strait that is closed to the player.
    bool IsStraitClosed() const;

private:

    int m_province = 0;
    std::unique_ptr<CNewListBox> m_units;
    std::unique_ptr<CSprite> m_picture;
    std::string m_picturePath;
    std::unique_ptr<CSprite> m_frame;
    std::unique_ptr<CSprite> m_indicator;
    std::unique_ptr<CSprite> m_shield;
    std::unique_ptr<CNewListBox> m_neighbours;
    std::string m_rollOver;
};
