// CFrontEndPageBase, the base of the front end's pages. On the lobby pages it keeps the
// network peer's player slots in step with the host's announcements (_CVQEVT_PLAYER_DATA_).
#pragma once

#include "core/VQObj.h"

class CFrontEndPageBase : public CVQObj {
public:
    explicit CFrontEndPageBase(int pageId) : m_pageId(pageId) {}

    // _CVQEVT_PLAYER_DATA_ fills the slot it names; answers 3 for it, 0 for anything else.
    int HandleEvent(CVQEvent* event) override;

    int GetPageId() const { return m_pageId; }

private:
    int m_pageId;
};
