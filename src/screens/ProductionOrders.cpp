// The production window's two order panels: the new-order panel of a tab (its model list,
// brigades, count, runs and figures) and the quick building panel of a quick button. Starting an
// order sends one start request per run, each with a new identity, and shows the queue again.
#include "screens/ProductionOrders.h"

#include "core/Text.h"
#include "core/Utilities.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/ModelPictures.h"
#include "country/OrderLimits.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "events/CommandEvents.h"
#include "events/servers/Servers.h"
#include "military/DivisionTemplate.h"
#include "rules/Global.h"
#include "screens/ProductionQueue.h"
#include "screens/ProductionWindow.h"
#include "world/Building.h"

#include <algorithm>
#include <cmath>

namespace {

// Brigade boxes and icons that are not on offer are parked at this position. A negative x
// therefore means "not on offer", and both the drawing and the roll-over test rely on that sign.
constexpr int kOffScreen = -100;
// The building type whose orders are held against the country's reactor limit.
constexpr int kReactorType = 9;
// The quick-panel item that stands for the same building: QuickItemBuildingType(11) gives 9, which
// is kReactorType. The two constants have to change together.
constexpr int kQuickReactorItem = 11;
// The country's preview pictures are kept by division type and 35 models.
constexpr int kPreviewModels = 35;

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* Font20() { return GetWidgetFont("eurostilecond20bold.bmp"); }
uint32_t Colour(int r, int g, int b) { return CVideo::MapColour(r, g, b); }

// Gives null while no rules are loaded, so callers check the result before they read a field.
const CDivisionTemplate* DivisionModel(int type, int model) {
    return g_global ? g_global->GetDivisionModel(type, model) : nullptr;
}

}  // namespace

// Gives the picture path for a building type. Type 0 gives null, which ReloadModelPicture takes as
// "no path" and keeps the picture it has. A type with no case and outside 12 to 36, such as 6,
// gets the airbase picture.
const char* BuildingIllustration(int type) {
    switch (type) {
        case 0: return nullptr;
        case 1: return "gfx\\interface\\ill_inst_factory.bmp";
        case 2: return "gfx\\interface\\ill_inst_cfort.bmp";
        case 3: return "gfx\\interface\\ill_inst_lfort.bmp";
        case 4: return "gfx\\interface\\ill_inst_aa.bmp";
        case 5: return "gfx\\interface\\ill_inst_infra.bmp";
        case 7: return "gfx\\interface\\ill_inst_navalbase.bmp";
        case 8: return "gfx\\interface\\ill_inst_radar.bmp";
        case 9: return "gfx\\interface\\ill_inst_nuclear.bmp";
        case 10: return "gfx\\interface\\ill_inst_rocket.bmp";
        case 11: return "gfx\\interface\\ill_inst_Synthetic.bmp";
        default: break;
    }
    if (type >= 12 && type <= 36) {
        // The composed names are static because the caller receives a bare pointer, which has to
        // outlive the call. Each is built on first use: type 12 fills names[0] with number 1, type
        // 36 fills names[24] with number 25. Raising the upper bound of the range needs a larger
        // array.
        static std::string names[25];
        std::string& name = names[type - 12];
        if (name.empty()) name = "gfx\\interface\\ill_inst_Disp" + std::to_string(type - 11) + ".bmp";
        return name.c_str();
    }
    return "gfx\\interface\\ill_inst_airbase.bmp";
}

// Works on quick-button items, which are numbered differently from building types: item 6 is the
// factory here, while BuildingIllustration has it at 1. Unlisted items get the airbase picture, so
// the result is never null.
const char* QuickItemIllustration(int item) {
    switch (item) {
        case 3: return "gfx\\interface\\ill_inst_navalbase.bmp";
        case 6: return "gfx\\interface\\ill_inst_factory.bmp";
        case 7: return "gfx\\interface\\ill_inst_aa.bmp";
        case 8: return "gfx\\interface\\ill_inst_lfort.bmp";
        case 9: return "gfx\\interface\\ill_inst_cfort.bmp";
        case 10: return "gfx\\interface\\ill_inst_radar.bmp";
        case 11: return "gfx\\interface\\ill_inst_nuclear.bmp";
        case 12: return "gfx\\interface\\ill_inst_rocket.bmp";
        case 13: return "gfx\\interface\\ill_inst_infra.bmp";
        case 14: return "gfx\\interface\\ill_inst_escort.bmp";
        case 15: return "gfx\\interface\\ill_inst_convoy.bmp";
        default: return "gfx\\interface\\ill_inst_airbase.bmp";
    }
}

// Translates a quick-button item to its building type, for example 3 to 7 and 13 to 5. Items
// outside the table give 0, so the result can always index the cost and manpower tables.
int QuickItemBuildingType(int item) {
    constexpr int kTypes[14] = {0, 0, 0, 7, 0, 6, 1, 4, 3, 2, 8, 9, 10, 5};
    return item >= 0 && item < 14 ? kTypes[item] : 0;
}

// ---- Model rows ------------------------------------------------------------------------------

CIWModelSlot::CIWModelSlot(int type, int model, bool brigade, bool building)
    : m_type(type), m_model(model), m_brigade(brigade), m_building(building),
      m_highlight(std::make_unique<CSprite>("gfx\\interface\\hl_production.bmp", true)) {}

CIWModelSlot::~CIWModelSlot() = default;

int CIWModelSlot::Draw(int) {
    // The highlight goes down first, so that the text lies on top of it.
    if (m_hover) {
        m_highlight->SetPosition(m_x, m_y);
        m_highlight->Draw(0);
    }
    // A row keeps only its type and model; the names come from the country the window shows at the
    // moment of drawing. Without a country a unit row draws an empty text, while a building row
    // needs none.
    const CVQCountry* country = g_productionWindow ? g_productionWindow->GetCountry() : nullptr;
    std::string text;
    if (m_building) {
        text = GetBuildingTypeText(m_type);
    } else if (country) {
        const std::string name =
            m_brigade ? country->GetBrigadeModelName(m_type, m_model) : country->GetDivisionModelName(m_type, m_model);
        const char* shortName = m_brigade ? GetBrigadeTypeShortName(m_type) : GetDivisionTypeShortName(m_type);
        // Models count from 0 in the data and from 1 on screen, so model 0 reads as 1. A missing
        // short name becomes an empty text, since a null must not reach the format.
        text = FormatText("%s (%s - %d)", name, shortName ? shortName : "", m_model + 1);
    }
    // Long names are cut at 224 by 40 pixels, which keeps them inside the row.
    const SImageRect clip{m_x, m_y, m_x + 224, m_y + 40};
    Font14()->DrawLeft(text.c_str(), m_x, m_y, g_backBuffer,
                       IsChosen() ? Colour(208, 232, 248) : Colour(255, 255, 255), &clip);
    return 0;
}

