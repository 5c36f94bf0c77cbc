/*
 * Shows one province in a side window and turns clicks there into map selections, window changes
 * and construction requests. Open takes the province from the map selection and builds the
 * pictures, shields and lists; the other methods work on that stored number and look the province
 * up again through Shown. Draw first parks the movable parts off screen and then places those that
 * apply, and event handling and roll-over texts test against the places it left. A province held
 * by the player shows units, construction orders and the priority button, while one held by a real
 * foreign country shows a dossier of its controller.
 */
#include "screens/ProvinceWindow.h"

#include "core/DiskFile.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "ai/Preferences.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "country/politics/Minister.h"
#include "engine/widgets/GenericButton.h"
#include "rules/Personality.h"
#include "screens/DeploySlots.h"
#include "screens/NeighbourSlot.h"
#include "screens/UnitWindowPictures.h"
#include "screens/UnitInfoSlot.h"
#include "shell/CheatSwitches.h"
#include "shell/Player.h"
#include "shell/Tutorial.h"
#include "world/Building.h"
#include "world/GameMap.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>

namespace {

constexpr int kProvinceWindow = 4;
constexpr int kSeaZoneWindow = 1;
// Compared with the current size of the infrastructure, which is a fraction: 0.33 stands for 33
// per cent in the window's own display.
constexpr float kLeastInfrastructureForIndustry = 0.33f;

// The construction buttons: building type, hot key and place, in the order they take events.
struct SConstructionButton {
    int type;
    char hotKey;
    int x, y;
};
// The position here is also the position in m_buttons. The constructor, Draw and HandleEvent pair
// the two by index, while callers that know only the building type go through
// GetConstructionButton.
constexpr SConstructionButton kButtonTable[CHProvinceWindow::kConstructionButtons] = {
    {kBuildingTypeIndustry, 'i', 0, 200},         {kBuildingTypeCoastalFort, 'c', 144, 223},
    {kBuildingTypeLandFort, 'l', 144, 200},       {kBuildingTypeAntiAir, 'a', 96, 200},
    {kBuildingTypeInfrastructure, 'n', 0, 223},   {kBuildingTypeAirBase, 'o', 48, 200},
    {kBuildingTypeNavalBase, 'p', 48, 223},       {kBuildingTypeRadar, 'r', 96, 223},
};

// The victory-point symbol's frame for the viewing country: the great powers have their own.
struct SPointsFrame {
    int country;
    int frame;
};
// Searched from the front by VictoryPointsFrame; a country without a row gets kOtherPointsFrame.
constexpr SPointsFrame kPointsFrames[] = {{1, 1}, {2, 4}, {3, 3}, {6, 2}, {7, 7}, {11, 5}, {49, 0}};
// The last of the ten frames, 0 to 9, that the constructor sets on the points picture.
constexpr int kOtherPointsFrame = 9;

// Pictures of a province without its own, by terrain 0 to 7.
constexpr const char* kTerrainPictures[] = {
    "gfx\\interface\\ill_prov_plains.bmp", "gfx\\interface\\ill_prov_forest.bmp",
    "gfx\\interface\\ill_prov_mountains.bmp", "gfx\\interface\\ill_prov_desert.bmp",
    "gfx\\interface\\ill_prov_swamp.bmp", "gfx\\interface\\ill_prov_hills.bmp",
    "gfx\\interface\\ill_prov_jungle.bmp", "gfx\\interface\\ill_prov_urban.bmp"};

// Countries that are no real foreign power for the window: none, the placeholder and the rebels.
bool IsRealForeignCountry(int id) { return id != 0 && id != 163 && id != 443; }

// The icons: picture, frames, and where the icon stands.
struct SIcon {
    const char* picture;
    int frames;
    int x, y;
};
// Indexed directly by the icon constants, so the rows must stand in the order of those constants.
// The second frame count matters only for the beach icon; the others have a single frame.
constexpr SIcon kIcons[CHProvinceWindow::kIconCount] = {
    {"gfx\\interface\\icon_w_aa.bmp", 1, 104, 208},
    {"gfx\\interface\\icon_w_lf.bmp", 1, 152, 208},
    {"gfx\\interface\\icon_w_ic.bmp", 1, 8, 208},
    {"gfx\\interface\\icon_w_cf.bmp", 1, 152, 230},
    {"gfx\\interface\\icon_w_airbase.bmp", 1, 56, 208},
    {"gfx\\interface\\icon_w_navalbase.bmp", 1, 56, 230},
    {"gfx\\interface\\icon_w_radar.bmp", 1, 104, 230},
    {"gfx\\interface\\icon_w_infrastructure.bmp", 1, 2, 230},
    {"gfx\\interface\\icon_w_partisans.bmp", 1, 0, 274},
    {"gfx\\interface\\icon_steel.bmp", 1, 8, 252},
    {"gfx\\interface\\icon_oil.bmp", 1, 104, 252},
    {"gfx\\interface\\icon_rubber.bmp", 1, 152, 252},
    {"gfx\\interface\\icon_coal.bmp", 1, 56, 252},
    {"gfx\\interface\\res_4.bmp", 1, 200, 250},
    {"gfx\\interface\\icon_resource_depot.bmp", 1, 36, 168},
    {"gfx\\interface\\icon_beach.bmp", 2, 194, 231},
};

// The building shown by each building icon, with the text of an icon over no building.
struct SBuildingIcon {
    int icon;
    int type;
    const char* noneKey;
};
// Industry and infrastructure are absent on purpose of the lookup: IconRollOver answers for them
// in its switch before it reaches this table.
constexpr SBuildingIcon kBuildingIcons[] = {
    {CHProvinceWindow::kIconAntiAir, kBuildingTypeAntiAir, "HPROV_IRO_AAR"},
    {CHProvinceWindow::kIconLandFort, kBuildingTypeLandFort, "HPROV_IRO_FORT"},
    {CHProvinceWindow::kIconCoastalFort, kBuildingTypeCoastalFort, "HPROV_IRO_CFORT"},
    {CHProvinceWindow::kIconAirBase, kBuildingTypeAirBase, "HPROV_IRO_AIRPORT"},
    {CHProvinceWindow::kIconNavalBase, kBuildingTypeNavalBase, "HPROV_IRO_NAVALPORT"},
    {CHProvinceWindow::kIconRadar, kBuildingTypeRadar, "HPROV_IRO_RADAR"},
};

// The resource icons: the resource index of GetResourceOutput, the raw amount and its maximum.
struct SResourceIcon {
    int icon;
    int resource;
    // The raw amount is multiplied by the province's effectivity before it is turned into output,
    // and the maximum by its effective industry.
    float CProvince::*amount;
    float CProvince::*maximum;
    const char* key;
};
// The resource number is what GetResourceOutput expects and differs from the row's position: metal
// stands first but is resource 2.
constexpr SResourceIcon kResourceIcons[] = {
    {CHProvinceWindow::kIconMetal, 2, &CProvince::metal, &CProvince::maxMetal, "HPROV_IRO_METAL"},
    {CHProvinceWindow::kIconOil, 0, &CProvince::oil, &CProvince::maxOil, "HPROV_IRO_OIL"},
    {CHProvinceWindow::kIconRareMaterials, 3, &CProvince::rareMaterials, &CProvince::maxRareMaterials,
     "HPROV_IRO_RARE_MATERIALS"},
    {CHProvinceWindow::kIconEnergy, 1, &CProvince::energy, &CProvince::maxEnergy, "HPROV_IRO_ENERGY"},
};

// The disabled roll-over of each icon, in the order they are tried.
struct SDisabledIcon {
    int icon;
    const char* key;
};
// The beach and depot icons have no row, so over them the search goes on to the neighbour, unit
// and construction lists.
constexpr SDisabledIcon kDisabledIcons[] = {
    {CHProvinceWindow::kIconPartisans, "HPROV_DRO_PARTISAN"},
    {CHProvinceWindow::kIconInfrastructure, "HPROV_DRO_INFRA"},
    {CHProvinceWindow::kIconAntiAir, "HPROV_DRO_AAR"},
    {CHProvinceWindow::kIconLandFort, "HPROV_DRO_FORT"},
    {CHProvinceWindow::kIconIndustry, "HPROV_DRO_IC"},
    {CHProvinceWindow::kIconCoastalFort, "HPROV_DRO_CFORT"},
    {CHProvinceWindow::kIconAirBase, "DESC_BUILDING_PORT_AIR"},
    {CHProvinceWindow::kIconNavalBase, "DESC_BUILDING_PORT_NAVAL"},
    {CHProvinceWindow::kIconRadar, "DESC_BUILDING_RADAR"},
    {CHProvinceWindow::kIconMetal, "HPROV_DRO_METAL"},
    {CHProvinceWindow::kIconOil, "HPROV_DRO_OIL"},
    {CHProvinceWindow::kIconRareMaterials, "HPROV_DRO_RARE_MATERIALS"},
    {CHProvinceWindow::kIconEnergy, "HPROV_DRO_ENERGY"},
    {CHProvinceWindow::kIconManpower, "HPROV_DRO_MANPOWER"},
};

// Construction buttons whose roll-over says that nothing is built out of supply.
constexpr int kSupplyNeededTypes[] = {kBuildingTypeIndustry, kBuildingTypeCoastalFort, kBuildingTypeLandFort,
                                      kBuildingTypeAntiAir, kBuildingTypeInfrastructure};

// The picture of building type 0 to 36; null for the types without one (0 to 5).
std::string BuildingPicturePath(int type) {
    switch (type) {
        case 6: return "gfx\\map\\airfield.bmp";
        case 7: return "gfx\\map\\harbour.bmp";
        case 8: return "gfx\\map\\radar.bmp";
        case 9: return "gfx\\map\\nuke.bmp";
        case 10: return "gfx\\map\\rocket.bmp";
        case 11: return "gfx\\map\\SYN.bmp";
        // Types 12 to 36 map to D01 to D25: type 12 gives 12 - 11 = 1, padded to two digits. Other
        // types without a case give an empty path, which the constructor takes as no picture.
        default: return type >= 12 && type <= 36 ? FormatText("gfx\\map\\D%02d.bmp", type - 11) : std::string();
    }
}

// Ministers' posts the dossier shows.
constexpr size_t kHeadOfStatePost = 0;
// Both posts are indexes into the controller's ministers array.
constexpr size_t kHeadOfGovernmentPost = 1;

// Without global rules diplomacy counts as allowed. A tutorial player is refused whatever the rule
// says.
bool DiplomacyClicksAllowed() {
    return (!g_global || g_global->ruleDiplomacy) && !dynamic_cast<CVQTutorial*>(g_player);
}

// The small shields take clicks on the left half of their picture only.
bool OnLeftHalf(const CVQBtn& shield) {
    // Only the horizontal position is tested here; the callers follow with Offer for the click
    // itself. A shield at x 8 with a frame 32 wide passes for x below 8 + 16 = 24.
    return g_mousePos.x < shield.GetPosition().x + shield.GetFrameWidth() / 2;
}

// Gives null when the button cannot be made, so the users of the three shields must expect null.
// The bitmap is split into four frames and starts on the first.
std::unique_ptr<CVQBtn> ShieldButton(int country, bool halfHitWidth) {
    auto shield = unit_window::Button(CVQCountry::GetShieldBitmapName(country).c_str());
    if (!shield) return nullptr;
    shield->SetFrameCount(4);
    shield->SetFrame(0);
    unit_window::ApplyPalette(shield.get(), "shield palette.bmp");
    (void)halfHitWidth;
    return shield;
}

}  // namespace

