// The production-item and pool rows: drawn and asked only while their object exists; clicks
// change only the player's pending item and picked lists, or post the brigade's attachment.
#include "screens/DeploySlots.h"

#include "core/DiskFile.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/economy/Development.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InformationWindow.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "military/UnitTypes.h"
#include "rules/Global.h"
#include "screens/ConfirmDialog.h"
#include "screens/UnitWindowPictures.h"
#include "screens/UnitWindowQueries.h"
#include "shell/Player.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>

using namespace unit_window;
using namespace deploy_window;

namespace deploy_window {

// Compared in whole hours, and the due hour itself counts: a division due at hour 5000 is ready as
// soon as the current date reaches hour 5000.
bool IsReady(const CDivision& division) {
    return division.m_date.GetTotalHours() <= GetCurrentDate().GetTotalHours();
}

// Rows store ids and look the object up on each use. The result is null when the id finds nothing
// or finds an object of another type, so each caller must test it and should not keep the pointer.
CDevelopment* FindDevelopment(const CVQID& id) { return dynamic_cast<CDevelopment*>(LookupDynamicObject(id)); }

CDivision* FindDivision(const CVQID& id) { return dynamic_cast<CDivision*>(LookupDynamicObject(id)); }

// Scrolls until the object's row is the first visible one. The upward loop runs first, to the top
// if it does not meet the row, and the downward loop then finds a row that lay below the start. A
// row too near the end may never come first; the scrolling then stops at the bottom.
void ShowObjectFirst(CNewListBox& list, const CVQID& id) {
    if (id.IsNull()) return;
    const CNewListBoxEntry* wanted = nullptr;
    for (auto* node = list.GetHeadNode(); node && !wanted; node = node->next) {
        // A node marked as removed is passed over without looking at its value.
        const auto* row = node->removed ? nullptr : dynamic_cast<const CIWDeploySlot*>(node->value);
        if (row && row->GetObjectId() == id) wanted = row;
    }
    // Without this return both loops would search for a null row and leave the list scrolled to
    // its bottom.
    if (!wanted) return;
    while (list.GetFirstVisibleRow() != wanted && list.CanScrollUp()) list.ScrollUp();
    while (list.GetFirstVisibleRow() != wanted && list.CanScrollDown()) list.ScrollDown();
}

}  // namespace deploy_window

