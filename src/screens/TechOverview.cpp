// The overview of what research has given the player's country: missions, production and
// intelligence modifiers, positioning, the best models per unit type, military modifiers and
// combat event chances, in three columns read afresh at every draw.
#include "screens/TechRows.h"

#include "combat/CombatSides.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "shell/Player.h"

#include <string>

namespace {

// The y at which each column's pen starts. With the steps used in Draw the pens end at 755, 740
// and 750, so an added row lengthens its column by 11 or 12 pixels.
constexpr int kTop = 170;
constexpr int kSectionGap = 2;
// The font's colour codes: the section sign and a colour number.
constexpr const char* kGreenCode = "\xA7" "060";
// A light red, (255, 128, 128) (the red digit 8 is capped at 255): on the overview's field,
// (52, 58, 66), no pure red stands out by the least contrast ((224, 0, 0) by 2.3, (255, 0, 0) by 2.9).
constexpr const char* kRedCode = "\xA7" "448";
// The rows stand 11 and 12 pixels apart: the 14-pixel face's tails would reach into the next
// row's capitals, so the rows take the same letters at the rows' height.
constexpr const char* kRowFaceFile = "eurostilecond11.bmp";
constexpr int kRowFaceHeight = 11;

}  // namespace

// Returns one face shared by all callers and reloads it only when the path changes, as it does
// when the language's font folder changes. If the face has no glyph table after loading, the 14
// pixel font stands in, so callers get a font either way.
CFont* TechRowFont() {
    static CFont face;
    static std::string tried;  // a missing face is reported once, not at every draw
    const std::string path = FontFolder(g_language) + kRowFaceFile;
    if (path != tried) {
        // Noted before the load, so a failed load is not tried again until the path differs.
        tried = path;
        face.Unload();
        face.Load(path.c_str(), kRowFaceHeight);
    }
    return face.HasGlyphTable() ? &face : TechFont14();
}