// ---- Widgets ---------------------------------------------------------------------------------

void CProductionWindow::BuildOrderWidgets() {
    m_queueList = std::make_unique<CNewListBox>(536, 480, 1);
    m_queueList->SetPosition(62, 205);
    // A first, empty list. FillModelList replaces it for each tab, with a height that suits the
    // tab.
    m_modelList = std::make_unique<CNewListBox>(232, 140, 1);
    m_modelList->SetPosition(80, 272);
    m_orderBackground = std::make_unique<CSprite>("gfx\\interface\\bg_unitproduction.bmp", true);
    m_orderBackground->SetPosition(64, 224);
    m_modelPicture = std::make_unique<CSprite>("gfx\\interface\\ill_div_noimage.bmp", true);
    m_modelPicture->SetPosition(360, 272);
    m_previewFrame = std::make_unique<CSprite>("gfx\\interface\\bg_unitpreview.bmp", true);
    m_previewFrame->SetPosition(364, 384);
    m_brigadeStrip = MakeBrigadeStrip(kBrigadeStrip);
    m_brigadeStrip->SetPosition(364, 384);
    m_quickBackground = std::make_unique<CSprite>("gfx\\interface\\bg_unitproduction2.bmp", true);
    m_quickBackground->SetPosition(64, 240);
    m_quickPicture = std::make_unique<CSprite>("gfx\\interface\\ill_inst_airbase.bmp", true);
    m_quickPicture->SetPosition(100, 256);
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    // The start and close buttons serve both order panels. The position given here is that of the
    // new-order panel, and each panel's drawing moves them to its own place.
    m_startButton = std::make_unique<CVQGenericButton>("", 0, 440, 624);
    m_startButton->Build(g_text.Lookup("PRODIW_START"), bold, 120);
    m_startButton->SetPosition(440, 624);
    m_closeButton = std::make_unique<CVQGenericButton>("", 0, 80, 624);
    m_closeButton->Build(g_text.Lookup("PRODIW_CLOSE"), bold, 120);
    m_closeButton->SetPosition(80, 624);
    // The plus and minus buttons get no position here, because both drawing routines place them on
    // each pass.
    m_countPlus = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_plus.bmp", 0);
    m_countMinus = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_minus.bmp", 0);
    m_runsPlus = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_plus.bmp", 0);
    m_runsMinus = std::make_unique<CVQBtn>("gfx\\interface\\button area\\btn_minus.bmp", 0);
    // The order matters: DrawOrderFigures uses 0 for green, 1 for yellow and 2 for red as the
    // index.
    const char* lamps[3] = {"gfx\\interface\\prodstatus_small_green.bmp", "gfx\\interface\\prodstatus_small_yellow.bmp",
                            "gfx\\interface\\prodstatus_small_red.bmp"};
    for (size_t i = 0; i < m_smallLamps.size(); ++i) m_smallLamps[i] = std::make_unique<CSprite>(lamps[i], true);
    // An icon and a box are made for each brigade type, including type 0, so that the type is the
    // index. All start parked; RecomputeOrder brings the permitted ones into view and starts at
    // type 1.
    for (int j = 0; j < kBrigadeTypes; ++j) {
        auto& icon = m_brigadeIcons[static_cast<size_t>(j)];
        icon = MakeBrigadeStrip(kBrigadeStrip);
        icon->SetFrame(j);
        icon->SetPosition(kOffScreen, kOffScreen);
        auto& box = m_brigadeBoxes[static_cast<size_t>(j)];
        box = std::make_unique<CVQBtn>("gfx\\interface\\btn_kryssruta_small.bmp", 0);
        // HandleBrigadeBoxes reads the box's state after an event as its tick, so the state has to
        // outlast the click.
        box->SetAutoRelease(false);
        box->SetPosition(kOffScreen, kOffScreen);
    }
}

// ---- The model list --------------------------------------------------------------------------

int CProductionWindow::GetExtraBrigadeLimit(int divisionType) { return GetBrigadeSlotCount(divisionType); }

// Rebuilds the list for the current tab and puts the count and runs back to 1. Rows of one type
// run from the highest model number down, and the first row becomes the chosen one. Without a
// country or rules the list stays empty with nothing chosen, and the start button is then
// disabled.
void CProductionWindow::FillModelList() {
    m_count = m_runs = 1;
    // The building tab has no brigade boxes below its list, so the list can be 220 high instead of
    // 140.
    m_modelList = std::make_unique<CNewListBox>(232, m_mode == kModeBuildings ? 220 : 140, 1);
    m_modelList->SetPosition(80, 272);
    // The chosen row is the order: a click elsewhere keeps it.
    m_modelList->SetClearChoiceOnRelease(false);
    // No real selection matches three times -1, so the next ReloadModelPicture is bound to load a
    // picture. That also clears the brigade ticks left from the previous tab.
    m_pictureType = m_pictureBrigade = m_pictureModel = -1;
    const CVQCountry* country = GetCountry();
    if (!country || !g_global) return;
    // Indexed by the tab, which the test below limits to the first three. The values match the
    // template's kind field, where DrawModelStatistics also takes 1 as air and 4 as naval.
    constexpr int kKindOfMode[3] = {2, 1, 4};  // land, air, naval
    if (m_mode <= kModeNaval) {
        for (int type : kDivisionDisplayOrder) {
            // The first model stands for the whole type: its kind decides the tab, and a type
            // without a first model is passed over.
            const CDivisionTemplate* first = DivisionModel(type, 0);
            if (!country->allowed_divisions[type] || !first || first->kind != kKindOfMode[m_mode]) continue;
            // The size is cast to int before the subtraction, so an empty model vector starts at
            // -1 and the loop ends at once. In an unsigned type the start would wrap to a huge
            // number.
            for (int model = static_cast<int>(g_global->divisionModels[type].size()) - 1; model >= 0; --model)
                if (country->IsDivisionModelBuildable(type, model))
                    m_modelList->AddTail(new CIWModelSlot(type, model, false, false));
        }
    } else if (m_mode == kModeBrigades) {
        // Starts at 1 because brigade type 0 means "no brigade" in the orders.
        for (int type = 1; type < kBrigadeTypes; ++type) {
            if (!country->allowed_brigades[type]) continue;
            for (int model = static_cast<int>(g_global->brigadeModels[type].size()) - 1; model >= 0; --model)
                if (IsBrigadeModelBuildable(*country, type, model))
                    m_modelList->AddTail(new CIWModelSlot(type, model, true, false));
        }
    } else {
        // Buildings have no models, so each row carries model 0. The province passed is 0, the
        // same one StartOneRun sends with the order.
        for (int type = 1; type <= 36; ++type)
            if (country->CanBuildInProvince(type, 0)) m_modelList->AddTail(new CIWModelSlot(type, 0, false, true));
    }
    m_modelList->ScrollToFraction(0.0f);
    // Choosing the first row gives RecomputeOrder something to work on at once. An empty list has
    // no head node and stays without a choice.
    if (auto* head = m_modelList->GetHeadNode()) m_modelList->SetChosen(head->value);
}

