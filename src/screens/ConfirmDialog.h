// CConfirmDialog, the question before an order that needs the player's yes: the shared dialog
// text and a command kind. This form takes the first left click as the yes and hands the kind to
// the player (ApplyConfirmedUnitCommand); the player keeps a pointer to it while it is open.
#pragma once

#include "engine/widgets/Window.h"

#include <string>

class CVQPlayer;

class CConfirmDialog : public CWindow {
public:
    // Joins the interface's window list, which owns it.
    CConfirmDialog(int kind, CVQPlayer& owner, std::string text);
    ~CConfirmDialog() override;

    int HandleEvent(CVQEvent* event) override;
    int GetKind() const { return m_kind; }
    const std::string& GetText() const { return m_text; }

private:
    int m_kind;
    CVQPlayer& m_owner;
    std::string m_text;
};
