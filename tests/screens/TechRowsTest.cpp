// The research rows and panels: doubled components, the unpaid salary, the icons' spacing, the
// overview's repeated positioning figures, and where the application and team pictures are
// looked for when a mod folder is set.
#include "TechTestSupport.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "platform/MessageBox.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

class TechRowsTest : public CTechnologyWindowTest {
protected:
    void TearDown() override {
        g_modFolder.clear();
        CTechnologyWindowTest::TearDown();
    }
    // A copy of a sample picture at a path of the working folder.
    void PutPicture(const std::string& relative) {
        const std::filesystem::path target = m_folder.GetRoot() / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / "gfx/interface/tech/noimage.bmp", target);
        InvalidateDataPathCache();
    }
    static std::string Source(const CSprite& sprite) { return sprite.GetImage() ? sprite.GetImage()->GetPath() : ""; }
};

TEST_F(TechRowsTest, ADoubledComponentShowsTwiceItsDifficultyAndFillsAtTwoHundred) {
    struct Case {
        int difficulty;
        bool doubled;
        float progress;
        int shown, percent;
    } const kCases[] = {
        {3, false, 100.0f, 3, 100}, {3, true, 100.0f, 6, 50}, {3, true, 200.0f, 6, 100},
        {4, false, 49.9f, 4, 49},   // progress counts in whole points
        {4, true, 1.0f, 8, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CIWProjectDetail::ShownDifficulty(c.difficulty, c.doubled), c.shown);
        EXPECT_EQ(CIWProjectDetail::ComponentPercent(c.progress, c.doubled), c.percent) << c.progress << c.doubled;
    }
}

TEST_F(TechRowsTest, ARowShowsItsTeamsIconsApartAndAnUnpaidSalary) {
    CTechnologyApp& app = AddTech(101, kPlainArea, {{20, 20}}, {{2, 3, false}});
    CTechnologyTeam& team = AddTeam({1, 2, 7});
    Seat(0, team);
    CTechnologyProject& project = AddProject(team, app);
    m_window->Open();
    m_window->Draw(0);
    CIWTechTeamSlot& row = *Row(0);
    ASSERT_EQ(row.GetIcons().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(row.GetIcons()[i]->GetPosition(), CPoint(row.GetX() + 100 + 38 * static_cast<int>(i), row.GetY() + 38));
    EXPECT_EQ(row.GetSalaryFrame(), 0);
    project.paid = false;
    m_window->Draw(0);
    EXPECT_EQ(row.GetSalaryFrame(), 1);
    const std::string bad = row.GetRollOverText(row.GetX() + 234, row.GetY() + 6);
    const std::string badFormat = g_text.Lookup("TT_BAD_SALARY");
    EXPECT_EQ(bad.substr(0, 10), badFormat.substr(0, 10));
    // Over an icon: its research type's name.
    const CPoint icon = Centre(*row.GetIcons()[1]);
    EXPECT_STREQ(row.GetRollOverText(icon.x, icon.y), ResearchTypeText(2));
}

TEST_F(TechRowsTest, OverviewTypes27And29RepeatTheFiguresOf26And28) {
    const int kCases[][2] = {{21, 21}, {26, 26}, {27, 26}, {28, 28}, {29, 28}, {30, 30}};
    for (const auto& c : kCases) EXPECT_EQ(CTechOverview::PositioningSource(c[0]), c[1]) << c[0];
}

// The overview's row face comes from the language's font folder like every other face; a face
// missing there is reported (once) and the rows fall back to the normal 14 face.
TEST_F(TechRowsTest, TheOverviewsRowFaceComesFromTheLanguagesFontFolder) {
    const int language = g_language;
    auto putFace = [&](const char* folder) {
        const std::filesystem::path target = m_folder.GetRoot() / folder / "eurostilecond11.bmp";
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / "gfx/fonts/eurostilecond11.bmp", target,
                                   std::filesystem::copy_options::overwrite_existing);
        InvalidateDataPathCache();
    };
    struct Case {
        int language;
        const char* put;  // the folder given the face before the case, or none
        const char* path;  // the face the rows take, or none: the normal 14 face
        size_t reports;
    } const kCases[] = {
        {7, nullptr, nullptr, 1},
        {7, nullptr, nullptr, 0},  // reported once, not at every draw
        {0, "gfx/fonts", "gfx\\fonts\\eurostilecond11.bmp", 0},
        {7, "gfx/fonts/kyr", "gfx\\fonts\\kyr\\eurostilecond11.bmp", 0},
    };
    // The work folder's pictures are a link to the sample world's: faces of its own in its place.
    const std::filesystem::path gfx = m_folder.GetRoot() / "gfx";
    if (std::filesystem::is_symlink(gfx)) std::filesystem::remove(gfx);
    InvalidateDataPathCache();
    for (const Case& c : kCases) {
        if (c.put) putFace(c.put);
        g_language = c.language;
        CScriptedMessageBoxPolicy boxes{EMessageBoxResult::Ignore};
        CMessageBoxPolicyGuard guard(&boxes);
        CFont* face = TechRowFont();
        ASSERT_EQ(boxes.GetShown().size(), c.reports) << c.language;
        if (c.reports > 0) {
            EXPECT_NE(boxes.GetShown()[0].text.find("didnt find FONT : gfx\\fonts\\kyr\\eurostilecond11.bmp"),
                      std::string::npos);
        }
        if (c.path) {
            EXPECT_EQ(face->GetPath(), c.path);
            EXPECT_EQ(face->GetCellHeight(), 11);
        } else {
            EXPECT_EQ(face, TechFont14());
        }
    }
    g_language = language;
}

