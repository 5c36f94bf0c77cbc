/*
 * Lets the player browse folders and choose a file name, and keeps the outcome as two flags and a
 * path for the owner to read. Refresh rebuilds the list from the current folder, giving each row a
 * value that packs its kind with an index into the vector of real names. HandleEvent offers an
 * event to Cancel, OK, the list and the name box in that order, stopping at the first that takes
 * it. Chosen rows go through Pick, which changes folder or fills the name box, and Confirm ends
 * the dialog. The path is built from the name box, not from the chosen row.
 */
#include "engine/widgets/FileDialog.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "engine/draw/Font.h"
#include "engine/Input.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kButtonPicture = "gfx\\interface\\btn_saveload.bmp";
constexpr int kListWidth = 260;
constexpr int kListCells = 13;

// A row value of 0x10003 splits into kind 0x10000, a file, and index 3. A subfolder has kind 0, so
// its value is the bare index. Indexes must stay below 0x10000 or they would run into the kind.
int RowKind(int value) {
    return value & ~0xFFFF;
}
int RowIndex(int value) {
    return value & 0xFFFF;
}

}  // namespace

CFileDialog::CFileDialog(const char* title, CSprite* background, const char* initialName, int, int)
    : m_background(background),
      m_font(GetWidgetFont("eurostilecond20bold.bmp")),
      m_title(title ? title : "") {
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    m_cancelButton = std::make_unique<CVQBtn>(kButtonPicture, g_text.Lookup("CANCEL"), m_font, 0, 0, white);
    m_okButton = std::make_unique<CVQBtn>(kButtonPicture, g_text.Lookup("OK"), m_font, 0, 0, white);
    CImage* target = background && background->GetTarget() ? background->GetTarget() : g_backBuffer;
    m_nameBox = std::make_unique<CEditBox>(0, 0, kListWidth, kMaxNameLength, m_font, target, initialName);
    m_nameBox->SetTextColour(CVideo::MapColour(224, 224, 224));
    m_nameBox->SetFileNameMode(true);
    MakeList();
    const CPoint origin = background ? background->GetPosition() : CPoint();
    // Half the frame width is taken off to centre the button on column 240 of the background: a
    // button 100 wide starts at 190.
    m_okButton->SetPosition(origin.x + 240 - m_okButton->GetFrameWidth() / 2, origin.y + 380);
    m_cancelButton->SetPosition(origin.x + 114 - m_cancelButton->GetFrameWidth() / 2, origin.y + 380);
    m_nameBox->SetRectangle(origin.x + 42, origin.y + 335, kListWidth);
    // The caret after the suggested name, not on its first letter: typing goes on from the name's
    // end and Enter takes the name as it stands.
    m_nameBox->OnKey(kKeyEnd);
    // Refresh reads m_folder, so the folder has to be set first.
    m_folder = kRootFolder;
    Refresh();
}

// Defined here because destroying the unique_ptr members needs the complete widget types, which
// the header only declares.
CFileDialog::~CFileDialog() = default;

// Replaces the list object instead of emptying it, so pointers from GetList or to its rows must
// not be kept across a call.
void CFileDialog::MakeList() {
    m_list = std::make_unique<CNewListBox>(kListWidth, kListCells * m_font->GetCellHeight(), 0);
    m_list->SetFont(m_font);
    m_list->SetCentred(false);
    const CPoint origin = m_background ? m_background->GetPosition() : CPoint();
    m_list->SetPosition(origin.x + 42, origin.y + 64);
}

// The list and both name vectors are rebuilt together, since row values index the vectors. The
// root folder holds a backslash, so it gets a parent row too, which leads to "scenarios"; there
// the row is absent.
void CFileDialog::Refresh() {
    MakeList();
    m_subfolderNames.clear();
    m_fileNames.clear();
    // A parent row while the folder has a component above the first.
    if (m_folder.find('\\', 1) != std::string::npos) m_list->AddSelectableString("%070[ . . ]", kParentRow);
    ListFolder(true);
    ListFolder(false);
    m_list->ScrollToFraction(0.0f);
    m_list->SetActiveRow(nullptr);
}

void CFileDialog::ListFolder(bool subfolders) {
    // The mod folder is added for the search alone; m_folder and the path from GetFilePath stay
    // without it.
    const std::string search = g_modFolder.empty() ? m_folder : ModFolderPath(g_modFolder, m_folder);
    const std::string extension = "." + m_extension;
    for (const SDataFolderEntry& entry : ListDataFolder(search)) {
        if (entry.name.size() > kMaxEntryName) continue;
        if (subfolders) {
            if (!entry.isFolder || entry.name.empty() || entry.name[0] == '.') continue;
            // The row text carries a prefix and brackets, so the plain name is stored apart. The
            // vector's size before the push is the index that name will get.
            m_list->AddSelectableString(("%373[" + entry.name + "]").c_str(),
                                        static_cast<int>(m_subfolderNames.size()));
            m_subfolderNames.push_back(entry.name);
        } else {
            if (entry.isFolder || !EndsWithNoCase(entry.name, extension.c_str())) continue;
            const auto host = ResolveDataPath(search + "\\" + entry.name);
            std::error_code error;
            // The error code overload keeps a failed file query from throwing; such an entry is
            // just left out.
            if (!host || !std::filesystem::is_regular_file(*host, error)) continue;
            // Shown and picked without the extension, which the saver adds again.
            const std::string name = entry.name.substr(0, entry.name.size() - extension.size());
            // A file called just ".vqg" has nothing left once the extension is cut.
            if (name.empty()) continue;
            m_list->AddSelectableString(("%766" + name).c_str(),
                                        kFileRow + static_cast<int>(m_fileNames.size()));
            m_fileNames.push_back(name);
        }
    }
}

