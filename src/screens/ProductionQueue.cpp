// The production window's queue: the list of the country's production items in their priority
// order, and the row of each item with its progress and its buttons. Every button asks the
// production server; the rows change nothing in the items.
#include "screens/ProductionQueue.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "core/DiskFile.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "military/DivisionTemplate.h"
#include "rules/Global.h"
#include "screens/ProductionWindow.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Hidden buttons are parked here. The value must stay negative, because Draw takes a negative x as
// the sign of a hidden button and skips it.
constexpr int kOffScreen = -100;
// Frames run from 0 to 25. The factor 0.26 in DrawModelRow is fitted to this count, so the two
// change together.
constexpr int kMeterFrames = 26;
constexpr int kBrigadeFrames = 51;

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }

// Indexed by the row's button constants, so the order of both must match. The null entry is the
// speed button's: its picture depends on the item, and the constructor takes it from
// kSpeedPictures.
const char* const kButtonPictures[CIWProdDevelopmentSlot::kButtonCount] = {
    "gfx\\interface\\btn_prio_bottom.bmp", "gfx\\interface\\btn_prio_down.bmp",
    "gfx\\interface\\btn_prio_top.bmp",    "gfx\\interface\\btn_prio_up.bmp",
    "gfx\\interface\\button area\\btn_plus_small.bmp", nullptr,
    "gfx\\interface\\back.bmp",            "gfx\\interface\\forward.bmp",
    "gfx\\interface\\btn_kryssruta_small.bmp", "gfx\\interface\\btn_prio_cancel.bmp"};
// Indexed by the item's speed step, 0 to 2.
const char* const kSpeedPictures[3] = {"gfx\\interface\\normal_speed.bmp", "gfx\\interface\\double_speed.bmp",
                                       "gfx\\interface\\triple_speed.bmp"};
// The order is the one Draw's lamp choice counts on: idle and fully funded, running and fully
// funded, partly funded, not funded.
const char* const kLampPictures[4] = {
    "gfx\\interface\\prodstatus_large_darkgreen.bmp", "gfx\\interface\\prodstatus_large_green.bmp",
    "gfx\\interface\\prodstatus_large_yellow.bmp", "gfx\\interface\\prodstatus_large_red.bmp"};
const char* const kMeterPictures[3] = {"gfx\\interface\\org_meter.bmp", "gfx\\interface\\strength_meter.bmp",
                                       "gfx\\interface\\mor_meter.bmp"};

// A frame chosen by a value stays inside its strip.
int ClampFrame(float value, int frames) {
    // The comparison is negated so that NaN, too, gives frame 0 before the cast to int. At the
    // other end, 30 in a strip of 26 frames gives 25.
    if (!(value > 0.0f)) return 0;
    return std::min(static_cast<int>(value), frames - 1);
}

// The model's value of the unit database's key; 0 without a model.
float ModelValue(const CDivisionTemplate* model, const char* key) {
    return model ? DivisionTemplateValue(*model, key) : 0.0f;
}

// Gives null for convoys and buildings, which have no model, and while there is no g_global.
// Callers must test the result or pass it to ModelValue, which turns null into 0.
const CDivisionTemplate* ItemModel(const CDevelopment& item) {
    if (!g_global) return nullptr;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item))
        return g_global->GetDivisionModel(division->type, division->model);
    if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(&item))
        return g_global->GetBrigadeModel(brigade->type, brigade->model);
    return nullptr;
}

}  // namespace

// Each call makes a sprite of its own, so a row can set the frame of its picture without moving
// that of its brigade icon. Without the palette file the image keeps the colours it was loaded
// with.
std::unique_ptr<CSprite> MakeBrigadeStrip(const char* path) {
    auto strip = std::make_unique<CSprite>(path, false);
    strip->SetFrameCount(kBrigadeFrames);
    if (CImage* image = strip->GetImage(); image && FileExists("gfx\\palette\\auxiliary_palette.bmp"))
        if (CPalette* palette = GetPalette("auxiliary_palette.bmp")) image->SetPalette(palette);
    return strip;
}

