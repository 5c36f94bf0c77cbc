// The division row: drawn and asked only while its division exists; a click on the plate of a
// division in a unit opens the division window on it.
#include "screens/DivisionSlot.h"

#include "core/DiskFile.h"
#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/VQObj.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/InformationWindow.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "screens/UnitWindowPictures.h"
#include "screens/UnitWindowQueries.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

using namespace unit_window;

namespace {

// These numbers are compared with the player's active window number. In either kills window the
// row shows the country's flag where the meters and fuel icon would be.
constexpr int kKillsWindow = 16;
constexpr int kUnitKillsWindow = 25;
constexpr int kDeploymentWindow = 18;
// A division of this type has no model picture; Draw then lines up its brigade icons from the left
// instead. The real model types end one below it, at 30.
constexpr int kNoModelType = 31;
// The number of frames in the auxiliary strip, so valid brigade types run from 0 to 50.
constexpr int kBrigadeFrames = 51;
constexpr int kModelsPerType = 35;

// One column of the combat-value band: its x range relative to the row, both ends included.
struct SValueColumn {
    int first;
    int last;
    const char* key;
};
// The columns touch without overlapping: x 115 still answers hard attack and 116 already soft
// attack. Land and naval columns are 24 pixels wide, air columns 20. Each table must keep the
// order and positions of its value table below, or the roll-over names a different value than the
// one drawn.
constexpr SValueColumn kLandColumns[] = {{92, 115, "UIW_HARDATTACK"},
                                         {116, 139, "UIW_SOFTATTACK"},
                                         {140, 163, "UIW_AIRATTACK"},
                                         {164, 187, "UIW_DEFENCE"},
                                         {188, 211, "UIW_AIRDEFENCE"}};
constexpr SValueColumn kNavalColumns[] = {{116, 139, "UIW_SEAATTACK"},
                                          {140, 163, "UIW_AIRATTACK"},
                                          {164, 187, "UIW_SEADEFENCE"},
                                          {188, 211, "UIW_AIRDEFENCE"}};
constexpr SValueColumn kAirColumns[] = {{80, 99, "UIW_AIRATTACK"},     {100, 119, "UIW_NAVALATTACK"},
                                        {120, 139, "UIW_SOFTATTACK"},  {140, 159, "UIW_HARDATTACK"},
                                        {160, 179, "UIW_STRATATTACK"}, {180, 199, "UIW_AIRDEFENCE"},
                                        {200, 219, "UIW_SURFACEDEFENCE"}};
constexpr int kBandTop = 31;
constexpr int kBandBottom = 45;  // exclusive

// The values written under the columns' centres.
struct SValueCentre {
    int x;
    // A pointer to member lets one loop write the values of all three kinds from a plain table.
    float CDivision::*value;
};
// Each centre lies 12 pixels right of its column's first x, such as 92 + 12 = 104. The air table
// keeps the same 12 although its columns are narrower: 80 + 12 = 92.
constexpr SValueCentre kLandValues[] = {{104, &CDivision::m_hardAttack},
                                        {128, &CDivision::m_softAttack},
                                        {152, &CDivision::m_airAttack},
                                        {176, &CDivision::m_defensiveness},
                                        {200, &CDivision::m_airDefence}};
constexpr SValueCentre kNavalValues[] = {{128, &CDivision::m_seaAttack},
                                         {152, &CDivision::m_airAttack},
                                         {176, &CDivision::m_seaDefence},
                                         {200, &CDivision::m_airDefence}};
constexpr SValueCentre kAirValues[] = {{92, &CDivision::m_airAttack},       {112, &CDivision::m_navalAttack},
                                       {132, &CDivision::m_softAttack},     {152, &CDivision::m_hardAttack},
                                       {172, &CDivision::m_strategicAttack}, {192, &CDivision::m_airDefence},
                                       {212, &CDivision::m_surfaceDefence}};

// The table's length is deduced from the array, so adding a column needs no count. An x outside
// every column gives null.
template <size_t N>
const char* ColumnKey(const SValueColumn (&columns)[N], int x) {
    for (const SValueColumn& column : columns)
        if (x >= column.first && x <= column.last) return column.key;
    return nullptr;
}

bool InKillsWindow() {
    // Without a player the window counts as 0, so the row shows its meters.
    const int window = g_player ? g_player->m_activeWindowNumber : 0;
    return window == kKillsWindow || window == kUnitKillsWindow;
}

// The maximum strength works as a percentage: 80 with a consumption of 2.5 gives 2.0. Draw shows
// the fuel icon only when this is above zero.
float BaseFuelNeed(const CDivision& division) { return division.m_maxStrength / 100.0f * division.m_fuelConsumption; }

// A brigade range of at least 1 limits an air division to the smaller of the two, so 800 with 600
// gives 600. A value below 1 sets no limit, and other kinds ignore it.
float ShownRange(const CDivision& division) {
    if (division.GetKind() == kUnitAir && division.m_brigadeRange >= 1.0f)
        return std::min(division.m_range, division.m_brigadeRange);
    return division.m_range;
}

// The brigade or attachment types the row shows, at most five, each within the icon strip.
int ReadBrigadeTypes(const CDivision& division, std::array<int, CIWDivisionSlot::kBrigadeIcons>& types) {
    // The clamp keeps the loop inside the fixed array even if the division reports more brigades
    // than the row has icons, or a negative count.
    const int count = std::clamp(division.GetBrigadeCount(), 0, CIWDivisionSlot::kBrigadeIcons);
    for (int i = 0; i < count; ++i) {
        const int type = division.GetBrigadeType(i);
        // A type outside the strip falls back to frame 0, so SetFrame never gets an index beyond
        // the picture.
        types[static_cast<size_t>(i)] = type >= 0 && type < kBrigadeFrames ? type : 0;
    }
    return count;
}

}  // namespace

