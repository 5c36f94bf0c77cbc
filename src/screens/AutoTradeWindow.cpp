// The trade automation panel: the block boxes follow the country's flags at every event and
// send a block request when clicked; the two switches are settings of this machine's player; the
// import weights travel to every machine only when the panel is closed.
#include "screens/AutoTradeWindow.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/Slider.h"
#include "events/VQEvent.h"
#include "shell/MessageKinds.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kBoxPicture = "gfx\\interface\\btn_kryssruta_small.bmp";
// The status-bar icon of each resource index: oil, energy, metal, rare materials, money, supplies.
constexpr const char* kResourceIcons[CAutoTradeWindow::kResources] = {
    "gfx\\interface\\res_0.bmp", "gfx\\interface\\res_5.bmp", "gfx\\interface\\res_1.bmp",
    "gfx\\interface\\res_2.bmp", "gfx\\interface\\res_3.bmp", "gfx\\interface\\res_7.bmp"};
// Upper end of a weight slider. The same limit is applied when a weight is read from the country
// and again when it is posted back.
constexpr float kMaxWeight = 200.0f;

// Where the panel stands in the trade window; the places below are screen places for it there.
constexpr CPoint kHome{332, 199};
// These places hold while the panel stands at kHome; PlaceWidgets and Draw add the panel's
// distance from kHome to them, so a change of kHome shifts every one of them.
constexpr CPoint kCreateBox{408, 224}, kCreateLabel{428, 226};
constexpr CPoint kReplyBox{408, 244}, kReplyLabel{428, 246};
// Resource r stands at 498 + 20 * r, so the six columns run from 498 to 598.
constexpr int kColumnX = 498, kColumnStep = 20;
constexpr int kIconRowY = 277, kExportRowY = 302, kImportRowY = 322;
constexpr CPoint kExportLabel{398, 302}, kImportLabel{398, 322}, kFocusLabel{368, 344};
// Weight k has its icon at 367 + 21 * k, so the four rows start at 367, 388, 409 and 430; the
// sliders and figures use the same step from 370.
constexpr int kWeightIconX = 368, kWeightIconY = 367, kWeightRowStep = 21;
constexpr int kSliderX = 420, kSliderY = 370, kValueX = 592;
constexpr CPoint kClose{408, 474};
constexpr int kTitleCentreX = 507, kTitleY = 201;

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }

// Without loaded settings each switch reads as off.
bool SettingOn(int offset) { return g_settings && g_settings->GetRecordInt(offset) != 0; }

// A kind that FindMessageKind does not know is passed over.
void SetPauseFlag(int kind, bool on) {
    if (MessageKindInfo* info = FindMessageKind(kind)) info->pause = on ? 1 : 0;
}

// With auto release off the box stays in the state a click gave it, and OfferBox needs that: it
// finds a click by comparing the state with the flag afterwards.
std::unique_ptr<CVQBtn> CheckBox() {
    auto box = std::make_unique<CVQBtn>(kBoxPicture, 0);
    box->SetAutoRelease(false);
    return box;
}

bool Over(CSprite* sprite, int x, int y) { return sprite && sprite->HitTestBox(x, y); }

}  // namespace

CAutoTradeWindow::CAutoTradeWindow(CVQCountry* country)
    : CSprite("gfx\\interface\\bg_auto_trade.bmp", true), m_country(country), m_create(CheckBox()), m_reply(CheckBox()) {
    for (int r = 0; r < kResources; ++r) {
        m_export[static_cast<size_t>(r)] = CheckBox();
        m_import[static_cast<size_t>(r)] = CheckBox();
        m_icons[static_cast<size_t>(r)] = std::make_unique<CSprite>(kResourceIcons[r], true);
    }
    for (int k = 0; k < kWeights; ++k) {
        m_weightIcons[static_cast<size_t>(k)] = std::make_unique<CSprite>(kResourceIcons[k], true);
        // Without a country the weights start at 0. The finite test has to come before the clamp,
        // because std::clamp hands a NaN back unchanged. So 250 starts the slider at 200, -3 at 0,
        // and NaN or infinity at 0.
        const float weight = country ? country->FocusImportValue[k] : 0.0f;
        auto slider = std::make_unique<CSlider>(
            0.0f, kMaxWeight, std::isfinite(weight) ? std::clamp(weight, 0.0f, kMaxWeight) : 0.0f, 1.0f,
            "gfx\\interface\\button area\\btn_minus_Small.bmp", "gfx\\interface\\button area\\btn_plus_small.bmp",
            "gfx\\interface\\slider_bullets.bmp", "gfx\\interface\\Color_slider.bmp");
        slider->SetFastSteps(true);
        m_sliders[static_cast<size_t>(k)] = std::move(slider);
    }
    m_close = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    m_close->Build(g_text.Lookup("CLOSE"), GetWidgetFont("eurostilecond14bold.bmp"), 156);
    // The position must be set first, since PlaceWidgets works out the offsets from it.
    SetPosition(kHome.x, kHome.y);
    PlaceWidgets();
}