// The result points into one static buffer shared by all rows, so it holds only until the next
// call. A caller that needs the text longer must copy it. Text of kQueueRollOverLimit characters
// or more is cut to one less than the limit.
const char* StoreQueueRollOver(std::string text) {
    static std::string buffer;
    if (text.size() > kQueueRollOverLimit - 1) text.resize(kQueueRollOverLimit - 1);
    buffer = std::move(text);
    return buffer.c_str();
}

// ---- The list --------------------------------------------------------------------------------

void CProductionWindow::FillDevelopmentList() {
    // The place in the list is noted before RemoveAll and restored after the rows are rebuilt.
    // Reading it later would describe the new list, not what the player was looking at.
    CNewListBox& list = *m_queueList;
    CVQCountry* country = GetCountry();
    // 1. Where the list stands.
    CVQID topItem;
    // The anchor is an item id and not a row pointer, since the rebuild replaces the rows. If the
    // top row's item is gone, the id stays null and the scroll fraction is used instead.
    if (auto* top = dynamic_cast<CIWProdDevelopmentSlot*>(list.GetFirstVisibleRow()); top && top->FindItem())
        topItem = top->GetItemId();
    const float fraction = list.GetCount() > 0 ? list.GetScrollFraction() : 0.0f;
    // 2.-3. The rows of the items not waiting for their closure, in the queue's order.
    list.RemoveAll();
    // Items waiting for closure are left out. RefreshDevelopmentList counts by the same condition,
    // and if the two differed it would find the list stale at every event.
    if (country)
        for (const auto& item : country->developments)
            if (item && !item->waitingforclosure) list.AddTail(new CIWProdDevelopmentSlot(*item, this));
    // 4. The same item on top, else the same scroll fraction.
    list.SetPosition(62, 205);
    // The search below only moves downwards, so it has to start at the top.
    list.ScrollToFraction(0.0f);
    if (!topItem.IsNull()) {
        // Scrolls until the noted item is the first visible row. It stops early when the list can
        // go no further, as when the item now stands on the last page, and the guard bounds the
        // steps by the number of rows.
        for (int guard = list.GetCount(); guard > 0; --guard) {
            auto* top = dynamic_cast<CIWProdDevelopmentSlot*>(list.GetFirstVisibleRow());
            if (!top || top->GetItemId() == topItem || !list.CanScrollDown()) break;
            list.ScrollDown();
        }
    } else {
        list.ScrollToFraction(fraction);
    }
}

// Rebuilds only when needed, since a rebuild makes all rows and their sprites anew. HandleQueue
// calls this for each event, so the checks are kept to a count and one lookup per row.
void CProductionWindow::RefreshDevelopmentList() {
    CVQCountry* country = GetCountry();
    int waiting = 0;
    if (country)
        for (const auto& item : country->developments) waiting += item && !item->waitingforclosure ? 1 : 0;
    // The count shows items added, removed or gone into closure. A change of order alone alters
    // neither the count nor the lookups below, so whoever reorders the queue must set m_listDirty.
    bool stale = m_listDirty || waiting != m_queueList->GetCount();
    // Catches what the count misses: with one item removed and another added, 5 rows still match 5
    // items, but one row no longer finds its own.
    for (auto* node = m_queueList->GetHeadNode(); node && !stale; node = node->next)
        if (auto* row = dynamic_cast<CIWProdDevelopmentSlot*>(node->value); row && !row->FindItem()) stale = true;
    if (!stale) return;
    FillDevelopmentList();
    m_listDirty = false;
}

