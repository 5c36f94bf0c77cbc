// CFrontEndPageBase, the base of every front-end page: the background with the version and mod
// lines over it, the swallowing of the first events after the page is shown, and the three
// questions the page manager asks a page that is done (its id, its next page, its game file).
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <string>

class CImage;
class CVQBtn;

class CFrontEndPageBase : public CDrawable {
public:
    static constexpr int kSwallowedEvents = 5;

    // The id answers GetPageId; the background is loaded from the path (none when null).
    explicit CFrontEndPageBase(int pageId = -1, const char* background = nullptr);
    ~CFrontEndPageBase() override;

    // While events are still to be swallowed: one fewer, answer 3; else 0. Pages start their own
    // handling with it.
    int HandleEvent(CVQEvent* event) override;
    // The common frame: black screen, the centred background, the version, debug and mod lines.
    int Draw(int layer = 0) override;

    virtual int GetPageId() const { return m_pageId; }
    // 14 asks for the start of a game.
    virtual int GetNextPage() const { return -1; }
    virtual std::string GetGameFile() const { return "scenarios\\0_gc_1936"; }

    bool IsForward() const { return m_forward != 0; }
    void SetForward(bool forward) { m_forward = forward ? 1 : 0; }
    int GetEventCountdown() const { return m_eventCountdown; }

    // The lobbies' announcement of a player (_CVQEVT_PLAYER_DATA_) fills the network slot it
    // names; answers 3 for it, 0 for any other event.
    static int HandlePlayerData(CVQEvent* event);

protected:
    std::unique_ptr<CImage> m_background;
    uint8_t m_forward = 1;
    int m_eventCountdown = kSwallowedEvents;

private:
    int m_pageId;
};

// The 1024 x 768 layout area's offsets on the back buffer (0 without one), and the screen's
// centre (that of a 1024 x 768 screen without one).
int FrontEndOffsetX();
int FrontEndOffsetY();
int FrontEndCentreX();
int FrontEndCentreY();

// A small front-end button ("btn_frontend.bmp") with its label written into its frames, placed.
std::unique_ptr<CVQBtn> MakeFrontEndButton(const char* label, int x, int y);
