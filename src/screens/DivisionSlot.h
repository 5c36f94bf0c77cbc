// CIWDivisionSlot, the list row of one division: plate, model picture, strength and organisation
// meters, name, brigade or attachment icons, state icons, combat values, range and experience
// stars. The unit window and the reorganisation, deployment and kills windows list divisions
// with it. The row keeps only the division's identity and finds it again at every use.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>

class CDivision;
class CInformationWindow;
class CSprite;
class CVQBtn;

// The text key of the combat-value column under the point relative to the row (x from its left,
// y from its top); null outside the band or between columns. kind: 1 air, 2 land, 4 naval.
const char* DivisionValueColumnKey(int kind, int x, int y);
// The path of the model picture the division shows: its unit's controlling country's own picture
// of the type and model when there is one, else the common one.
std::string DivisionModelPicture(const CDivision& division);

class CIWDivisionSlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 48;
    static constexpr int kBrigadeIcons = 5;
    static constexpr int kDivisionWindow = 20;

    CIWDivisionSlot(const CDivision& division, CInformationWindow* owner);
    ~CIWDivisionSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    const CVQID& GetDivisionId() const { return m_division; }
    CDivision* FindDivision() const;
    CVQBtn* GetPlate() const { return m_plate.get(); }
    // The pictures as the last drawing left them (parked when not drawn).
    CSprite* GetStrengthMeter() const { return m_strengthMeter.get(); }
    CSprite* GetOrganisationMeter() const { return m_organisationMeter.get(); }
    CSprite* GetFuelIcon() const { return m_fuelIcon.get(); }
    CSprite* GetFlag() const { return m_flag.get(); }
    CSprite* GetBrigadeIcon(int i) const { return m_brigadeIcons[static_cast<size_t>(i)].get(); }
    int GetStarsDrawn() const { return m_starsDrawn; }

private:
    const char* Answer(std::string text);

    CVQID m_division;
    CInformationWindow* m_owner;  // not owned
    int m_kind;
    int m_brigadeCount = 0;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_model;
    std::string m_modelPath;
    std::array<std::unique_ptr<CSprite>, kBrigadeIcons> m_brigadeIcons;
    std::array<int, kBrigadeIcons> m_brigadeTypes{};
    std::unique_ptr<CSprite> m_offensiveIcon;
    std::unique_ptr<CSprite> m_fuelIcon;
    std::unique_ptr<CSprite> m_nuclearIcon;
    std::unique_ptr<CSprite> m_flag;
    std::unique_ptr<CSprite> m_lockedIcon;
    std::unique_ptr<CSprite> m_strengthMeter;
    std::unique_ptr<CSprite> m_organisationMeter;
    std::unique_ptr<CSprite> m_strengthCap;
    std::unique_ptr<CSprite> m_organisationCap;
    std::unique_ptr<CSprite> m_star;
    int m_starsDrawn = 0;
    int m_starY = 0;  // where the stars of the last drawing stand
    std::string m_text;
};
