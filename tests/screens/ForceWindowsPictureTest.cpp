// The force pool, deployment, division, leader and combat list windows and the convoy manager
// drawn into an offscreen back buffer: each paints its part of the screen, and the rows it drew
// answer hit tests where they stand. The force pool's picture is written beside the temporary
// files for a look by eye.
#include "DeployWorld.h"

#include "engine/widgets/NewListBox.h"
#include "screens/ConvoyWindows.h"
#include "screens/DeploySlots.h"
#include "screens/ForcePoolWindow.h"

#include <filesystem>
#include <fstream>

namespace {

// Pixels of the rectangle that differ from the fill colour.
int PaintedPixels(CImage& image, int left, int top, int right, int bottom, uint32_t fill) {
    int painted = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) painted += image.GetPixel(x, y) != fill;
    return painted;
}

// A 24-bit BMP of the image, from the pixels' red, green and blue bytes.
void WritePictureBmp(CImage& image, const std::filesystem::path& path) {
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const int row = (width * 3 + 3) & ~3;
    const uint32_t size = 54u + static_cast<uint32_t>(row * height);
    std::ofstream out(path, std::ios::binary);
    const auto put16 = [&](uint16_t v) { out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8)); };
    const auto put32 = [&](uint32_t v) { put16(static_cast<uint16_t>(v & 0xFFFF)); put16(static_cast<uint16_t>(v >> 16)); };
    out.put('B').put('M');
    put32(size);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    for (int i = 0; i < 6; ++i) put32(0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = image.GetPixel(x, y);
            out.put(static_cast<char>(p & 0xFF)).put(static_cast<char>((p >> 8) & 0xFF)).put(static_cast<char>((p >> 16) & 0xFF));
        }
        for (int pad = width * 3; pad < row; ++pad) out.put(0);
    }
}

class ForceWindowsPictureTest : public CDeployWorld {
protected:
    void ShowAndDraw(int number) {
        g_backBuffer->Fill(0);
        m_player->ShowWindow(number);
        m_player->GetWindow(number)->Draw(0);
    }
};

TEST_F(ForceWindowsPictureTest, WindowsPaintTheSideColumnAndTheirRowsAnswerWhereDrawn) {
    CDivision* reserve = AddPoolDivision(kInfantry, "reserve");
    AddPoolDivision(kFighter, "reserve fighters");
    m_player->m_pendingDivision = m_armyDivision->GetID();
    for (int number : {17, 20, 10}) {
        ShowAndDraw(number);
        EXPECT_GT(PaintedPixels(*g_backBuffer, 0, 96, 256, 680, 0), 2000) << "window " << number;
        EXPECT_EQ(PaintedPixels(*g_backBuffer, 600, 300, 700, 400, 0), 0) << "window " << number << " stays beside the map";
    }
    // The force pool's rows answer hit tests where they were drawn.
    ShowAndDraw(17);
    auto& pool = *static_cast<CForcePoolWindow*>(m_player->GetWindow(17));
    auto* row = dynamic_cast<CIWRedeploymentSlot*>(pool.GetList().GetHead());
    ASSERT_NE(row, nullptr);
    const CPoint plate = row->GetPlate()->GetPosition();
    EXPECT_GE(plate.y, 128) << "rows start below the title";
    EXPECT_TRUE(row->Contains(plate.x + 100, plate.y + 20));
    EXPECT_TRUE(row->GetPlate()->HitTestPixel(plate.x + 100, plate.y + 20));
    EXPECT_NE(g_backBuffer->GetPixel(plate.x + 100, plate.y + 2), 0u) << "the plate was painted";
    const auto path = std::filesystem::temp_directory_path() / "vq_force_pool.bmp";
    WritePictureBmp(*g_backBuffer, path);
    EXPECT_GT(std::filesystem::file_size(path), 54u);
    // The deployment window for the reserve division, and the manager of convoys.
    m_player->m_pendingDivision = reserve->GetID();
    ShowAndDraw(18);
    EXPECT_GT(PaintedPixels(*g_backBuffer, 0, 96, 256, 680, 0), 2000);
    g_backBuffer->Fill(0);
    CConvoyWindow convoys;
    convoys.SetPosition(560, 96);
    convoys.Draw(0);
    EXPECT_GT(PaintedPixels(*g_backBuffer, 560, 96, 960, 696, 0), 10000) << "the convoy manager's picture";
}

}  // namespace