// Builds the parts that do not depend on a province; what does depend on one is made in Open. The
// lists start empty and the province picture has no image yet.
CHProvinceWindow::CHProvinceWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_units(std::make_unique<CNewListBox>(230, 238, 0)),
      m_points(std::make_unique<CSprite>("gfx\\interface\\points.bmp", false)),
      m_frame(std::make_unique<CSprite>("gfx\\interface\\ill_prov_overlay.bmp", false)),
      m_picture(std::make_unique<CSprite>()),
      m_neighbours(std::make_unique<CNewListBox>(224, 504, 0)),
      m_priority(std::make_unique<CVQBtn>("gfx\\interface\\province_prioritised_notprioritised.bmp", 0)) {
    m_points->SetFrameCount(10);
    // The palette is optional: without the file or the image the picture keeps its own colours.
    if (CImage* image = m_points->GetImage(); image && FileExists("gfx\\palette\\points.bmp"))
        if (CPalette* palette = GetPalette("points.bmp")) image->SetPalette(palette);
    for (CSprite* sprite : {m_points.get(), m_frame.get()}) {
        sprite->SetAnchor(0, 0);
        sprite->SetSolid(true);
    }
    // Icons are stored under their constants, the same index that DrawIcons and the roll-over
    // methods use.
    for (int icon = 0; icon < kIconCount; ++icon)
        m_icons[static_cast<size_t>(icon)] = unit_window::Picture(kIcons[icon].picture, kIcons[icon].frames, true);
    m_constructions = std::make_unique<CNewListBox>(220, 80, 0);
    for (int type = 0; type < kBuildingPictures; ++type) {
        const std::string path = BuildingPicturePath(type);
        auto& picture = m_buildingPictures[static_cast<size_t>(type)];
        // The slot stays null both for a type without a path and for a picture that could not be
        // made, so later loops test it. The assignment inside the condition is deliberate: it
        // stores the picture and tests it at once.
        if (path.empty() || !(picture = unit_window::Picture(path.c_str(), 1, true))) continue;
        unit_window::ApplyPalette(picture.get(), "buildings.bmp");
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // The building type is passed to the button along with the picture; the hot key comes from
        // the same table row.
        m_buttons[i] = std::make_unique<CVQBtn>("gfx\\interface\\button_prov_upgrade_small.bmp", kButtonTable[i].type);
        m_buttons[i]->SetHotKey(kButtonTable[i].hotKey);
        m_buttons[i]->SetSolid(true);
    }
}

CHProvinceWindow::~CHProvinceWindow() {
    // These two are raw pointers because SetPictureButton fills them through their address; the
    // window owns them and frees them here. The other widgets are freed by their smart pointers.
    delete m_headOfState;
    delete m_headOfGovernment;
}

// Checks the range, unlike the loops in this file, which index m_icons directly with constants
// known to fit.
CSprite* CHProvinceWindow::GetIcon(int icon) const {
    return icon >= 0 && icon < kIconCount ? m_icons[static_cast<size_t>(icon)].get() : nullptr;
}

// Null both for a type out of range and for a type without a picture, so one test covers the two
// cases.
CSprite* CHProvinceWindow::GetBuildingPicture(int type) const {
    return type >= 0 && type < kBuildingPictures ? m_buildingPictures[static_cast<size_t>(type)].get() : nullptr;
}

int CountConstructions(const CProvince& province);