namespace {

constexpr int kBrigadeFrames = 51;
constexpr int kModelsPerType = 35;

// The model picture a country shows for a division type and model: its own, else the common one.
std::string ModelPicturePath(const CVQCountry* country, int type, int model) {
    // The clamps keep the file name within the known numbers: a model of 40 becomes 34, a negative
    // one 0. Only the country's own picture is looked for on disk; the common path is returned
    // without a test.
    const std::string generic = FormatText("MODEL_%d_%d.bmp", std::clamp(type, 0, kNoDivisionType - 1),
                                           std::clamp(model, 0, kModelsPerType - 1));
    // Country 0 goes straight to the common picture. For another country with tag XYZ, type 3 and
    // model 2, the file tried first is XYZ_MODEL_3_2.bmp.
    if (country && country->GetIndex() != 0) {
        const std::string own = "gfx\\interface\\models\\" + country->GetTag() + "_" + generic;
        if (FileExists(own.c_str())) return own;
    }
    return "gfx\\interface\\models\\" + generic;
}

// The brigade strip's frame of a brigade type; 0 for a type outside the strip.
int BrigadeFrame(int type) { return type >= 0 && type < kBrigadeFrames ? type : 0; }

std::unique_ptr<CSprite> BrigadePicture() {
    auto picture = Picture("gfx\\interface\\auxiliary.bmp", kBrigadeFrames);
    ApplyPalette(picture.get(), "auxiliary_palette.bmp");
    return picture;
}

// A kind that is neither air nor naval gets the land plate, so there is always a path to load.
const char* PlainPlate(int kind) {
    return kind == kUnitAir     ? "gfx\\interface\\plate_division_air.bmp"
           : kind == kUnitNaval ? "gfx\\interface\\plate_division_naval.bmp"
                                : "gfx\\interface\\plate_division.bmp";
}

// Must tell the kinds apart in the same way as PlainPlate, or selecting a row would change its
// kind of plate as well as its look.
const char* SelectedPlate(int kind) {
    return kind == kUnitAir     ? "gfx\\interface\\plate_division_air_selected.bmp"
           : kind == kUnitNaval ? "gfx\\interface\\plate_division_naval_selected.bmp"
                                : "gfx\\interface\\plate_division_selected.bmp";
}

// The player starts afresh on one item: the pending item set, nothing picked, window 18.
void OpenDeployment(CVQPlayer& player, const CVQID& development, const CVQID& division) {
    // Callers pass one real id and one null id. Setting both fields each time clears whichever
    // item was pending before.
    player.m_pendingDevelopment = development;
    player.m_pendingDivision = division;
    player.m_pickedDevelopments.RemoveAll();
    player.m_pickedDivisions.RemoveAll();
    player.ShowWindow(kDeploymentWindow);
}

// A model's combat values by kind: the x of each column's centre and the key it shows.
struct SModelValue {
    int x;
    const char* key;
};
// The x values are offsets from the row's left edge. They match the columns of kLandValues, as the
// naval and air tables match theirs, so production rows and pool rows line up. A column changed in
// one table needs the same change in its partner.
constexpr SModelValue kLandModelValues[] = {
    {104, "hardattack"}, {128, "softattack"}, {152, "airattack"}, {176, "defensiveness"}, {200, "airdefence"}};
constexpr SModelValue kNavalModelValues[] = {{128, "seaattack"}, {152, "airattack"}, {176, "seadefence"}, {200, "airdefence"}};
constexpr SModelValue kAirModelValues[] = {{92, "airattack"},       {112, "navalattack"}, {132, "softattack"},
                                           {152, "hardattack"},     {172, "strategicattack"}, {192, "airdefence"},
                                           {212, "surfacedefence"}};

// The counterpart of SModelValue for a division that already exists. It holds a pointer to a
// member, so the table names the field and the drawing reads it from whichever division the row
// shows.
struct SDivisionValue {
    int x;
    float CDivision::*value;
};
constexpr SDivisionValue kLandValues[] = {{104, &CDivision::m_hardAttack},
                                          {128, &CDivision::m_softAttack},
                                          {152, &CDivision::m_airAttack},
                                          {176, &CDivision::m_defensiveness},
                                          {200, &CDivision::m_airDefence}};
constexpr SDivisionValue kNavalValues[] = {{128, &CDivision::m_seaAttack},
                                           {152, &CDivision::m_airAttack},
                                           {176, &CDivision::m_seaDefence},
                                           {200, &CDivision::m_airDefence}};
// Seven columns have to fit here, so they stand 20 pixels apart instead of the 24 used for land
// and naval rows.
constexpr SDivisionValue kAirValues[] = {{92, &CDivision::m_airAttack},        {112, &CDivision::m_navalAttack},
                                         {132, &CDivision::m_softAttack},      {152, &CDivision::m_hardAttack},
                                         {172, &CDivision::m_strategicAttack}, {192, &CDivision::m_airDefence},
                                         {212, &CDivision::m_surfaceDefence}};

void DrawRange(float range, int x, int y) {
    // Clamped before the conversion, because turning a negative or too large float into unsigned
    // is undefined. The fraction is cut, not rounded: 812.7 shows as 812km and -5 as 0km.
    const float shown = std::clamp(range, 0.0f, 4.0e9f);
    g_font14.DrawCentred(FormatText("%ukm", static_cast<unsigned>(shown)).c_str(), x, y, g_backBuffer,
                         CVideo::MapColour(0, 0, 0), nullptr);
}

// The model record a production item shows, and its name.
const CDivisionTemplate* ItemModel(const CDevelopment& item, std::string* name) {
    // Names come from the player's country. A division's record comes from the global rules, a
    // brigade's from the player's country. For any other item the result is null and the name is
    // left untouched, so callers must cope with both.
    const CVQCountry* country = g_player;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item)) {
        if (name && country) *name = country->GetDivisionModelName(division->type, division->model);
        return g_global ? g_global->GetDivisionModel(division->type, division->model) : nullptr;
    }
    if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(&item)) {
        if (name && country) *name = country->GetBrigadeModelName(brigade->type, brigade->model);
        return country ? country->GetBrigadeModelRecord(brigade->type, brigade->model) : nullptr;
    }
    return nullptr;
}

}  // namespace

