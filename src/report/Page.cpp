/*
 * Implements the common page, which keeps a title and draws its number, and the text page, which
 * shows, scrolls, reads and saves the rows of one list box. An ordinary text page has no box until
 * Open makes one, so its methods check for that first. The history page brings its box at
 * construction and does nothing on Open, so its rows survive reopening.
 */
#include "report/Page.h"

#include "core/ScriptTree.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/Input.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"

#include <algorithm>

namespace {

// The scroll-bar kinds of the two text boxes: the history keeps the plain kind, a fresh text
// page the report's own.
constexpr int kHistoryListKind = 0;
constexpr int kTextListKind = 3;

}  // namespace

CVQPage::CVQPage(const char* title) : m_title(title ? title : "") {
    if (m_title.size() > kPageTitleLength) m_title.resize(kPageTitleLength);
}

int CVQPage::Draw(int) {
    if (!g_backBuffer) return 0;
    const std::string number = FormatText("%d", m_pageNumber + 1);
    GetWidgetFont("eurostilecond18bold.bmp")->DrawCentred(number.c_str(), kNumberX, kNumberY, g_backBuffer, 0, nullptr);
    return 0;
}

CVQTextPage::CVQTextPage(const char* title, std::unique_ptr<CNewListBox> list)
    : CVQPage(title), m_list(std::move(list)) {}

CVQTextPage::~CVQTextPage() = default;

// Replacing the box destroys the old one with its rows, so text must be appended after Open, not
// before.
void CVQTextPage::Open() { m_list = std::make_unique<CNewListBox>(kWidth, kHeight, kTextListKind); }

int CVQTextPage::Draw(int layer) {
    CVQPage::Draw(layer);
    if (!m_list) return 0;
    // Set at each draw because Open makes a new box. With the default anchor the left edge is 512
    // - 472 = 40.
    m_list->SetPosition(GetLeft(), GetTop());
    return m_list->Draw(layer);
}

int CVQTextPage::HandleEvent(CVQEvent* event) {
    if (!m_list) return kEventNotHandled;
    if (event && event->GetType() == _CVQEVT_KEYUP_) {
        const int key = EventValue(event, 0);
        if (key == kKeyPageUp || key == kKeyPageDown) {
            // The box scrolls one row per call, so a page is 30 calls. Other keys go on to the box
            // itself.
            for (int i = 0; i < kPageRows; ++i) key == kKeyPageUp ? m_list->ScrollUp() : m_list->ScrollDown();
            return kEventConsumed;
        }
    }
    return m_list->HandleEvent(event);
}

void CVQTextPage::AppendText(const char* text) {
    if (m_list) m_list->SetWrappedText(text, m_list->GetTextColour());
}

int CVQTextPage::Read(CScriptReader* reader) {
    while (reader->NextPair("The file ends inside the report's history")) {
        if (std::string_view(reader->GetKey().GetText()) != "name") reader->Fail("unknown lhs in eyr history");
        // A block in place of a string is skipped whole, so reading goes on at the next pair.
        if (reader->GetValue().Is(kTokenOpenBrace)) {
            reader->SkipBlock();
            continue;
        }
        AppendText(reader->GetValue().GetText());
    }
    return 0;
}

CLSList* CVQTextPage::ToScript() {
    auto* list = new CLSList;
    // Without a box the result is an empty list, not null.
    if (!m_list) return list;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        // Removed nodes and rows that hold no string yield null here and are left out.
        auto* row = node->removed ? nullptr : dynamic_cast<CNewListBoxString*>(node->value);
        if (!row) continue;
        std::string text = row->GetFullText();
        if (text.find('"') != std::string::npos) {
            std::replace(text.begin(), text.end(), '"', '\'');
            // The row is changed too, so the screen shows the same text as the saved form.
            row->SetText(text.c_str());
        }
        list->Add(Pair("name", new CLString(text.c_str())));
    }
    return list;
}

CVQEYRHistoryPage::CVQEYRHistoryPage(const char* title)
    : CVQTextPage(title, std::make_unique<CNewListBox>(kWidth, kHeight, kHistoryListKind)) {
    // AppendText passes on the box's current colour, so this has to be set before any row is
    // added.
    GetList()->SetTextColour(CVideo::MapColour(0, 0, 0));
}
