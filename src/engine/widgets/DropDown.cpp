/*
 * Shows one choice as a single line that opens into a list. The closed and the open look each have
 * their own frame and button, and both exist all the time: m_closed decides which set SetPosition
 * puts in place and which it parks off screen. HandleEvent offers an event to the list, then to
 * the open button, then to the close button, and switches looks through SetClosed. m_current
 * points to a row of m_list, whose text Draw writes on top in either look.
 */
#include "engine/widgets/DropDown.h"

#include "core/Text.h"
#include "core/Utilities.h"
#include "engine/draw/FillRect.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Frame.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"

#include <vector>

namespace {

constexpr int kParked = -1000;
constexpr const char* kArrowPicture = "gfx\\interface\\btn_dropdown.bmp";

std::string UpperCased(const char* text) {
    const std::string source = text ? text : "";
    // One extra byte holds the terminating zero; a null text becomes an empty string.
    std::vector<char> upper(source.size() + 1);
    ToUpperText(source.c_str(), upper.data(), upper.size());
    return upper.data();
}

}  // namespace

CDropDown::CDropDown(int width, int, int)
    : m_target(g_backBuffer), m_font(GetWidgetFont("eurostilecond14.bmp")) {
    const int cellHeight = m_font->GetCellHeight();
    const int closedHeight = cellHeight + 4;
    // The current choice is drawn in mid grey, which reads on no light ground: the closed frame
    // is filled near black instead of the frames' usual light face.
    m_closedFrame = std::make_unique<CVQSolidFrame>(width, closedHeight, 0, CVQSolidFrame::kDefaultColour,
                                                    CVideo::MapColour(8, 7, 5));
    m_openFrame = std::make_unique<CVQSolidFrame>(width, kOpenHeight);
    if (CImage* picture = m_openFrame->GetImage()) {
        picture->SetLineColour(CVideo::MapColour(116, 101, 94));
        picture->DrawLine(0, closedHeight - 1, width - 1, closedHeight - 1);
        // The current choice stays drawn over the open list's top row: the same dark ground.
        FillImageRect(*picture, 1, 1, width - 2, closedHeight - 2, CVideo::MapColour(8, 7, 5));
    }
    m_openButton = std::make_unique<CVQBtn>(kArrowPicture, 0);
    m_closeButton = std::make_unique<CVQBtn>(kArrowPicture, 0);
    // Whole rows fill the open frame below the closed one.
    const int spare = cellHeight > 0 ? kOpenHeight % cellHeight : 0;
    m_list = std::make_unique<CNewListBox>(width - 24, 190 - spare - closedHeight, 0);
    m_list->SetTextColour(0);
    m_list->SetShadowed(false);
    m_noSelectionText = g_text.Lookup("DROPDOWN_NO_SELECTION");
    SetPosition(0, 0);
}

CDropDown::~CDropDown() = default;

// Adds a row unless a row still in the list shows the same text, ignoring case. After "Low" with
// value 1, a call with "LOW" and value 2 changes nothing, and value 1 stays.
void CDropDown::AddChoice(const char* text, int value, int) {
    const std::string upper = UpperCased(text);
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) {
        const auto* row = dynamic_cast<const CNewListBoxString*>(node->value);
        if (!node->removed && row && EqualNoCase(row->GetShownText().c_str(), upper.c_str())) return;
    }
    auto* row = new CSelectableListBoxString(m_font, upper.c_str(), m_openFrame->GetFrameWidth() - 20, value,
                                             CVQID());
    row->SetShadowed(false);
    // HandleEvent accepts a chosen row as the new choice only if its tag is not 0.
    row->SetTag(1);
    row->SetColour(CVideo::MapColour(0, 0, 0));
    row->SetTarget(m_target);
    // The first row becomes the current choice. This must be tested before AddTail, after which
    // the list is no longer empty.
    if (m_list->IsEmpty()) m_current = row;
    m_list->AddTail(row);
    m_list->SetChosen(row);
}

