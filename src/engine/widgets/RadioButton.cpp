/*
 * Keeps one button of a group pressed by letting the sprite list handle an event first and then
 * settling the buttons' states against m_selectedId. A button's lasting place is its relative one;
 * its real position is worked out from that and m_origin, so a new relative place takes effect at
 * the next SetOrigin or Draw. Until Select is called the selected id is 0.
 */
#include "engine/widgets/RadioButton.h"

#include "engine/draw/DisplayList.h"
#include "engine/draw/Font.h"
#include "engine/draw/FillRect.h"
#include "engine/draw/Video.h"

#include <algorithm>
#include <string>

CNewRadioButton::CNewRadioButton() : m_buttons(std::make_unique<CSpriteList>()), m_target(g_backBuffer) {}

CNewRadioButton::~CNewRadioButton() = default;

template <class F>
void CNewRadioButton::ForEachButton(F&& function) {
    // Nodes marked removed and sprites of other types are passed over, so counting, placing and
    // selection deal with the group's live buttons.
    for (auto* node = m_buttons->GetHeadNode(); node; node = node->next)
        if (auto* button = dynamic_cast<CVQMenuBtn*>(node->value); button && !node->removed)
            function(*button);
}

CVQMenuBtn* CNewRadioButton::AddButton(const char* path, int id, int) {
    auto* button = new CVQMenuBtn(path, id);
    button->SetTarget(m_target);
    m_buttons->AddTail(button);
    return button;
}

CVQMenuBtn::CVQMenuBtn(int frameWidth, int frameHeight, int id) {
    ReleaseImage();
    m_image = new CImageNode(frameWidth * 4, frameHeight, 32);
    ResetToScreen();
    m_image->Clear();
    InitFrames();
    SetId(id);
}

CVQMenuBtn* CNewRadioButton::AddButton(const char* title, bool centred, int width, CFont* font) {
    static constexpr const char* kFrameCodes[4] = {"\xA7Z", "\xA7Y", "\xA7Y", "\xA7W"};
    // The width is rounded down to a multiple of 4 before the margin is added: 103 gives 100 + 6 =
    // 106.
    const int frameWidth = (width / 4) * 4 + 6;
    const int frameHeight = (font ? font->GetCellHeight() : 0) + 8;
    int count = 0;
    // Counted before the new button joins the list, so the first titled button of an empty group
    // gets id 0.
    ForEachButton([&count](CVQMenuBtn&) { ++count; });
    auto* button = new CVQMenuBtn(frameWidth, frameHeight, count);
    if (font && button->GetImage()) {
        const int titleWidth = font->GetTextWidth(title);
        // With a frame of 106 and a title of 40, c is 53 - 20 - 5 = 28 and the text starts at 37;
        // a title too wide to centre is held at c = 0.
        const int c = centred ? std::max(0, frameWidth / 2 - titleWidth / 2 - 5) : 2;
        const int y = std::max(0, (frameHeight - font->GetCellHeight()) / 2);
        // The light blue and white titles of the other three looks read on no light ground the
        // black one also reads on, so those frames carry a dark plate of their own.
        for (int frame = 1; frame < 4; ++frame)
            FillImageRect(*button->GetImage(), frame * frameWidth + 1, 1, frame * frameWidth + frameWidth - 2,
                          frameHeight - 2, CVideo::MapColour(72, 62, 46));
        for (int frame = 0; frame < 4; ++frame) {
            const std::string text = std::string(kFrameCodes[frame]) + (title ? title : "");
            font->DrawLeft(text.c_str(), frame * frameWidth + c + 9, y, button->GetImage(), 0, nullptr);
        }
    }
    // The whole title box takes the click, not only the letters drawn on the clear picture.
    button->SetSolid(true);
    button->SetTarget(m_target);
    m_buttons->AddHead(button);
    return button;
}

void CNewRadioButton::SetTarget(CImage* target) {
    // Remembered for buttons added later as well.
    m_target = target;
    ForEachButton([target](CVQMenuBtn& button) { button.SetTarget(target); });
}

void CNewRadioButton::SetOrigin(int x, int y) {
    m_origin = CPoint(x, y);
    ForEachButton([this](CVQMenuBtn& button) {
        button.SetPosition(m_origin.x + button.GetRelativePlace().x,
                           m_origin.y + button.GetRelativePlace().y);
    });
}

int CNewRadioButton::Draw(int layer) {
    // Drawn at their places in the target, then put back where they take input on the screen.
    ForEachButton([](CVQMenuBtn& button) {
        button.SetPosition(button.GetRelativePlace().x, button.GetRelativePlace().y);
    });
    m_buttons->Draw(layer);
    SetOrigin(m_origin.x, m_origin.y);
    return 0;
}

void CNewRadioButton::ReleaseOthers() {
    ForEachButton([this](CVQMenuBtn& button) {
        if (button.GetId() != m_selectedId) button.Release();
    });
}

void CNewRadioButton::Select(int id) {
    // Set before ReleaseOthers, which spares the button with this id. An id that no button has
    // leaves the whole group released.
    m_selectedId = id;
    ReleaseOthers();
    ForEachButton([id](CVQMenuBtn& button) {
        if (button.GetId() != id) return;
        button.SetState(1);
        button.ShowPressed();
    });
}

int CNewRadioButton::HandleEvent(CVQEvent* event) {
    const int answer = m_buttons->HandleEvent(event);
    ForEachButton([this](CVQMenuBtn& button) {
        // With 0 selected and 2 pressed, the selection becomes 2 and 0 is released; if the walk
        // reaches 0 afterwards, its id no longer matches and it stays up.
        if (button.GetState() == 1 && button.GetId() != m_selectedId) {
            m_selectedId = button.GetId();
            ReleaseOthers();
        } else if (button.GetState() == 0 && button.GetId() == m_selectedId) {
            // A click that let the selected button up is undone here, so the group does not end up
            // with nothing pressed.
            button.SetState(1);
            button.ShowPressed();
        }
    });
    return answer;
}
