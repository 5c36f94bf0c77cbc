// The saved-game dialog over a temporary "scenarios\save games" tree: the rows it lists, going
// up and down the folders, choosing and confirming names.
#include "engine/widgets/FileDialog.h"

#include "WidgetTestSupport.h"
#include "core/ModFolder.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NewListBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The corner of the background sprite; the dialog's list, name box and buttons are placed by
// offsets from it.
constexpr int kBackX = 100;
constexpr int kBackY = 50;
constexpr int kRowHeight = 20;  // eurostilecond20bold

class FileDialogTest : public CWidgetTest {
protected:
    // The names cover the edge cases: a dot within the name, an extension in capitals, another
    // extension, nothing but an extension, a hidden folder and a folder that ends in ".vqg". The
    // path cache is dropped after they are written, so that lookups see the new tree.
    void SetUp() override {
        CWidgetTest::SetUp();
        for (const char* file : {"scenarios/save games/game1.vqg", "scenarios/save games/my.save.vqg",
                                 "scenarios/save games/CAPS.VQG", "scenarios/save games/notes.txt",
                                 "scenarios/save games/.vqg", "scenarios/save games/old/inner.vqg"})
            m_folder.Write(file, "saved");
        for (const char* folder : {"scenarios/save games/.hidden", "scenarios/save games/folder.vqg"})
            std::filesystem::create_directories(m_folder.GetRoot() / folder);
        InvalidateDataPathCache();
        m_background = std::make_unique<CSprite>(330, 420, 32);
        m_background->SetPosition(kBackX, kBackY);
    }
    // The mod folder is a global that one test sets, so it is cleared here for the tests that
    // follow.
    void TearDown() override {
        g_modFolder.clear();
        m_background.reset();
        CWidgetTest::TearDown();
    }
    // The dialog is given a plain pointer to the background, which the fixture keeps alive. The
    // first draw puts the rows in place, and clicks depend on it.
    std::unique_ptr<CFileDialog> MakeDialog(const char* name = "") {
        auto dialog = std::make_unique<CFileDialog>("Save game", m_background.get(), name);
        dialog->Draw(0);
        return dialog;
    }
    // A row's value tells its kind: 0x20000 is the parent, 0x10000 plus an index a saved game, and
    // a bare index a folder.
    static std::vector<std::pair<std::string, int>> Rows(const CFileDialog& dialog) {
        std::vector<std::pair<std::string, int>> rows;
        for (auto* node = dialog.GetList()->GetHeadNode(); node; node = node->next) {
            auto* row = static_cast<CSelectableListBoxString*>(node->value);
            rows.emplace_back(row->GetFullText(), row->GetValue());
        }
        return rows;
    }
    // The middle of the list's row, as drawn.
    static CPoint RowPoint(int row) {
        // Row 0 gives (172, 124): 100 + 42 + 30 across and 50 + 64 + 10 down. Row 4 lies 80 lower,
        // at 204.
        return CPoint(kBackX + 42 + 30, kBackY + 64 + row * kRowHeight + kRowHeight / 2);
    }
    static void Click(CFileDialog& dialog, CPoint at) {
        Press(dialog, at.x, at.y);
        Release(dialog, at.x, at.y);
    }
    // Sends press, release, double-click, release, the order in which Windows reports a double
    // click: the second press arrives as the double-click event.
    static void DoubleClick(CFileDialog& dialog, CPoint at) {
        Click(dialog, at);
        dialog.HandleEvent(Input(_CVQEVT_MOUSELBDOUBLECLICK_, at.x, at.y).get());
        Release(dialog, at.x, at.y);
    }
    static void ClickOk(CFileDialog& dialog) {
        const CPoint ok = dialog.GetOKButton()->GetPosition();
        Click(dialog, CPoint(ok.x + 6, ok.y + 6));
    }
    // The characters go in at the caret and replace nothing, so a name already in the box stays
    // around them.
    static void TypeName(CFileDialog& dialog, const std::string& text) {
        for (const char c : text) SendKey(dialog, c);
    }

    std::unique_ptr<CSprite> m_background;
};

