// The trade window on screen, driven as a player would: the window opened, a resource tab clicked,
// the automation button pressed. The back buffer is saved as a screenshot into the test's folder
// and read back at chosen pixels. Set VQ_TRADE_PICTURE=<file> to keep a copy of the picture.
#include "ProductionTestSupport.h"

#include "screens/AutoTradeWindow.h"
#include "screens/CountryList.h"
#include "screens/TradeWindow.h"

#include <cstdlib>
#include <filesystem>

namespace {

class TradeScreenTest : public CScreenWindowTest<CTradeWindow, CTradeWindow::kWindowNumber> {
protected:
    void PrepareWorld() override {
        m_seller.SetID(CVQID(kIdTypeCountry, kSellerId));
        m_seller.resProduction[kResourceMetal] = 30.0f;
        g_countries[kSellerId] = &m_seller;
    }
    void ClearWorld() override { g_countries[kSellerId] = nullptr; }

    static constexpr int kSellerId = 10;
    CVQCountry m_seller;
};

TEST_F(TradeScreenTest, AResourceTabAndTheAutomationPanelEndInTheExpectedScreen) {
    m_player->ShowWindow(CTradeWindow::kWindowNumber);
    ASSERT_EQ(m_player->GetActiveWindow(), m_window);
    m_window->Draw(0);
    // The metal tab lists the one country with metal to spare and makes it the partner.
    const CPoint metal = Centre(*m_window->GetTabButton(9));
    Click(metal.x, metal.y);
    EXPECT_EQ(m_window->GetTab(), 9);
    ASSERT_EQ(m_window->ListedCountries(), (std::vector<int>{kSellerId}));
    m_window->GetCountryList()->SelectRow(dynamic_cast<CIWCountryInfoSlot*>(m_window->GetCountryList()->GetHead()));
    SendTick(*m_window);
    EXPECT_EQ(m_window->GetPartner(), kSellerId);
    ASSERT_NE(m_window->GetOffer(), nullptr);
    m_window->Draw(0);
    const CPoint automation = Centre(*m_window->GetAutomationButton());
    Click(automation.x, automation.y);
    ASSERT_NE(m_window->GetAutomationWindow(), nullptr);

    g_backBuffer->Fill(0);
    m_window->Draw(0);
    ASSERT_TRUE(g_video->SaveScreenshot());
    CImage shot("ScreenSave0.bmp", kLoadNormal, 0, false);
    ASSERT_EQ(shot.GetWidth(), 1024);
    if (const char* keep = std::getenv("VQ_TRADE_PICTURE"))
        std::filesystem::copy_file(m_folder.GetRoot() / "ScreenSave0.bmp", keep,
                                   std::filesystem::copy_options::overwrite_existing);
    auto at = [&](int x, int y) { return Rgb(&shot, x, y); };

    // The sample world's colours (tools/gfx/widgets.txt): the window's ground, the automation
    // panel's face over the offer, and the offer dialog's face beside the panel.
    constexpr uint32_t kGround = RgbOf(196, 186, 160), kPanelFace = RgbOf(52, 58, 66), kOfferFace = RgbOf(70, 78, 88);
    EXPECT_EQ(at(320, 720), kGround);
    EXPECT_EQ(at(352, 349), kPanelFace);
    EXPECT_EQ(at(352, 212), kPanelFace) << "the panel covers the offer";
    EXPECT_NE(at(352, 212), kOfferFace);
    // The chosen tab is down (its face darker), the others up in the tabs' own face.
    constexpr uint32_t kTabFace = RgbOf(40, 34, 26);
    const CPoint chosen = m_window->GetTabButton(9)->GetPosition(), other = m_window->GetTabButton(10)->GetPosition();
    EXPECT_EQ(at(other.x + 2, other.y + 13), kTabFace);
    EXPECT_NE(at(chosen.x + 2, chosen.y + 13), kTabFace);
}

}  // namespace