// The coordinates are relative to the row, so callers subtract its position first. For a land
// division (120, 40) gives UIW_SOFTATTACK, while (120, 45) gives null because the band ends before
// 45.
const char* DivisionValueColumnKey(int kind, int x, int y) {
    if (y < kBandTop || y >= kBandBottom) return nullptr;
    switch (kind) {
        case kUnitLand: return ColumnKey(kLandColumns, x);
        case kUnitNaval: return ColumnKey(kNavalColumns, x);
        case kUnitAir: return ColumnKey(kAirColumns, x);
        default: return nullptr;
    }
}

std::string DivisionModelPicture(const CDivision& division) {
    // Out-of-range numbers are pulled to the nearest valid one so that the file name stays within
    // the known range: type 2 with model 40 gives MODEL_2_34.bmp.
    const int type = std::clamp(division.m_type, 0, kNoModelType - 1);
    const int model = std::clamp(division.m_model, 0, kModelsPerType - 1);
    const std::string generic = FormatText("MODEL_%d_%d.bmp", type, model);
    const CVQCountry* country = nullptr;
    // A division in a unit takes the pictures of the country controlling that unit; one outside a
    // unit takes its owner's.
    if (division.m_unit) {
        country = division.m_unit->GetControllingCountry();
    } else {
        country = division.GetOwner();
    }
    if (country && country->GetIndex() != 0) {
        const std::string own = "gfx\\interface\\models\\" + country->GetTag() + "_" + generic;
        // A country's own picture is used only if its file exists; otherwise the generic one
        // serves. Draw asks for this path each time, so the file check is repeated then too.
        if (FileExists(own.c_str())) return own;
    }
    return "gfx\\interface\\models\\" + generic;
}

// The row keeps the division's ID, not a pointer, and looks the division up on each use. Its kind,
// brigade types and flag are read once here, so a later change to them shows only in a new row.
// The model picture is left to Draw.
CIWDivisionSlot::CIWDivisionSlot(const CDivision& division, CInformationWindow* owner)
    : m_division(division.GetID()), m_owner(owner), m_kind(division.GetKind()) {
    m_plate = Button(m_kind == kUnitAir     ? "gfx\\interface\\plate_division_air.bmp"
                     : m_kind == kUnitNaval ? "gfx\\interface\\plate_division_naval.bmp"
                                            : "gfx\\interface\\plate_division.bmp");
    m_brigadeCount = ReadBrigadeTypes(division, m_brigadeTypes);
    for (int i = 0; i < m_brigadeCount; ++i) {
        auto& icon = m_brigadeIcons[static_cast<size_t>(i)];
        // Each icon is a sprite of its own, because each holds its own frame and position.
        icon = Picture("gfx\\interface\\auxiliary.bmp", kBrigadeFrames);
        ApplyPalette(icon.get(), "auxiliary_palette.bmp");
        if (icon) icon->SetFrame(m_brigadeTypes[static_cast<size_t>(i)]);
    }
    m_offensiveIcon = Picture("gfx\\interface\\offensive_symbol.bmp");
    m_fuelIcon = Picture("gfx\\interface\\oil_no_oil.bmp", 2);
    ApplyPalette(m_fuelIcon.get(), "oil_no_oil_palette.bmp");
    m_nuclearIcon = Picture("gfx\\interface\\res_nuke.bmp");
    if (division.m_country > 0) m_flag = Flag(division.m_country, true);
    m_lockedIcon = Picture("gfx\\interface\\icon_locked.bmp", 1, true);
    m_strengthMeter = Picture("gfx\\interface\\mor_meter.bmp", kMeterFrames);
    m_organisationMeter = Picture("gfx\\interface\\org_meter.bmp", kMeterFrames);
    m_strengthCap = Picture("gfx\\interface\\meter_cap.bmp", kMeterFrames);
    m_organisationCap = Picture("gfx\\interface\\meter_cap.bmp", kMeterFrames);
    m_star = Picture("gfx\\interface\\experience_star.bmp");
}

