// CIWTreatyInfoSlot, the row of one running trade agreement of the human player: the partner's
// flag and name, the daily goods as icons with amount bars, sea or land and the efficiency. The
// trade window's agreement list and the politics window's cancel dialog are made of these rows;
// a row holds only the treaty's identity and looks the treaty up at every draw.
#pragma once

#include "core/Identity.h"
#include "engine/widgets/NewListBox.h"

#include <memory>
#include <string>

class CSprite;
class CVQTreaty;

// The frame of a ten-frame strip chosen from a value: clamped to 0..9, NaN gives 0.
int StripFrame(float value);

class CIWTreatyInfoSlot : public CNewListBoxEntry {
public:
    explicit CIWTreatyInfoSlot(const CVQID& treaty);
    ~CIWTreatyInfoSlot() override;

    int Draw(int layer = 0) override;
    int GetHeight() const override { return 24; }
    int GetWidth() const override { return 330; }
    const char* GetRollOverText(int x, int y) override;

    CVQTreaty* GetTreaty() const;
    bool IsHighlighted() const { return m_highlight; }
    void SetHighlight(bool highlight) { m_highlight = highlight; }
    // The six amounts as the player sees them, by resource index: positive ones come to it.
    bool GetPlayerAmounts(float (&amounts)[6]) const;
    // The frames of the last draw: efficiency picture and the bars in drawing order.
    int GetEfficiencyFrame() const { return m_efficiencyFrame; }

private:
    CVQID m_treaty;
    std::unique_ptr<CSprite> m_doubleArrow;
    std::unique_ptr<CSprite> m_cross;
    std::unique_ptr<CSprite> m_amountBar;
    std::unique_ptr<CSprite> m_efficiency;
    std::unique_ptr<CSprite> m_tradeType;
    // The partner's flag, loaded at the first draw.
    std::unique_ptr<CSprite> m_flag;
    int m_flagCountry = -1;
    bool m_highlight = false;
    int m_efficiencyFrame = 0;
};