int CHProvinceWindow::ShownCapital(const CVQCountry& country) { return country.GetCapitalProvince(); }

CProvince* CHProvinceWindow::Shown() const {
    // Looked up on each call from the stored number, so no pointer is kept between calls. Number 0
    // means no province.
    return m_province > 0 && m_province < g_provinceCount ? &g_provinces[m_province] : nullptr;
}

// A true answer also proves that Shown and GetOwner are not null; GetRollOverText and Step rely on
// that.
bool CHProvinceWindow::PlayerControls() const {
    const CProvince* province = Shown();
    return province && GetOwner() && province->GetController() == GetOwner();
}

// A linear search by building type, since the buttons stand in event order and not in type order.
// Null for a type without a button.
CVQBtn* CHProvinceWindow::GetConstructionButton(int type) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (kButtonTable[i].type == type) return m_buttons[i].get();
    return nullptr;
}

// ---- Opening

void CHProvinceWindow::Open() {
    CVQPlayer* player = GetOwner();
    if (!player) return;
    // With nothing selected on the map the player's capital is selected, so g_selectedProvince is
    // read only after this step.
    if (g_selectedProvince == 0) SelectMapProvince(player->GetCapitalProvince());
    m_province = g_selectedProvince;
    // Set before the early returns below, so the player's current province follows the selection
    // even when this window shows nothing or gives way to another.
    player->m_currentProvince = m_province;
    CProvince* province = Shown();
    // Without any province to show (no capital either) the window stays empty.
    if (!province) return;
    // A province without an owner is handed to window 1. Returning here matters, since the code
    // below reads the owner without testing it again.
    if (!province->GetOwner()) {
        player->ShowWindow(kSeaZoneWindow);
        return;
    }
    const std::string own = FormatText("gfx\\interface\\ill_prov_%d.bmp", m_province);
    // The range test protects the index into kTerrainPictures below, which is read only when the
    // province has no picture file of its own.
    const bool terrainKnown = province->terrain >= 0 && province->terrain < static_cast<int>(std::size(kTerrainPictures));
    // Terrains beyond the pictures keep the picture shown before.
    if (FileExists(own.c_str()) || terrainKnown) {
        // A file named after the province number wins over the terrain: province 120 looks for
        // ill_prov_120.bmp first.
        m_picturePath = FileExists(own.c_str()) ? own : kTerrainPictures[province->terrain];
        m_picture = std::make_unique<CSprite>(m_picturePath.c_str(), false);
        m_picture->SetAnchor(0, 0);
    }
    // The controller may be null from here on, while the owner was tested above.
    const CVQCountry* controller = province->GetController();
    const CVQCountry* owner = province->GetOwner();
    // The large shield belongs to the dossier; the two smaller ones mark owner and controller and
    // are offered clicks separately in OfferToShields.
    m_largeShield = controller ? ShieldButton(controller->GetIndex(), false) : nullptr;
    m_ownerShield = ShieldButton(owner->GetIndex(), true);
    m_controllerShield = controller ? ShieldButton(controller->GetIndex(), true) : nullptr;
    // Both a missing controller and a capital number that yields no province end as null, and the
    // button then gets an empty name.
    const CProvince* capital = controller ? GetProvince(ShownCapital(*controller)) : nullptr;
    // Created far off screen: DrawDossier gives it a place, and only for a real foreign
    // controller.
    m_capital = std::make_unique<CVQGenericButton>(capital ? capital->GetName() : "", 0, -1000, -1000);
    m_capital->Build(capital ? capital->GetName() : "", GetWidgetFont("eurostilecond14.bmp"), 0);
    for (auto [post, slot] : {std::pair{kHeadOfStatePost, &m_headOfState}, std::pair{kHeadOfGovernmentPost, &m_headOfGovernment}}) {
        // An empty path is passed on when there is no controller or the post has no minister. The
        // file name is built in a temporary string that lives until the call is over.
        const CMinister* minister = controller ? FindMinister(controller->ministers[post]) : nullptr;
        SetPictureButton(slot, minister ? ("gfx\\interface\\pics\\" + minister->picture + ".bmp").c_str() : "",
                         kMinistersPalette);
        // Parked at once, because only the dossier places the portraits.
        unit_window::Park(*slot);
    }
    FillNeighbourRows(*m_neighbours, *province, false, kMaxNeighbours);
    FillUnitList();
    FillConstructionList();
    // Remembers whose province was shown, with -1 for nobody. HandleEvent compares against it to
    // notice a change of controller.
    m_controller = province->GetController() ? province->GetController()->GetIndex() : -1;
}

void CHProvinceWindow::FillUnitList() {
    // Emptied before the tests, so a window without province or player shows no old rows.
    m_units->RemoveAll();
    const CProvince* province = Shown();
    const CVQPlayer* player = GetOwner();
    if (!province || !player) return;
    // Two sources feed one list: the units in the province and, where it has a port, the fleets
    // lying there. Either may be null.
    for (const CVQUnitList* list : {province->unitList.get(), province->port ? &province->port->GetFleets() : nullptr}) {
        if (!list) continue;
        for (auto* node = list->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_owner == player->GetIndex())
                m_units->AddTail(new CIWUnitInfoSlot(*node->value, m_units.get()));
    }
    m_units->ScrollToFraction(0.0f);
}

// The rows are production items: the province's production orders for it, which the
// production-item row shows (its map markers are no production items).
int CountConstructions(const CProvince& province) {
    // Counts by the same test that FillConstructionList uses to add rows. The two must stay alike,
    // as HandleEvent refills the list whenever the count and the rows differ.
    int count = 0;
    for (auto* node = province.developments.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) ++count;
    return count;
}

void CHProvinceWindow::FillConstructionList() {
    m_constructions->RemoveAll();
    const CProvince* province = Shown();
    if (province)
        for (auto* node = province->developments.GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) m_constructions->AddTail(new CIWDevelopmentSlot(*node->value, this));
    // A refill goes back to the top, so it is worth doing only when the number of orders has
    // changed.
    m_constructions->ScrollToFraction(0.0f);
}

// ---- Constructions

bool CHProvinceWindow::IsConstructionAllowed(int type) const {
    // Answers for the shown province or, with none shown, for the country as a whole. The cheap
    // refusals come first and the search through the queued orders last. HandleEvent asks this for
    // each button before offering it an event.
    const CVQPlayer* player = GetOwner();
    if (!player || type < kBuildingTypeIndustry || type > kBuildingTypeRadar) return false;
    // The type is compared with kCountryBuildingTypes first because it indexes allowed_buildings;
    // a type beyond that counts as not allowed.
    const bool mayBuild = type < kCountryBuildingTypes && player->allowed_buildings[type];
    const CProvince* province = Shown();
    // Without a province only buildings that are not tied to one can pass.
    if (!province) return !g_buildingOnlyInProvinces[type] && mayBuild;
    if (province->GetController() != player) return false;
    // These two types leave the whole decision to the player's own rule, so the supply, level and
    // queue tests below do not apply to them.
    if (type == kBuildingTypeCoastalFort || type == kBuildingTypeRadar) return player->CanBuildInProvince(type, m_province);
    if (!province->IsSuppliedFor(player) || !mayBuild) return false;
    // Industry needs working infrastructure: currentSize is compared, not size, so damage that
    // lowers it below 0.33 stops new factories.
    if (type == kBuildingTypeIndustry &&
        province->GetBuilding(kBuildingTypeInfrastructure).currentSize < kLeastInfrastructureForIndustry)
        return false;
    if (type == kBuildingTypeNavalBase && !province->coastal) return false;
    // The full size is compared with the maximum, not the current one, so a damaged building at
    // its maximum level cannot be enlarged.
    const float level = province->GetBuilding(type).size;
    const float maximum = GetBuildingMaxLevel(type);
    if (level >= maximum) return false;
    // A queued construction counts with what it will add.
    for (const auto& item : player->developments) {
        // Orders of other kinds fail the cast and are passed over, as are those for another
        // building type or province.
        const auto* building = dynamic_cast<const CProvinceDevelopment*>(item.get());
        if (building && building->type == type && building->location == m_province &&
            static_cast<float>(building->size) * g_buildingSize[type] + level >= maximum)
            return false;
    }
    return true;
}