// Makes the first row with this value the current choice; if none has it, the old choice stays.
void CDropDown::ShowValue(int value) {
    for (auto* node = m_list->GetHeadNode(); node; node = node->next)
        if (auto* row = node->removed ? nullptr : dynamic_cast<CSelectableListBoxString*>(node->value);
            row && row->GetValue() == value) {
            m_current = row;
            return;
        }
}

void CDropDown::SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
    // The button sits at the right end: x 100, a frame of 200 and a button of 20 give 280.
    const int buttonX = x + m_closedFrame->GetFrameWidth() - m_openButton->GetFrameWidth();
    if (m_closed) {
        m_openButton->SetPosition(buttonX, y);
        m_closedFrame->SetPosition(x, y);
        m_closeButton->SetPosition(kParked, kParked);
        m_openFrame->SetPosition(kParked, kParked);
        m_list->SetPosition(kParked, kParked);
    } else {
        m_openButton->SetPosition(kParked, kParked);
        m_closedFrame->SetPosition(kParked, kParked);
        m_closeButton->SetPosition(buttonX, y);
        m_openFrame->SetPosition(x, y);
        m_list->SetPosition(x + 4, y + 23);
    }
}

void CDropDown::SetClosed(bool closed) {
    m_closed = closed ? 1 : 0;
    // Placing the parts again at the stored position is what swaps the two looks.
    SetPosition(m_x, m_y);
}

int CDropDown::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    int answer = m_list->HandleEvent(event);
    if (answer != kEventNotHandled) {
        CNewListBoxEntry* chosen = m_list->GetChosen();
        // Only a different row closes the list; choosing the one already shown leaves it open.
        if (chosen && chosen != m_current && chosen->GetTag() != 0) {
            m_current = chosen;
            SetClosed(true);
        }
        return answer;
    }
    answer = m_openButton->HandleEvent(event);
    if (answer != kEventNotHandled) {
        // WasClicked holds only until the button's next event, so it is read here. Returning at
        // once matters as well: the close button now lies at the same place and would take the
        // same mouse-up, closing the list again.
        if (m_openButton->WasClicked()) SetClosed(false);
        return answer;
    }
    answer = m_closeButton->HandleEvent(event);
    if (answer != kEventNotHandled) {
        if (m_closeButton->WasClicked()) SetClosed(true);
        return answer;
    }
    const int type = event->GetType();
    // A mouse move counts too, so the list closes as soon as the pointer leaves the open frame.
    // The event is still answered as not handled, which leaves it to other widgets.
    if (!m_closed && type >= _CVQEVT_MOUSEMOVE_ && type <= _CVQEVT_MOUSELBDOUBLECLICK_ &&
        type != _CVQEVT_MOUSERBDOWN_) {
        const CPoint at = EventPosition(event);
        if (!m_openFrame->HitTestPixel(at.x, at.y)) SetClosed(true);
    }
    return kEventNotHandled;
}

int CDropDown::Draw(int) {
    // Places the parts anew on each draw, so that they agree with m_closed and the stored
    // position.
    SetPosition(m_x, m_y);
    if (m_closed) {
        m_closedFrame->Draw(0);
        m_openButton->Draw(0);
    } else {
        m_openFrame->Draw(0);
        m_closeButton->Draw(0);
        m_list->Draw(0);
    }
    if (!m_target) return 0;
    // The cast gives null both without a current choice and for an entry that is no string row;
    // either way the red text for no selection appears.
    const auto* current = dynamic_cast<const CNewListBoxString*>(m_current);
    if (current)
        m_font->DrawLeft(current->GetShownText().c_str(), m_x + 4, m_y + 2, m_target,
                         CVideo::MapColour(128, 128, 128), nullptr);
    else
        m_font->DrawLeft(m_noSelectionText.c_str(), m_x + 4, m_y + 2, m_target, CVideo::MapColour(255, 0, 0),
                         nullptr);
    return 0;
}
