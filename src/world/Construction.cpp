/*
 * Carries a building order from its script block to its end and shows it on the map. Reading a
 * block with an end date posts a dated expiry event addressed to the province, so the order does
 * not watch for its own end. Timer ticks turn the two dates into a percentage, while the marker
 * and progress bar exist only from the first drawing; until then position and percentage wait in
 * plain fields, from which the new widgets are set up. The list finds the hover text by asking its
 * constructions in turn.
 */
#include "world/Construction.h"
#include "world/ConstructionList.h"

#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/UnitSprite.h"
#include "engine/widgets/StatusBar.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "persistence/ScriptReader.h"

#include <algorithm>
#include <memory>

namespace {

// The progress bar under a construction's marker.
constexpr int kProgressBarWidth = 20;
constexpr int kProgressBarHeight = 4;
constexpr int kProgressBarBorder = 1;
// This and the next constant fill sprite key positions that are the same for all constructions;
// only the action and the level tell their pictures apart.
constexpr int kNoUnitType = 31;
constexpr int kNoDirection = 10;

// The country can come straight from a script block, so both bounds are checked before the colour
// table is indexed; an id outside it gets colour 0.
int BarColourOf(int country) {
    return country >= 0 && country < static_cast<int>(std::size(g_countryBarColours)) ? g_countryBarColours[country]
                                                                                       : 0;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares the marker
// and bar classes, and unique_ptr needs the complete types to delete them.
CVQConstruction::CVQConstruction() = default;
CVQConstruction::~CVQConstruction() = default;

void CVQConstruction::SetPosition(int px, int py) {
    x = px;
    y = py;
    PlaceMarker();
}

// Before the first drawing there is nothing to move, and x and y simply wait for DrawMarker. The
// bar goes half a frame height below the marker's point: a frame 31 high puts it at y + 15.
void CVQConstruction::PlaceMarker() {
    if (!m_marker) return;
    m_marker->SetPosition(x, y);
    const int height = m_marker->GetSprite().GetFrameHeight();
    if (m_progressBar) m_progressBar->SetPosition(x, y + height / 2);
}

void CVQConstruction::DrawMarker(CImage* target) {
    if (!m_marker) {
        m_marker = std::make_unique<CUnitSprite>();
        // Action and level enter the picture's key only at this point, so changing them after the
        // first drawing does not change the marker.
        m_marker->SetKey(0, kNoUnitType, markerAction, kNoDirection, markerLevel);
        m_progressBar = std::make_unique<CVQStatusBar>(kProgressBarWidth, kProgressBarHeight, kProgressBarBorder);
        // Ticks that came before the bar existed left their result in lastPercent; starting from
        // it shows the right progress at once instead of waiting for the next change.
        m_progressBar->SetValue(lastPercent, BarColourOf(country));
        PlaceMarker();
    }
    // The targets must be set before the drawing below. A null target leaves those of the previous
    // drawing in place.
    if (target) {
        m_marker->GetSprite().SetTarget(target);
        m_progressBar->SetTarget(target);
    }
    m_marker->Draw();
    m_progressBar->Draw();
}

int CVQConstruction::GetProgressPercent(const CGameDate& today) const {
    const int32_t length = endDate.GetTotalDays() - startDate.GetTotalDays();
    // Also keeps the division below from meeting zero, and covers an end date before the start.
    if (length <= 0) return 100;
    const int32_t passed = today.GetTotalDays() - startDate.GetTotalDays();
    // The product is taken in 64 bits so that a large day count cannot overflow. 50 days into a
    // 200-day order give 25; 2 of 3 days give 66, rounded down; a date before the start gives 0.
    return static_cast<int>(std::clamp<int64_t>(int64_t{passed} * 100 / length, 0, 100));
}

// Answers "not handled" even for the tick it uses, so the tick is not claimed for this one
// construction.
int CVQConstruction::HandleEvent(CVQEvent* event) {
    if (event->GetType() != _CVQEVT_TIMER_TICK_LOOP_) return kEventNotHandled;
    const int percent = GetProgressPercent(GetCurrentDate());
    // The bar is touched only when the whole percentage moves. The value is stored even without a
    // bar, since DrawMarker starts from it.
    if (percent != lastPercent && m_progressBar) m_progressBar->SetValue(percent, BarColourOf(country));
    lastPercent = percent;
    return kEventNotHandled;
}

int CVQConstruction::Read(CScriptReader* reader) {
    bool hasEndDate = false;
    while (reader->NextPair()) {
        const int32_t key = reader->GetKey().GetId();
        const bool isBlock = reader->GetValue().Is(kTokenOpenBrace);
        // The identity and the dates are blocks and every other value is a single token; a block
        // anywhere else would spill its keys into this one.
        const bool wantsBlock = key == kKeywordId || key == kKeywordStartDate || key == kKeywordEndDate;
        // The check works both ways: a plain token where a date or identity block belongs is
        // refused too.
        if (isBlock != wantsBlock) reader->Fail("construction: Unexpected field");
        const char* value = reader->GetValue().GetText();
        switch (key) {
            case kKeywordId: {
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail("construction: Unexpected field");
                SetID(id);
                break;
            }
            case kKeywordStartDate:
            case kKeywordEndDate: {
                const bool isEnd = key == kKeywordEndDate;
                (isEnd ? endDate : startDate).Read(*reader);
                // Stays set once an end date was seen, whatever keys follow; without one no expiry
                // is posted.
                hasEndDate = hasEndDate || isEnd;
                break;
            }
            case kKeywordAction:
                markerAction = ParseScriptInt(value);
                break;
            case kKeywordLevel:
                markerLevel = ParseScriptInt(value);
                break;
            case kKeywordProvince:
                province = ParseScriptInt(value);
                break;
            case kKeywordFlags:
                flags = ParseScriptInt(value);
                break;
            case kKeywordX:
                x = ParseScriptInt(value);
                break;
            case kKeywordY:
                y = ParseScriptInt(value);
                break;
            case kKeywordTag:
                country = CountryIdFromTag(value);
                break;
            case kKeywordSuccess:
                // Only the keyword "yes" gives 1; any other value counts as 0.
                success = reader->GetValue().GetId() == kKeywordYes ? 1 : 0;
                break;
            default:
                reader->Fail("construction: Unexpected field");
        }
    }
    // Posted here rather than at "enddate", so the event names the province whatever the order.
    if (hasEndDate) PostExpiry();
    // The keys wrote x and y directly, past SetPosition, so a marker that already exists has to be
    // moved here.
    PlaceMarker();
    return 0;
}

// Identity, province and end date must be set before this runs, because the record copies them.
// The event goes to the province and carries the construction's identity, by which the order can
// be found when the date comes.
void CVQConstruction::PostExpiry() const {
    CVQConstructionSpriteEventData record;
    record.header.type = _CVQEVT_EXPIRE_CONSTRUCTION_;
    record.header.addressee = CVQID(kIdTypeProvince, province);
    record.construction = GetID();
    record.province = province;
    CVQEvent::PostLocalAt(std::make_unique<CVQConstructionSpriteEvent>(record), endDate);
}

// The shown percentage is not written, as the next tick works it out again from the two dates.
// Writing the end date is what makes Read post the expiry anew.
CLSList* CVQConstruction::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    list->Add(new CLSymbol(kKeywordAction, new CLInteger(markerAction)));
    list->Add(new CLSymbol(kKeywordProvince, new CLInteger(province)));
    list->Add(new CLSymbol(kKeywordFlags, new CLInteger(flags)));
    list->Add(new CLSymbol(kKeywordStartDate, startDate.ToScript()));
    list->Add(new CLSymbol(kKeywordEndDate, endDate.ToScript()));
    list->Add(new CLSymbol(kKeywordX, new CLInteger(x)));
    list->Add(new CLSymbol(kKeywordY, new CLInteger(y)));
    list->Add(new CLSymbol(kKeywordTag, new CLID(CVQID(kIdTypeCountry, country))));
    return list;
}

std::string CVQConstruction::GetTimeLeftText(const CGameDate& now) const {
    // Compared by hours, not days, so an order still has time left during its last day; past this
    // point the difference is positive.
    if (endDate.GetTotalHours() <= now.GetTotalHours()) return std::string();
    const CGameDate left = endDate - now;
    // Years are folded into months and leftover days are dropped: 1 year and 2 months left show as
    // 14.
    const int months = left.GetYear() * 12 + left.GetMonth();
    if (months == 0) return g_text.Lookup("CONSTRUCTIONREMAIN2");
    return FormatText(g_text.Lookup("CONSTRUCTIONREMAIN"), months);
}

const char* CVQConstruction::GetRollOverText(int px, int py) {
    const bool hit = (m_progressBar && m_progressBar->HitTestBox(px, py)) || (m_marker && m_marker->HitTest(px, py));
    if (!hit) return nullptr;
    // One text serves all constructions, so asking a second one overwrites the answer of the
    // first.
    static std::string text;
    text = GetTimeLeftText(GetCurrentDate());
    return text.c_str();
}

CVQConstructionList::~CVQConstructionList() { DeleteAll(); }

// The pointer is tested, not the text: an order whose end date has come answers an empty string
// and still ends the search. Where markers overlap, the one earlier in the list wins.
const char* CVQConstructionList::Describe(int x, int y) {
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value)
            if (const char* text = node->value->GetRollOverText(x, y)) return text;
    return nullptr;
}
