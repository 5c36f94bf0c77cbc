// CConfirmDialog, the yes-or-no question before an order that needs the player's word: a box
// 320 pixels wide in the middle of the screen, 120 pixels higher than the question's rows, with a
// heading, the question, two warning lines and the OK and Cancel buttons.
// OK hands the command kind to the player (ApplyConfirmedUnitCommand); either button closes the
// box. The player keeps a pointer to it while it is open; the interface's window list owns it.
#pragma once

#include "engine/widgets/NiceMsgBox.h"

#include <string>

class CVQPlayer;

// The command kinds a confirmation carries.
enum EConfirmKind : int {
    kConfirmDisband = 0,           // disband the pending division
    kConfirmLoadParatroopers = 1,  // load the selected paratroopers into an air transport
    kConfirmEscorts = 2,           // turn the pending destroyer division into convoy escorts
    kConfirmTransports = 3,        // turn the pending transport division into convoy transports
};

class CConfirmDialog : public CInterfaceWindow {
public:
    enum EButton : int { kOkButton = 0, kCancelButton = 1 };

    // Joins the interface's window list on top and lays itself out.
    CConfirmDialog(int kind, CVQPlayer& owner, std::string text);
    ~CConfirmDialog() override;

    // Modal: mouse clicks and keys stop here whether or not a button took them.
    int HandleEvent(CVQEvent* event) override;
    int OnButton(int id) override;
    int GetKind() const { return m_kind; }
    const std::string& GetText() const { return m_text; }
    // The height of the wrapped question.
    int GetQuestionHeight() const { return m_questionHeight; }

    // The box's own picture: heading, question and warning lines (no shields, no delay).
    void Layout() override;

private:
    int m_kind;
    CVQPlayer& m_owner;
    std::string m_text;
    int m_questionHeight = 0;
};