int CProductionWindow::HandleQueue(CVQEvent* event, int answer) {
    // Done before the event is passed on, so that rows of vanished items are replaced before they
    // could receive it.
    RefreshDevelopmentList();
    // The order panel's buttons hear the event in any case, but they are not shown here: their
    // answers and clicks mean nothing, and a row under them still gets its click.
    m_startButton->HandleEvent(event);
    m_closeButton->HandleEvent(event);
    // The list hears the event only if the caller's earlier handling left it unanswered, so one
    // click is not acted on twice.
    if (answer == kEventNotHandled) answer = m_queueList->HandleEvent(event);
    return answer;
}

// ---- A row -----------------------------------------------------------------------------------

CIWProdDevelopmentSlot::CIWProdDevelopmentSlot(const CDevelopment& item, CProductionWindow* window)
    : m_item(item.GetID()), m_window(window) {
    // The row stores the item's id, never its address, and looks it up again at each use. What is
    // read from the item here, such as the speed picture, is fixed for the life of the row.
    for (int i = 0; i < kButtonCount; ++i) {
        const char* picture = i == kSpeed ? kSpeedPictures[std::clamp(item.speed_step, 0, 2)] : kButtonPictures[i];
        m_buttons[static_cast<size_t>(i)] = std::make_unique<CVQBtn>(picture, 0);
    }
    // The check box has to keep its state after a click, because HandleEvent recognises a click on
    // it by comparing the state before and after.
    m_buttons[kClose]->SetAutoRelease(false);
    if (item.close_when_finished) m_buttons[kClose]->SetState(1);
    m_brigadeIcon = MakeBrigadeStrip(kBrigadeStrip);
    // m_picture stays null for convoys, for buildings and for a division without an owner, so
    // every use of it tests for null first.
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item)) {
        if (const CVQCountry* owner = item.owner)
            m_picture = std::make_unique<CSprite>(
                owner->GetUnitIllustrationPath("div", division->type, division->model).c_str(), true);
    } else if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(&item)) {
        m_picture = MakeBrigadeStrip(kBrigadeStrip);
        // The brigade type is itself the frame number, clamped to 0 to 50 so that an odd type
        // still lands inside the strip.
        m_picture->SetFrame(std::clamp(brigade->type, 0, kBrigadeFrames - 1));
    }
    for (size_t i = 0; i < m_lamps.size(); ++i) m_lamps[i] = std::make_unique<CSprite>(kLampPictures[i], true);
    for (size_t i = 0; i < m_meters.size(); ++i) {
        m_meters[i] = std::make_unique<CSprite>(kMeterPictures[i], true);
        m_meters[i]->SetFrameCount(kMeterFrames);
    }
    const char* plate = "gfx\\interface\\plate_division.bmp";
    // Only divisions get a special plate, by the kind of their model: 1 for air, 4 for naval. A
    // brigade also has a model but keeps the ordinary plate, hence the second test.
    if (const CDivisionTemplate* model = ItemModel(item); model && item.IsDivisionDevelopment())
        plate = model->kind == 1 ? "gfx\\interface\\plate_division_air.bmp"
                : model->kind == 4 ? "gfx\\interface\\plate_division_naval.bmp"
                                   : plate;
    m_plate = std::make_unique<CVQBtn>(plate, 0);
    m_provincePlate = std::make_unique<CVQBtn>("gfx\\interface\\plate_prov.bmp", 0);
    PlaceButtons(item);
}

CIWProdDevelopmentSlot::~CIWProdDevelopmentSlot() = default;

CVQCountry* CIWProdDevelopmentSlot::GetCountry() const { return m_window ? m_window->GetCountry() : nullptr; }

// Null once the item has left the country's queue, or when there is no window or country. A row
// can outlive its item until the next refresh, so each method that uses the item starts with this
// check.
CDevelopment* CIWProdDevelopmentSlot::FindItem() const {
    const CVQCountry* country = GetCountry();
    return country ? country->FindDevelopment(m_item) : nullptr;
}

// Shift is tested first, so holding both keys gives 5, not 10.
int CIWProdDevelopmentSlot::RunStep(bool shift, bool ctrl) { return shift ? 5 : ctrl ? 10 : 1; }

