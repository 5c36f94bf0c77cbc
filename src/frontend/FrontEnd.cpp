#include "frontend/FrontEnd.h"

#include "events/EventCatalogue.h"
#include "events/VQEvent.h"

#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "frontend/FrontEndPage.h"
#include "country/Country.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"

#include <vector>

CNewFrontEnd* g_frontEnd = nullptr;

namespace {
constexpr const char* kMainPagePicture = "gfx\\load_1024.bmp";
}

CNewFrontEnd::CNewFrontEnd() = default;

CNewFrontEnd::~CNewFrontEnd() = default;

int CNewFrontEnd::HandleEvent(CVQEvent* event) {
    if (m_page) return m_page->HandleEvent(event);
    // The stand-in main page: a click starts the game it names.
    if (event && m_active && m_pageId == kMainMenuPage && event->GetType() == _CVQEVT_MOUSELBUP_) {
        m_firstSelectableIsHuman = 1;
        Close();
        return kEventConsumed;
    }
    return kEventNotHandled;
}

std::unique_ptr<CFrontEndPageBase> CNewFrontEnd::SetCurrentPage(std::unique_ptr<CFrontEndPageBase> page) {
    m_pageId = page ? page->GetPageId() : kNoPage;
    std::swap(m_page, page);
    return page;
}

void CNewFrontEnd::ShowPage(int pageId) {
    m_pagePicture.reset();
    m_pageId = pageId;
    m_active = 1;
    if (pageId == kMainMenuPage) m_pagePicture = std::make_unique<CImage>(kMainPagePicture, kLoadNormal, 0, false);
}

int CNewFrontEnd::Draw(int) {
    if (!m_pagePicture || !g_backBuffer) return 0;
    const int x = (g_backBuffer->GetWidth() - m_pagePicture->GetWidth()) / 2;
    const int y = (g_backBuffer->GetHeight() - m_pagePicture->GetHeight()) / 2;
    m_pagePicture->BlitTo(x, y, g_backBuffer);
    return 0;
}

void CNewFrontEnd::Close() {
    m_active = 0;
    m_pageId = kNoPage;
    m_pagePicture.reset();
    m_page.reset();
}

void CNewFrontEnd::ApplyHumanChoice(const CVQScenarioInformation& header) {
    if (!m_firstSelectableIsHuman || IsMultiplayerSession()) return;
    const std::vector<int>& choices = header.selectable.empty() ? header.playerNations : header.selectable;
    if (choices.empty()) return;
    const int chosen = choices.front();
    if (chosen <= 0 || chosen >= kCountryCount) return;
    for (int& flag : g_humanPlayerFlags)
        if (flag == 1) flag = 0;
    g_humanPlayerFlags[chosen] = 1;
}

bool IsFrontEndActive() { return g_frontEnd && g_frontEnd->IsActive(); }

void FreeFrontEndSprites() {}
