// The game-file lists: one row per ".vqg" file of a folder (the mod folder's when one is set),
// each showing the file's name item with its panel, its saved nation's flag or the multiplayer
// flag, read from no more than the file's first three items.
#include "frontend/FrontEndRows.h"

#include "../core/WorkFolder.h"
#include "core/Keywords.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds small scenario folders on disk, has FillScenarioList turn them into list rows, and checks
// what each row took from its file. RowsOf walks the list's nodes in order and PictureOf gives a
// row's image name, so the expectations can be plain tables. The palettes have to be copied before
// a list is filled, because rows load flag pictures. The last two tests need no files: they check
// a row's clickable area and the dots shown for a network lag.
std::vector<CFrontEndEntry*> RowsOf(CNewListBox& list) {
    std::vector<CFrontEndEntry*> rows;
    // An item of another type becomes a null entry instead of being skipped, so it still counts in
    // the row total.
    for (auto* node = list.GetHeadNode(); node; node = node->next) rows.push_back(dynamic_cast<CFrontEndEntry*>(node->value));
    return rows;
}

std::string PictureOf(const CFrontEndEntry& row) {
    // A row without a picture or image gives an empty name, so it fails as a mismatch instead of
    // through a null pointer.
    return row.GetPicture() && row.GetPicture()->GetImage() ? row.GetPicture()->GetImage()->GetName() : "";
}

// The flag palette, without which a flag row asks whether to go on.
void CopyPalettes(const CWorkFolder& folder) {
    // The recursive copy creates the palette folder itself but not its parent, so gfx has to exist
    // first.
    std::filesystem::create_directories(folder.GetRoot() / "gfx");
    std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "gfx" / "palette", folder.GetRoot() / "gfx" / "palette",
                          std::filesystem::copy_options::recursive);
    // Done after the copy, so that paths looked up earlier do not hide the new files.
    InvalidateDataPathCache();
}

TEST(FillScenarioListTest, ListsEachGameFileWithTheItemsOfItsOwnHead) {
    BuildKeywordMap();
    CWorkFolder folder;
    CopyPalettes(folder);
    // The header has a name and an option of its own. "H" must not become a row's title, as file c
    // shows, and "late" must not reach the settings.
    const std::string header = "header = { name = \"H\" option = { tag = \"late\" status = yes } }\n";
    folder.Write("scenarios/a.vqg", "name = \"Alpha\"\npanel = \"gfx\\panel_a.bmp\"\n" + header);
    // The upper-case extension has to match as well.
    folder.Write("scenarios/b.VQG", "name = \"Beta\"\nsaved = GER\n" + header);
    // Nothing of its own: no name, panel or nation carried over from the file before.
    folder.Write("scenarios/c.vqg", header);
    // MIN leads to the multiplayer flag, not to a flag_MIN picture.
    folder.Write("scenarios/d.vqg", "name = \"Delta\"\nsaved = MIN\n");
    // The fourth item would give a panel: it is never read, nor is the broken tail after it.
    folder.Write("scenarios/e.vqg", "name = \"Echo\"\n" + header + "globaldata = { }\npanel = \"late.bmp\"\n" +
                                        std::string(10 << 20, '{'));
    // Three entries that must give no row: a file with nothing before its extension, a file of
    // another type, and a folder whose name ends in .vqg.
    folder.Write("scenarios/.vqg", "name = \"Nameless\"\n");
    folder.Write("scenarios/notes.txt", "name = \"Notes\"\n");
    folder.Write("scenarios/sub.vqg/f.vqg", "name = \"Inside\"\n");
    CSettings settings;
    g_settings = &settings;
    // One option is present beforehand, so an option added or lost while listing would show.
    settings.AddOption(CParseOption{"chosen", "", 1});

    CFEListBox list(200, 350);
    ASSERT_TRUE(FillScenarioList(list, "scenarios", true));
    struct Expected {
        const char* name;
        const char* title;
        const char* picture;
        bool panel;
    };
    const Expected expected[] = {
        {"a", "Alpha", "gfx\\panel_a.bmp", true},
        {"b", "Beta", "gfx\\map\\flags\\flag_GER.bmp", false},
        {"c", "", "gfx\\map\\flags\\mp.bmp", false},
        {"d", "Delta", "gfx\\map\\flags\\mp.bmp", false},
        {"e", "Echo", "gfx\\map\\flags\\mp.bmp", false},
    };
    const std::vector<CFrontEndEntry*> rows = RowsOf(list);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i]->GetRowName(), expected[i].name);
        EXPECT_EQ(rows[i]->GetTitle(), expected[i].title);
        EXPECT_EQ(rows[i]->GetFolder(), "scenarios");
        EXPECT_EQ(PictureOf(*rows[i]), expected[i].picture);
        EXPECT_EQ(rows[i]->HasPanel(), expected[i].panel);
        // A row has either a panel or a flag, never both, in these cases.
        EXPECT_EQ(rows[i]->HasFlag(), !expected[i].panel);
    }
    // Listing reads no header into the game's options.
    ASSERT_EQ(settings.GetParseOptions().size(), 1u);
    EXPECT_EQ(settings.GetParseOptions()[0].tag, "chosen");

    CFEListBox untitled(200, 214);
    ASSERT_TRUE(FillScenarioList(untitled, "scenarios", false));
    // With false as the last argument the rows are still made, but the first one's title stays
    // empty although its file names it "Alpha".
    EXPECT_EQ(RowsOf(untitled)[0]->GetTitle(), "");
    CFEListBox none(200, 214);
    // This folder does not exist: the call reports false and leaves the list empty.
    EXPECT_FALSE(FillScenarioList(none, "scenarios\\save games", false));
    EXPECT_EQ(none.GetCount(), 0);
    // The settings object is local, so the global must not keep pointing at it.
    g_settings = nullptr;
}