// The step cycles: with a maximum of 2 it goes 0, 1, 2, 0. A step already above the maximum also
// returns to 0, and with a maximum of 0 it stays 0.
int CIWProdDevelopmentSlot::NextSpeedStep(const CDevelopment& item) {
    return item.speed_step >= item.GetMaxSpeedStep() ? 0 : item.speed_step + 1;
}

namespace {
// The close-when-finished and speed events the row builds itself.
void PostItemValue(uint16_t type, const CVQID& item, int value, CVQCountry::EPosting mode) {
    // The record of an id and a value serves both events, and the same event class carries them.
    // Only the type in the header tells the server whether the value is a speed step or the
    // closing flag.
    CVQItemValueEventData record{{}, item, value};
    record.header = CommandHeader(type, kProductionServerID);
    CVQCountry::PostCommand(std::make_unique<CVQChangeDevelopmentLengthEvent>(std::move(record)), mode);
}
}  // namespace

// Winds a line down in two stages. At 3 of 10 done, the first call sets the closing flag and
// changes the length by 3 - 10 + 1 = -6, leaving 4, so the unit in work can still be finished. A
// second call, once that has taken effect, finds 4 not greater than 3 + 1 and cancels the whole
// line.
void CIWProdDevelopmentSlot::Cancel(CVQCountry& country, CDevelopment& item, CVQBtn* closeBox) {
    const int s = item.size, d = item.done;
    const CVQID id = item.GetID();
    // The line is already closing. If its run was lengthened again, it is first cut back to the
    // unit in work; otherwise nothing is left to trim and the line goes.
    if (item.close_when_finished) {
        if (s > d + 1)
            country.RequestChangeDevelopmentLength(d - s + 1, id);
        else
            country.RequestCancelDevelopment(id);
        return;
    }
    // An idle line has no unit in work to wait for, so it is cancelled at once.
    if (s == d) {
        country.RequestCancelDevelopment(id);
        return;
    }
    PostItemValue(_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, id, 1, CVQCountry::EPosting::kRequestQueued);
    country.RequestChangeDevelopmentLength(d - s + 1, id);
    // Ticks the box at once, ahead of the server's answer. The tick is only for show: HandleEvent
    // sets the box from the item again at the next event. The pointer may be null when there is no
    // box to tick.
    if (closeBox) closeBox->SetState(1);
}

int CIWProdDevelopmentSlot::HandleEvent(CVQEvent* event) {
    CDevelopment* item = FindItem();
    CVQCountry* country = GetCountry();
    if (!item || !country) return kEventNotHandled;
    const CVQID id = item->GetID();
    CVQBtn& closeBox = *m_buttons[kClose];
    // The box follows the item before the event is offered, so a change made elsewhere is not
    // mistaken for a click. The state taken next is the base for the comparison further down.
    closeBox.SetState(item->close_when_finished ? 1 : 0);
    const int closeState = closeBox.GetState();
    int answer = kEventNotHandled;
    // Offers the event to one button and tells whether it was clicked. Each call overwrites the
    // shared answer, so an answer needed later has to be saved before the next offer.
    auto offer = [&](int which) {
        CVQBtn& button = *m_buttons[static_cast<size_t>(which)];
        answer = button.HandleEvent(event);
        return button.WasClicked();
    };
    // Indexed by the button constants from kPrioBottom to kPrioUp: to the bottom, one down, to the
    // top, one up. The large numbers stand for moves to the ends of the queue.
    constexpr int kPrio[4] = {-999, -1, 999, 1};
    for (int which = kPrioBottom; which <= kPrioUp; ++which)
        if (offer(which)) {
            country->RequestPrioDevelopment(kPrio[which], id);
            return answer;
        }
    if (offer(kUpgrade)) {
        country->RequestUpgradeDevelopment(id);
        return answer;
    }
    if (offer(kSpeed)) {
        PostItemValue(_CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, id, NextSpeedStep(*item),
                      CVQCountry::EPosting::kRequestNow);
        return answer;
    }
    // Both run buttons hear the event, then the check box.
    const int step = RunStep(g_shiftDown != 0, g_ctrlDown != 0);
    // A click is only noted here, not returned at once, so that the second run button hears the
    // event too.
    bool clicked = false;
    if (offer(kShorter)) {
        country->RequestChangeDevelopmentLength(-step, id);
        clicked = true;
    }
    // Saved because offering the event to kLonger replaces the answer. It is restored if kLonger
    // did not handle the event.
    const int shorterAnswer = answer;
    if (offer(kLonger)) {
        country->RequestChangeDevelopmentLength(step, id);
        clicked = true;
    }
    if (answer == kEventNotHandled) answer = shorterAnswer;
    if (clicked) return answer;
    const int boxAnswer = closeBox.HandleEvent(event);
    // A changed state means the box was clicked. The new state is sent as the wanted value, 1 or
    // 0, not as a toggle.
    if (closeBox.GetState() != closeState) {
        PostItemValue(_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, id, closeBox.GetState() != 0 ? 1 : 0,
                      CVQCountry::EPosting::kRequestQueued);
        return boxAnswer;
    }
    if (offer(kCancel)) Cancel(*country, *item, &closeBox);
    return answer == kEventNotHandled ? boxAnswer : answer;
}

