/*
 * Keeps one front-end page alive at a time and turns its answers into moves between pages.
 * HandleEvent passes an event to the page; only kEventHandledDelete causes a move: forward pushes
 * the page's id and builds the next page, back pops an id, and kStartGame takes over the game name
 * and leaves the front end inactive. Whatever is needed from a page must be read before ClosePage,
 * which destroys it. The rest of the code makes the seed from the UTC clock and manages the shadow
 * sprites and button labels that pages share.
 */
#include "frontend/FrontEnd.h"

#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "frontend/FrontEndConnection.h"
#include "frontend/FrontEndLobby.h"
#include "frontend/FrontEndMenus.h"
#include "frontend/FrontEndPage.h"
#include "frontend/FrontEndSinglePlayer.h"
#include "shell/Settings.h"

#include <chrono>
#include <ctime>

CNewFrontEnd* g_frontEnd = nullptr;
SFrontEndSprites g_frontEndSprites;

namespace {

// The default factory. An id without a case gets a plain CFrontEndPageBase carrying that id, so
// this function does not answer null; a factory set through SetPageFactory may.
std::unique_ptr<CFrontEndPageBase> MakePage(int pageId) {
    switch (pageId) {
        case CNewFrontEnd::kMainMenuPage: return std::make_unique<CFrontEndMain>();
        case CNewFrontEnd::kTutorialPage: return std::make_unique<CFrontEndTutorial>();
        case CNewFrontEnd::kSinglePlayerPage: return std::make_unique<CFrontEndSinglePlayer>();
        case CNewFrontEnd::kCreditsPage: return std::make_unique<CFrontCredits>();
        case CNewFrontEnd::kConnectionPage: return std::make_unique<CFrontEndConnection>();
        case CNewFrontEnd::kTcpIpPage: return std::make_unique<CFrontEndTcpIp>();
        case CNewFrontEnd::kClientLobbyPage: return std::make_unique<CFrontEndClient>();
        case CNewFrontEnd::kHostLobbyPage: return std::make_unique<CFrontEndHost>();
        default: return std::make_unique<CFrontEndPageBase>(pageId);
    }
}

// Pairs a member of SFrontEndSprites with its picture file, so loading and freeing walk the same
// table and a new shadow needs one new row.
struct SShadowPicture {
    CSprite* SFrontEndSprites::*sprite;
    const char* path;
};
constexpr SShadowPicture kShadowPictures[] = {
    {&SFrontEndSprites::smallButtonShadow, "gfx\\interface\\frontend\\btn_frontend_shadow.bmp"},
    {&SFrontEndSprites::bigButtonShadow, "gfx\\interface\\frontend\\btn_frontend_big_shadow.bmp"},
    {&SFrontEndSprites::doubleBoxShadow, "gfx\\interface\\frontend\\box_doublesize_shadow.bmp"},
    {&SFrontEndSprites::tripleBoxShadow, "gfx\\interface\\frontend\\box_triplesize_shadow.bmp"},
};
constexpr int kShadowDrawMode = 5;

}  // namespace

// The unsigned product keeps the low 32 bits. For 2000, 1, 3, 5, 10, 20, 30, 400 the full product
// is 72000000000, which wraps to 3280523264.
uint32_t SeedFromTimeFields(const SUtcTimeFields& fields) {
    uint32_t product = 1;
    for (const uint16_t field : fields) product *= field;
    return product;
}

SUtcTimeFields CurrentUtcTimeFields() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions; the weekday stays 0 for
    // Sunday. The order must match SUtcTimeFields.
    return {static_cast<uint16_t>(utc.tm_year + 1900), static_cast<uint16_t>(utc.tm_mon + 1),
            static_cast<uint16_t>(utc.tm_wday),        static_cast<uint16_t>(utc.tm_mday),
            static_cast<uint16_t>(utc.tm_hour),        static_cast<uint16_t>(utc.tm_min),
            static_cast<uint16_t>(utc.tm_sec),         static_cast<uint16_t>(millis)};
}

CNewFrontEnd::CNewFrontEnd() : m_factory(MakePage), m_clock(CurrentUtcTimeFields) {}

CNewFrontEnd::~CNewFrontEnd() = default;

int CNewFrontEnd::GetCurrentPageId() const { return m_page ? m_page->GetPageId() : kNoPage; }

// After the swap the parameter holds the old page, so the caller becomes its owner. The active
// flag and the back stack are left as they are.
std::unique_ptr<CFrontEndPageBase> CNewFrontEnd::SetCurrentPage(std::unique_ptr<CFrontEndPageBase> page) {
    std::swap(m_page, page);
    return page;
}