// ---- The order -------------------------------------------------------------------------------

void CProductionWindow::RecomputeOrder() {
    // Turns the chosen row into the order's type, model, days, daily cost and manpower. It runs at
    // each drawing of the panel and again just before an order starts, so changes of count, runs
    // or ticks need no call of their own. The days hold for the whole count, the daily cost for
    // one run and the manpower for a single unit.
    CVQCountry* country = GetCountry();
    auto* row = dynamic_cast<CIWModelSlot*>(m_modelList->GetChosen());
    // In a unit tab the old figures stay when no row is chosen. The building tab goes on with the
    // type selected last.
    if (!country || (m_mode != kModeBuildings && !row)) return;
    // With shift held, one pulse adds 5, so a count of 97 can arrive here as 102. It becomes 99
    // before the build time is worked out.
    m_count = std::clamp(m_count, 1, 99);
    m_runs = std::clamp(m_runs, 1, 99);
    if (m_mode == kModeBuildings) {
        if (row) m_selectedType = row->GetType();
        // The type indexes the cost and manpower tables directly, so it is forced into their range
        // first.
        const int type = std::clamp(m_selectedType, 0, kProductionBuildingTypes - 1);
        m_manpower = g_buildingManpower[type];
        m_dailyCost = g_buildingCost[type];
        m_days = country->GetBuildingBuildTime(type, m_count);
        m_descriptionList = std::make_unique<CNewListBox>(190, 210, 1);
        m_descriptionList->SetPosition(360, 390);
        m_descriptionList->SetFont(Font14());
        m_descriptionList->SetWrappedText(GetBuildingTypeDescription(type), Colour(255, 255, 255));
    } else if (m_mode == kModeBrigades) {
        m_selectedModel = row->GetModel();
        m_selectedBrigadeType = row->GetType();
        const int type = m_selectedBrigadeType, model = m_selectedModel;
        m_days = country->GetBrigadeBuildTime(type, model, m_count);
        m_dailyCost = country->GetBrigadeDailyCost(type, model);
        const CDivisionTemplate* record = country->GetBrigadeModelRecord(type, model);
        const CDivisionTemplate* own = country->brigadeTemplates[type].get();
        // A brigade's manpower is the sum of two records, the country's own template for the type
        // and the model's record. Either may be missing and then adds nothing.
        m_manpower = (own ? own->manpower : 0.0f) + (record ? record->manpower : 0.0f);
        // Only the building tab has a description. Dropping the list here keeps an old text from
        // being drawn over the unit tabs.
        m_descriptionList.reset();
    } else {
        m_selectedModel = row->GetModel();
        m_selectedType = row->GetType();
        const int type = m_selectedType, model = m_selectedModel;
        float addedCost = 0.0f, addedManpower = 0.0f;
        // The manpower of the division without a brigade. It is the reference from which each
        // brigade's share is measured below.
        const float base = country->GetDivisionManpower(type, model, 0, 0);
        // At least 1, because the brigades' cost is divided by it.
        const int oneDivision = std::max(1, country->GetDivisionBuildTime(type, model, 1));
        for (int b = 1; b < kBrigadeTypes; ++b) {
            if (!m_brigadeSelected[static_cast<size_t>(b)]) continue;
            // A negative answer from the country falls back to model 0, as it does when the order
            // is sent.
            const int m = std::max(0, country->GetBestBrigadeModel(b));
            // The whole cost of the brigade is spread over the days of one division. A brigade of
            // 50 days at 2.0 a day costs 100; with a division that takes 200 days, this adds 0.5
            // to the daily cost.
            const float total = static_cast<float>(country->GetBrigadeBuildTime(b, m, 1)) * country->GetBrigadeDailyCost(b, m);
            addedCost += total / static_cast<float>(oneDivision);
            // The call returns division and brigade together, so the base is taken off. Otherwise
            // each ticked brigade would count the division again.
            addedManpower += country->GetDivisionManpower(type, model, b, m) - base;
        }
        m_days = country->GetDivisionBuildTime(type, model, m_count);
        m_dailyCost = country->GetDivisionDailyCost(type, model) + addedCost;
        m_manpower = base + addedManpower;
        m_descriptionList.reset();
        // Counts the boxes placed so far, not the brigade types, so the row has no gaps. If only
        // types 2 and 5 can be attached, they stand at x 80 and 100.
        int k = 0;
        for (int j = 0; j < kBrigadeTypes; ++j) {
            // All are parked first, because the permitted set changes with the division type and
            // boxes of the last one would stay in view.
            m_brigadeIcons[static_cast<size_t>(j)]->SetPosition(kOffScreen, kOffScreen);
            m_brigadeBoxes[static_cast<size_t>(j)]->SetPosition(kOffScreen, kOffScreen);
        }
        for (int j = 1; j < kBrigadeTypes; ++j) {
            if (!country->allowed_brigades[j] || !CanAttachBrigade(j, type)) continue;
            m_brigadeIcons[static_cast<size_t>(j)]->SetPosition(80 + 20 * k, 435);
            m_brigadeBoxes[static_cast<size_t>(j)]->SetPosition(80 + 20 * k, 455);
            ++k;
        }
    }
    ReloadModelPicture();
}