// Positions follow both the row's place and the item's state, so this must run again whenever
// either changes. Draw calls it each time for that reason. A hidden button is moved away, which
// takes it out of reach of the mouse as well as out of sight.
void CIWProdDevelopmentSlot::PlaceButtons(const CDevelopment& item) {
    const int x = m_x, y = m_y;
    auto place = [&](int which, bool shown, int px, int py) {
        m_buttons[static_cast<size_t>(which)]->SetPosition(shown ? px : kOffScreen, shown ? py : kOffScreen);
    };
    const bool idle = item.done >= item.size;
    // An item whose highest step is 0 has no speeds to choose from, so it shows no speed button.
    place(kSpeed, item.GetMaxSpeedStep() > 0, x + 480, y + 18);
    // An idle line cannot be shortened: its button leaves the screen rather than stay where it was.
    place(kShorter, !idle, x + 118, y + 6);
    place(kUpgrade, item.HasNewerModel(), x + 275, y + 2);
    place(kPrioBottom, true, x + 128, y + 20);
    place(kPrioDown, true, x + 152, y + 20);
    place(kPrioUp, true, x + 176, y + 20);
    place(kPrioTop, true, x + 200, y + 20);
    place(kLonger, true, x + 160, y + 6);
    place(kCancel, true, x + 503, y + 12);
    place(kClose, true, x + 460, y + 16);
}

