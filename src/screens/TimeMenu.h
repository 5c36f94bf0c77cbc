// CTimeMenu, the timed-attack menu of a move order against one province. This form orders the
// selection to attack the province at the earliest hour every unit is ready, at the first input
// it is offered, and closes; the player keeps a pointer to it while it is open.
#pragma once

#include "engine/widgets/Window.h"

class CTimeMenu : public CWindow {
public:
    // Joins the interface's window list, which owns it.
    explicit CTimeMenu(int targetProvince);
    // Leaves the window list and clears the player's pointer.
    ~CTimeMenu() override;

    // 1 (close) once the orders are posted or when nothing is selected.
    int HandleEvent(CVQEvent* event) override;
    int GetTargetProvince() const { return m_targetProvince; }
    // Mission 1 against the target for the selection, from the last unit's ready date.
    void SendOrders();

private:
    int m_targetProvince;
};
