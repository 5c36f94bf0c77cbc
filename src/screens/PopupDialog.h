// CPopupDialog, the base of the boxes that wait for the player: the answer pop-ups of proposals
// and the game message boxes. A pop-up is open as a window or folded into a strip of the column
// at the top right; a folded one past its expiry pulses and then declines itself. CPopupList is
// the player's list of them, ordered by expiry; it owns them.
#pragma once

#include "core/GameDate.h"
#include "core/Geometry.h"
#include "engine/widgets/NiceMsgBox.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CPopupList;
class CSprite;
class CVQGenericButton;
class CVQPlayer;

class CPopupDialog : public CNiceMsgBoxBasePause {
public:
    static constexpr int kAnswerKindClass = 4;
    static constexpr int kAnswerLifeHours = 7 * 24;
    static constexpr int kOverdueTicksToExpire = 320;
    static constexpr int kStripStep = 26;
    static constexpr int kStripColumnRight = 48;  // the cursor starts this far left of the right edge
    static constexpr int kStripColumnTop = 44;
    static constexpr int kStripLabelFrames = 31;
    static constexpr int kCategoryFrames = 10;
    static constexpr int kFlagFrames = 25;

    // Folded, in the owner's pop-up list by expiry, out of the interface's windows until Show.
    // The box shows the country's shields.
    CPopupDialog(int kind, CVQPlayer* owner, int country = 0);
    ~CPopupDialog() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // The box picture shows the country's shield, the flag sprite its flag.
    virtual void SetCountry(int country);
    virtual int Accept() { return kEventHandledDelete; }
    virtual int Decline() { return kEventHandledDelete; }
    virtual int OnThirdButton() { return kEventHandledDelete; }
    virtual int Expire() { return Decline(); }
    // The text shown while the pointer rests on the folded strip.
    virtual const char* GetRollOverText() = 0;
    // Lays the box out and opens it, unless its kind waits as a notification tab.
    virtual void Show();
    virtual bool IsStillValid() { return false; }
    virtual void CreateButtons();
    // The window's screen position; the buttons take input there.
    virtual void PlaceButtons(int x, int y);
    // The buttons inside the box's own picture.
    virtual void DrawButtons();

    bool IsFolded() const { return m_folded != 0; }
    bool IsAnswerKind() const { return m_answerKind != 0; }
    void RequestRestore() { m_restoreRequested = 1; }
    int GetKind() const { return GetMessageKind(); }
    const CGameDate& GetExpiry() const { return m_expiry; }
    int GetOverdueTicks() const { return m_overdueTicks; }
    CVQPlayer* GetOwner() const { return m_owner; }
    CVQGenericButton* GetAcceptButton() const { return m_accept.get(); }
    CVQGenericButton* GetDeclineButton() const { return m_decline.get(); }
    CSprite* GetStripBackground() const { return m_stripBackground.get(); }
    CSprite* GetStripLabel() const { return m_stripLabel.get(); }
    CSprite* GetCategoryIcon() const { return m_categoryIcon.get(); }
    // The translucency level of the strip label for the overdue ticks: 31 at none, then a
    // triangle wave between 0 and 32.
    static int PulseLevel(int overdueTicks);
    // Whether an overdue strip label without frame masks is off at that tick (it blinks every
    // 8 ticks).
    static bool LabelBlinkedOff(int overdueTicks);
    static constexpr int kBlinkBit = 8;

protected:
    // Opens the folded pop-up as a window on top of the others.
    void Unfold();
    // Sets the button's caption from the key's text in the bold 14-point font; until the box is
    // laid out the text only waits.
    void Caption(CVQGenericButton& button, const char* text);
    // The box's picture and buttons are made when it first opens: a tab may never open.
    void LayOutOnce();

    CVQPlayer* m_owner;
    std::unique_ptr<CSprite> m_stripBackground;
    std::unique_ptr<CSprite> m_stripLabel;
    std::unique_ptr<CSprite> m_categoryIcon;
    std::unique_ptr<CVQGenericButton> m_accept;
    std::unique_ptr<CVQGenericButton> m_decline;
    std::unique_ptr<CVQGenericButton> m_third;
    uint8_t m_folded = 1;
    uint8_t m_restoreRequested = 0;
    CGameDate m_expiry;
    int m_overdueTicks = 0;
    std::unique_ptr<CSprite> m_flag;
    uint8_t m_answerKind = 0;
    uint8_t m_laidOut = 0;
    std::vector<std::pair<CVQGenericButton*, std::string>> m_pendingCaptions;
};

// The player's pop-ups in ascending order of expiry, equal ones in arrival order. The list owns
// them; a pop-up leaves it in its destructor, also in the middle of a walk.
class CPopupList {
public:
    // The interface button that opens the first folded pop-up.
    static constexpr int kOpenNextButton = 67;

    CPopupList() = default;
    ~CPopupList();
    CPopupList(const CPopupList&) = delete;
    CPopupList& operator=(const CPopupList&) = delete;

    void Insert(CPopupDialog* popup);
    void Remove(CPopupDialog* popup);
    // Offers the event from the first pop-up on; one that answers 1 is deleted and the walk
    // ends with 3; any other non-zero answer ends it too.
    int HandleEvent(CVQEvent* event);
    // Resets the strip cursor and draws every pop-up (the folded ones as strips, one under the
    // other).
    void Draw(int layer);
    // The first open request goes to the first folded pop-up.
    bool RestoreFirstFolded();
    // The roll-over text of the first folded strip with an opaque pixel under the point.
    const char* GetRollOverTextAt(int x, int y);
    void DeleteAll();

    // Live pop-ups in list order.
    std::vector<CPopupDialog*> GetPopups() const;
    CPoint& GetStripCursor() { return m_stripCursor; }

private:
    void Compact();

    std::vector<CPopupDialog*> m_popups;  // null where one left during a walk
    int m_walks = 0;
    CPoint m_stripCursor;
};