// Loads the large picture only when the selection has changed. The triple of type, brigade and
// model is the key, with -1 for the part the tab doesn't use.
void CProductionWindow::ReloadModelPicture() {
    const int type = m_mode == kModeBrigades ? -1 : m_selectedType;
    const int brigade = m_mode == kModeBrigades ? m_selectedBrigadeType : -1;
    const int model = m_mode == kModeBuildings ? 0 : m_selectedModel;
    // This return does more than save loading. The lines below clear the brigade ticks, and since
    // this runs at each drawing, the ticks would vanish at once without it.
    if (type == m_pictureType && brigade == m_pictureBrigade && model == m_pictureModel) return;
    m_pictureType = type, m_pictureBrigade = brigade, m_pictureModel = model;
    // Ticks belong to one model: choosing another row starts with none.
    m_brigadeTicked.fill(false);
    m_brigadeSelected.fill(false);
    const CVQCountry* country = GetCountry();
    std::string path;
    int frames = 1, frame = 0;
    if (m_mode == kModeBuildings) {
        if (const char* picture = BuildingIllustration(type)) path = picture;
    } else if (m_mode == kModeBrigades) {
        // Brigade types below 16 have pictures of their own, found by the country. The others
        // share one strip with a frame for each brigade type, so type 18 shows frame 18.
        if (brigade < 16 && country) {
            path = country->GetUnitIllustrationPath("bri", brigade, model);
        } else {
            path = "gfx\\interface\\auxiliarybig.bmp";
            frames = kBrigadeTypes;
            frame = std::clamp(brigade, 0, kBrigadeTypes - 1);
        }
    } else if (country) {
        path = country->GetUnitIllustrationPath("div", type, model);
    }
    // With no path the picture on screen stays. The key is already stored, so the same selection
    // does not try again at the next drawing.
    if (path.empty()) return;
    m_modelPicture = std::make_unique<CSprite>(path.c_str(), true);
    m_modelPicture->SetFrameCount(frames);
    m_modelPicture->SetFrame(frame);
    m_modelPicture->SetPosition(360, 272);
}

void CProductionWindow::StartOrder() {
    // With no model chosen there is nothing to order: the last tab's figures are not sent.
    if (m_mode != kModeBuildings && !m_modelList->GetChosen()) return;
    if (m_mode == kModeBuildings && !m_modelList->GetChosen()) return;
    // Brings the figures up to date with the ticks, count and runs, since they may have changed
    // after the last drawing.
    RecomputeOrder();
    // The runs are separate orders of the same size: a count of 3 with 2 runs sends two requests
    // for 3 units each.
    for (int run = 0; run < m_runs; ++run) StartOneRun();
}

void CProductionWindow::StartOneRun() {
    CVQCountry* country = GetCountry();
    if (!country) return;
    // Drawn anew on each call, so the runs of one order can be told apart.
    const CVQID item = CVQCountry::DrawIdentity();
    if (m_mode == kModeBuildings) {
        country->RequestStartProvinceBuilding(m_selectedType, 0, m_count, m_days, m_dailyCost, m_manpower, item);
    } else if (m_mode == kModeBrigades) {
        country->RequestStartBrigadeDevelopment(item, m_selectedBrigadeType, country->GetCapitalProvince(),
                                                country->GetBrigadeModelName(m_selectedBrigadeType, m_selectedModel).c_str(),
                                                m_selectedModel, m_count, m_days, m_dailyCost, m_manpower);
    } else {
        CVQDevelopmentEventData record;
        // The record carries five brigades at most, one in its own field and four in an array.
        record.item = item;
        record.type = static_cast<uint8_t>(m_selectedType);
        int brigades[5] = {};
        int n = 0;
        // Collects the ticked types in ascending order and stops at five. Ticks on 3 and 7 give 3,
        // 7, 0, 0, 0: the 3 goes to the single field and the 7 to the first array place.
        for (int b = 1; b < kBrigadeTypes && n < 5; ++b)
            if (m_brigadeSelected[static_cast<size_t>(b)]) brigades[n++] = b;
        // Type 0 is an unused place and gets model 0 without asking the country. For a real
        // brigade the best model is looked up now, at the start of the order, not when the box was
        // ticked.
        auto best = [&](int b) { return static_cast<uint8_t>(b > 0 ? std::max(0, country->GetBestBrigadeModel(b)) : 0); };
        record.brigade = static_cast<uint8_t>(brigades[0]);
        record.brigadeModel = best(brigades[0]);
        for (size_t i = 0; i < 4; ++i) {
            record.brigades[i] = static_cast<uint8_t>(brigades[i + 1]);
            record.brigadeModels[i] = best(brigades[i + 1]);
        }
        record.extra = static_cast<uint16_t>(country->GetCapitalProvince());
        // The name is cut to one character less than the record's name field.
        record.name = CVQUnitServer::MakeUnitName(country, m_selectedType).substr(0, CVQDevelopmentEventData::kNameField - 1);
        record.model = static_cast<uint8_t>(m_selectedModel);
        // RecomputeOrder has limited the count to 99 by now, so it fits the single byte.
        record.count = static_cast<uint8_t>(m_count);
        record.days = m_days;
        record.cost = m_dailyCost;
        record.manpower = m_manpower;
        record.kind = CVQDevelopmentEventData::kDivision;
        country->RequestStartDevelopmentDetailed(record);
    }
}

// Opens the panel with a fresh count and run and hides the queue. Picture and description are made
// here once, because the item can't change while the panel is open; the figures are worked out at
// each drawing.
void CProductionWindow::OpenBuildingPanel(int item) {
    m_quickItem = item;
    m_queueShown = false;
    m_quickPanelOpen = true;
    m_count = m_runs = 1;
    m_reactorsInProduction = 0;
    m_quickPicture = std::make_unique<CSprite>(QuickItemIllustration(item), true);
    m_quickPicture->SetPosition(100, 256);
    m_descriptionList = std::make_unique<CNewListBox>(260, 100, 1);
    m_descriptionList->SetPosition(300, 256);
    m_descriptionList->SetFont(Font14());
    // Escorts and transports are ordered as convoy developments, not as buildings, so their texts
    // come from keys of their own. Other items go through the building type.
    const char* text = item == kQuickTransports ? g_text.Lookup("DESC_CONVOY")
                       : item == kQuickEscorts  ? g_text.Lookup("DESC_ESCORTS")
                                                : GetBuildingTypeDescription(QuickItemBuildingType(item));
    m_descriptionList->SetWrappedText(text ? text : "", Colour(255, 255, 255));
}

namespace {
// The figures of one quick-panel line: days, daily cost, manpower.
struct SQuickFigures {
    // For the whole count of one run; the number of runs does not change it.
    int days;
    // For one run. DrawOrderFigures multiplies it by the runs but not by the count.
    float cost;
    // For a single unit, multiplied by both the count and the runs when shown.
    float manpower;
};
// Used by the drawing of the panel and by the order itself, so the player is charged by the same
// reckoning that was shown.
SQuickFigures QuickFigures(const CVQCountry& country, int item, int count) {
    if (item == CProductionWindow::kQuickEscorts || item == CProductionWindow::kQuickTransports) {
        // The convoy tables hold transports at 0 and escorts at 1, and the start request uses the
        // same numbers.
        const int kind = item == CProductionWindow::kQuickEscorts ? 1 : 0;
        // The factor of zero makes the manpower of both kinds 0.
        return {country.GetConvoyBuildTime(kind, count), g_convoyCost[kind], g_convoySize[kind] * 0.0f};
    }
    const int type = QuickItemBuildingType(item);
    return {country.GetBuildingBuildTime(type, count), g_buildingCost[type], g_buildingManpower[type]};
}
}  // namespace