CAutoTradeWindow::~CAutoTradeWindow() = default;

// Works from the panel's current position each time, so it can be called again after a move
// without adding up offsets. With the panel at (342, 209) both offsets are 10 and the create box
// goes to (418, 234).
void CAutoTradeWindow::PlaceWidgets() {
    const CPoint at = GetPosition();
    const int dx = at.x - kHome.x, dy = at.y - kHome.y;
    m_create->SetPosition(kCreateBox.x + dx, kCreateBox.y + dy);
    m_reply->SetPosition(kReplyBox.x + dx, kReplyBox.y + dy);
    for (int r = 0; r < kResources; ++r) {
        const int x = kColumnX + kColumnStep * r + dx;
        m_icons[static_cast<size_t>(r)]->SetPosition(x, kIconRowY + dy);
        m_export[static_cast<size_t>(r)]->SetPosition(x, kExportRowY + dy);
        m_import[static_cast<size_t>(r)]->SetPosition(x, kImportRowY + dy);
    }
    // The weight rows keep their screen rows wherever the panel stands.
    for (int k = 0; k < kWeights; ++k) {
        m_weightIcons[static_cast<size_t>(k)]->SetPosition(kWeightIconX + dx, kWeightIconY + kWeightRowStep * k);
        m_sliders[static_cast<size_t>(k)]->SetPosition(kSliderX + dx, kSliderY + kWeightRowStep * k);
    }
    m_close->SetPosition(kClose.x + dx, kClose.y + dy);
}

// The state is forced to the flag before the event is offered, so a state that differs afterwards
// can come only from this event. Once an earlier box has answered, this one is still brought up to
// date but does not get the event. A click does not change the flag here; the caller does that,
// and the next event sets the box from the flag again.
bool CAutoTradeWindow::OfferBox(CVQBtn& box, bool flag, CVQEvent* event, int& answer) {
    box.SetState(flag ? 1 : 0);
    if (flag) box.ShowPressed();
    else box.ShowNormal();
    if (answer != kEventNotHandled) return false;
    answer = box.HandleEvent(event);
    return (box.GetState() != 0) != flag;
}

// Stores the opposite of the value read before the click. Without settings nothing is stored, yet
// a click still returns true, so callers read the setting again instead of relying on the result.
bool CAutoTradeWindow::OfferSwitch(CVQBtn& box, int settingsOffset, CVQEvent* event, int& answer) {
    const bool before = SettingOn(settingsOffset);
    if (!OfferBox(box, before, event, answer)) return false;
    if (g_settings) g_settings->SetRecordInt(settingsOffset, before ? 0 : 1);
    return true;
}

// The sliders' answers are dropped, so moving one does not keep the event from the boxes. The
// block boxes share one answer and the two switches another; either answer ends the call before
// the close button sees the event.
int CAutoTradeWindow::HandleEvent(CVQEvent* event) {
    // The widgets test the mouse against their own positions, so these must match the panel before
    // the event is passed on.
    PlaceWidgets();
    int answer = kEventNotHandled;
    // 1-3. The sliders, then the block boxes, each shown with the country's flag first.
    for (auto& slider : m_sliders) slider->HandleEvent(event);
    // Export boxes come before import boxes, and the first one that answers ends the offering for
    // the rest. The request carries the state after the click: 1 to block, 0 to lift the block.
    if (m_country) {
        for (int r = 0; r < kResources; ++r)
            if (OfferBox(*m_export[static_cast<size_t>(r)], m_country->blocked_export[r] != 0.0f, event, answer))
                m_country->RequestExportBlock(r, m_export[static_cast<size_t>(r)]->GetState() != 0 ? 1 : 0);
        for (int r = 0; r < kResources; ++r)
            if (OfferBox(*m_import[static_cast<size_t>(r)], m_country->blocked_import[r] != 0.0f, event, answer))
                m_country->RequestImportBlock(r, m_import[static_cast<size_t>(r)]->GetState() != 0 ? 1 : 0);
    }
    // 4. Automatic offers: while they run, the messages of new and ended agreements do not pause.
    int switches = kEventNotHandled;
    // The switches have their own answer variable, so they are offered the event even when a block
    // box has already answered it.
    if (OfferSwitch(*m_create, kSettingsAutoTradeCreate, event, switches)) {
        // Read back after OfferSwitch has stored the new value: on clears both pause flags, off
        // sets them.
        const bool on = SettingOn(kSettingsAutoTradeCreate);
        SetPauseFlag(kTradeAddKind, !on);
        SetPauseFlag(kTradeDeleteKind, !on);
    }
    // 5. Automatic answers; switching them off leaves the message as it is.
    if (OfferSwitch(*m_reply, kSettingsAutoTradeReply, event, switches) && SettingOn(kSettingsAutoTradeReply))
        SetPauseFlag(kWeAddKind, false);
    // 6.
    if (switches != kEventNotHandled) return switches;
    // The switches' answer goes first, then that of the block boxes.
    if (answer != kEventNotHandled) return answer;
    // 7. Closing hands the weights to the country on every machine.
    answer = m_close->HandleEvent(event);
    // Until the button reports a click the panel stays open and the weights exist only in the
    // sliders.
    if (!m_close->WasClicked()) return answer;
    if (m_country) {
        // Clamped again, so what is posted lies between 0 and 200 whatever range a slider reports.
        float weights[kWeights];
        for (int k = 0; k < kWeights; ++k)
            weights[k] = std::clamp(m_sliders[static_cast<size_t>(k)]->GetValue(), 0.0f, kMaxWeight);
        m_country->PostImportWeights(weights);
        // Runs only with the automatic sliders setting on. Without a country both calls are
        // skipped and the panel still closes.
        if (SettingOn(kSettingsAutoSliders)) m_country->DistributeIC();
    }
    return kEventHandledDelete;
}

