// The game message boxes that ShowGameMessage makes, one class per box class of a message kind:
// a normal box with one button, a goto box whose second button centres the map on the
// message's province, and a detail box whose second button opens the object of the message.
// ShowMessageDetail is the detail action, shared with a double click on a history line.
#pragma once

#include "core/VQID.h"
#include "screens/PopupDialog.h"

#include <string>

class CMessageBoxNormal : public CPopupDialog {
public:
    static constexpr size_t kTextSize = 2048;

    CMessageBoxNormal(int kind, CVQPlayer* owner, int country);

    int HandleEvent(CVQEvent* event) override;
    int Decline() override { return kEventHandledDelete; }
    int Expire() override { return Decline(); }
    const char* GetRollOverText() override { return m_text.c_str(); }
    bool IsStillValid() override { return true; }
    void PlaceButtons(int x, int y) override;
    void DrawButtons() override;

    // Keeps the text (";" becomes a line break), hands it to the box's lists and labels the
    // buttons with the kind's texts.
    void SetMessage(const char* text);
    const std::string& GetText() const { return m_text; }

protected:
    // Enter and the second key, unless chat takes the keys or (for the first) the box waits as
    // a tab.
    void SetHotKeys(int secondKey, bool tabBlocksKeys);
    // Both buttons centred on their quarter, or the first alone in the middle.
    void PlaceTwo(int x, int y, bool both);
    void DrawTwo(bool both);

    std::string m_text;
};

class CMessageBoxGoto : public CMessageBoxNormal {
public:
    static constexpr int kGotoKey = 103;  // g
    static constexpr int kTechFinishedKind = 9;

    CMessageBoxGoto(int kind, CVQPlayer* owner, int country, int province);

    int HandleEvent(CVQEvent* event) override;
    // Centres the map and stays open; a finished research opens the technology screen instead.
    int Decline() override;
    int Expire() override { return kEventHandledDelete; }
    void PlaceButtons(int x, int y) override { PlaceTwo(x, y, true); }
    void DrawButtons() override { DrawTwo(true); }
    int GetProvince() const { return m_province; }

private:
    int m_province;
};

class CMessageBoxDetail : public CMessageBoxNormal {
public:
    static constexpr int kDetailKey = 32;  // space

    CMessageBoxDetail(int kind, CVQPlayer* owner, int country, int window, const CVQID& identity);

    int HandleEvent(CVQEvent* event) override;
    // Opens the window or the object, then closes.
    int Decline() override;
    int Expire() override { return kEventHandledDelete; }
    void PlaceButtons(int x, int y) override { PlaceTwo(x, y, true); }
    void DrawButtons() override { DrawTwo(true); }
    int GetWindowNumber() const { return m_window; }
    const CVQID& GetIdentity() const { return m_identity; }

private:
    int m_window;
    CVQID m_identity;
};

// Opens what a message is about: a production item in the deployment window, a unit or a
// combat centred on the map, or a division; nothing when the object is gone.
void ShowMessageDetail(int kind, int window, const CVQID& identity);
// Scrolls the map view to the centre of the province (none above 0 leaves the view alone).
void CentreMapOnProvince(int province);