// From the infrastructure type upwards the time is stretched by the terrain factor, while lower
// types and calls without a province keep the plain time. With 75 days and a factor of 1.5 the
// product 112.5 is cut to 112.
int CHProvinceWindow::ConstructionDays(int type) const {
    const CVQPlayer* player = GetOwner();
    if (!player) return 0;
    const int days = player->GetBuildingBuildTime(type, 1);
    const CProvince* province = Shown();
    if (type < kBuildingTypeInfrastructure || !province) return days;
    return static_cast<int>(static_cast<float>(days) * province->GetTerrainDefenceFactor());
}

void CHProvinceWindow::RequestConstruction(int type) {
    CVQPlayer* player = GetOwner();
    // The bounds protect the cost and manpower tables indexed below.
    if (!player || type < 1 || type >= kProductionBuildingTypes) return;
    // Orders a single building and passes time, cost and manpower along as they stand now. A fresh
    // identity is drawn for each request.
    player->RequestStartProvinceBuilding(type, m_province, 1, ConstructionDays(type), g_buildingCost[type],
                                         g_buildingManpower[type], CVQCountry::DrawIdentity());
}

// ---- Events

int CHProvinceWindow::HandleEvent(CVQEvent* event) {
    // Offers the event to one part after another until a part answers. The tests written as
    // !answer rely on kEventNotHandled being 0. Which parts come first depends on the controller:
    // capital and large shield for a real foreign one, units and priority button otherwise.
    if (!event) return kEventNotHandled;
    // Done before anything else touches the unit list, since a row may refer to a unit that is
    // gone.
    if (HasVanishedUnitRow(*m_units)) FillUnitList();
    CVQPlayer* player = GetOwner();
    CProvince* province = Shown();
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    int answer = kEventNotHandled;
    // A province without controller, or held by one of the excluded countries, takes the other
    // branch just as the player's own does.
    if (controller && controller != player && IsRealForeignCountry(controller->GetIndex())) {
        if (DiplomacyClicksAllowed()) {
            if (m_capital && unit_window::Offer(m_capital.get(), event, answer)) {
                const int capital = ShownCapital(*controller);
                // The capital is selected before the window is shown, because Open takes its
                // province from the selection.
                SelectMapProvince(capital);
                if (const CProvince* at = GetProvince(capital)) ScrollMapTo(at->centrePosition.x, at->centrePosition.y);
                g_mapDirty = true;
                if (player) player->ShowWindow(kProvinceWindow);
                return kEventConsumed;
            }
            if (m_largeShield && unit_window::Offer(m_largeShield.get(), event, answer)) {
                if (player) player->ShowWindow(kPoliticsWindow);
                return kEventConsumed;
            }
        }
    } else {
        answer = m_units->HandleEvent(event);
        if (!answer && province && player) {
            // Enabled so that it can take the event even when the province has no priority yet.
            // Afterwards the button is disabled again unless the flag is set, so its disabled
            // state stands for a province without priority.
            m_priority->Enable();
            answer = m_priority->HandleEvent(event);
            if (m_priority->WasClicked()) {
                // The window does not set the flag itself: the wish goes out as an event with the
                // player and the province, and the flag is read again below.
                CVQEvent::ProcessBroadcastNow(std::make_unique<CVQIntEvent>(_CVQEVT_PRIO_PROVINCE_, player->GetID(), m_province));
                answer = kEventConsumed;
            }
            if (!province->prioritized) m_priority->Disable();
            if (answer) return answer;
        }
    }
    if (!answer) answer = m_neighbours->HandleEvent(event);
    // A true result means the event is settled, whether by a click or by a shield that merely
    // answered.
    if (!answer && province && DiplomacyClicksAllowed() && OfferToShields(event, answer)) return answer;
    // Missing global rules count as production allowed. Draw tests the same rule before it places
    // the buttons.
    if (!answer && (!g_global || g_global->ruleProduction)) {
        for (size_t i = 0; i < m_buttons.size() && !answer; ++i) {
            CVQBtn& button = *m_buttons[i];
            const int type = kButtonTable[i].type;
            // The state is worked out anew for each event, since supply, levels and orders may
            // have changed since the last one. Enabling first clears a refusal left from earlier.
            button.Enable();
            if (!IsConstructionAllowed(type)) button.Disable();
            answer = button.HandleEvent(event);
            // The second test keeps a refused type from being ordered even if its button reports a
            // click.
            if (button.WasClicked() && !button.IsDisabled()) {
                RequestConstruction(type);
                answer = kEventConsumed;
            }
        }
    }
    if (!answer) answer = m_constructions->HandleEvent(event);
    // Refilled only when the number of orders no longer matches the rows, because a refill would
    // send the list back to its top at every event.
    if (province && CountConstructions(*province) != m_constructions->GetCount()) FillConstructionList();
    // A new controller shows the window afresh.
    const int now = province && province->GetController() ? province->GetController()->GetIndex() : -1;
    if (province && now != m_controller && player) {
        // Stored before the window is shown again, so that the next event does not find the same
        // change once more.
        m_controller = now;
        player->ShowWindow(kProvinceWindow);
    }
    return answer ? answer : CInformationWindow::HandleEvent(event);
}

// Returns true when a shield was clicked or has answered the event, with the outcome in answer.
// The controller's shield is offered first; Draw places it after the owner's, so it lies on top
// where the two meet.
bool CHProvinceWindow::OfferToShields(CVQEvent* event, int& answer) {
    CVQPlayer* player = GetOwner();
    const CProvince* province = Shown();
    if (!province || !player) return false;
    const CVQCountry* owner = province->GetOwner();
    const CVQCountry* controller = province->GetController();
    // With owner and controller the same Draw leaves this shield parked, so it is not offered a
    // click either.
    if (controller && controller != owner && m_controllerShield && OnLeftHalf(*m_controllerShield) &&
        unit_window::Offer(m_controllerShield.get(), event, answer)) {
        // The click is consumed even for a country that has no politics to show; only the change
        // of window is left out.
        if (IsRealForeignCountry(controller->GetIndex())) player->ShowWindow(kPoliticsWindow);
        answer = kEventConsumed;
        return true;
    }
    if (owner && m_ownerShield && OnLeftHalf(*m_ownerShield) && unit_window::Offer(m_ownerShield.get(), event, answer)) {
        // Selects the owner's capital before the window changes, which the controller's shield
        // above does not do.
        SelectMapProvince(ShownCapital(*owner));
        player->ShowWindow(kPoliticsWindow);
        answer = kEventConsumed;
        return true;
    }
    return answer != kEventNotHandled;
}

// ---- Forward and back through the provinces the player controls

bool CHProvinceWindow::HasForwardBack() { return PlayerControls(); }

