// The minister and idea pop-up: the candidates the rules allow, and the requests a choice sends.
#include "screens/MinisterReplacement.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/politics/Minister.h"
#include "country/politics/MinisterReplacement.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "rules/ModifierDescriptions.h"
#include "rules/Personality.h"
#include "shell/Player.h"

#include <algorithm>

namespace {

// The pop-up's top left corner, shared by ministers and ideas; Build places the parts relative to
// it, so the list starts at 416 + 8 = 424 across and 395 + 88 = 483 down.
constexpr int kPopupX = 416;
constexpr int kPopupY = 395;
// Appointing a minister stirs the people a little.
constexpr float kAppointmentDissent = 1.0f;

// The folder and the extension are added even to an empty name, which is why Build tests for one
// before it calls this.
std::string PicturePath(const std::string& name) { return "gfx\\interface\\pics\\" + name + ".bmp"; }

// Rows and pop-up hold a minister's id and look the record up at each use, so callers must allow
// for null here.
const CMinister* MinisterOf(const CVQID& id) { return FindMinister(id); }

// Gives an empty text when the minister, the personality or the country is missing; the minister
// is tested first because the other two are read through that pointer.
std::string MinisterDescription(const CMinister* minister) {
    if (!minister || !minister->personality || !GetCountry(minister->country)) return {};
    return DescribeModifiers(*minister->personality);
}

// An empty text still yields a box, only without content, so the owners can use m_description
// without a null check.
std::unique_ptr<CNewListBox> DescriptionBox(int width, const std::string& text) {
    auto box = std::make_unique<CNewListBox>(width, 42, 0);
    box->SetFont(GetWidgetFont("eurostilecond14.bmp"));
    if (!text.empty()) box->SetWrappedText(text.c_str(), CVideo::MapColour(255, 255, 255));
    return box;
}

// A null event counts as no click; release picks between the button going up and going down.
bool IsLeftButton(const CVQEvent* event, bool release) {
    return event && event->GetType() == (release ? _CVQEVT_MOUSELBUP_ : _CVQEVT_MOUSELBDOWN_);
}

}  // namespace

// Walks the player's own replacement list and keeps its order, so the rows appear as the country
// holds them. Without a player the result is empty.
std::vector<CVQID> MinisterCandidates(int post, const CVQID& current) {
    std::vector<CVQID> candidates;
    const CVQCountry* player = g_player;
    if (!player) return candidates;
    for (auto* node = player->ministerReplacements.GetHeadNode(); node; node = node->next) {
        // A node marked removed may still be linked in, so its value is not read; the null then
        // falls through to the check below.
        const CMinisterReplacement* entry = node->removed ? nullptr : node->value;
        const CMinister* minister = entry ? MinisterOf(entry->minister) : nullptr;
        if (!minister || entry->position != post || entry->minister == current) continue;
        if (!player->CanReplaceMinister(minister, post)) continue;
        candidates.push_back(entry->minister);
    }
    return candidates;
}

// The range test has to precede the array access, because a negative post cast to size_t would
// become a huge index. The present holder is passed as current, so a post whose sole candidate
// already holds it answers false.
bool HasReplacementMinister(int post) {
    // The head of state and the head of government change only by the country's own politics.
    if (post == 0 || post == 1 || !g_player || post < 0 || post >= kPositionCount) return false;
    return !MinisterCandidates(post, g_player->ministers[static_cast<size_t>(post)]).empty();
}

// The pointers lead into g_ideas itself and hold only as long as that container is not rebuilt.
std::vector<const CMinisterPersonality*> IdeaCandidates(int slot, const CMinisterPersonality* current) {
    std::vector<const CMinisterPersonality*> candidates;
    const CVQCountry* player = g_player;
    if (!player) return candidates;
    const int government = player->GetGovernmentType();
    for (const CMinisterPersonality& idea : g_ideas) {
        // An idea without a fixed slot fits everywhere: for slot 2, those with position 2 and
        // those with kNoIdeaSlot pass.
        if (idea.position != slot && idea.position != kNoIdeaSlot) continue;
        // Compared by address, so current must point into g_ideas to be left out.
        if (current && &idea == current) continue;
        // No categories means no restriction. With government 4, an idea listing 1 and 4 passes
        // and one listing 1 and 2 is skipped.
        if (!idea.categories.empty() &&
            std::find(idea.categories.begin(), idea.categories.end(), government) == idea.categories.end())
            continue;
        candidates.push_back(&idea);
    }
    return candidates;
}

// ---- Rows ------------------------------------------------------------------------------------------

CIWMinisterSlot::CIWMinisterSlot(const CVQID& minister, int post) : m_idea(false), m_minister(minister), m_slot(post) {
    const CMinister* record = MinisterOf(minister);
    // The temporary path lives until the end of the full expression, so its c_str() stays valid
    // throughout the call.
    SetPictureButton(&m_picture, record ? PicturePath(record->picture).c_str() : "");
    m_description = DescriptionBox(208, MinisterDescription(record));
}

