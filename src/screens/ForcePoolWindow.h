// CForcePoolWindow, side window 17: everything waiting to be placed on the map, the divisions and
// brigades of the force pool and the finished production items, one row each. A row opens the
// deployment window for its object or, with Shift or Ctrl, picks it; picks open the
// multi-deployment window once the keys are let go.
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <memory>

class CNewListBox;

class CForcePoolWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 17;

    // Starts the player with nothing pending and nothing picked.
    explicit CForcePoolWindow(CVQPlayer* owner);
    ~CForcePoolWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Open() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    void Rebuild();
    // The next event rebuilds the list first.
    void RequestRebuild() { m_rebuildRequested = 1; }

    CNewListBox& GetList() { return *m_list; }

private:
    // Whether a row's object went or a row reports a change; clears the change bytes.
    bool RowsChanged();

    std::unique_ptr<CNewListBox> m_list;
    uint8_t m_rebuildRequested = 0;
};