// Both directions share Step, which wraps round at the ends of the list.
void CHProvinceWindow::Forward() { Step(1); }
void CHProvinceWindow::Back() { Step(-1); }

void CHProvinceWindow::Step(int direction) {
    // The list is searched for the province's position on each call, so a list that has changed
    // since the last step does no harm to the arithmetic.
    CVQPlayer* player = GetOwner();
    if (!player || !PlayerControls()) return;
    const std::vector<int>& held = player->GetControlledProvinces();
    const auto at = std::find(held.begin(), held.end(), m_province);
    // Ends quietly when the list does not hold the province; the position below would otherwise be
    // one past the end. It also rules out an empty list, so count is at least 1.
    if (at == held.end()) return;
    const int count = static_cast<int>(held.size());
    // The added count keeps the sum from going negative, as % keeps the sign in C++. With 5
    // provinces, back from position 0 gives (0 - 1 + 5) % 5 = 4, and forward from 4 gives (4 + 1 +
    // 5) % 5 = 0.
    const int next = held[static_cast<size_t>((static_cast<int>(at - held.begin()) + direction + count) % count)];
    // The selection must come before ShowWindow, because Open reads the province from it.
    SelectMapProvince(next);
    player->ShowWindow(kProvinceWindow);
    if (const CProvince* province = GetProvince(next)) ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
    g_mapDirty = true;
}

// ---- Roll-over texts

int CHProvinceWindow::VictoryPointsFrame(int country) {
    for (const SPointsFrame& entry : kPointsFrames)
        if (entry.country == country) return entry.frame;
    return kOtherPointsFrame;
}

// Gives the controller's points, its rank and the leading country, found in a single pass over all
// countries. The format text must take two whole numbers and then a name, in that order.
std::string CHProvinceWindow::VictoryPointsText() const {
    const CProvince* province = Shown();
    const CVQCountry* controller = province ? province->GetController() : nullptr;
    if (!controller) return {};
    const float own = controller->GetVictoryPoints();
    // The rank is one more than the number of countries with strictly more points, so equals share
    // a rank. With 50 against 80, 50 and 30 the rank is 2.
    int rank = 1;
    const CVQCountry* leader = nullptr;
    float best = 0.0f;
    for (const CVQCountry* country : g_countries) {
        if (!country) continue;
        const float points = country->GetVictoryPoints();
        if (country != controller && points > own) ++rank;
        // The first country always becomes leader, even with no points, and a later one must have
        // more to replace it. On a tie the earlier country stays.
        if (!leader || points > best) {
            leader = country;
            best = points;
        }
    }
    std::string text = g_text.Lookup("KPVALUE");
    text += '\n';
    // The points are cut and not rounded: 49.9 shows as 49.
    text += FormatText(g_text.Lookup("KPVALUE2"), static_cast<int>(own), rank, leader ? leader->GetName() : "");
    return text;
}

// Asks the parts in a fixed order, and the first that has a text wins. Texts built here live in
// m_rollOver, so a returned pointer to it holds until the next call clears the string; texts from
// the unit list or the text table are returned directly.
const char* CHProvinceWindow::GetRollOverText(int x, int y) {
    m_rollOver.clear();
    CProvince* province = Shown();
    if (PlayerControls()) {
        if (const char* text = m_units->GetRollOverText(x, y)) return text;
        // The province needs no null test here, as PlayerControls has just proved it. Out of
        // supply the five buttons of kSupplyNeededTypes explain why they refuse.
        if (!province->IsSuppliedFor(GetOwner()))
            for (int type : kSupplyNeededTypes)
                if (unit_window::Over(GetConstructionButton(type), x, y)) return g_text.Lookup("NOT_IN_SUPPLY_NO_BUILD");
    } else if (const CVQCountry* controller = province ? province->GetController() : nullptr) {
        // The dossier's portraits are asked only when the player does not hold the province. A
        // post without a minister gives no text, and the search goes on.
        for (auto [post, button] : {std::pair{kHeadOfGovernmentPost, m_headOfGovernment}, std::pair{kHeadOfStatePost, m_headOfState}})
            if (unit_window::Over(button, x, y))
                if (const CMinister* minister = FindMinister(controller->ministers[post])) {
                    m_rollOver = minister->GetName();
                    return m_rollOver.c_str();
                }
    }
    // An icon gives way to the priority button and to the victory points where they lie over it.
    // The points count only if the province has any.
    if (province)
        for (int icon = 0; icon < kIconCount; ++icon)
            if (unit_window::Over(m_icons[static_cast<size_t>(icon)].get(), x, y) && !m_priority->HitTestBox(x, y) &&
                !(province->points > 0 && m_points->HitTestBox(x, y)))
                if (const char* text = IconRollOver(icon, *province)) return text;
    if (m_priority->HitTestBox(x, y)) {
        m_rollOver = g_text.Lookup("UIW_PRIORITIZED");
    } else if (Shown() && Shown()->points > 0 && m_points->HitTestBox(x, y)) {
        m_rollOver = VictoryPointsText();
    } else if (const char* text = m_neighbours->GetRollOverText(x, y)) {
        m_rollOver = text;
    } else if (const char* text = m_constructions->GetRollOverText(x, y)) {
        m_rollOver = text;
    } else if (province && province->GetController() != province->GetOwner() && province->GetController() &&
               unit_window::Over(m_controllerShield.get(), x, y)) {
        m_rollOver = FormatText(g_text.Lookup("HRPOV_CONTROLLER_IRO"), province->GetController()->GetName());
    } else if (province && province->GetOwner() && unit_window::Over(m_ownerShield.get(), x, y)) {
        m_rollOver = FormatText(g_text.Lookup("HRPOV_OWNER_IRO"), province->GetOwner()->GetName());
    } else {
        // Stops at the first building that gives a text. The test for a position of 0 or more
        // passes over the pictures Draw parked at -100, which belong to buildings not shown.
        for (int type = kBuildingTypeNuclearReactor; province && type < kBuildingPictures && m_rollOver.empty(); ++type)
            if (unit_window::Over(GetBuildingPicture(type), x, y) && GetBuildingPicture(type)->GetPosition().x >= 0)
                m_rollOver = province->GetBuilding(type).GetTooltip();
        if (m_rollOver.empty()) return nullptr;
    }
    // Cuts the texts chosen in the branches above; those from IconRollOver have been cut there
    // already.
    if (m_rollOver.size() > kMaxRollOver) m_rollOver.resize(kMaxRollOver);
    return m_rollOver.c_str();
}

const char* CHProvinceWindow::GetDisabledRollOverText(int x, int y) {
    // Asked first, as in the order of the ordinary roll-over, where the priority button also goes
    // before the icons.
    if (m_priority->HitTestBox(x, y)) return g_text.Lookup("UIW_PRIORITIZED_PROVINCE_DELAYED");
    for (const SDisabledIcon& entry : kDisabledIcons)
        if (unit_window::Over(m_icons[static_cast<size_t>(entry.icon)].get(), x, y)) return g_text.Lookup(entry.key);
    if (const char* text = m_neighbours->GetDisabledRollOverText(x, y)) return text;
    if (const char* text = m_units->GetDisabledRollOverText(x, y)) return text;
    return m_constructions->GetDisabledRollOverText(x, y);
}

// ---- Drawing