void CProductionWindow::OrderQuickBuilding() {
    // The panel closes even when there is no country to order for. Making the queue visible again
    // is left to the caller.
    m_quickPanelOpen = false;
    CVQCountry* country = GetCountry();
    if (!country) return;
    // Worked out once before the loop: each run is sent with the same days and cost, even though
    // the earlier requests have already gone out.
    const SQuickFigures figures = QuickFigures(*country, m_quickItem, m_count);
    for (int run = 0; run < m_runs; ++run) {
        // Each run needs an identity of its own, as in StartOneRun.
        const CVQID item = CVQCountry::DrawIdentity();
        if (m_quickItem == kQuickEscorts || m_quickItem == kQuickTransports)
            country->RequestStartConvoyDevelopment(m_quickItem == kQuickEscorts ? 1 : 0, m_count, figures.days,
                                                   figures.cost, figures.manpower, item);
        else
            country->RequestStartProvinceBuilding(QuickItemBuildingType(m_quickItem), 0, m_count, figures.days,
                                                  figures.cost, figures.manpower, item);
    }
}

// ---- Events ----------------------------------------------------------------------------------

bool CProductionWindow::ReactorCapReached() {
    const CVQCountry* country = GetCountry();
    if (!country) return false;
    // Adds up sizes, not entries: one order for 3 reactors counts as 3.
    int inProduction = 0;
    for (const auto& item : country->developments)
        if (const auto* building = dynamic_cast<const CProvinceDevelopment*>(item.get());
            building && building->type == kReactorType)
            inProduction += item->size;
    m_reactorsInProduction = inProduction;
    // Standing reactors and those on order are both taken off the limit, and equality already
    // counts as reached. With a limit of 10, 2 in production and 3 standing, 5 are left, so 5 runs
    // of 1 give true.
    return m_runs * m_count >= country->max_reactor_size - inProduction - country->CountNuclearReactors();
}

// Serves both panels with the same two button pairs. The helper works on one value at a time and
// shares the answer, so an event taken by the count's buttons is not offered to those of the runs.
int CProductionWindow::HandleCountAndRuns(CVQEvent* event, int answer, bool reactors) {
    const int step = g_shiftDown ? 5 : 1;
    auto handle = [&](int& value, CVQBtn& plus, CVQBtn& minus) {
        // Both buttons are enabled afresh and then switched off by the present value: minus at 1,
        // plus at 99. Without this a button disabled once would stay so after the value moved away
        // from its end.
        plus.Enable();
        minus.Enable();
        if (value < 2) minus.Disable();
        if (value > 98) plus.Disable();
        if (reactors && ReactorCapReached()) {
            m_count = m_runs = 1;
            plus.Disable();
        }
        if (answer == kEventNotHandled) answer = plus.HandleEvent(event);
        // The value follows the button's repeat pulse and not the answer to the event, so one
        // held-down button can change it many times.
        if (plus.HasRepeatPulse()) value += step;
        if (answer == kEventNotHandled) answer = minus.HandleEvent(event);
        // A step of 5 from 3 would give -2; the floor makes it 1.
        if (minus.HasRepeatPulse()) value = std::max(1, value - step);
    };
    // An event already taken by another widget leaves the values and the state of the buttons
    // alone.
    if (answer != kEventNotHandled) return answer;
    handle(m_count, *m_countPlus, *m_countMinus);
    handle(m_runs, *m_runsPlus, *m_runsMinus);
    return answer;
}

int CProductionWindow::HandleBrigadeBoxes(CVQEvent* event, int answer) {
    // The number of ticks before the event decides which boxes may take it.
    int ticked = 0;
    for (bool t : m_brigadeTicked) ticked += t ? 1 : 0;
    const int limit = GetExtraBrigadeLimit(m_selectedType);
    for (int j = 0; j < kBrigadeTypes; ++j) {
        CVQBtn& box = *m_brigadeBoxes[static_cast<size_t>(j)];
        const bool wasTicked = m_brigadeTicked[static_cast<size_t>(j)];
        // The tick array is the master and the box only mirrors it. When ReloadModelPicture clears
        // the array, the boxes follow here at the next event.
        box.SetState(wasTicked ? 1 : 0);
        // At the limit an unticked box no longer takes events, while a ticked one still does, so
        // the player can clear it and choose another. With a limit of 1 and type 3 ticked, only
        // box 3 reacts.
        if (ticked >= limit && !wasTicked) continue;
        // Continues instead of leaving the loop, because the remaining boxes still need their
        // state set from the array.
        if (answer != kEventNotHandled) continue;
        answer = box.HandleEvent(event);
        const bool now = box.GetState() != 0;
        if (now != wasTicked) {
            // Both arrays are kept equal here: one serves the boxes, the other the figures, the
            // statistics and the order.
            m_brigadeTicked[static_cast<size_t>(j)] = now;
            m_brigadeSelected[static_cast<size_t>(j)] = now;
        }
    }
    return answer;
}

int CProductionWindow::HandleNewOrderPanel(CVQEvent* event, int answer) {
    // The description sees each event, and its answer is not used, so it can't keep the event from
    // the other widgets.
    if (m_descriptionList) m_descriptionList->HandleEvent(event);
    if (answer == kEventNotHandled) answer = m_modelList->HandleEvent(event);
    // Without a chosen model the start button offers nothing.
    if (m_modelList->GetChosen())
        m_startButton->Enable();
    else
        m_startButton->Disable();
    // The clicks are only noted here and acted on further down. Each is read just after its button
    // was offered the event, so a click can't come from an event that went elsewhere.
    bool started = false, closed = false;
    if (answer == kEventNotHandled) {
        answer = m_startButton->HandleEvent(event);
        started = m_startButton->WasClicked();
    }
    if (answer == kEventNotHandled) {
        answer = m_closeButton->HandleEvent(event);
        closed = m_closeButton->WasClicked();
    }
    if (closed) m_queueShown = true;
    // Only the first three tabs, those for divisions, can attach brigades.
    if (m_mode <= kModeNaval) answer = HandleBrigadeBoxes(event, answer);
    // Comes after the brigade boxes, so the order is built from their settled ticks.
    if (started) {
        m_queueShown = true;
        StartOrder();
    }
    // The reactor limit concerns only the reactor row of the building tab; for other orders the
    // country's developments are not searched.
    return HandleCountAndRuns(event, answer, m_mode == kModeBuildings && m_selectedType == kReactorType);
}

