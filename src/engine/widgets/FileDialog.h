// CFileDialog: the dialog in which the player picks or types the name of a saved game. It
// browses "scenarios\save games" (under the mod folder when one is set) and its subfolders,
// lists subfolders and ".vqg" files, and reports whether the player confirmed or cancelled and
// the resulting path. Subfolders are directories; saved games are regular files whose names end
// in ".vqg" in any letter case.
#pragma once

#include "core/VQObj.h"

#include <memory>
#include <string>
#include <vector>

class CEditBox;
class CFont;
class CNewListBox;
class CSelectableListBoxString;
class CSprite;
class CVQBtn;

class CFileDialog : public CDrawable {
public:
    static constexpr const char* kRootFolder = "scenarios\\save games";
    static constexpr int kMaxNameLength = 128;
    static constexpr size_t kMaxPathLength = 255;
    // A folder leaves room for a backslash and a whole name within the path.
    static constexpr size_t kMaxFolderLength = kMaxPathLength - 1 - kMaxNameLength;
    static constexpr size_t kMaxEntryName = 255;
    // Row kinds in the high 16 bits of a row's value.
    static constexpr int kFileRow = 0x10000;
    static constexpr int kParentRow = 0x20000;

    // The background sprite belongs to the caller; the two last arguments are not used.
    CFileDialog(const char* title, CSprite* background, const char* initialName, int = 0, int = 0);
    ~CFileDialog() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // The folder, a backslash and the typed name (no extension).
    std::string GetFilePath() const;

    bool IsDone() const { return m_done != 0; }
    bool IsAccepted() const { return m_accepted != 0; }
    const std::string& GetFolder() const { return m_folder; }
    CEditBox* GetNameBox() const { return m_nameBox.get(); }
    CNewListBox* GetList() const { return m_list.get(); }
    CVQBtn* GetOKButton() const { return m_okButton.get(); }
    CVQBtn* GetCancelButton() const { return m_cancelButton.get(); }

    // Up one folder (not above the first component); false at the top.
    bool GoUp();
    // Into the subfolder; false when the resulting folder would be too long.
    bool Enter(const std::string& subfolder);
    // Lists the current folder again.
    void Refresh();

private:
    void MakeList();
    void ListFolder(bool subfolders);
    // Acts on a chosen row as OK or a double click does.
    void Pick(const CSelectableListBoxString& row, bool confirm);
    void Confirm();

    std::unique_ptr<CVQBtn> m_cancelButton;
    std::unique_ptr<CVQBtn> m_okButton;
    std::unique_ptr<CEditBox> m_nameBox;
    std::unique_ptr<CNewListBox> m_list;
    CSprite* m_background;
    CFont* m_font;
    uint8_t m_done = 0;
    uint8_t m_accepted = 0;
    std::string m_folder;
    std::string m_title;
    std::string m_extension = "vqg";
    // The real names behind the rows, by the running index of their kind.
    std::vector<std::string> m_subfolderNames;
    std::vector<std::string> m_fileNames;
};