int CHProvinceWindow::Draw(int) {
    // Parks the parts, then draws from the back to the front: picture, frame, name and points,
    // then buttons, icons and lists. What does not apply to the province simply stays parked, and
    // so cannot be hit by a click or a roll-over.
    CInformationWindow::Draw(0);
    // Off screen until drawn: with nothing shown, no button may be clicked where it stood.
    for (auto& button : m_buttons) button->SetPosition(-1000, -1000);
    m_priority->SetPosition(-1000, -1000);
    for (CSprite* sprite : {static_cast<CSprite*>(m_ownerShield.get()), static_cast<CSprite*>(m_controllerShield.get()),
                            static_cast<CSprite*>(m_largeShield.get()), static_cast<CSprite*>(m_capital.get()),
                            static_cast<CSprite*>(m_headOfState), static_cast<CSprite*>(m_headOfGovernment)})
        unit_window::Park(sprite);
    for (auto& icon : m_icons) unit_window::Park(icon.get());
    for (auto& picture : m_buildingPictures)
        if (picture) picture->SetPosition(-100, -100);
    const CProvince* province = Shown();
    // This return comes after the parking on purpose, so that a window without a province has
    // nothing left on screen to click.
    if (!province || !g_backBuffer) return 0;
    // The frame is drawn over the picture at the same place, so the order of these two lines
    // matters.
    m_picture->MoveAndDraw(0, 104);
    m_frame->MoveAndDraw(0, 104);
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    if (bold) bold->DrawLeft(province->GetName(), 8, 112, g_backBuffer, black, nullptr);
    m_points->SetPosition(-1000, -1000);
    if (province->points > 0) {
        // The frame depends on the country looking at the window, not on the one holding the
        // province.
        m_points->SetFrame(VictoryPointsFrame(GetOwner() ? GetOwner()->GetIndex() : 0));
        m_points->MoveAndDraw(136, 112);
        if (bold) bold->DrawCentred(FormatText("%d", province->points).c_str(), 156, 126, g_backBuffer, black, nullptr);
    }
    m_neighbours->SetPosition(196, 110);
    m_neighbours->Draw(0);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        // Without the production rule the buttons remain where they were parked above.
        if (g_global && !g_global->ruleProduction) continue;
        m_buttons[i]->MoveAndDraw(kButtonTable[i].x, kButtonTable[i].y);
    }
    DrawIcons(*province);
    DrawBuildingPictures(*province);
    // The owner's shield is drawn whenever it exists. The controller's is added only when the
    // province is held by somebody else, a little lower and to the right.
    unit_window::Place(m_ownerShield.get(), 8, 128);
    if (province->GetController() != province->GetOwner()) unit_window::Place(m_controllerShield.get(), 16, 144);
    // Both lists record the lines drawn this time and are emptied even when nothing will fill
    // them, so no lines of another country remain.
    m_dossier.clear();
    m_aiOverlay.clear();
    if (PlayerControls()) {
        m_priority->MoveAndDraw(8, 180);
        m_constructions->SetPosition(18, 558);
        m_constructions->Draw(0);
        m_units->SetPosition(8, 302);
        m_units->Draw(0);
    }
    if (const CVQCountry* controller = province->GetController()) {
        // The same test as in HandleEvent, so the capital button and the large shield take clicks
        // under the condition that puts them on screen.
        if (controller != GetOwner() && IsRealForeignCountry(controller->GetIndex())) DrawDossier(*controller);
        DrawResearchLines(*controller);
        // Needs the debugging switch and a controller that no human plays.
        if (g_cheatDebugAI && !IsHumanCountry(controller->GetIndex())) DrawAIOverlay(*controller);
    }
    return 0;
}

void CHProvinceWindow::DrawIcons(const CProvince& province) {
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    CFont* plain = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    // Each drawn value is also kept as text under its icon; clearing them all first leaves the
    // icons that show no number empty.
    for (auto& value : m_iconValues) value.clear();
    auto place = [this](int icon) {
        unit_window::Place(m_icons[static_cast<size_t>(icon)].get(), kIcons[icon].x, kIcons[icon].y);
    };
    // Places the icon, writes the number beside it and stores the text. The text is moved away
    // last, since the font still needs it, and it is stored even when the font is missing.
    auto centred = [&](int icon, std::string text, int x, int y) {
        place(icon);
        if (plain) plain->DrawCentred(text.c_str(), x, y, g_backBuffer, white, nullptr);
        m_iconValues[static_cast<size_t>(icon)] = std::move(text);
    };
    // The icons show the working strength of a building, currentSize, and cut it to a whole
    // number: 4.7 shows as 4. The roll-over texts look at the full size instead.
    auto current = [&province](int type) { return province.GetBuilding(type).currentSize; };
    centred(kIconIndustry, FormatText("%d", static_cast<int>(province.GetIndustryOutput() + 0.5f)), 36, 212);
    centred(kIconAirBase, FormatText("%d", static_cast<int>(current(kBuildingTypeAirBase))), 84, 212);
    centred(kIconAntiAir, FormatText("%d", province.GetOwner() ? static_cast<int>(current(kBuildingTypeAntiAir)) : 0), 132, 212);
    centred(kIconLandFort, FormatText("%d", static_cast<int>(current(kBuildingTypeLandFort))), 180, 212);
    place(kIconInfrastructure);
    // The stored fraction becomes a percentage with one decimal: 0.85 gives 85.0.
    m_iconValues[kIconInfrastructure] = FormatText("%.1f", current(kBuildingTypeInfrastructure) * 100.0f);
    if (bold) bold->DrawLeft(m_iconValues[kIconInfrastructure].c_str(), 20, 234, g_backBuffer, white, nullptr);
    centred(kIconNavalBase, FormatText("%d", static_cast<int>(current(kBuildingTypeNavalBase))), 84, 234);
    centred(kIconRadar, FormatText("%d", static_cast<int>(current(kBuildingTypeRadar))), 132, 234);
    centred(kIconCoastalFort, FormatText("%d", static_cast<int>(current(kBuildingTypeCoastalFort))), 180, 234);
    if (province.beach) place(kIconBeach);
    for (const SResourceIcon& entry : kResourceIcons) {
        const float output = province.GetResourceOutput(entry.resource, province.*entry.amount * province.effectivity);
        // The number stands 28 to the right of the icon and 4 below its top, taken from the table,
        // so it moves with the icon: metal at 8, 252 has its number at 36, 256. The output is
        // rounded, so 3.6 shows as 4.
        centred(entry.icon, FormatText("%d", static_cast<int>(output + 0.5f)), kIcons[entry.icon].x + 28,
                kIcons[entry.icon].y + 4);
    }
    place(kIconManpower);
    m_iconValues[kIconManpower] = FormatText("%d", static_cast<int>(province.manpower));
    if (plain) plain->DrawRightAligned(m_iconValues[kIconManpower].c_str(), 234, 256, g_backBuffer, white, nullptr);
    place(kIconPartisans);
    m_iconValues[kIconPartisans] =
        FormatText("%.1f\\%%", static_cast<float>(province.ComputeRevoltPressure().effectiveResistance));
    if (bold) bold->DrawLeft(m_iconValues[kIconPartisans].c_str(), 28, 278, g_backBuffer, white, nullptr);
    const bool stocked = province.supplyStock > 0.0f || province.metalStock > 0.0f || province.energyStock > 0.0f ||
                         province.rareMaterialsStock > 0.0f || province.oilStock > 0.0f;
    // The depot appears only when the player can see the province and at least one of the five
    // stocks is above zero.
    if (province.visible && stocked) place(kIconDepot);
}