CIWDivisionSlot::~CIWDivisionSlot() = default;

// The result is null when the ID no longer leads to an object, or leads to one that is not a
// division. Callers must test it each time and not keep the pointer.
CDivision* CIWDivisionSlot::FindDivision() const { return dynamic_cast<CDivision*>(LookupDynamicObject(m_division)); }

int CIWDivisionSlot::HandleEvent(CVQEvent* event) {
    CDivision* division = FindDivision();
    if (!division) return kEventNotHandled;
    int answer = kEventNotHandled;
    // A division outside any unit does not react to clicks, since its plate never receives the
    // event.
    if (division->m_unit && m_plate) {
        answer = m_plate->HandleEvent(event);
        if (m_plate->WasClicked() && g_player) {
            // The division is handed over before the window is requested, so it is already set
            // when the division window opens.
            g_player->SetPendingDivision(m_division);
            g_player->ShowWindow(kDivisionWindow);
        }
    }
    // The flag animates on the tick.
    if (m_flag) m_flag->HandleEvent(event);
    // Only the plate's answer is returned; what the flag answers is dropped.
    return answer;
}

int CIWDivisionSlot::Draw(int) {
    // Everything is parked first and placed again only if this pass shows it. The roll-overs test
    // sprite positions, so a sprite left where an earlier pass put it could still answer for
    // something no longer drawn. Clearing the star count does the same for the stars.
    for (CSprite* sprite : {static_cast<CSprite*>(m_plate.get()), m_model.get(), m_offensiveIcon.get(),
                            m_fuelIcon.get(), m_nuclearIcon.get(), m_flag.get(), m_lockedIcon.get(),
                            m_strengthMeter.get(), m_organisationMeter.get(), m_strengthCap.get(),
                            m_organisationCap.get(), m_star.get()})
        Park(sprite);
    for (auto& icon : m_brigadeIcons) Park(icon.get());
    m_starsDrawn = 0;
    const CDivision* division = FindDivision();
    // This comes after the parking, so the row of a vanished division leaves nothing behind.
    if (!division || !g_backBuffer) return 0;
    const int x0 = m_x;
    const int y0 = m_y;
    Place(m_plate.get(), x0, y0);
    if (division->m_type != kNoModelType) {
        const std::string path = DivisionModelPicture(*division);
        // The picture is loaded again only when its path changes, for example after a new model or
        // a change of controlling country, not on each draw.
        if (path != m_modelPath) {
            m_modelPath = path;
            m_model = Picture(path.c_str());
        }
        Place(m_model.get(), x0 + 2, y0 + 2);
    }
    if (!InKillsWindow()) {
        // The bar takes its frame from the current value and the cap from the maximum. Both go to
        // the same spot, so the cap marks how far the bar can rise.
        auto meter = [](CSprite* sprite, CSprite* cap, float value, float maximum, int x, int y) {
            if (sprite) sprite->SetFrame(MeterFrame(value));
            Place(sprite, x, y);
            if (cap) cap->SetFrame(MeterFrame(maximum));
            Place(cap, x, y);
        };
        meter(m_strengthMeter.get(), m_strengthCap.get(), division->m_strength, division->m_maxStrength, x0 + 56, y0 + 4);
        meter(m_organisationMeter.get(), m_organisationCap.get(), division->m_organisation,
              division->GetEffectiveMaxOrganisation(), x0 + 64, y0 + 4);
        if (BaseFuelNeed(*division) > 0.0f && m_fuelIcon) {
            // Frame 1 of the icon stands for a division out of fuel, frame 0 for one that has
            // fuel.
            m_fuelIcon->SetFrame(division->m_outOfFuel ? 1 : 0);
            Place(m_fuelIcon.get(), x0 + 56, y0 + 32);
        }
    } else if (m_flag) {
        Place(m_flag.get(), x0 + 48, y0 + 4);
    }
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    const SImageRect nameClip{x0, y0, x0 + kWidth, y0 + 40};
    g_font14Bold.DrawLeft(division->GetName(), x0 + 70, y0 + 16, g_backBuffer, black, &nameClip);
    for (int i = 0; i < m_brigadeCount; ++i) {
        // Without a model picture the icons run rightwards from x 16: 16, 32 and so on. Otherwise
        // they run leftwards from the right end: 204, 188, down to 140 for the fifth.
        const bool detached = division->m_type == kNoModelType;
        Place(m_brigadeIcons[static_cast<size_t>(i)].get(), detached ? x0 + 16 + 16 * i : x0 + 204 - 16 * i,
              detached ? y0 + 16 : y0 + 4);
    }
    if (OffensiveRunning(*division)) Place(m_offensiveIcon.get(), x0 + 184, y0 + 4);
    if (division->m_locked) Place(m_lockedIcon.get(), x0 + 172, y0 + 4);
    // The lambda is generic because the three tables are arrays of different lengths.
    const auto writeValues = [&](const auto& centres) {
        for (const SValueCentre& centre : centres)
            g_font14.DrawCentred(FormatText("%.f", division->*centre.value).c_str(), x0 + centre.x, y0 + 32,
                                 g_backBuffer, black, nullptr);
    };
    if (m_kind == kUnitLand) writeValues(kLandValues);
    if (m_kind == kUnitNaval) writeValues(kNavalValues);
    if (m_kind == kUnitAir) writeValues(kAirValues);
    if (m_kind == kUnitNaval || m_kind == kUnitAir) {
        // Converting a negative or too large float to unsigned is undefined, so the range is
        // clamped first; 4.0e9 still fits in 32 bits.
        const float range = std::clamp(ShownRange(*division), 0.0f, 4.0e9f);
        g_font14.DrawCentred(FormatText("%ukm", static_cast<unsigned>(range)).c_str(), x0 + 110, y0, g_backBuffer,
                             black, nullptr);
    }
    if (m_kind == kUnitAir && division->HasNuke() && m_nuclearIcon) {
        // The icon's right edge is lined up with the model's: a model 50 wide and an icon 16 wide
        // put it at x0 + 36.
        const int right = m_model ? x0 + 2 + m_model->GetFrameWidth() : x0 + 2;
        Place(m_nuclearIcon.get(), right - m_nuclearIcon->GetFrameWidth(), y0 + 28);
    }
    // One star stands for each full 20 points, because both steps drop the fraction: 45 gives 4
    // and then 2 stars, 39 gives 3 and then 1.
    const int stars = static_cast<int>(static_cast<int>(division->m_experience / 10.0f) * 0.5f);
    // Naval and air rows write their range at the top, so their stars sit lower than those of a
    // land row.
    m_starY = y0 + (m_kind == kUnitLand ? 2 : 8);
    for (int i = 0; i < stars && m_star; ++i) Place(m_star.get(), x0 + 82 + 10 * i, m_starY);
    // One sprite serves all the stars, so its own position cannot tell where the whole run lies.
    // The count and m_starY are kept for GetRollOverText to work out the area.
    m_starsDrawn = m_star ? std::max(stars, 0) : 0;
    return 0;
}