// ---- The production-item row.

CIWDevelopmentSlot::CIWDevelopmentSlot(const CDevelopment& item, CInformationWindow* owner)
    : m_item(item.GetID()), m_owner(owner) {
    // Only the item's id is kept, not the reference, so the row can outlive the item. Each method
    // looks it up again.
    const auto* division = dynamic_cast<const CDivisionDevelopment*>(&item);
    m_plate = Button(division ? "gfx\\interface\\plate_division.bmp" : "gfx\\interface\\plate_prov.bmp");
    if (division) {
        const std::string path = ModelPicturePath(g_player, division->type, division->model);
        m_picture = Picture(path.c_str());
    }
    m_brigadePicture = BrigadePicture();
    m_organisationMeter = Picture("gfx\\interface\\org_meter.bmp", kMeterFrames);
    m_strengthMeter = Picture("gfx\\interface\\mor_meter.bmp", kMeterFrames);
}

CIWDevelopmentSlot::~CIWDevelopmentSlot() = default;

bool CIWDevelopmentSlot::ObjectExists() const { return FindDevelopment(m_item) != nullptr; }

int CIWDevelopmentSlot::GetHeight() const {
    // In the province window the row is as high as its plate plus a gap of 2, so a plate of 40
    // gives 42. Elsewhere the height is fixed.
    if (g_player && g_player->m_activeWindowNumber == kProvinceWindow && m_plate) return m_plate->GetFrameHeight() + 2;
    return kHeight;
}

void CIWDevelopmentSlot::MarkSelected() {
    const CDevelopment* item = FindDevelopment(m_item);
    const bool division = item && item->IsDivisionDevelopment();
    // The old plate is given up only when the new one could be made. If that fails the row keeps a
    // usable plate, but is still marked as selected.
    if (auto plate = Button(division ? "gfx\\interface\\plate_division_selected.bmp"
                                     : "gfx\\interface\\plate_division_air_selected.bmp"))
        m_plate = std::move(plate);
    m_selected = 1;
}

int CIWDevelopmentSlot::HandleEvent(CVQEvent* event) {
    // In the province window the row is for display only and leaves the event to others. The same
    // answer covers an item that has gone since the row was built.
    if (!FindDevelopment(m_item) || !g_player || g_player->m_activeWindowNumber == kProvinceWindow || !m_plate)
        return kEventNotHandled;
    m_plate->Enable();
    const int answer = m_plate->HandleEvent(event);
    if (m_plate->WasClicked()) {
        m_changed = 1;
        // The null division id drops any pending division. Together with the emptied picked lists,
        // this leaves the clicked item as the only one to deploy.
        OpenDeployment(*g_player, m_item, CVQID());
    }
    return answer;
}

