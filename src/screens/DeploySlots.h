// The rows of forces not yet in a unit: a finished or running production item and a division or
// brigade of the force pool. The force pool, the deployment windows, the province window and the
// division window's brigade pop-up list them; a click makes the object the player's pending item
// (deployment window), picks it for the multi-deployment window (Shift or Ctrl) or, in the
// brigade pop-up, attaches the brigade. Rows keep identities only.
#pragma once

#include "core/VQID.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>

class CDevelopment;
class CDivision;
class CInformationWindow;
class CSprite;
class CVQBtn;

// The player's side windows the rows open or look at.
namespace deploy_window {
constexpr int kProvinceWindow = 4;
constexpr int kForcePoolWindow = 17;
constexpr int kDeploymentWindow = 18;
constexpr int kDivisionWindow = 20;
constexpr int kMultiDeploymentWindow = 24;
constexpr int kLoneBrigadeType = 31;
// A pool division has arrived: its ready hour is not after the current hour.
bool IsReady(const CDivision& division);
// The production item of an identity; null when it is gone.
CDevelopment* FindDevelopment(const CVQID& id);
// The division of an identity; null when it is gone.
CDivision* FindDivision(const CVQID& id);
// Makes the deploy row of the object the list's first visible row; nothing for the null identity
// or an object no row shows.
void ShowObjectFirst(CNewListBox& list, const CVQID& id);
}  // namespace deploy_window

class CIWDeploySlot : public CNewListBoxEntry {
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 48;

    virtual bool IsDevelopmentRow() const = 0;
    // The identity of the row's object and whether it still exists.
    virtual const CVQID& GetObjectId() const = 0;
    virtual bool ObjectExists() const = 0;
    int GetWidth() const override { return kWidth; }

    bool IsMarkedSelected() const { return m_selected != 0; }
    // The player acted on the row; the window holding it reads and clears the byte.
    uint8_t m_changed = 0;

protected:
    uint8_t m_selected = 0;
};

class CIWDevelopmentSlot : public CIWDeploySlot {
public:
    CIWDevelopmentSlot(const CDevelopment& item, CInformationWindow* owner);
    ~CIWDevelopmentSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }
    bool IsDevelopmentRow() const override { return true; }
    const CVQID& GetObjectId() const override { return m_item; }
    bool ObjectExists() const override;

    // Shows the row as picked: the selected plate of its kind.
    void MarkSelected();
    CVQBtn* GetPlate() const { return m_plate.get(); }

private:
    CVQID m_item;
    CInformationWindow* m_owner;  // not owned
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_picture;
    std::unique_ptr<CSprite> m_brigadePicture;
    std::unique_ptr<CSprite> m_organisationMeter;
    std::unique_ptr<CSprite> m_strengthMeter;
    std::string m_text;
};

class CIWRedeploymentSlot : public CIWDeploySlot {
public:
    static constexpr int kBrigadePictures = 5;

    CIWRedeploymentSlot(const CDivision& division, CInformationWindow* owner);
    ~CIWRedeploymentSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int, int) override { return nullptr; }
    bool IsDevelopmentRow() const override { return false; }
    const CVQID& GetObjectId() const override { return m_division; }
    bool ObjectExists() const override;

    void MarkSelected();
    CVQBtn* GetPlate() const { return m_plate.get(); }
    CVQBtn* GetDisbandButton() const { return m_disbandButton.get(); }
    CSprite* GetPicture() const { return m_picture.get(); }

    uint8_t m_pickAll = 0;  // picked while Ctrl was held: the pool picks every fitting division

private:
    CVQID m_division;
    CInformationWindow* m_owner;  // not owned; may be null
    int m_kind = 0;
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CSprite> m_picture;
    std::array<std::unique_ptr<CSprite>, kBrigadePictures> m_brigadePictures;
    std::unique_ptr<CSprite> m_organisationMeter;
    std::unique_ptr<CSprite> m_strengthMeter;
    std::unique_ptr<CVQBtn> m_disbandButton;
    std::string m_text;
};