int CProductionWindow::HandleQuickPanel(CVQEvent* event, int answer) {
    // The button is shared with the new-order panel, which disables it when no model is chosen.
    // This panel always has an item, so it is enabled again.
    m_startButton->Enable();
    bool started = false, closed = false;
    if (answer == kEventNotHandled) {
        answer = m_startButton->HandleEvent(event);
        started = m_startButton->WasClicked();
    }
    if (answer == kEventNotHandled) {
        answer = m_closeButton->HandleEvent(event);
        closed = m_closeButton->WasClicked();
    }
    // Closing takes both flags: one shows the queue, the other ends this panel. After a start,
    // OrderQuickBuilding clears the second one itself.
    if (closed) {
        m_queueShown = true;
        m_quickPanelOpen = false;
    }
    if (started) {
        m_queueShown = true;
        OrderQuickBuilding();
    }
    if (m_descriptionList) m_descriptionList->HandleEvent(event);
    // The limit applies when the panel was opened for the reactor item.
    return HandleCountAndRuns(event, answer, m_quickItem == kQuickReactorItem);
}

// ---- Drawing ---------------------------------------------------------------------------------

int CProductionWindow::CountUnitsUnderConstruction() const {
    const CVQCountry* country = GetCountry();
    if (!country) return 0;
    int units = 0;
    for (const auto& item : country->developments) {
        // A development counts only if its class belongs to the current tab and its type matches;
        // units must match in model as well, since buildings have none.
        bool same = false;
        if (const auto* b = dynamic_cast<const CProvinceDevelopment*>(item.get()))
            same = m_mode == kModeBuildings && b->type == m_selectedType;
        else if (const auto* r = dynamic_cast<const CBrigadeDevelopment*>(item.get()))
            same = m_mode == kModeBrigades && r->type == m_selectedBrigadeType && r->model == m_selectedModel;
        else if (const auto* d = dynamic_cast<const CDivisionDevelopment*>(item.get()))
            same = m_mode <= kModeNaval && d->type == m_selectedType && d->model == m_selectedModel;
        // Only what is still to come counts: an order of 5 with 2 done adds 3.
        if (same) units += item->size - item->done;
    }
    return units;
}

// Draws the lamp and the lines for retooling, time, cost and manpower from the figures last worked
// out. Both panels use it, each with its own position, and nothing is drawn without a country.
void CProductionWindow::DrawOrderFigures(int x, int lampX, int y, bool retooling) {
    const CVQCountry* country = GetCountry();
    if (!country) return;
    CImage* target = g_backBuffer;
    const uint32_t black = Colour(0, 0, 0);
    const float runs = static_cast<float>(m_runs);
    const float available = static_cast<float>(country->ic) * country->production;
    // A shortage of manpower is tested first and wins over one of industry. With 50 manpower, 4
    // units of 10 each and 2 runs need 80, so the lamp is red. Yellow means the daily cost of the
    // runs on top of the items in production exceeds the industry available.
    const int lamp = country->manpower < static_cast<float>(m_count) * m_manpower * runs ? 2
                     : available < country->SumProductionItemCost() + runs * m_dailyCost ? 1
                                                                                          : 0;
    m_smallLamps[static_cast<size_t>(lamp)]->SetPosition(lampX, y);
    m_smallLamps[static_cast<size_t>(lamp)]->Draw(0);
    if (retooling) {
        // The share of the country's retooling factor that is shown: half for brigades and full
        // for divisions, except division type 11. That type shows half with a brigade ticked and,
        // without one, a factor of zero that drops the line.
        float factor = 1.0f;
        if (m_mode == kModeBrigades) factor = 0.5f;
        bool anyBrigade = false;
        for (bool b : m_brigadeSelected) anyBrigade = anyBrigade || b;
        if (m_mode <= kModeNaval && m_selectedType == 11) factor = anyBrigade ? 0.5f : 0.0f;
        if (factor > 0.0f)
            Font14()->DrawLeft(FormatText(g_text.Lookup("IW_PROD_RETOOLING_TIME"),
                                          country->GetRetoolingFactor() * factor)
                                   .c_str(),
                               x, y, target, black, nullptr);
    }
    CGameDate days;
    // Widened to 64 bits before the conversion to hours. The time shown is that of one run; the
    // cost and manpower below it cover all the runs.
    days.AddHours(static_cast<int64_t>(m_days) * 24);
    Font14()->DrawLeft(FormatText(g_text.Lookup("PRODIW_DATE"), static_cast<int>(days.GetTotalDays())).c_str(), x,
                       y + 11, target, black, nullptr);
    Font14()->DrawLeft(FormatText(g_text.Lookup("PRODIW_ICCOST"), runs * m_dailyCost).c_str(), x, y + 22, target,
                       black, nullptr);
    Font14()->DrawLeft(FormatText(g_text.Lookup("PRODIW_MPCOST"), runs * m_manpower * static_cast<float>(m_count)).c_str(),
                       x, y + 33, target, black, nullptr);
}