TEST_F(TechRowsTest, PicturesAreLookedForUnderTheModFolderThenInTheBaseData) {
    CTechnologyApp& inBoth = AddTech(601, kDoctrineArea);  // the sample world has its picture
    CTechnologyTeam& team = AddTeam();
    struct Case {
        const char* name;
        const char* mod;
        const char* teamPicture;
        bool modCopyOfApplication;
        const char* application;  // expected source of the application picture, a part of it
        const char* teamSource;
    } const kCases[] = {
        {"no mod folder", "", "T2001", false, "tech\\601.bmp", "pics\\T2001.bmp"},
        {"mod without the pictures", "mymod", "T2001", false, "tech\\601.bmp", "pics\\T2001.bmp"},
        {"mod with both", "mymod", "TMOD", true, "mymod\\gfx\\interface\\tech\\601.bmp",
         "mymod\\gfx\\interface\\pics\\TMOD.bmp"},
        {"a team picture nowhere", "", "TNONE", false, "tech\\601.bmp", "team_noimage.bmp"},
    };
    PutPicture("mymod/gfx/interface/pics/TMOD.bmp");
    for (const Case& c : kCases) {
        g_modFolder = c.mod;
        if (c.modCopyOfApplication && !std::filesystem::exists(m_folder.GetRoot() / "mymod/gfx/interface/tech/601.bmp"))
            PutPicture("mymod/gfx/interface/tech/601.bmp");
        team.SetPicture(c.teamPicture);
        CTechPicture picture(inBoth);
        EXPECT_NE(picture.GetSource().find(c.application), std::string::npos) << c.name << ": " << picture.GetSource();
        EXPECT_NE(Source(picture).find(c.application), std::string::npos) << c.name << ": " << Source(picture);
        const auto teamPicture = LoadTeamPicture(team);
        EXPECT_NE(Source(*teamPicture).find(c.teamSource), std::string::npos) << c.name << ": " << Source(*teamPicture);
    }
}

// Every application of the sample world's tree shows a picture of its own: the one named by its
// id loads (not the "?" stand-in), at the size the panels give it, and no two are alike.
TEST_F(TechRowsTest, EveryTechnologyOfTheSampleWorldShowsAPictureOfItsOwn) {
    for (const char* folder : {"db/tech", "gfx/interface/tech", "gfx/palette"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(VQ_DATA_DIR) / folder)) {
            const auto target = m_folder.GetRoot() / std::filesystem::relative(entry.path(), VQ_DATA_DIR);
            if (entry.is_directory()) {
                std::filesystem::create_directories(target);
            } else if (!std::filesystem::exists(target) || !std::filesystem::equivalent(entry.path(), target)) {
                // (the work folder may reach the sample world's pictures through a link already)
                std::filesystem::create_directories(target.parent_path());
                std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
            }
        }
    InvalidateDataPathCache();
    LoadTechnologies();
    std::map<std::vector<uint32_t>, int> pictures;  // pixels -> the first application showing them
    for (const auto& technology : g_technologies) {
        ASSERT_FALSE(technology->applications.empty()) << "area " << technology->area;
        for (const auto& application : technology->applications) {
            const int id = application->GetID().id;
            CTechPicture picture(*application);
            EXPECT_EQ(picture.GetSource(), "gfx\\interface\\tech\\" + std::to_string(id) + ".bmp");
            CImage* image = picture.GetImage();
            ASSERT_NE(image, nullptr) << id;
            ASSERT_EQ(image->GetWidth(), 112) << id;
            ASSERT_EQ(image->GetHeight(), 80) << id;
            std::vector<uint32_t> pixels;
            for (int y = 0; y < image->GetHeight(); ++y)
                for (int x = 0; x < image->GetWidth(); ++x) pixels.push_back(image->GetPixel(x, y));
            const auto [first, isNew] = pictures.emplace(std::move(pixels), id);
            EXPECT_TRUE(isNew) << id << " shows the picture of " << first->second;
        }
    }
}

}  // namespace