void CHProvinceWindow::DrawBuildingPictures(const CProvince& province) {
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    // The pictures are set from right to left in steps of 24, and only a drawn one moves the
    // position. The third picture shown therefore stands at 224 - 48 = 176, whatever types were
    // skipped before it.
    int x = 224;
    for (int type = kBuildingTypeNuclearReactor; type < kBuildingPictures; ++type) {
        CSprite* picture = m_buildingPictures[static_cast<size_t>(type)].get();
        if (!picture || !province.HasBuilding(type)) continue;
        const CBuilding& building = province.GetBuilding(type);
        // Research sites and nuclear power are not shown to whoever cannot see the province.
        const bool secret = type == kBuildingTypeNuclearReactor || type == kBuildingTypeRocketTest ||
                            type == kBuildingTypeNuclearPower;
        if (building.size <= 0.0f || (secret && !province.visible)) continue;
        picture->MoveAndDraw(x, 265);
        if (bold) {
            // Red marks a building whose current size has fallen below its full size. The number
            // itself is the full size, rounded to a whole one.
            const uint32_t colour = building.size > building.currentSize ? CVideo::MapColour(200, 0, 0)
                                                                         : CVideo::MapColour(255, 255, 255);
            bold->DrawCentredShadowed(FormatText("%.f", building.size).c_str(), x + 16, 283, g_backBuffer, colour, nullptr);
        }
        x -= 24;
    }
}

void CHProvinceWindow::DrawDossier(const CVQCountry& controller) {
    CVQPlayer* player = GetOwner();
    // Without a player there is no relation to show, so nothing of the dossier is placed and its
    // parts stay parked.
    if (!player) return;
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    CFont* plain = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t orange = CVideo::MapColour(255, 189, 0);
    unit_window::Place(m_headOfState, 24, 312);
    unit_window::Place(m_headOfGovernment, 184, 312);
    unit_window::Place(m_largeShield.get(), 96, 304);
    // Each line is centred on x 120 and also kept in m_dossier, even when the font is missing.
    auto line = [&](std::string text, int y, uint32_t colour) {
        if (bold) bold->DrawCentred(text.c_str(), 120, y, g_backBuffer, colour, nullptr);
        m_dossier.push_back(std::move(text));
    };
    line(controller.GetName(), 402, CVideo::MapColour(0, 0, 0));
    const char* government = MinisterCategoryName(controller.GetGovernmentType());
    line(government ? government : "", 420, orange);
    // Limited to -200 to 200 for display only; the stored relation is not changed.
    const float relation = std::clamp(player->GetRelation(controller.GetIndex()).relation, -200.0f, 200.0f);
    line(FormatText(g_text.Lookup("OURLEATION"), relation), 432, orange);
    line(FormatText(g_text.Lookup("BELILIGINFO"), controller.belligerence), 444, orange);
    // War and alliance share one line of the window, and war is tested first, so only one of the
    // two is ever written.
    if (controller.IsAtWarWith(player->GetIndex()))
        line(g_text.Lookup("HP_ATWARWITHUS"), 456, orange);
    else if (player->GetRelation(controller.GetIndex()).allied)
        line(g_text.Lookup("HP_ALLYTWITHUS"), 456, orange);
    // Needs both the overlord mark and a country that can be found under the number; otherwise the
    // line is left empty.
    if (const CVQCountry* overlord = controller.HasOverlord() ? GetCountry(controller.overlord) : nullptr)
        line(FormatText(g_text.Lookup("DIP_PUPPET_SHORT"), overlord->GetName()), 468, orange);
    const char* label = g_text.Lookup("CAPITAL");
    const int labelWidth = plain ? plain->GetTextWidth(label) : 0;
    const int buttonWidth = m_capital ? m_capital->GetFrameWidth() : 0;
    // Centres the label and the button together on x 120. With a label of 40 and a button of 60
    // the pair starts at 120 - 50 = 70, and the button at 110.
    const int left = 120 - (labelWidth + buttonWidth) / 2;
    if (plain) plain->DrawLeft(label, left, 503, g_backBuffer, orange, nullptr);
    unit_window::Place(m_capital.get(), left + labelWidth, 500);
    m_dossier.push_back(label);
    const std::string industry = FormatText("%s: %d/%d", g_text.Lookup("EYR_T_IC"), controller.ic, controller.icBaseRounded);
    if (plain) plain->DrawCentred(industry.c_str(), 120, 524, g_backBuffer, orange, nullptr);
    m_dossier.push_back(industry);
}

const char* CHProvinceWindow::IconRollOver(int icon, const CProvince& province) {
    const CVQPlayer* player = GetOwner();
    // Stores the text in m_rollOver, cut to the greatest length, so that the pointer handed back
    // stays valid after this call.
    auto answer = [this](std::string text) {
        m_rollOver = std::move(text);
        if (m_rollOver.size() > kMaxRollOver) m_rollOver.resize(kMaxRollOver);
        return m_rollOver.c_str();
    };
    // Two lines shared by industry and the resources: the present effectivity and the one that
    // could be reached, both as percentages.
    auto efficiencyLines = [&province]() {
        return FormatText(g_text.Lookup("HPROV_IRO_EFF"), province.effectivity * 100.0f) +
               FormatText(g_text.Lookup("HPROV_IRO_MAXEFF"), province.GetEffectiveIndustry() * 100.0f);
    };
    switch (icon) {
        case kIconInfrastructure:
            return answer(std::string(province.GetBuilding(kBuildingTypeInfrastructure).GetTooltip()) + "\n" +
                          FormatText(g_text.Lookup("PROV_ESE"), player ? player->GetSupplyEfficiency(province.provinceId) : 0.0f));
        case kIconBeach: return answer(g_text.Lookup("BEACH_IRO"));
        case kIconDepot: {
            std::string text = g_text.Lookup("PROV_DEPOT");
            const std::pair<const char*, float> stocks[] = {
                {"RESOURCE_SUPPLY", province.supplyStock}, {"RESOURCE_METAL", province.metalStock},
                {"RESOURCE_OIL", province.oilStock}, {"RESOURCE_RARE_MATERIALS", province.rareMaterialsStock},
                {"RESOURCE_ENERGY", province.energyStock}};
            // Only stocks above zero get a line, in the order of the table above.
            for (const auto& [key, stock] : stocks)
                if (stock > 0.0f) text += FormatText("%s: %.2f\n", g_text.Lookup(key), stock);
            return answer(std::move(text));
        }
        case kIconPartisans: {
            // The text gives the plain resistance and the suppression apart, while the number
            // beside the icon is the effective resistance from the same computation.
            const CProvince::SRevoltPressure pressure = province.ComputeRevoltPressure();
            return answer(std::string(g_text.Lookup("HPROV_IRO_PARTISAN")) + "\n" +
                          FormatText(g_text.Lookup("PARTISAN_EXPL"), pressure.resistance,
                                     static_cast<int>(pressure.suppression)));
        }
        case kIconIndustry: {
            // The three figures are the present output, the output the full level could give, and
            // the level itself. A level of 10 at an effective industry of 0.8 gives 8.00 as the
            // second and 10.0 as the third.
            const float level = province.GetBuilding(kBuildingTypeIndustry).size;
            return answer(std::string(g_text.Lookup("HPROV_IRO_IC")) +
                          FormatText(" %.2f/%.2f (%.1f)\n", province.GetIndustryOutput(), province.GetEffectiveIndustry() * level, level) +
                          efficiencyLines());
        }
        case kIconManpower: return answer(g_text.Lookup("HPROV_IRO_MANPOWER"));
        default: break;
    }
    for (const SBuildingIcon& entry : kBuildingIcons) {
        if (entry.icon != icon) continue;
        const CBuilding& building = province.GetBuilding(entry.type);
        // A building of less than one full level counts as none and gets the fixed text with
        // zeros.
        if (building.size >= 1.0f) return answer(building.GetTooltip());
        return answer(std::string(g_text.Lookup(entry.noneKey)) + "  0.0/0.0");
    }
    for (const SResourceIcon& entry : kResourceIcons) {
        if (entry.icon != icon) continue;
        // Both figures go through GetResourceOutput so that they compare: the present amount at
        // the present effectivity, the maximum at the effective industry. The bare maximum follows
        // in brackets.
        const float maximum = province.*entry.maximum;
        return answer(std::string(g_text.Lookup(entry.key)) +
                      FormatText("  %.2f/%.2f (%.1f)\n", province.GetResourceOutput(entry.resource, province.*entry.amount * province.effectivity),
                                 province.GetResourceOutput(entry.resource, province.GetEffectiveIndustry() * maximum), maximum) +
                      efficiencyLines());
    }
    return nullptr;
}