void CNewFrontEnd::ShowPage(int pageId) {
    if (pageId == kMainMenuPage) m_stackCount = 0;
    if (pageId == kSinglePlayerPage || pageId == kHostLobbyPage) m_seed = SeedFromTimeFields(m_clock());
    // Callers close the page first; one left over is not kept alive beside the new one.
    m_page.reset();
    // If the factory is empty or answers null, the front end still becomes active, but HandleEvent
    // and Draw then do nothing.
    m_page = m_factory ? m_factory(pageId) : nullptr;
    m_active = 1;
}

void CNewFrontEnd::ClosePage() {
    m_active = 0;
    m_page.reset();
}

void CNewFrontEnd::Push(int pageId) {
    if (m_stackCount < kBackStackSize) m_backStack[static_cast<size_t>(m_stackCount++)] = pageId;
}

int CNewFrontEnd::Pop() { return m_stackCount > 0 ? m_backStack[static_cast<size_t>(--m_stackCount)] : kMainMenuPage; }

void CNewFrontEnd::SaveSettings() const {
    if (g_settings) g_settings->Save();
}

// Leaving page 4 for page 6 pushes 4; going back from page 6 pops 4 and builds a new page 4,
// because the old object was deleted.
int CNewFrontEnd::HandleEvent(CVQEvent* event) {
    if (!m_page) return kEventNotHandled;
    const int answer = m_page->HandleEvent(event);
    if (answer != kEventHandledDelete) return answer;
    if (m_page->IsForward()) {
        const int next = m_page->GetNextPage();
        if (next == kStartGame) {
            // The name is copied before ClosePage deletes the page that holds it. No ShowPage
            // follows, so the front end stays inactive.
            m_gameName = m_page->GetGameFile();
            m_stackCount = 0;
            ClosePage();
            SaveSettings();
            return kEventConsumed;
        }
        Push(m_page->GetPageId());
        ClosePage();
        ShowPage(next);
        return kEventConsumed;
    }
    ClosePage();
    // With an empty stack Pop gives the main menu, and ShowPage then sets the stack count to 0.
    ShowPage(Pop());
    SaveSettings();
    return kEventConsumed;
}

int CNewFrontEnd::Draw(int) {
    if (m_page) m_page->Draw(0);
    return 0;
}

bool IsFrontEndActive() { return g_frontEnd && g_frontEnd->IsActive(); }

void LoadFrontEndSprites() {
    FreeFrontEndSprites();
    for (const SShadowPicture& picture : kShadowPictures) {
        auto* sprite = new CSprite(picture.path, false);
        // A sprite without an image is stored all the same; only the mask and draw mode are
        // skipped.
        if (CImageNode* image = sprite->GetImage()) {
            image->BuildFrameMasks(1);
            image->SetDrawMode(kShadowDrawMode);
        }
        (g_frontEndSprites.*picture.sprite) = sprite;
    }
}

void DrawFrontEndShadow(CSprite* shadow, int x, int y) {
    if (!shadow || !g_backBuffer) return;
    shadow->SetTarget(g_backBuffer);
    shadow->MoveAndDraw(x, y);
}

// Resetting each pointer allows repeated calls and makes DrawFrontEndShadow skip the freed
// picture.
void FreeFrontEndSprites() {
    for (const SShadowPicture& picture : kShadowPictures) {
        delete (g_frontEndSprites.*picture.sprite);
        (g_frontEndSprites.*picture.sprite) = nullptr;
    }
}

void DrawButtonFrameLabels(const char* key, CSprite* button, CFont* font) {
    if (!button || !font || !key) return;
    // Pictures are shared through the cache: the label goes on this button's own copy.
    button->ReloadImage();
    CImage* picture = button->GetImage();
    if (!picture) return;
    // The four frames lie side by side. A picture 400 wide has frames of 100, so the labels are
    // centred at 50, 150, 250 and 350.
    const int frameWidth = picture->GetWidth() / 4;
    const int y = (picture->GetHeight() - font->GetCellHeight()) / 2;
    const char* text = g_text.Lookup(key);
    const uint32_t colours[4] = {CVideo::MapColour(0, 0, 0), CVideo::MapColour(128, 128, 128),
                                 CVideo::MapColour(128, 128, 128), CVideo::MapColour(255, 255, 255)};
    for (int k = 0; k < 4; ++k) font->DrawCentred(text, frameWidth / 2 + k * frameWidth, y, picture, colours[k], nullptr);
}