// The text is stored in the row so that the returned pointer outlives the call. It holds only
// until the next Answer, so a caller that needs it longer must copy it.
const char* CIWDivisionSlot::Answer(std::string text) {
    m_text = std::move(text);
    return m_text.c_str();
}

// The tests run from single icons to the value columns, the stars and finally the whole row; the
// first hit answers. They depend on the positions the last Draw left. Null means there is nothing
// to say at this point.
const char* CIWDivisionSlot::GetRollOverText(int x, int y) {
    CDivision* division = FindDivision();
    if (!division) return nullptr;
    if (Over(m_fuelIcon.get(), x, y)) {
        if (division->m_outOfFuel) return g_text.Lookup("OIL_OUT");
        return Answer(FormatText(g_text.Lookup("OIL_USAGE"), division->GetDailyFuelNeed(), BaseFuelNeed(*division)));
    }
    if (division->m_locked && Over(m_lockedIcon.get(), x, y)) return g_text.Lookup("UNITISLOCKED");
    for (int i = 0; i < m_brigadeCount; ++i)
        if (Over(m_brigadeIcons[static_cast<size_t>(i)].get(), x, y))
            return Answer(TextOrEmpty(GetBrigadeTypeShortDescription(m_brigadeTypes[static_cast<size_t>(i)])));
    if (Over(m_offensiveIcon.get(), x, y)) {
        // The remaining time is shown in whole days, rounded down: 47 hours give 1. An end already
        // past gives 0, not a negative number.
        const int hours = division->m_offensiveUntil.GetTotalHours() - GetCurrentDate().GetTotalHours();
        return Answer(FormatText(g_text.Lookup("DIW_OFFENSIVE"), std::max(hours, 0) / 24));
    }
    if (Over(m_model.get(), x, y)) {
        const CVQCountry* owner = division->GetOwner();
        // Without an owner the model name is empty and only the type stands before the brackets.
        const std::string model = owner ? owner->GetDivisionModelName(division->m_type, division->m_model) : "";
        return Answer(FormatText("%s (%s)", TextOrEmpty(GetDivisionTypeName(division->m_type)), model));
    }
    if (Over(m_strengthMeter.get(), x, y)) {
        // The maximum is written only when it differs from 100: strength 80 reads "80" with a
        // maximum of 100, but "80/90" with 90.
        const std::string maximum =
            division->m_maxStrength != 100.0f ? FormatText("/%.0f", division->m_maxStrength) : std::string();
        return Answer(FormatText("%s : %.0f%s", g_text.Lookup("UIW_STRENGTH"), division->m_strength, maximum));
    }
    if (Over(m_organisationMeter.get(), x, y)) {
        const float maximum = division->GetEffectiveMaxOrganisation();
        // A division at full organisation shows no regain. Otherwise the hourly figure is scaled
        // to a day, so 0.05 reads +1.20.
        const float regain = division->m_organisation >= maximum ? 0.0f : 24.0f * division->ConsumeHourlySupplies(false);
        return Answer(FormatText("%s : %.0f/%.0f\n%s: %+.2f", g_text.Lookup("UIW_ORG"), division->m_organisation,
                                 maximum, g_text.Lookup("ORG_REGAIN_IRO"), regain));
    }
    if (const char* key = DivisionValueColumnKey(m_kind, x - m_x, y - m_y)) return g_text.Lookup(key);
    // The area runs from the first star's left edge to the last one's right edge, gaps included.
    // Three stars 9 pixels wide cover x 82 to 110. The count must be tested, since the formula has
    // no meaning for zero stars.
    if (m_star && m_starsDrawn > 0 && y >= m_starY && y < m_starY + m_star->GetFrameHeight() && x >= m_x + 82 &&
        x < m_x + 82 + 10 * (m_starsDrawn - 1) + m_star->GetFrameWidth())
        return Answer(FormatText("%s %d", g_text.Lookup("UIW_EXPERIENCE_VALUE"), static_cast<int>(division->m_experience)));
    // This comes last because it covers the whole row and would otherwise hide the more specific
    // answers. A unit without a province gives an empty place name.
    if (g_player && g_player->m_activeWindowNumber == kDeploymentWindow && division->m_unit) {
        const CProvince* province = division->m_unit->GetProvince();
        return Answer(FormatText(g_text.Lookup("LOCATED_IN"), division->GetName(), division->m_unit->GetName(),
                                 province ? province->GetName() : ""));
    }
    return nullptr;
}