void CHProvinceWindow::DrawResearchLines(const CVQCountry& controller) {
    const CVQPlayer* player = GetOwner();
    if (!player) return;
    // Research is shown with the cheat switch on, for an ally of the player, and for a country
    // whose overlord is the player.
    const bool shown = g_cheatViewTech || player->GetRelation(controller.GetIndex()).allied ||
                       controller.overlord == player->GetIndex();
    if (!shown) return;
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t orange = CVideo::MapColour(255, 160, 0);
    // Names start at x 16 and are cut at 200, which keeps a long one clear of the percentage that
    // ends at 240.
    const SImageRect nameClip{0, 0, 200, g_backBuffer->GetHeight()};
    const SImageRect valueClip{0, 0, 250, g_backBuffer->GetHeight()};
    int y = 560;
    for (const auto& project : controller.application) {
        // Projects without an application or without components are passed over and leave no empty
        // row, as the height advances only after a drawn line.
        if (!project || !project->application || project->application->GetComponentCount() == 0) continue;
        font->DrawLeft(project->application->GetName(), 16, y, g_backBuffer, orange, &nameClip);
        const std::string progress = FormatText("%.2f\\%%", project->GetAverageProgress() * 100.0f);
        font->DrawRightAligned(progress.c_str(), 240, y, g_backBuffer, orange, &valueClip);
        y += 16;
    }
}

void CHProvinceWindow::DrawAIOverlay(const CVQCountry& controller) {
    CFont* bold = GetWidgetFont("eurostilecond14bold.bmp");
    CFont* plain = GetWidgetFont("eurostilecond14.bmp");
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    // Draws at screen positions that reach far beyond the side window and records text, place and
    // colour in m_aiOverlay. The record is made even without a font, and the text is moved only
    // after drawing.
    auto line = [this](CFont* font, int x, int y, std::string text, uint32_t colour) {
        if (font) font->DrawLeftShadowed(text.c_str(), x, y, g_backBuffer, colour, nullptr);
        m_aiOverlay.push_back({x, y, std::move(text), colour});
    };
    line(bold, 800, 100, FormatText(" <<< %s >>> ", controller.GetName()), white);
    line(bold, 600, 100, controller.aiFile, white);
    line(bold, 300, 150,
         FormatText(" Manpower : %6.2f  ( %6.2f ) ", controller.manpower, controller.GetProvinceManpowerIncome()), white);
    // The division weights are read from the AI object, so a country without one gets the rest of
    // the overlay but not this column.
    if (controller.ai) {
        for (int type = 0; type < CVQPreferences::kDivisionTypes; ++type) {
            const int weight = static_cast<int>(controller.ai->military.divisionWeights[type]);
            // One row of 16 for each type, counted from 150: type 3 stands at 150 + 48 = 198.
            line(plain, 600, 150 + 16 * type, FormatText(" %s = %d ", GetDivisionTypeName(type), weight), white);
        }
    }
    struct SStockLine {
        const char* format;
        int resource;
        int y;
    };
    static constexpr SStockLine kStocks[] = {
        {" Energy : %6.2f ( %6.2f ) ", kResourceEnergy, 150}, {" Metal : %6.2f ( %6.2f ) ", kResourceMetal, 170},
        {" Oil : %6.2f ( %6.2f ) ", kResourceOil, 190},       {" Rares : %6.2f ( %6.2f )", kResourceRareMaterials, 210},
        {" Money : %6.2f ( %6.2f )", kResourceMoney, 230},    {" Supplies : %6.2f ( %6.2f )", kResourceSupplies, 250},
    };
    for (const SStockLine& stock : kStocks)
        line(plain, 800, stock.y,
             FormatText(stock.format, controller.GetStockpile(stock.resource), controller.GetTradeableAmount(stock.resource)),
             white);
    line(plain, 800, 265, " ---------------- ", white);
    // The sixth share, building repair, is the one the overlay calls infrastructure.
    const struct {
        const char* format;
        float share;
    } shares[] = {{" Consumer Goods : %4.2f = %4.2f IC ", controller.consumer},
                  {" Supplies : %4.2f = %4.2f IC ", controller.supply},
                  {" Production : %4.2f = %4.2f IC ", controller.production},
                  {" Upgrade : %4.2f = %4.2f IC ", controller.upgrading},
                  {" Reinforcement : %4.2f = %4.2f IC ", controller.reinforcement},
                  {" Infrastructure : %4.2f = %4.2f IC ", controller.repairShare}};
    int y = 280;
    for (const auto& share : shares) {
        // Shows the share and what it makes of the country's industry: 0.25 of 80 gives 20.00.
        line(plain, 800, y, FormatText(share.format, share.share, share.share * static_cast<float>(controller.ic)), white);
        y += 20;
    }
    // The height starts again because the orders form a column of their own at x 300, below the
    // manpower line at 150.
    y = 200;
    for (const auto& owned : controller.developments) {
        const CDevelopment* item = owned.get();
        if (!item) continue;
        const float percent = item->progress * 100.0f;
        std::string text;
        // The kind of order is found by trying the casts in turn. Divisions and convoys show the
        // pieces still to come as size less done, while province buildings carry that number in
        // remaining.
        if (const auto* division = dynamic_cast<const CDivisionDevelopment*>(item)) {
            text = FormatText(" %s %d: %d pcs ( %4.0f %% )", GetDivisionTypeName(division->type), division->model,
                              item->size - item->done, percent);
        } else if (const auto* building = dynamic_cast<const CProvinceDevelopment*>(item)) {
            const CProvince* site = GetProvince(item->location);
            text = FormatText(" %s %s: %d pcs ( %4.0f %% )", BuildingTypeName(building->type),
                              site ? site->GetName() : "", item->remaining, percent);
        } else if (const auto* convoy = dynamic_cast<const CConvoyDevelopment*>(item)) {
            text = FormatText(" %s %d pcs ( %4.0f %% )", ConvoyKindName(convoy->type), item->size - item->done, percent);
        } else {
            continue;  // brigades have no line of their own
        }
        // Green from 99 per cent on, red below 1 per cent and yellow in between, judged on the
        // unrounded progress.
        const uint32_t colour = item->progress >= 0.99f   ? CVideo::MapColour(0, 255, 0)
                                : item->progress < 0.01f ? CVideo::MapColour(255, 0, 0)
                                                         : CVideo::MapColour(255, 255, 0);
        line(plain, 300, y, std::move(text), colour);
        y += 16;
    }
}