int CIWProdDevelopmentSlot::Draw(int) {
    CDevelopment* item = FindItem();
    // The item may be gone before the list is refreshed; the row then stays blank.
    if (!item) return 0;
    CImage* target = g_backBuffer;
    const uint32_t black = CVideo::MapColour(0, 0, 0), white = CVideo::MapColour(255, 255, 255);
    const int x = m_x, y = m_y;
    // The funded share of the cost, 1 being full. It picks the lamp: 1.0 gives green, or dark
    // green on an idle line, 0.4 gives yellow and 0 gives red. An idle line that is not fully
    // funded shows yellow or red like a running one.
    const float rate = item->lastFunding;
    const bool idle = item->done >= item->size;
    // 1. The lamp.
    const int lamp = idle && rate >= 1.0f ? 0 : rate >= 1.0f ? 1 : rate > 0.0f ? 2 : 3;
    m_lamps[static_cast<size_t>(lamp)]->SetPosition(x, y);
    m_lamps[static_cast<size_t>(lamp)]->Draw(0);
    // 2. Progress.
    if (idle) {
        // An idle line has no completion date, so the same rate is shown as its upkeep percentage.
        Font14()->DrawLeft(g_text.Lookup("PW_IDLE"), x + 8, y + 6, target, black, nullptr);
        Font14()->DrawLeft(FormatText(g_text.Lookup("PW_UPKEEPPERCENTAGE"), rate * 100.0f).c_str(), x + 8, y + 20,
                           target, black, nullptr);
    } else {
        // Shown, not stored: every machine sets the item's date at its own day.
        char date[64] = {};
        FormatDateShort(date, item->GetCompletionDate(), sizeof date);
        Font14()->DrawLeft(FormatText(g_text.Lookup("DEV_READY"), date).c_str(), x + 8, y + 6, target, black, nullptr);
        Font14()->DrawLeft(FormatText(g_text.Lookup("DEV_PROD_PERC"), rate * 100.0f).c_str(), x + 8, y + 20, target,
                           black, nullptr);
        Font14()->DrawLeft(FormatText(g_text.Lookup("DEV_COMPLETE_PERC"), item->total_progress * 100.0f).c_str(), x + 8,
                           y + 34, target, black, nullptr);
    }
    // 3.-4. The run and the cost.
    Font14()->DrawCentred(FormatText("%d/%d", item->done, item->size).c_str(), x + 143, y + 6, target, white, nullptr);
    Font14()->DrawLeft(FormatText(g_text.Lookup("DEV_COST"), item->GetDailyCost()).c_str(), x + 170, y + 6, target,
                       black, nullptr);
    // 5.-7. What is built.
    if (item->IsDivisionDevelopment() || item->IsBrigadeDevelopment()) {
        DrawModelRow(*item, x, y);
    } else {
        m_provincePlate->SetPosition(x + 232, y + 12);
        m_provincePlate->Draw(0);
        std::string text;
        if (const auto* convoy = dynamic_cast<const CConvoyDevelopment*>(item)) {
            text = ConvoyKindName(convoy->type);
        } else if (const auto* building = dynamic_cast<const CProvinceDevelopment*>(item)) {
            // Location 0 means no province. In that case, or if the province is not found, the
            // building's name stands alone without brackets.
            const CProvince* province = item->location != 0 ? GetProvince(item->location) : nullptr;
            text = province ? FormatText("%s (%s)", GetBuildingTypeText(building->type), province->GetName())
                            : std::string(GetBuildingTypeText(building->type));
        }
        Font14()->DrawCentred(text.c_str(), x + 344, y + 16, target, black, nullptr);
    }
    // 8. The buttons.
    PlaceButtons(*item);
    // Buttons that PlaceButtons moved off the screen have a negative x and are skipped.
    for (const auto& button : m_buttons)
        if (button->GetPosition().x >= 0) button->Draw(0);
    return 0;
}

