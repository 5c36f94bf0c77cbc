// CIWProdDevelopmentSlot, one row of the production window's queue: how far the item is, how
// fast it goes, and the buttons that reorder it, change its run or speed, upgrade, close or
// cancel it. The row holds the item's identity, never the item, and changes nothing itself:
// every button sends a request to the production server.
#pragma once

#include "core/Identity.h"
#include "engine/widgets/NewListBox.h"

#include <array>
#include <memory>
#include <string>

class CDevelopment;
class CProductionWindow;
class CSprite;
class CVQBtn;
class CVQCountry;

class CIWProdDevelopmentSlot : public CNewListBoxEntry {
public:
    static constexpr int kHeight = 48;
    static constexpr int kWidth = 520;

    CIWProdDevelopmentSlot(const CDevelopment& item, CProductionWindow* window);
    ~CIWProdDevelopmentSlot() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return kWidth; }
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    // The item, while the owner's queue still holds it.
    CDevelopment* FindItem() const;
    const CVQID& GetItemId() const { return m_item; }
    // Places every button where Draw puts it for the item (off screen where it has none).
    void PlaceButtons(const CDevelopment& item);

    enum EButton { kPrioBottom, kPrioDown, kPrioTop, kPrioUp, kUpgrade, kSpeed, kShorter, kLonger, kClose, kCancel,
                   kButtonCount };
    CVQBtn* GetButton(int which) const { return m_buttons[static_cast<size_t>(which)].get(); }

    // The cancel button's rule: the first cancel closes the line after the unit in hand, the
    // second removes it.
    static void Cancel(CVQCountry& country, CDevelopment& item, CVQBtn* closeBox);
    // The run change of a run button by the keys held: Shift 5, else Ctrl 10, else 1.
    static int RunStep(bool shift, bool ctrl);
    // The speed step after the item's: 0 after its highest.
    static int NextSpeedStep(const CDevelopment& item);

private:
    CVQCountry* GetCountry() const;
    void DrawModelRow(const CDevelopment& item, int x, int y);
    void DrawModelValues(const CDevelopment& item, int px, int py);

    CVQID m_item;
    CProductionWindow* m_window;
    std::array<std::unique_ptr<CVQBtn>, kButtonCount> m_buttons;
    std::unique_ptr<CSprite> m_brigadeIcon;
    std::unique_ptr<CSprite> m_picture;
    std::array<std::unique_ptr<CSprite>, 4> m_lamps;
    std::array<std::unique_ptr<CSprite>, 3> m_meters;  // organisation, strength, morale
    std::unique_ptr<CVQBtn> m_plate;
    std::unique_ptr<CVQBtn> m_provincePlate;
};

// The brigade icons, one frame per brigade type, in their own palette.
inline constexpr const char* kBrigadeStrip = "gfx\\interface\\auxiliary.bmp";
std::unique_ptr<CSprite> MakeBrigadeStrip(const char* path);

// The one text buffer of the queue rows' roll-overs and of the brigade and picture texts: cut
// to 1,246 characters.
constexpr size_t kQueueRollOverLimit = 1246;
const char* StoreQueueRollOver(std::string text);