// Cuts the last component: "scenarios\save games\a" becomes "scenarios\save games", while
// "scenarios" has no backslash and is refused. The caller must refresh the list.
bool CFileDialog::GoUp() {
    const size_t cut = m_folder.rfind('\\');
    if (cut == std::string::npos || cut == 0) return false;
    m_folder.resize(cut);
    return true;
}

// The limit is 255 - 1 - 128 = 126 characters. From the root folder, 20 long, a subfolder name may
// have up to 105.
bool CFileDialog::Enter(const std::string& subfolder) {
    if (m_folder.size() + 1 + subfolder.size() > kMaxFolderLength) return false;
    m_folder += "\\" + subfolder;
    return true;
}

std::string CFileDialog::GetFilePath() const {
    std::string path = m_folder + "\\" + m_nameBox->GetText();
    if (path.size() > kMaxPathLength) path.resize(kMaxPathLength);
    return path;
}

void CFileDialog::Confirm() {
    // An empty name names no file.
    if (m_nameBox->GetText().empty()) return;
    m_done = 1;
    m_accepted = 1;
}

void CFileDialog::Pick(const CSelectableListBoxString& row, bool confirm) {
    // The value is read before anything else because Refresh replaces the list the row came from;
    // the row must not be used after that.
    const int value = row.GetValue();
    const int index = RowIndex(value);
    switch (RowKind(value)) {
        case kParentRow:
            if (GoUp()) Refresh();
            break;
        case kFileRow:
            if (index < static_cast<int>(m_fileNames.size())) {
                m_nameBox->SetText(m_fileNames[static_cast<size_t>(index)].c_str());
                if (confirm) Confirm();
            }
            break;
        default:
            if (index < static_cast<int>(m_subfolderNames.size()) &&
                Enter(m_subfolderNames[static_cast<size_t>(index)]))
                Refresh();
            break;
    }
}

int CFileDialog::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int type = event->GetType();
    int answer = m_cancelButton->HandleEvent(event);
    if (answer != kEventNotHandled) {
        if (type == _CVQEVT_MOUSELBUP_) {
            m_done = 1;
            m_accepted = 0;
        }
        return answer;
    }
    answer = m_okButton->HandleEvent(event);
    if (m_okButton->WasClicked()) {
        // A chosen folder row is entered or left; otherwise the name box names the file, also
        // when it was edited after a file row was clicked.
        const auto* chosen = dynamic_cast<const CSelectableListBoxString*>(m_list->GetChosen());
        // With no row chosen, OK confirms the typed name as well.
        if (chosen && RowKind(chosen->GetValue()) != kFileRow)
            Pick(*chosen, true);
        else
            Confirm();
    }
    if (answer != kEventNotHandled) return answer;

    answer = m_list->HandleEvent(event);
    // Read after the list has handled the event, so a click just made counts. The cast gives null
    // when no row is chosen.
    const auto* chosen = dynamic_cast<const CSelectableListBoxString*>(m_list->GetChosen());
    const CPoint at = EventPosition(event);
    // A double click comes as its own event after the first click chose the row under it.
    if (type == _CVQEVT_MOUSELBDOUBLECLICK_ && chosen && chosen->Contains(at.x, at.y)) {
        Pick(*chosen, true);
        return kEventConsumed;
    }
    if (answer != kEventNotHandled) {
        // A single click on a file only copies its name into the box. Folder rows wait for OK or a
        // double click, so that selecting one does not change the list.
        if (type == _CVQEVT_MOUSELBUP_ && chosen && RowKind(chosen->GetValue()) == kFileRow)
            Pick(*chosen, false);
        return answer;
    }

    // Clicks the list consumed never get here, so the name box keeps its focus while rows are
    // picked.
    answer = m_nameBox->HandleEvent(event);
    if (answer != kEventNotHandled && m_nameBox->IsEntered()) Confirm();
    return answer;
}

int CFileDialog::Draw(int) {
    const CPoint origin = m_background ? m_background->GetPosition() : CPoint();
    const int bx = origin.x;
    const int by = origin.y;
    if (g_backBuffer) {
        // The panel is painted before the widgets so that they lie on top of it. The lines at 334
        // and 354 enclose the 20-pixel strip for the name, below the list.
        g_backBuffer->DarkenRect(bx + 32, by + 58, bx + 292, by + 334);
        g_backBuffer->SetLineColour(CVideo::MapColour(255, 255, 255));
        g_backBuffer->DrawLine(bx + 32, by + 58, bx + 292, by + 58);
        g_backBuffer->DrawLine(bx + 32, by + 334, bx + 292, by + 334);
        g_backBuffer->DrawLine(bx + 32, by + 354, bx + 292, by + 354);
        g_backBuffer->DrawLine(bx + 32, by + 58, bx + 32, by + 354);
        g_backBuffer->DrawLine(bx + 292, by + 58, bx + 292, by + 354);
        const int middle = bx + (m_background ? m_background->GetFrameWidth() / 2 : 0);
        m_font->DrawCentredShadowed(m_title.c_str(), middle, m_okButton->GetPosition().y + 28, g_backBuffer,
                                    CVideo::MapColour(255, 255, 255), nullptr);
    }
    m_cancelButton->Draw(0);
    m_okButton->Draw(0);
    m_list->Draw(0);
    m_nameBox->Draw(0);
    return 0;
}