int CIWDevelopmentSlot::Draw(int) {
    // Every sprite goes through Park before any is placed. The convoy and building branches return
    // early and place only the plate, so they depend on this step for the picture, the meters and
    // the brigade strip.
    for (CSprite* sprite : {static_cast<CSprite*>(m_plate.get()), m_picture.get(), m_brigadePicture.get(),
                            m_organisationMeter.get(), m_strengthMeter.get()})
        Park(sprite);
    const int x = m_x;
    const int y = m_y;
    Place(m_plate.get(), x, y);
    const CDevelopment* item = FindDevelopment(m_item);
    if (!item || !g_backBuffer) return 0;
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    if (const auto* convoy = dynamic_cast<const CConvoyDevelopment*>(item)) {
        g_font14.DrawLeft(ConvoyKindName(convoy->type), x + 70, y + 3, g_backBuffer, black, nullptr);
        return 0;
    }
    if (const auto* building = dynamic_cast<const CProvinceDevelopment*>(item)) {
        g_font14.DrawLeft(TextOrEmpty(GetBuildingTypeText(building->type)), x + 70, y + 3, g_backBuffer, black, nullptr);
        // A series shows its progress, such as 2/5 for two done out of five. A single building
        // gets no counter.
        if (item->size > 1)
            g_font14.DrawLeft(FormatText("%d/%d", item->done, item->size).c_str(), x + 10, y + 3, g_backBuffer,
                              black, nullptr);
        return 0;
    }
    Place(m_picture.get(), x, y);
    // A division item carries its attached brigade in extra, while a brigade item is itself the
    // brigade. Type 0, or kNoBrigadeType and above, draws no strip.
    int brigadeType = 0;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item)) brigadeType = division->extra;
    if (const auto* brigade = dynamic_cast<const CBrigadeDevelopment*>(item)) brigadeType = brigade->type;
    if (brigadeType > 0 && brigadeType < kNoBrigadeType && m_brigadePicture) {
        m_brigadePicture->SetFrame(BrigadeFrame(brigadeType));
        // The strip is aligned with the picture's right edge: at x 10, with a picture 50 wide and
        // a strip 16 wide, it starts at 10 + 50 - 16 = 44.
        const int right = x + (m_picture ? m_picture->GetFrameWidth() : 0);
        Place(m_brigadePicture.get(), right - m_brigadePicture->GetFrameWidth(), y);
    }
    std::string modelName;
    const CDivisionTemplate* model = ItemModel(*item, &modelName);
    // A single item shows its own name, a series its size and the model name, so a size of 3 gives
    // "3" followed by the model.
    const std::string text = item->size < 2 ? std::string(item->GetName()) : FormatText("%d %s", item->size, modelName);
    // The item supplies no strength figure, so this meter stands at its last frame. The
    // organisation meter uses the model's default value, or 0 when there is no model.
    if (m_strengthMeter) m_strengthMeter->SetFrame(kMeterFrames - 1);
    Place(m_strengthMeter.get(), x + 56, y + 4);
    if (m_organisationMeter)
        m_organisationMeter->SetFrame(MeterFrame(model ? DivisionTemplateValue(*model, "defaultorganisation") : 0.0f));
    Place(m_organisationMeter.get(), x + 64, y + 4);
    // Keeps a long name inside the row's width and its upper 40 pixels.
    const SImageRect clip{x, y, x + kWidth, y + 40};
    g_font14.DrawLeft(text.c_str(), x + 70, y + 16, g_backBuffer, black, &clip);
    if (!model) return 0;
    // Generic because the tables differ in length and each length is its own array type. The loop
    // then takes its bounds from the table it is given.
    const auto writeValues = [&](const auto& values) {
        for (const SModelValue& value : values)
            g_font14.DrawCentred(FormatText("%.f", DivisionTemplateValue(*model, value.key)).c_str(), x + value.x,
                                 y + 32, g_backBuffer, black, nullptr);
    };
    if (model->kind == kUnitLand) writeValues(kLandModelValues);
    if (model->kind == kUnitNaval) writeValues(kNavalModelValues);
    if (model->kind == kUnitAir) writeValues(kAirModelValues);
    if (model->kind == kUnitNaval || model->kind == kUnitAir) DrawRange(DivisionTemplateValue(*model, "range"), x + 110, y + 2);
    return 0;
}