void CIWProdDevelopmentSlot::DrawModelRow(const CDevelopment& item, int x, int y) {
    CImage* target = g_backBuffer;
    const CVQCountry* country = GetCountry();
    const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item);
    const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(&item);
    std::string modelName;
    if (country && division) modelName = country->GetDivisionModelName(division->type, division->model);
    if (country && brigade) modelName = country->GetBrigadeModelName(brigade->type, brigade->model);
    std::string line = FormatText("%d %s", item.size, modelName);
    // With one unit or none left to build, the item's own name replaces the count and model,
    // provided it has one. At 3 of 4 done the name is shown; at 2 of 4 the line reads "4" and the
    // model's name.
    if (item.size - item.done < 2 && item.GetName()[0] != 0) line = item.GetName();
    m_plate->SetPosition(x + 232, y);
    m_plate->Draw(0);
    const int px = x + 232, py = y;
    if (division) {
        // The five brigade slots are drawn from right to left, 16 pixels apart: slot 0 at x + 432,
        // slot 4 at x + 368. An empty slot leaves its gap, so each icon keeps its place.
        const int extras[5] = {division->extra, division->extra1, division->extra2, division->extra3, division->extra4};
        for (int k = 0; k < 5; ++k) {
            if (extras[k] <= 0) continue;
            // One sprite serves all slots, so frame and position must be set before each Draw.
            // Only the upper bound needs a check, as types of 0 or less were skipped above.
            m_brigadeIcon->SetFrame(std::min(extras[k], kBrigadeFrames - 1));
            m_brigadeIcon->SetPosition(x + 432 - 16 * k, y);
            m_brigadeIcon->Draw(0);
        }
    }
    if (m_picture) {
        m_picture->SetPosition(brigade ? px + 18 : px + 2, brigade ? py + 18 : py + 2);
        m_picture->Draw(0);
    }
    const CDivisionTemplate* model = ItemModel(item);
    // This meter is always drawn full, whatever the model.
    m_meters[2]->SetFrame(kMeterFrames - 1);
    m_meters[2]->SetPosition(px + 56, py + 4);
    m_meters[2]->Draw(0);
    // Scales organisation to the 26 frames: 40 gives 10.4 and so frame 10, while 100 reaches the
    // last frame, 25. Without a model the meter is empty.
    m_meters[0]->SetFrame(ClampFrame(ModelValue(model, "defaultorganisation") * 0.26f, kMeterFrames));
    m_meters[0]->SetPosition(px + 64, py + 4);
    m_meters[0]->Draw(0);
    Font14()->DrawLeft(line.c_str(), px + 70, py + 16, target, CVideo::MapColour(0, 0, 0), nullptr);
    DrawModelValues(item, px, py);
}


// Chooses the columns by the model's kind and prints each value as the sum of the model and its
// attached brigades. Without a model nothing is printed.
void CIWProdDevelopmentSlot::DrawModelValues(const CDevelopment& item, int px, int py) {
    const CDivisionTemplate* model = ItemModel(item);
    if (!model) return;
    CImage* target = g_backBuffer;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    // The brigades whose values add to the model's.
    std::vector<const CDivisionTemplate*> brigades;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item); division && g_global) {
        const int types[5] = {division->extra, division->extra1, division->extra2, division->extra3, division->extra4};
        const int models[5] = {division->brigade_model, division->brigade_model1, division->brigade_model2,
                               division->brigade_model3, division->brigade_model4};
        // Only kind 4 counts all five brigade slots; other kinds count the first alone, even
        // though DrawModelRow shows an icon for every filled slot.
        const int slots = model->kind == 4 ? 5 : 1;
        for (int k = 0; k < slots; ++k)
            if (types[k] > 0)
                if (const CDivisionTemplate* b = g_global->GetBrigadeModel(types[k], models[k])) brigades.push_back(b);
    }
    // The key is looked up in the model and in each collected brigade, so a brigade can change any
    // printed column. The range is kept out of this and is never added up.
    auto sum = [&](const char* key) {
        float total = ModelValue(model, key);
        for (const CDivisionTemplate* b : brigades) total += ModelValue(b, key);
        return total;
    };
    auto value = [&](const char* key, int dx) {
        Font14()->DrawCentred(FormatText("%.f", sum(key)).c_str(), px + dx, py + 32, target, white, nullptr);
    };
    auto range = [&](float km) {
        // Converting a negative, infinite or too large float to unsigned is undefined, so such
        // values are caught first: negative, NaN and infinite ones become 0, and the rest are
        // capped at 4.0e9, which fits in 32 bits.
        const unsigned whole = km > 0.0f && std::isfinite(km) ? static_cast<unsigned>(std::min(km, 4.0e9f)) : 0u;
        Font14()->DrawCentred(FormatText("%ukm", whole).c_str(), px + 110, py + 2, target, white, nullptr);
    };
    if (model->kind == 2) {
        value("hardattack", 104), value("softattack", 128), value("airattack", 152), value("defensiveness", 176),
            value("airdefence", 200);
    } else if (model->kind == 4) {
        value("seaattack", 128), value("airattack", 152), value("seadefence", 176), value("airdefence", 200);
        range(ModelValue(model, "range"));
    } else {
        value("airattack", 92), value("navalattack", 112), value("softattack", 132), value("hardattack", 152),
            value("strategicattack", 172), value("airdefence", 192), value("surfacedefence", 212);
        // A brigade's range replaces the model's instead of adding to it: a model with 600 and a
        // brigade with 800 shows 800km. A brigade without a range leaves the model's.
        const float brigadeRange = brigades.empty() ? 0.0f : ModelValue(brigades[0], "range");
        range(brigadeRange > 0.0f ? brigadeRange : ModelValue(model, "range"));
    }
}

