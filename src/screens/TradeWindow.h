// CTradeWindow, side window 23, in the least form that hosts the convoy manager: its convoy
// button opens CConvoyWindow, which the window places, draws and feeds with events until the
// manager asks to be closed. The trade deals themselves are not shown yet.
#pragma once

#include "engine/widgets/InformationWindow.h"

#include <memory>

class CConvoy;
class CConvoyWindow;
class CVQGenericButton;

class CTradeWindow : public CInformationWindow {
public:
    static constexpr int kWindowNumber = 23;

    explicit CTradeWindow(CVQPlayer* owner);
    ~CTradeWindow() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    void Close() override;
    const char* GetRollOverText(int x, int y) override;
    const char* GetDisabledRollOverText(int x, int y) override;

    // Opens the convoy manager (when closed) and the edit window of the convoy in it.
    void OpenConvoy(const CConvoy& convoy);
    CConvoyWindow* GetConvoyWindow() const { return m_convoys.get(); }
    CVQGenericButton* GetConvoyButton() const { return m_convoyButton.get(); }

private:
    std::unique_ptr<CVQGenericButton> m_convoyButton;
    std::unique_ptr<CConvoyWindow> m_convoys;
};