void CProductionWindow::DrawNewOrderPanel() {
    CImage* target = g_backBuffer;
    const uint32_t white = Colour(255, 255, 255), orange = Colour(255, 189, 0);
    m_orderBackground->Draw(0);
    m_modelPicture->Draw(0);
    m_modelList->Draw(0);
    // Set at each drawing because the quick panel moves the same buttons up to its own place.
    m_startButton->SetPosition(440, 624);
    m_closeButton->SetPosition(80, 624);
    m_startButton->Draw(0);
    m_closeButton->Draw(0);
    if (m_descriptionList) m_descriptionList->Draw(0);
    Font14()->DrawLeft(g_text.Lookup("PRODIW_COUNT"), 90, 488, target, white, nullptr);
    m_countPlus->SetPosition(296, 488), m_countMinus->SetPosition(216, 488);
    m_countPlus->Draw(0), m_countMinus->Draw(0);
    Font20()->DrawRightAligned(FormatText("%d", m_count).c_str(), 280, 488, target, white, nullptr);
    Font14()->DrawLeft(g_text.Lookup("PRODIW_RUNS"), 90, 508, target, white, nullptr);
    m_runsPlus->SetPosition(296, 508), m_runsMinus->SetPosition(216, 508);
    m_runsPlus->Draw(0), m_runsMinus->Draw(0);
    Font20()->DrawRightAligned(FormatText("%d", m_runs).c_str(), 280, 508, target, white, nullptr);
    // These figures come from the previous recomputation; the one below prepares those of the next
    // drawing.
    DrawOrderFigures(90, 80, 544, m_mode != kModeBuildings);
    Font14()->DrawLeft(FormatText(g_text.Lookup("ALREADY_UNDERDEV"), CountUnitsUnderConstruction()).c_str(), 90, 590,
                       target, white, nullptr);
    // Has to come before the parts below, which read the selected type and the positions of the
    // brigade boxes that it sets.
    RecomputeOrder();
    // A borrowed pointer to the small picture shown in this drawing, which the roll-over texts
    // test against the pointer's position. It is cleared first, so a tab without such a picture
    // leaves no old one behind.
    m_statisticsPicture = nullptr;
    if (m_mode == kModeBrigades) {
        m_brigadeStrip->SetFrame(std::clamp(m_selectedBrigadeType, 0, kBrigadeTypes - 1));
        m_brigadeStrip->Draw(0);
        m_statisticsPicture = m_brigadeStrip.get();
    } else if (m_mode <= kModeNaval) {
        // The country's preview picture of the model, in its frame, when it keeps one.
        const size_t preview = static_cast<size_t>(m_selectedType) * kPreviewModels + static_cast<size_t>(m_selectedModel);
        CVQCountry* country = GetCountry();
        // The model must lie below 35, or the index would run into the pictures of the next type.
        CSprite* shown = country && m_selectedModel >= 0 && m_selectedModel < kPreviewModels
                             ? ModelPicture(*country, preview)
                             : nullptr;
        if (shown) {
            m_previewFrame->Draw(0);
            CSprite& picture = *shown;
            picture.SetPosition(364, 384);
            picture.Draw(0);
            m_statisticsPicture = &picture;
        }
        const int limit = GetExtraBrigadeLimit(m_selectedType);
        bool any = false;
        for (int j = 0; j < kBrigadeTypes; ++j) {
            // A parked box is not on offer for this division type, so its icon is skipped too.
            if (m_brigadeBoxes[static_cast<size_t>(j)]->GetPosition().x < 0) continue;
            any = true;
            m_brigadeIcons[static_cast<size_t>(j)]->Draw(0);
            m_brigadeBoxes[static_cast<size_t>(j)]->Draw(0);
        }
        // The type has room for brigades but none is on offer, so two lines of text take the place
        // of the row of boxes.
        if (!any && limit > 0) {
            Font14()->DrawLeft(g_text.Lookup("EXTRA_DONT_HAVE1"), 82, 435, target, Colour(208, 232, 248), nullptr);
            Font14()->DrawLeft(g_text.Lookup("EXTRA_DONT_HAVE2"), 82, 451, target, Colour(208, 232, 248), nullptr);
        }
        // Indexed by the tab, which is 0 to 2 in this branch.
        constexpr const char* kExtraKeys[3] = {"EXTRA_LAND", "EXTRA_AIR", "EXTRA_NAVAL"};
        if (limit > 0) Font14()->DrawLeft(FormatText(g_text.Lookup(kExtraKeys[m_mode]), limit).c_str(), 82, 419, target, orange, nullptr);
    }
    if (m_mode != kModeBuildings) DrawModelStatistics();
}

void CProductionWindow::DrawModelStatistics() {
    const CVQCountry* country = GetCountry();
    if (!country || !g_global) return;
    const CDivisionTemplate* model = m_mode == kModeBrigades
                                         ? country->GetBrigadeModelRecord(m_selectedBrigadeType, m_selectedModel)
                                         : DivisionModel(m_selectedType, m_selectedModel);
    if (!model) return;
    // Stays empty in the brigade tab, where the sums below are the values of the brigade itself.
    std::vector<const CDivisionTemplate*> brigades;
    if (m_mode <= kModeNaval)
        for (int b = 1; b < kBrigadeTypes; ++b)
            if (m_brigadeSelected[static_cast<size_t>(b)])
                if (const CDivisionTemplate* record = country->GetBrigadeModelRecord(b, -1)) brigades.push_back(record);
    // The value of the model plus that of each ticked brigade. Softness and the range of aircraft
    // combine in other ways and are handled apart below.
    auto sum = [&](const char* key) {
        float total = DivisionTemplateValue(*model, key);
        for (const CDivisionTemplate* b : brigades) total += DivisionTemplateValue(*b, key);
        return total;
    };
    struct SLine {
        const char* label;
        const char* key;
    };
    static constexpr SLine kLand[] = {{"BINFO_ORG", "defaultorganisation"}, {"BINFO_MOR", "morale"},
                                      {"BINFO_SO", "softness"},             {"BINFO_HA", "hardattack"},
                                      {"BINFO_SA", "softattack"},           {"BINFO_AA", "airattack"},
                                      {"BINFO_AB", "artillery_bombardment"}, {"BINFO_DD", "defensiveness"},
                                      {"BINFO_TD", "toughness"},            {"BINFO_AD", "airdefence"},
                                      {"BINFO_SP", "suppression"},          {"BINFO_MS", "maxspeed"},
                                      {"BINFO_SU", "supplyconsumption"},    {"BINFO_FU", "fuelconsumption"}};
    static constexpr SLine kNaval[] = {{"BINFO_ORG", "defaultorganisation"}, {"BINFO_MOR", "morale"},
                                       {"BINFO_SEA", "seaattack"},           {"BINFO_CONV", "convoyattack"},
                                       {"BINFO_AA", "airattack"},            {"BINFO_SUA", "subattack"},
                                       {"BINFO_SHOR", "shorebombardment"},   {"BINFO_SD", "seadefence"},
                                       {"BINFO_AD", "airdefence"},           {"BINFO_MS", "maxspeed"},
                                       {"BINFO_SU", "supplyconsumption"},    {"BINFO_FU", "fuelconsumption"},
                                       {"BINFO_RANGE", "range"},             {"BINFO_SDC", "surfacedetectioncapability"},
                                       {"BINFO_ADC", "airdetectioncapability"}, {"BINFO_SUC", "subdetectioncapability"},
                                       {"BINFO_VIS", "visibility"},          {"BINFO_FD", "distance"}};
    static constexpr SLine kAir[] = {{"BINFO_ORG", "defaultorganisation"}, {"BINFO_MOR", "morale"},
                                     {"BINFO_STR", "strategicattack"},     {"BINFO_SA", "softattack"},
                                     {"BINFO_HA", "hardattack"},           {"BINFO_NAV", "navalattack"},
                                     {"BINFO_AA", "airattack"},            {"BINFO_SUD", "surfacedefence"},
                                     {"BINFO_AD", "airdefence"},           {"BINFO_MS", "maxspeed"},
                                     {"BINFO_SU", "supplyconsumption"},    {"BINFO_FU", "fuelconsumption"},
                                     {"BINFO_RANGE", "range"},             {"BINFO_SDC", "surfacedetectioncapability"},
                                     {"BINFO_ADC", "airdetectioncapability"}};
    // The template's own kind picks the table, not the tab, so a brigade record gets the lines
    // that suit it. The count below must make the same choice, or the loop would run past the end
    // of a shorter table.
    const SLine* lines = model->kind == 4 ? kNaval : model->kind == 1 ? kAir : kLand;
    const size_t count = model->kind == 4 ? std::size(kNaval) : model->kind == 1 ? std::size(kAir) : std::size(kLand);
    // The naval table has 18 lines. At 13 pixels the last one stands at 384 + 17 * 13 = 605; at 14
    // it would be at 622, right above the start button at 624.
    const int spacing = model->kind == 4 ? 13 : 14;
    const uint32_t white = Colour(255, 255, 255);
    for (size_t k = 0; k < count; ++k) {
        // Made a string so that the comparisons below test the characters; two plain pointers
        // would compare addresses.
        const std::string key = lines[k].key;
        std::string text;
        if (key == "defaultorganisation" || key == "morale") {
            // The percent part is added after formatting, so FormatText doesn't see it as a format
            // of its own.
            text = FormatText("%d", static_cast<int>(std::lround(sum(lines[k].key)))) + "\\%";
        } else if (key == "softness") {
            // Brigades change softness by a percentage of the model's value rather than by
            // addition. A model of 50 with brigades of -30 and 10 has an extra of -20, which gives
            // 50 * 0.8 = 40.
            float extra = 0.0f;
            for (const CDivisionTemplate* b : brigades) extra += DivisionTemplateValue(*b, "softness");
            text = FormatText("%d", static_cast<int>(std::lround(DivisionTemplateValue(*model, "softness") *
                                                                 (1.0f + extra / 100.0f)))) + "\\%";
        } else if (key == "range" && model->kind == 1) {
            // For aircraft the shortest range decides: a model of 1000 with a brigade of 800 shows
            // 800. Ranges of the other kinds are summed by the general case.
            float range = DivisionTemplateValue(*model, "range");
            for (const CDivisionTemplate* b : brigades) range = std::min(range, DivisionTemplateValue(*b, "range"));
            text = FloatToText(range);
        } else if (key == "distance") {
            text = FloatToText(sum(lines[k].key) * 100.0f);
        } else {
            text = FloatToText(sum(lines[k].key));
        }
        const int y = 384 + spacing * static_cast<int>(k);
        Font14()->DrawRightAligned(g_text.Lookup(lines[k].label), 504, y, g_backBuffer, white, nullptr);
        Font14()->DrawLeft(text.c_str(), 512, y, g_backBuffer, white, nullptr);
    }
}