// The first match wins: buttons, then the unit's picture, then the building's plate. Anywhere else
// on the row the funding and status text appears.
const char* CIWProdDevelopmentSlot::GetRollOverText(int x, int y) {
    CDevelopment* item = FindItem();
    if (!item) return nullptr;
    struct SKey {
        int button;
        const char* key;
    };
    // The speed and run-length buttons have no text of their own, so over them the search falls
    // through to the status text.
    constexpr SKey kKeys[] = {{kPrioTop, "DEV_PRIO1"},        {kPrioUp, "DEV_PRIO2"},  {kPrioDown, "DEV_PRIO3"},
                              {kPrioBottom, "DEV_PRIO4"},     {kUpgrade, "DEV_UPGRADE_LINE"},
                              {kCancel, "DEV_CANCEL"},        {kClose, "DEV_CLOSE_WHEN_FINISHED"}};
    for (const SKey& k : kKeys)
        if (m_buttons[static_cast<size_t>(k.button)]->HitTestPixel(x, y)) return StoreQueueRollOver(g_text.Lookup(k.key));
    const CVQCountry* country = GetCountry();
    if (m_picture && m_picture->HitTestBox(x, y) && country) {
        if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item))
            return StoreQueueRollOver(FormatText("%s (%s)", GetDivisionTypeName(division->type),
                                                 country->GetDivisionModelName(division->type, division->model)));
        if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(item))
            return StoreQueueRollOver(FormatText("%s (%s)", GetBrigadeTypeName(brigade->type),
                                                 country->GetBrigadeModelName(brigade->type, brigade->model)));
    }
    if (const auto* building = dynamic_cast<const CProvinceDevelopment*>(item);
        building && m_provincePlate->HitTestBox(x, y))
        return StoreQueueRollOver(FormatText("%s (%d)", BuildingTypeName(building->type), item->size));
    std::string text;
    // A halt during retooling is expected and is not put down to manpower; only a halt with no
    // retooling time left gets this text.
    if (item->halted && item->retooling_time <= 0.0f) text += g_text.Lookup("DEV_MANPOWER_LACK");
    const float rate = item->lastFunding;
    // Small margins absorb rounding: 0.995 reads as full speed and 0.005 as none, while 0.5 is
    // given as 50 percent.
    if (rate > 0.99f)
        text += g_text.Lookup("DEV_FULL_SPEED");
    else if (rate > 0.01f)
        text += FormatText(g_text.Lookup("DEV_SPEED"), rate * 100.0f);
    else
        text += g_text.Lookup("DEV_NO_SPEED");
    text += "\n";
    text += item->GetStatusText();
    return StoreQueueRollOver(std::move(text));
}

const char* CIWProdDevelopmentSlot::GetDisabledRollOverText(int x, int y) {
    CDevelopment* item = FindItem();
    if (!item || !m_picture || !m_picture->HitTestBox(x, y)) return nullptr;
    // A type without a description gives an empty text, since building a std::string from a null
    // pointer is undefined.
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item))
        return StoreQueueRollOver(GetDivisionTypeDescription(division->type) ? GetDivisionTypeDescription(division->type) : "");
    if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(item))
        return StoreQueueRollOver(GetBrigadeTypeDescription(brigade->type) ? GetBrigadeTypeDescription(brigade->type) : "");
    return nullptr;
}