TEST_F(FileDialogTest, ListsTheParentSubfoldersAndSavedGamesWithoutTheirExtension) {
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->GetFolder(), "scenarios\\save games");
    // The parent comes first, then the folders, then the games, both groups by name. Only the last
    // extension is cut, so "my.save.vqg" shows as "my.save", and "CAPS.VQG" is found in spite of
    // its capitals.
    const std::vector<std::pair<std::string, int>> expected = {
        {"%070[ . . ]", 0x20000}, {"%373[folder.vqg]", 0}, {"%373[old]", 1},
        {"%766CAPS", 0x10000},    {"%766game1", 0x10001},  {"%766my.save", 0x10002},
    };
    EXPECT_EQ(Rows(*dialog), expected);
    // The buttons are centred on fixed columns, 340 for OK and 214 for Cancel, so half of each
    // one's width is taken off.
    EXPECT_EQ(dialog->GetOKButton()->GetPosition(),
              CPoint(kBackX + 240 - dialog->GetOKButton()->GetFrameWidth() / 2, kBackY + 380));
    EXPECT_EQ(dialog->GetCancelButton()->GetPosition(),
              CPoint(kBackX + 114 - dialog->GetCancelButton()->GetFrameWidth() / 2, kBackY + 380));
    EXPECT_EQ(dialog->GetNameBox()->GetLeft(), kBackX + 42);
    EXPECT_EQ(dialog->GetNameBox()->GetTop(), kBackY + 335);
}

TEST_F(FileDialogTest, AClickCopiesAFileNameAndADoubleClickConfirmsIt) {
    auto dialog = MakeDialog("start");
    // Rows count from the parent at 0, so 4 is game1 and 5 is my.save. The clicked name replaces
    // "start" but does not end the dialog.
    Click(*dialog, RowPoint(4));
    EXPECT_EQ(dialog->GetNameBox()->GetText(), "game1");
    EXPECT_FALSE(dialog->IsDone());
    DoubleClick(*dialog, RowPoint(5));
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_TRUE(dialog->IsAccepted());
    EXPECT_EQ(dialog->GetFilePath(), "scenarios\\save games\\my.save");
}

TEST_F(FileDialogTest, FoldersAreEnteredAndLeftByDoubleClickOrOk) {
    auto dialog = MakeDialog();
    DoubleClick(*dialog, RowPoint(2));
    EXPECT_EQ(dialog->GetFolder(), "scenarios\\save games\\old");
    // Entering a folder changes the rows; they are drawn again before being clicked.
    dialog->Draw(0);
    EXPECT_EQ(Rows(*dialog),
              (std::vector<std::pair<std::string, int>>{{"%070[ . . ]", 0x20000}, {"%766inner", 0x10000}}));
    // Choose the parent row, then OK.
    Release(*dialog, RowPoint(0).x, RowPoint(0).y);
    ASSERT_NE(dialog->GetList()->GetChosen(), nullptr);
    // With a folder row chosen and the name box empty, OK changes the folder and the dialog stays
    // open.
    ClickOk(*dialog);
    EXPECT_EQ(dialog->GetFolder(), "scenarios\\save games");
    EXPECT_FALSE(dialog->IsDone());
    // A folder whose name ends like a saved game is still a folder.
    dialog->Draw(0);
    Release(*dialog, RowPoint(1).x, RowPoint(1).y);
    ClickOk(*dialog);
    EXPECT_EQ(dialog->GetFolder(), "scenarios\\save games\\folder.vqg");
    // Up to "scenarios", which has no parent row.
    EXPECT_TRUE(dialog->GoUp());
    // The first step leads from folder.vqg to "save games", the second to "scenarios", the top of
    // what can be browsed.
    EXPECT_TRUE(dialog->GoUp());
    EXPECT_EQ(dialog->GetFolder(), "scenarios");
    EXPECT_FALSE(dialog->GoUp());
    // Fills the list for the new folder without a draw.
    dialog->Refresh();
    EXPECT_EQ(Rows(*dialog), (std::vector<std::pair<std::string, int>>{{"%373[save games]", 0}}));
}

TEST_F(FileDialogTest, OkConfirmsATypedNameButNeverAnEmptyOne) {
    auto dialog = MakeDialog();
    ClickOk(*dialog);
    EXPECT_FALSE(dialog->IsDone());
    SendKey(*dialog, 13);  // Enter in an empty box
    EXPECT_FALSE(dialog->IsDone());
    TypeName(*dialog, "new.game");
    // The name box filters file names, so the full stop is dropped while typing.
    EXPECT_EQ(dialog->GetNameBox()->GetText(), "newgame");
    ClickOk(*dialog);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_TRUE(dialog->IsAccepted());
    EXPECT_EQ(dialog->GetFilePath(), "scenarios\\save games\\newgame");
}