void CProductionWindow::DrawQuickPanel() {
    CVQCountry* country = GetCountry();
    CImage* target = g_backBuffer;
    const uint32_t white = Colour(255, 255, 255);
    if (country) {
        // Worked out at each drawing, so a change of the count shows at once. Without a country
        // the old values stay, and DrawOrderFigures then draws none of them.
        const SQuickFigures figures = QuickFigures(*country, m_quickItem, m_count);
        m_days = figures.days, m_dailyCost = figures.cost, m_manpower = figures.manpower;
    }
    m_quickBackground->Draw(0);
    m_quickPicture->Draw(0);
    if (m_descriptionList) m_descriptionList->Draw(0);
    // The quick panel is shorter, so the shared buttons stand at 474 instead of 624.
    m_startButton->SetPosition(440, 474);
    m_closeButton->SetPosition(80, 474);
    m_startButton->Draw(0);
    m_closeButton->Draw(0);
    Font14()->DrawLeft(g_text.Lookup("PRODIW_COUNT"), 200, 392, target, white, nullptr);
    m_countPlus->SetPosition(408, 392), m_countMinus->SetPosition(328, 392);
    m_countPlus->Draw(0), m_countMinus->Draw(0);
    Font20()->DrawRightAligned(FormatText("%d", m_count).c_str(), 392, 392, target, white, nullptr);
    Font14()->DrawLeft(g_text.Lookup("PRODIW_RUNS"), 200, 412, target, white, nullptr);
    m_runsPlus->SetPosition(408, 412), m_runsMinus->SetPosition(328, 412);
    m_runsPlus->Draw(0), m_runsMinus->Draw(0);
    Font20()->DrawRightAligned(FormatText("%d", m_runs).c_str(), 392, 412, target, white, nullptr);
    // The retooling line is asked for only with escorts and transports, not with buildings.
    const bool ships = m_quickItem == kQuickEscorts || m_quickItem == kQuickTransports;
    DrawOrderFigures(212, 202, 450, ships);
}

// ---- Roll-over texts -------------------------------------------------------------------------

const char* CProductionWindow::OrderRollOverText(int x, int y) {
    const CVQCountry* country = GetCountry();
    // These texts belong to the new-order panel alone; the queue and the quick panel cover the
    // same area.
    if (!country || m_queueShown || m_quickPanelOpen) return nullptr;
    for (int j = 1; j < kBrigadeTypes; ++j) {
        CVQBtn& box = *m_brigadeBoxes[static_cast<size_t>(j)];
        // A parked box has a negative x and is not asked. The text names the brigade type and the
        // model an order would take now.
        if (box.GetPosition().x >= 0 && box.HitTestPixel(x, y))
            return StoreQueueRollOver(FormatText("%s (%s)", GetBrigadeTypeName(j),
                                                     country->GetBrigadeModelName(j, country->GetBestBrigadeModel(j))));
    }
    // Null until a drawing has shown a brigade strip or a preview picture, so a division without a
    // preview has no text here.
    if (!m_statisticsPicture || m_mode == kModeBuildings || !m_statisticsPicture->HitTestBox(x, y)) return nullptr;
    if (m_mode == kModeBrigades)
        return StoreQueueRollOver(FormatText("%s (%s)", GetBrigadeTypeName(m_selectedBrigadeType),
                                                 country->GetBrigadeModelName(m_selectedBrigadeType, m_selectedModel)));
    return StoreQueueRollOver(FormatText("%s (%s)", GetDivisionTypeName(m_selectedType),
                                             country->GetDivisionModelName(m_selectedType, m_selectedModel)));
}

// Applies the same tests to the small picture as OrderRollOverText but gives the description of
// the type instead of its name. The brigade boxes have no part in it.
const char* CProductionWindow::OrderDisabledRollOverText(int x, int y) {
    if (m_queueShown || m_quickPanelOpen || !m_statisticsPicture || m_mode == kModeBuildings ||
        !m_statisticsPicture->HitTestBox(x, y))
        return nullptr;
    const char* text = m_mode == kModeBrigades ? GetBrigadeTypeDescription(m_selectedBrigadeType)
                                               : GetDivisionTypeDescription(m_selectedType);
    // A type without a description gives an empty text, whereas null means that the pointer is not
    // over the picture.
    return StoreQueueRollOver(text ? text : "");
}