const char* CIWDevelopmentSlot::GetRollOverText(int x, int y) {
    const CDevelopment* item = FindDevelopment(m_item);
    // The text is offered only over the plate. It is kept in m_text, so the pointer returned below
    // stays good until the next call changes it.
    if (!item || !Over(m_plate.get(), x, y)) return nullptr;
    if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item)) {
        const std::string model = g_player ? g_player->GetDivisionModelName(division->type, division->model) : "";
        m_text = FormatText("%s (%s)", TextOrEmpty(GetDivisionTypeName(division->type)), model);
        return m_text.c_str();
    }
    m_text = TextOrEmpty(item->GetStatusText());
    return m_text.c_str();
}

// ---- The pool row.

CIWRedeploymentSlot::CIWRedeploymentSlot(const CDivision& division, CInformationWindow* owner)
    : m_division(division.GetID()), m_owner(owner), m_kind(division.GetKind()) {
    m_plate = Button(PlainPlate(m_kind));
    // A lone brigade has no model picture, so m_picture stays null. For a division the owner's
    // pictures are used, and the player's when it has no owner.
    if (division.m_type != kLoneBrigadeType) {
        const CVQCountry* country = division.GetOwner();
        if (!country) country = g_player;
        const std::string path = ModelPicturePath(country, division.m_type, division.m_model);
        m_picture = Picture(path.c_str());
    }
    // Each position needs its own sprite, because one division can show several brigades with
    // different frames in the same draw.
    for (auto& picture : m_brigadePictures) picture = BrigadePicture();
    m_organisationMeter = Picture("gfx\\interface\\org_meter.bmp", kMeterFrames);
    m_strengthMeter = Picture("gfx\\interface\\mor_meter.bmp", kMeterFrames);
    m_disbandButton = Button("gfx\\interface\\btn_prio_cancel.bmp");
}

CIWRedeploymentSlot::~CIWRedeploymentSlot() = default;

bool CIWRedeploymentSlot::ObjectExists() const { return FindDivision(m_division) != nullptr; }

// Changes only the plate and the row's flag. The player's list of picked divisions is kept by
// HandleEvent, so a caller marking a row must see to it that the two agree.
void CIWRedeploymentSlot::MarkSelected() {
    if (auto plate = Button(SelectedPlate(m_kind))) m_plate = std::move(plate);
    m_selected = 1;
}