namespace {

// How a keyed row prints its figure.
enum class EShow { kTimes100, kPlus100, kUnscaled, kRadar, kYesNo };

// A row names a country field by member pointer, so a new figure needs only a table line; the
// pointer is applied to the player's country at draw time.
struct SValueRow {
    const char* key;
    float CVQCountry::*value;
    EShow show;
};
struct SFlagRow {
    const char* key;
    bool CVQCountry::*flag;
};

constexpr SValueRow kProductionRows[] = {
    {"TOVV_TCMOD", &CVQCountry::tc_mod, EShow::kTimes100},
    {"TOVV_TCOMOD", &CVQCountry::tc_occupied_mod, EShow::kTimes100},
    {"TOVV_TSE", &CVQCountry::supply_dist_mod, EShow::kTimes100},
    {"TOVV_REPAIR", &CVQCountry::repair_mod, EShow::kTimes100},
    {"TOVV_ETOCOAL", &CVQCountry::energy_to_oil, EShow::kTimes100},
    {"TOVV_PRODEFF", &CVQCountry::industrial_modifier, EShow::kTimes100},
    {"TOVV_GEARLIMIT", &CVQCountry::gearing_limit, EShow::kTimes100},
    {"TOVV_GEAREFF", &CVQCountry::gearing_efficiency, EShow::kTimes100},
    {"TOVV_SPRODEFF", &CVQCountry::supply_modifier, EShow::kPlus100},
    {"TOVV_MANPOWER", &CVQCountry::relative_manpower, EShow::kTimes100}};
constexpr SValueRow kIntelligenceRows[] = {
    {"TOVV_FRINT", &CVQCountry::intelligence, EShow::kUnscaled},
    {"TOVV_ENINT", &CVQCountry::enemy_intelligence, EShow::kUnscaled},
    {"TOVV_RADAR", &CVQCountry::radar_eff, EShow::kRadar},
    {"TOVV_RESMOD", &CVQCountry::research_mod, EShow::kTimes100}};
constexpr SFlagRow kAbilityRows[] = {{"TOVV_DIGIN", &CVQCountry::allow_dig_in},
                                     {"TOVV_MISNUKE", &CVQCountry::missile_carrier}};
constexpr SValueRow kMilitaryRows[] = {
    {"TOVV_AAEFF", &CVQCountry::AA_efficiency, EShow::kTimes100},
    {"TOVV_ATTR", &CVQCountry::attrition_mod, EShow::kTimes100},
    {"TOVV_HQESE", &CVQCountry::hq_supply_eff, EShow::kTimes100},
    {"TOVV_GDEF", &CVQCountry::ground_def_eff, EShow::kTimes100},
    {"TOVV_CDEF", &CVQCountry::convoy_def_eff, EShow::kTimes100},
    {"TOVV_LFEF", &CVQCountry::land_fort_eff, EShow::kTimes100},
    {"TOVV_CFEF", &CVQCountry::coast_fort_eff, EShow::kTimes100}};
// The chances of combat event kinds 0..6 in kind order.
constexpr float CVQCountry::*kCombatEventChances[7] = {
    &CVQCountry::ambush, &CVQCountry::assault,      &CVQCountry::breakthrough,       &CVQCountry::counterattack,
    &CVQCountry::delay,  &CVQCountry::encirclement, &CVQCountry::tactical_withdrawal};

// Turns a stored figure into a percentage by the row's convention: 0.25 gives 25 with kTimes100,
// 10 gives 110 with kPlus100 and 10 with kUnscaled, and 1.5 gives 50 with kRadar, which shows only
// the part above 1. Other values of show take the kTimes100 form.
std::string ShowValue(float value, EShow show) {
    switch (show) {
        case EShow::kPlus100: return FormatText("%.0f\\%%", static_cast<double>(value) + 100.0);
        case EShow::kUnscaled: return FormatText("%.0f\\%%", static_cast<double>(value));
        case EShow::kRadar: return PercentText(value - 1.0f);
        default: return PercentText(value);
    }
}

// One column: its x, the value's right edge and colour, and the pen.
class CColumn {
public:
    CColumn(int x, int offset, uint32_t valueColour) : m_x(x), m_offset(offset), m_colour(valueColour) {}
    void Header(const char* key, int step) {
        TechFont14Bold()->DrawLeft(g_text.Lookup(key), m_x, m_y, g_backBuffer, CVideo::MapColour(255, 189, 0), nullptr);
        m_y += step;
    }
    // Label and value share one line: the label starts at m_x and the value ends at m_x +
    // m_offset, so the left column's values end at 366 + 150 = 516. No clip is passed, so a long
    // label can run into its value.
    void Row(const char* label, const std::string& value, int step) {
        TechRowFont()->DrawLeft(label, m_x, m_y, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
        TechRowFont()->DrawRightAligned(value.c_str(), m_x + m_offset, m_y, g_backBuffer, m_colour, nullptr);
        m_y += step;
    }
    void EndSection() { m_y += kSectionGap; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    // Takes any array whose rows have key, value and show. The ability rows hold a bool flag
    // instead and are printed by their own loop in Draw.
    template <class Rows>
    void KeyedRows(const CVQCountry& country, const Rows& rows, int step) {
        for (const auto& row : rows) Row(g_text.Lookup(row.key), ShowValue(country.*row.value, row.show), step);
    }

private:
    int m_x;
    int m_offset;
    uint32_t m_colour;
    int m_y = kTop;
};

// The colour code at the front of the text colours the name or the dashes. Callers work out the
// name before the call, even for a type that is not allowed, where it is then dropped.
std::string BestModelText(bool allowed, const std::string& name) {
    return allowed ? kGreenCode + name : std::string(kRedCode) + "---";
}

}  // namespace

CTechOverview::CTechOverview() = default;

// Types 27 and 29 show the positioning figures of 26 and 28; the other types show their own. Only
// the figures are redirected: row 27 keeps its own name.
int CTechOverview::PositioningSource(int type) { return type == 27 ? 26 : type == 29 ? 28 : type; }

int CTechOverview::Draw(int) {
    const CVQCountry* country = g_player;
    // With no player there is nothing to read, so nothing is drawn.
    if (!country) return 0;
    const uint32_t white = CVideo::MapColour(255, 255, 255), lightBlue = CVideo::MapColour(208, 232, 248);
    const std::string none = g_text.Lookup("NOTECH");
    const std::string yes = g_text.Lookup("YESTECH");

    // The columns are locals, so their pens start again at kTop at every draw and the order of the
    // calls below is the order on the screen.
    CColumn left(366, 150, white);
    left.Header("TOVV_MISSIONS", 14);
    // Missions count from 1, so entry 0 of the arrays is not shown. An allowed mission prints its
    // efficiency in green, any other the NOTECH text in the column's white.
    for (int mission = 1; mission <= 31; ++mission)
        left.Row(GetMissionName(mission).c_str(),
                 country->allowedMissions[mission] ? kGreenCode + PercentText(country->mission_efficiency[mission]) : none,
                 12);
    left.EndSection();
    // Changes the colour for the rest of this column only; the mission rows above are already
    // drawn in white.
    left.SetColour(lightBlue);
    left.Header("TOVV_PROD", 13);
    left.KeyedRows(*country, kProductionRows, 12);
    left.EndSection();
    left.Header("TOVV_INTEL", 14);
    left.KeyedRows(*country, kIntelligenceRows, 12);

    CColumn middle(534, 180, lightBlue);
    middle.Header("TOVV_POSITIONING", 14);
    for (int type = 21; type <= 30; ++type) {
        const int source = PositioningSource(type);
        // A type without a name still gets a row with an empty label, so the rows below keep their
        // places.
        middle.Row(GetDivisionTypeName(type) ? GetDivisionTypeName(type) : "",
                   FormatText("%.0f <> %.0f", static_cast<double>(country->min_positioning[source]) * 100.0,
                              static_cast<double>(country->max_positioning[source]) * 100.0),
                   12);
    }
    middle.EndSection();
    middle.Header("TOVV_UNITSB", 14);
    // Brigade types are listed from 1, while the division types in the right column start at 0.
    for (int type = 1; type <= 35; ++type)
        middle.Row(GetBrigadeTypeShortName(type) ? GetBrigadeTypeShortName(type) : "",
                   BestModelText(country->allowed_brigades[type],
                                 country->GetBrigadeModelName(type, country->GetBestBrigadeModel(type))),
                   12);

    CColumn right(736, 190, lightBlue);
    right.Header("TOVV_UNITS", 14);
    // These 31 rows step by 11 pixels instead of 12, which saves 31 pixels of height in the
    // fullest column.
    for (int type = 0; type <= 30; ++type)
        right.Row(GetDivisionTypeShortName(type) ? GetDivisionTypeShortName(type) : "",
                  BestModelText(country->allowed_divisions[type],
                                country->GetDivisionModelName(type, country->GetBestDivisionModel(type))),
                  11);
    right.EndSection();
    right.Header("TOVV_MISCMIL", 12);
    for (const SFlagRow& row : kAbilityRows) right.Row(g_text.Lookup(row.key), country->*row.flag ? yes : none, 11);
    right.KeyedRows(*country, kMilitaryRows, 11);
    right.EndSection();
    right.Header("TOVV_COMEVE", 14);
    // The kind picks both the name and the chance, so kCombatEventChances must stay in the order
    // CombatEventName uses. The headquarters chance has no kind and is added after the loop.
    for (int kind = 0; kind < 7; ++kind)
        right.Row(g_text.Lookup(CombatEventName(kind)), PercentText(country->*kCombatEventChances[kind]), 12);
    right.Row(g_text.Lookup("TOVV_HQCOMCHA"), PercentText(country->sce_frequency), 12);
    return 0;
}
