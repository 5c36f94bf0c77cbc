#include "frontend/FrontEnd.h"

#include "frontend/FrontEndPage.h"

CNewFrontEnd* g_frontEnd = nullptr;

CNewFrontEnd::CNewFrontEnd() = default;

CNewFrontEnd::~CNewFrontEnd() = default;

int CNewFrontEnd::HandleEvent(CVQEvent* event) { return m_page ? m_page->HandleEvent(event) : kEventNotHandled; }

std::unique_ptr<CFrontEndPageBase> CNewFrontEnd::SetCurrentPage(std::unique_ptr<CFrontEndPageBase> page) {
    m_pageId = page ? page->GetPageId() : kNoPage;
    std::swap(m_page, page);
    return page;
}

bool IsFrontEndActive() { return g_frontEnd && g_frontEnd->IsActive(); }