// Unlike minister rows, which keep an id, an idea row keeps a pointer to the record; m_minister
// stays at its default and is not consulted while m_idea is set.
CIWMinisterSlot::CIWMinisterSlot(const CMinisterPersonality* idea, int slot) : m_idea(true), m_ideaRecord(idea), m_slot(slot) {
    SetPictureButton(&m_picture, idea ? PicturePath(idea->picture).c_str() : "", "ideas_palette.bmp");
    m_description = DescriptionBox(208, idea ? DescribeModifiers(*idea) : std::string());
}

CIWMinisterSlot::~CIWMinisterSlot() { delete m_picture; }

// Sends requests and leaves the country's posts and ideas untouched here. An idea needs one
// request; a minister needs the dissent event as well, and the player then remembers the id as the
// last one appointed.
void CIWMinisterSlot::Choose() {
    CVQPlayer* player = g_player;
    if (!player) return;
    if (m_idea) {
        if (m_ideaRecord) player->RequestChangeIdea(m_slot, m_ideaRecord->personalityString.c_str(), 1);
        return;
    }
    // An id that no longer resolves ends here, before any dissent is posted for an appointment
    // that could not happen.
    if (!MinisterOf(m_minister)) return;
    CVQCountry::PostCommand(std::make_unique<CVQDissentEvent>(_CVQEVT_DISSENT_, player->GetID(), kAppointmentDissent),
                            CVQCountry::EPosting::kBroadcastQueued);
    player->RequestChangeMinister(m_slot, 1, m_minister);
    player->m_lastAppointedMinister = m_minister;
}

// The picture must see the event first, since WasClicked is asked right after. The 1 returned on a
// click travels through the list to the pop-up, which closes on it.
int CIWMinisterSlot::HandleEvent(CVQEvent* event) {
    const int result = m_picture ? m_picture->HandleEvent(event) : 0;
    if (m_picture && m_picture->WasClicked()) {
        Choose();
        return 1;
    }
    // The description's answer counts only if the picture gave 0, though the box is offered the
    // event either way.
    if (const int described = m_description->HandleEvent(event); described && !result) return described;
    return result;
}

int CIWMinisterSlot::Draw(int) {
    // A row draws to its own target if it has one, otherwise to the back buffer.
    CImage* target = m_target ? m_target : g_backBuffer;
    if (m_picture) m_picture->MoveAndDraw(m_x, m_y);
    const char* name = m_idea ? (m_ideaRecord ? g_text.Lookup(m_ideaRecord->nameKey.c_str()) : "")
                              : (MinisterOf(m_minister) ? MinisterOf(m_minister)->GetName() : "");
    // Ideas start 8 pixels further right than ministers; the description below shares this left
    // edge.
    const int nameX = m_x + (m_idea ? 52 : 44);
    if (CFont* font = GetWidgetFont("eurostilecond14bold.bmp"); font && target)
        font->DrawLeft(name, nameX, m_y, target, CVideo::MapColour(255, 189, 0), nullptr);
    m_description->SetPosition(nameX, m_y + 15);
    m_description->Draw();
    return 0;
}

// The text is kept in m_rollOver so that the returned pointer outlives the call; the next call
// overwrites it. A minister shows the personality's name, an idea its description.
const char* CIWMinisterSlot::GetRollOverText(int, int) {
    if (m_idea) {
        m_rollOver = m_ideaRecord ? g_text.Lookup(m_ideaRecord->descKey.c_str()) : "";
    } else {
        const CMinister* minister = MinisterOf(m_minister);
        m_rollOver = minister && minister->personality ? g_text.Lookup(minister->personality->nameKey.c_str()) : "";
    }
    return m_rollOver.c_str();
}

// ---- The pop-up ------------------------------------------------------------------------------------

CIWMinisterReplacement::CIWMinisterReplacement(const CVQID& current, int post)
    : CSprite(), m_idea(false), m_currentMinister(current), m_slot(post) {
    const CMinister* minister = MinisterOf(current);
    // Build creates m_list, so it has to run before the candidates are added.
    Build("gfx\\interface\\bg_leader.bmp", minister ? minister->picture : std::string(), MinisterDescription(minister));
    for (const CVQID& candidate : MinisterCandidates(post, current)) m_list->AddTail(new CIWMinisterSlot(candidate, post));
}

CIWMinisterReplacement::CIWMinisterReplacement(const CMinisterPersonality* current, int slot)
    : CSprite(), m_idea(true), m_currentIdea(current), m_slot(slot) {
    Build("gfx\\interface\\bg_idea.bmp", current ? current->picture : std::string(),
          current ? DescribeModifiers(*current) : std::string());
    for (const CMinisterPersonality* idea : IdeaCandidates(slot, current)) m_list->AddTail(new CIWMinisterSlot(idea, slot));
}