// Gives the longer descriptions for the same spots, again from the positions of the last Draw. The
// lock, the offensive symbol and the stars have none, so a point over them alone gives null.
const char* CIWDivisionSlot::GetDisabledRollOverText(int x, int y) {
    const CDivision* division = FindDivision();
    if (!division) return nullptr;
    if (Over(m_fuelIcon.get(), x, y)) return g_text.Lookup("OIL_USE_EXPLAIN");
    for (int i = 0; i < m_brigadeCount; ++i)
        if (Over(m_brigadeIcons[static_cast<size_t>(i)].get(), x, y))
            return Answer(TextOrEmpty(GetBrigadeTypeDescription(m_brigadeTypes[static_cast<size_t>(i)])));
    if (Over(m_model.get(), x, y)) return Answer(TextOrEmpty(GetDivisionTypeDescription(division->m_type)));
    if (Over(m_strengthMeter.get(), x, y)) return g_text.Lookup("UIW_STRENGTH_DESC");
    if (Over(m_organisationMeter.get(), x, y)) return g_text.Lookup("UIW_ORG_DESC");
    // The description's key is the column's key with a suffix: UIW_AIRATTACK becomes
    // UIW_AIRATTACK_DESC. Answer copies the text, so the result does not depend on the temporary
    // key string.
    if (const char* key = DivisionValueColumnKey(m_kind, x - m_x, y - m_y))
        return Answer(g_text.Lookup((std::string(key) + "_DESC").c_str()));
    return nullptr;
}