int CAutoTradeWindow::Draw(int) {
    // Repeated here, so a panel moved since the last event is drawn with its widgets in place.
    PlaceWidgets();
    CSprite::Draw(0);
    // The texts below are written straight into the back buffer; without one just the background
    // picture is drawn.
    if (!g_backBuffer) return 0;
    const CPoint at = GetPosition();
    const int dx = at.x - kHome.x, dy = at.y - kHome.y;
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    CFont* font = Font14();
    if (CFont* title = GetWidgetFont("eurostilecond20bold.bmp"))
        title->DrawCentred(g_text.Lookup("AUTOWINDOWTITLE"), kTitleCentreX + dx, kTitleY + dy, g_backBuffer, white, nullptr);
    m_create->Draw(0);
    m_reply->Draw(0);
    for (int r = 0; r < kResources; ++r) {
        m_icons[static_cast<size_t>(r)]->Draw(0);
        m_export[static_cast<size_t>(r)]->Draw(0);
        m_import[static_cast<size_t>(r)]->Draw(0);
    }
    for (int k = 0; k < kWeights; ++k) {
        m_weightIcons[static_cast<size_t>(k)]->Draw(0);
        m_sliders[static_cast<size_t>(k)]->Draw(0);
    }
    m_close->Draw(0);
    // A missing font costs the labels and figures, while the pictures above are already drawn.
    if (!font) return 0;
    font->DrawLeft(g_text.Lookup("AUTOTRADECREATE"), kCreateLabel.x + dx, kCreateLabel.y + dy, g_backBuffer, white, nullptr);
    font->DrawLeft(g_text.Lookup("AUTOTRADEREPLY"), kReplyLabel.x + dx, kReplyLabel.y + dy, g_backBuffer, white, nullptr);
    font->DrawLeft(g_text.Lookup("BLOCKEXPORT"), kExportLabel.x + dx, kExportLabel.y + dy, g_backBuffer, white, nullptr);
    font->DrawLeft(g_text.Lookup("BLOCKIMPORT"), kImportLabel.x + dx, kImportLabel.y + dy, g_backBuffer, white, nullptr);
    font->DrawLeft(g_text.Lookup("FOCUSIMPORT"), kFocusLabel.x + dx, kFocusLabel.y + dy, g_backBuffer, white, nullptr);
    for (int k = 0; k < kWeights; ++k) {
        // Taken from the slider, not from the country, so the figure follows the player's hand
        // before the weight is posted.
        const double value = m_sliders[static_cast<size_t>(k)]->GetValue();
        font->DrawLeft(FormatText(g_text.Lookup("TRADE_AUTO_SLIDER"), value).c_str(), kValueX + dx,
                       kSliderY + kWeightRowStep * k, g_backBuffer, white, nullptr);
    }
    return 0;
}

// The first box under the mouse decides: the two switches, then export before import in each
// column. Other places on the panel give null.
const char* CAutoTradeWindow::GetRollOverText(int x, int y) {
    const char* key = nullptr;
    if (Over(m_create.get(), x, y)) key = "AUTOTRADECREATE_TOOLTIP";
    else if (Over(m_reply.get(), x, y)) key = "AUTOTRADEREPLY_TOOLTIP";
    // The test of key ends the loop at the first hit and skips it when a switch was hit.
    for (int r = 0; r < kResources && !key; ++r) {
        if (Over(m_export[static_cast<size_t>(r)].get(), x, y)) key = "BLOCKEXPORT_ROLLOVER";
        else if (Over(m_import[static_cast<size_t>(r)].get(), x, y)) key = "BLOCKIMPORT_ROLLOVER";
    }
    if (!key) return nullptr;
    // Kept in a member so the returned pointer outlives the call; the next hit overwrites it.
    m_rollOver = g_text.Lookup(key);
    return m_rollOver.c_str();
}