TEST(FillScenarioListTest, AModFolderIsListedInsteadAndItsFilesAreRead) {
    CWorkFolder folder;
    folder.Write("scenarios/plain.vqg", "name = \"Plain\"\n");
    // The same file name stands in both folders with different titles, so the title shows which of
    // the two was read.
    folder.Write("scenarios/both.vqg", "name = \"Original\"\n");
    folder.Write("mymod/scenarios/both.vqg", "name = \"Modded\"\nsaved = ENG\n");
    CopyPalettes(folder);
    g_modFolder = "mymod";
    CFEListBox list(200, 350);
    ASSERT_TRUE(FillScenarioList(list, "scenarios", true));
    const std::vector<CFrontEndEntry*> rows = RowsOf(list);
    // The mod folder replaces the plain one and is not merged with it: "plain" is absent.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetRowName(), "both");
    EXPECT_EQ(rows[0]->GetTitle(), "Modded");
    EXPECT_EQ(PictureOf(*rows[0]), "gfx\\map\\flags\\flag_ENG.bmp");
}

TEST(FrontEndRowsTest, ARowIsHitFromItsTopLeftToTwentyPixelsPastItsWidth) {
    CFrontEndEntry row(nullptr, "label", 9);
    row.SetPosition(100, 50);
    EXPECT_EQ(row.GetTag(), 9);
    // A row made without a file has a single space as its folder, not an empty string.
    EXPECT_EQ(row.GetFolder(), " ");
    EXPECT_TRUE(row.ContainsPoint(100, 50));
    // Both ends count as inside: with the row at x 100, 294 is still a hit and 295 is not.
    EXPECT_TRUE(row.ContainsPoint(100 + 174 + 20, 50));
    EXPECT_FALSE(row.ContainsPoint(100 + 174 + 21, 50));
    EXPECT_FALSE(row.ContainsPoint(99, 50));
    EXPECT_FALSE(row.ContainsPoint(120, 49));
}

TEST(FrontEndRowsTest, LagDotsFollowTheThresholdsOnAClientAndShowFiveOnTheHost) {
    struct Case {
        int lag;
        int client;
        int host;
    };
    // The upper limits belong to the better step: 200 still gives five dots and 201 four, 1800
    // gives one and 1801 none. Past 2000 the result is -1 for client and host alike, which sets it
    // apart from zero dots.
    const Case cases[] = {{0, 5, 5},    {200, 5, 5},   {201, 4, 5},  {1000, 4, 5}, {1200, 3, 5},
                          {1400, 2, 5}, {1800, 1, 5},  {1801, 0, 5}, {2000, 0, 5}, {2001, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(LagDots(c.lag, false), c.client) << c.lag;
        EXPECT_EQ(LagDots(c.lag, true), c.host) << c.lag;
    }
}

}  // namespace