int CIWRedeploymentSlot::HandleEvent(CVQEvent* event) {
    CDivision* division = FindDivision(m_division);
    // A division that is gone, or that has its m_unit set, no longer belongs in the pool. The row
    // gives the same answer after posting a brigade's attachment.
    if (!division || division->m_unit) return kEventHandledDelete;
    if (!g_player || !m_plate) return kEventNotHandled;
    CVQPlayer& player = *g_player;
    m_plate->Enable();
    // Decided anew for each event, since time passes and a redeployment can start or end while the
    // row is shown. That is why the plate is enabled first and disabled only if one of the two
    // conditions holds.
    if (!IsReady(*division) || division->m_redeployTarget > 0) m_plate->Disable();
    const bool brigade = division->m_type == kLoneBrigadeType;
    int answer = kEventNotHandled;
    // The button lies within the plate's area, so it is asked first. A click on it returns before
    // the plate sees the event and does not also open the deployment window.
    if (brigade && m_disbandButton) {
        answer = m_disbandButton->HandleEvent(event);
        if (m_disbandButton->WasClicked()) {
            // The pending division is set even when a confirmation dialog is already open, but no
            // second dialog is made.
            player.m_pendingDivision = m_division;
            if (!player.m_confirmDialog) {
                auto dialog = std::make_unique<CConfirmDialog>(kConfirmDisband, player, g_text.Lookup("CONFIRMDISBAND"));
                player.m_confirmDialog = dialog.release();  // the interface's window list owns it
            }
            return kEventConsumed;
        }
    }
    if (answer == kEventNotHandled) answer = m_plate->HandleEvent(event);
    if (!m_plate->WasClicked()) return answer;
    // In this window the pending division is the one to be given the brigade, and m_division is
    // the brigade. The test has to come before OpenDeployment, which would overwrite the pending
    // division with the brigade itself.
    if (player.m_activeWindowNumber == kDivisionWindow) {
        // The row stands in the division window's brigade pop-up.
        player.PostAddBrigade(player.m_pendingDivision, m_division);
        return kEventHandledDelete;
    }
    // A plain click deploys this one division. Shift or Ctrl adds it to the picked list or takes
    // it out, but a lone brigade is always deployed singly, whichever key is held.
    if ((!g_shiftDown && !g_ctrlDown) || brigade) {
        OpenDeployment(player, CVQID(), m_division);
        return answer;
    }
    // Ctrl toggles the row just as Shift does, and raises this flag as well.
    if (g_ctrlDown) m_pickAll = 1;
    m_changed = 1;
    // The old state is saved because the flag is flipped before the list is changed to match. The
    // Contains test below keeps a division from entering the list twice.
    const bool wasSelected = m_selected != 0;
    m_selected = wasSelected ? 0 : 1;
    if (wasSelected)
        player.m_pickedDivisions.Remove(m_division);
    else if (!player.m_pickedDivisions.Contains(m_division))
        player.m_pickedDivisions.AddTail(m_division);
    // Picking several divisions excludes a single pending item and picked production items, so all
    // of those are cleared. OpenDeployment does the reverse and empties the picked lists.
    player.m_pendingDivision = CVQID();
    player.m_pendingDevelopment = CVQID();
    player.m_pickedDevelopments.RemoveAll();
    return answer;
}