// Shared by both constructors, which differ in background, picture and text.
void CIWMinisterReplacement::Build(const char* background, const std::string& picture, const std::string& description) {
    LoadImage(background, false);
    SetPosition(kPopupX, kPopupY);
    m_list = std::make_unique<CNewListBox>(292, 160, 0);
    m_cancel = std::make_unique<CVQCancelButton>();
    SetPictureButton(&m_picture, picture.empty() ? "" : PicturePath(picture).c_str());
    m_description = DescriptionBox(180, description);
    // The parts are placed here as well as in Draw, so they already sit correctly if an event
    // arrives before the first drawing.
    const CPoint at = GetPosition();
    m_list->SetPosition(at.x + 8, at.y + 88);
    m_cancel->SetPosition(at.x + 248, at.y + 56);
    if (m_picture) m_picture->SetPosition(at.x + 8, at.y + 8);
}

CIWMinisterReplacement::~CIWMinisterReplacement() { delete m_picture; }

int CIWMinisterReplacement::HandleEvent(CVQEvent* event) {
    // A row answers 1 when its candidate was chosen.
    if (m_list->HandleEvent(event) == 1) return 1;
    const CPoint at = EventPosition(event);
    const bool inside = HitTestBox(at.x, at.y);
    // Only the release outside closes the pop-up; a press there does not. The list has had its
    // turn by now, so a choice comes first.
    if (IsLeftButton(event, true) && !inside) return 1;
    m_cancel->HandleEvent(event);
    if (m_cancel->WasClicked()) return 1;
    m_description->HandleEvent(event);
    // Left clicks on the pop-up's own surface are swallowed, so they do not go on to whatever
    // handles events after it.
    if ((IsLeftButton(event, true) || IsLeftButton(event, false)) && inside) return kEventConsumed;
    return kEventNotHandled;
}

int CIWMinisterReplacement::Draw(int) {
    CSprite::Draw();
    const CPoint at = GetPosition();
    // Positions are derived anew from the pop-up's own at each drawing, so the parts follow if it
    // is moved.
    m_list->SetPosition(at.x + 8, at.y + 88);
    m_list->Draw();
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (m_list->IsEmpty())
        if (CFont* big = GetWidgetFont("eurostilecond24bold.bmp"); big && g_backBuffer)
            big->DrawCentred(g_text.Lookup("NO_REPLACEMENTS"), at.x + GetFrameWidth() / 2, at.y + 110, g_backBuffer, white, nullptr);
    if (CFont* font = GetWidgetFont("eurostilecond14.bmp"); font && g_backBuffer)
        font->DrawLeft(g_text.Lookup("AVAIL_REPL"), at.x + 8, at.y + 64, g_backBuffer, CVideo::MapColour(208, 232, 248), nullptr);
    m_cancel->MoveAndDraw(at.x + 248, at.y + 56);
    if (m_picture) m_picture->MoveAndDraw(at.x + 8, at.y + 8);
    const char* name = m_idea ? (m_currentIdea ? g_text.Lookup(m_currentIdea->nameKey.c_str()) : "")
                              : (MinisterOf(m_currentMinister) ? MinisterOf(m_currentMinister)->GetName() : "");
    // At the starting position the name begins at 416 + 60 = 476 for an idea and at 416 + 52 = 468
    // for a minister; the description goes 15 pixels below it.
    const int nameX = at.x + (m_idea ? 60 : 52);
    if (CFont* bold = GetWidgetFont("eurostilecond14bold.bmp"); bold && g_backBuffer)
        bold->DrawLeft(name, nameX, at.y + 8, g_backBuffer, CVideo::MapColour(255, 189, 0), nullptr);
    m_description->SetPosition(nameX, at.y + 23);
    m_description->Draw();
    return 0;
}

// The current holder's picture is tested before the list; away from both the answer is null,
// meaning no text.
const char* CIWMinisterReplacement::GetRollOverText(int x, int y) {
    if (m_picture && m_picture->HitTestBox(x, y)) {
        if (m_idea) m_rollOver = m_currentIdea ? g_text.Lookup(m_currentIdea->descKey.c_str()) : "";
        else {
            const CMinister* minister = MinisterOf(m_currentMinister);
            m_rollOver = minister && minister->personality ? g_text.Lookup(minister->personality->nameKey.c_str()) : "";
        }
        return m_rollOver.c_str();
    }
    return m_list->HitTest(x, y) ? m_list->GetRollOverText(x, y) : nullptr;
}

const char* CIWMinisterReplacement::GetDisabledRollOverText(int x, int y) { return m_list->GetDisabledRollOverText(x, y); }