TEST_F(FileDialogTest, OkTakesTheEditedNameAfterAFileRowWasClicked) {
    auto dialog = MakeDialog();
    Click(*dialog, RowPoint(4));
    ASSERT_EQ(dialog->GetNameBox()->GetText(), "game1");
    // Clicking a row leaves the caret at the start of the copied name, so the 2 lands in front of
    // "game1".
    TypeName(*dialog, "2");
    ASSERT_EQ(dialog->GetNameBox()->GetText(), "2game1");
    // The game1 row is still chosen at this point, so the result shows that the text in the box
    // wins over the row.
    ASSERT_NE(dialog->GetList()->GetChosen(), nullptr);
    ClickOk(*dialog);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_TRUE(dialog->IsAccepted());
    EXPECT_EQ(dialog->GetFilePath(), "scenarios\\save games\\2game1") << "not the clicked game1";
}

TEST_F(FileDialogTest, EnterInTheNameBoxConfirms) {
    auto dialog = MakeDialog();
    TypeName(*dialog, "quick");
    // Typing has moved the caret past the start, which the name box requires before it takes
    // Enter.
    SendKey(*dialog, 13);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_TRUE(dialog->IsAccepted());
}

// The suggested name's caret stands after it, clear of its letters: typing goes on from its end
// and Enter saves under it.
TEST_F(FileDialogTest, TheSuggestedNameTakesTypingAtItsEndAndEnterSavesUnderIt) {
    auto dialog = MakeDialog("England_1936_January_1");
    // 22 is the length of the suggested name. With the caret at 0 the b would go in front and
    // Enter would be ignored.
    EXPECT_EQ(dialog->GetNameBox()->GetCaret(), 22);
    TypeName(*dialog, "b");
    EXPECT_EQ(dialog->GetNameBox()->GetText(), "England_1936_January_1b");
    SendKey(*dialog, 13);
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_TRUE(dialog->IsAccepted());
    EXPECT_EQ(dialog->GetFilePath(), "scenarios\\save games\\England_1936_January_1b");
}

TEST_F(FileDialogTest, CancelEndsWithoutAccepting) {
    auto dialog = MakeDialog("something");
    const CPoint cancel = dialog->GetCancelButton()->GetPosition();
    Click(*dialog, CPoint(cancel.x + 6, cancel.y + 6));
    // Being done says only that the dialog has ended; a caller must ask IsAccepted before using
    // the path, even when a name is in the box.
    EXPECT_TRUE(dialog->IsDone());
    EXPECT_FALSE(dialog->IsAccepted());
}

TEST_F(FileDialogTest, AFolderTooDeepToNameAGameIsNotEntered) {
    const std::string deep(120, 'd');
    std::filesystem::create_directories(m_folder.GetRoot() / "scenarios/save games" / deep);
    // The folder was made after SetUp dropped the cache, so it has to be dropped again.
    InvalidateDataPathCache();
    auto dialog = MakeDialog();
    // A refused folder leaves the current one unchanged, so "old" can be entered from the same
    // place straight after.
    EXPECT_FALSE(dialog->Enter(deep));
    EXPECT_EQ(dialog->GetFolder(), "scenarios\\save games");
    EXPECT_TRUE(dialog->Enter("old"));
    // The path of the longest name still fits.
    TypeName(*dialog, std::string(200, 'n'));
    EXPECT_EQ(dialog->GetNameBox()->GetText().size(), 128u);
    EXPECT_LE(dialog->GetFilePath().size(), CFileDialog::kMaxPathLength);
}

TEST_F(FileDialogTest, TheModFolderIsBrowsedInsteadWhenSet) {
    m_folder.Write("mymod/scenarios/save games/modded.vqg", "saved");
    // Must be set before the dialog is made. The expected rows hold only the mod's own game, so
    // the two trees are not merged.
    g_modFolder = "mymod";
    auto dialog = MakeDialog();
    EXPECT_EQ(Rows(*dialog),
              (std::vector<std::pair<std::string, int>>{{"%070[ . . ]", 0x20000}, {"%766modded", 0x10000}}));
}

}  // namespace