int CIWRedeploymentSlot::Draw(int) {
    for (CSprite* sprite : {static_cast<CSprite*>(m_plate.get()), m_picture.get(), m_organisationMeter.get(),
                            m_strengthMeter.get(), static_cast<CSprite*>(m_disbandButton.get())})
        Park(sprite);
    for (auto& picture : m_brigadePictures) Park(picture.get());
    const int x = m_x;
    const int y = m_y;
    Place(m_plate.get(), x, y);
    const CDivision* division = FindDivision(m_division);
    if (!division || !g_backBuffer) return 0;
    const bool brigade = division->m_type == kLoneBrigadeType;
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    if (!brigade) {
        Place(m_picture.get(), x + 2, y + 2);
        if (m_strengthMeter) m_strengthMeter->SetFrame(MeterFrame(division->m_strength));
        Place(m_strengthMeter.get(), x + 56, y + 4);
        if (m_organisationMeter) m_organisationMeter->SetFrame(MeterFrame(division->m_organisation));
        Place(m_organisationMeter.get(), x + 64, y + 4);
    }
    const SImageRect clip{x, y, x + kWidth, y + 40};
    const char* name = brigade ? TextOrEmpty(GetBrigadeTypeName(division->GetBrigadeType())) : division->GetName();
    g_font14.DrawLeft(name, x + 70, y + 16, g_backBuffer, black, &clip);
    if (brigade) {
        if (division->HasBrigade() && m_brigadePictures[0]) {
            m_brigadePictures[0]->SetFrame(BrigadeFrame(division->GetBrigadeType()));
            Place(m_brigadePictures[0].get(), x + 16, y + 16);
        }
    } else {
        // Held to the number of sprites the row owns; further brigades are not drawn.
        const int count = std::clamp(division->GetBrigadeCount(), 0, kBrigadePictures);
        for (int i = 0; i < count; ++i) {
            CSprite* picture = m_brigadePictures[static_cast<size_t>(i)].get();
            if (!picture) continue;
            picture->SetFrame(BrigadeFrame(division->GetBrigadeType(i)));
            // The strips run from right to left, 16 pixels apart: the first at 204, the second at
            // 188, the third at 172.
            Place(picture, x + 204 - 16 * i, y + 4);
        }
        const auto writeValues = [&](const auto& values) {
            for (const SDivisionValue& value : values)
                g_font14.DrawCentred(FormatText("%.f", division->*value.value).c_str(), x + value.x, y + 32,
                                     g_backBuffer, black, nullptr);
        };
        if (m_kind == kUnitLand) writeValues(kLandValues);
        if (m_kind == kUnitNaval) {
            writeValues(kNavalValues);
            DrawRange(division->m_range, x + 110, y + 2);
        }
        if (m_kind == kUnitAir) {
            writeValues(kAirValues);
            // The shorter range decides, and a brigade range below 1 counts as no limit. With 900
            // for the division, a brigade range of 600 shows 600km and one of 0 shows 900km.
            const float range = division->m_brigadeRange >= 1.0f ? std::min(division->m_range, division->m_brigadeRange)
                                                                  : division->m_range;
            DrawRange(range, x + 110, y + 2);
        }
    }
    std::string where;
    // A target of 0 or less means that no redeployment is under way, and the row names the present
    // location. Otherwise it names the destination.
    if (division->m_redeployTarget <= 0) {
        int location = division->m_location;
        // Location 0 names no province, so the player's capitalFallback is tried instead. If that
        // finds none either, the brackets stay empty.
        if (location == 0 && g_player) location = g_player->capitalFallback;
        const CProvince* province = ::GetProvince(location);
        where = FormatText("(%s)", province ? province->GetName() : "");
    } else {
        const CProvince* target = ::GetProvince(division->m_redeployTarget);
        where = FormatText(g_text.Lookup("DIV_REDEP"), target ? target->GetName() : "");
    }
    g_font14.DrawLeft(where.c_str(), x + 70, y + 2, g_backBuffer, black, &clip);
    // Placed only for a lone brigade, in line with HandleEvent and GetRollOverText, which consult
    // the button only for such a row. It comes last so that it lies over the plate.
    if (brigade) Place(m_disbandButton.get(), x + 200, y + 2);
    return 0;
}

const char* CIWRedeploymentSlot::GetRollOverText(int x, int y) {
    const CDivision* division = FindDivision(m_division);
    if (!division) return nullptr;
    const bool brigade = division->m_type == kLoneBrigadeType;
    // The parts are tested from the top down: button, picture, then plate. The plate lies under
    // the others, so testing it first would hide their texts.
    if (brigade && Over(m_disbandButton.get(), x, y)) return g_text.Lookup("DISBAND_BRIGADE");
    if (Over(m_picture.get(), x, y)) {
        if (brigade) {
            m_text = FormatText("%s (%d)", TextOrEmpty(GetBrigadeTypeName(division->GetBrigadeType())),
                                division->GetBrigadeModel(0));
        } else {
            const std::string model = g_player ? g_player->GetDivisionModelName(division->m_type, division->m_model) : "";
            m_text = FormatText("%s (%s)", TextOrEmpty(GetDivisionTypeName(division->m_type)), model);
        }
        return m_text.c_str();
    }
    if (Over(m_plate.get(), x, y)) {
        // Readiness comes before redeployment: a division not yet due shows its date, cut to 256
        // bytes, even if it also has a target.
        if (!IsReady(*division)) {
            m_text = FormatText(g_text.Lookup("DEV_READY"), FormattedDate(division->m_date));
            if (m_text.size() > 256) m_text.resize(256);
            return m_text.c_str();
        }
        return g_text.Lookup(division->m_redeployTarget > 0 ? "DEV_REDEPLOY_T_IRO" : "DEV_DEPLOY_IRO");
    }
    return nullptr;
}
