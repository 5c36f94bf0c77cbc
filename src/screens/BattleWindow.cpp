// The battle and bombardment windows and their division rows. Nothing here keeps a battle or a
// division by pointer: each use finds it again by identity, so a battle that ended or a ship
// that sank simply stops showing.
#include "screens/BattleWindow.h"

#include "combat/Combat.h"
#include "combat/CombatSides.h"
#include "combat/NavalCombat.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/sound/PatternList.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/StatusBar.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "screens/DivisionSlot.h"
#include "screens/ProvinceListSlot.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>

using namespace unit_window;

namespace {

// Values of a division's m_type. The two carrier types pass the filter for strikes on ports and
// air bases; a transport is shown as unable to fire.
constexpr int kTypeCarrier = 26;
constexpr int kTypeEscortCarrier = 27;
constexpr int kTypeTransport = 30;
// Number of frames in the brigade strip and, with it, the first m_brigadeType that has no frame.
constexpr int kBrigadeFrames = 51;
constexpr int kFireStatusFrames = 4;
constexpr int kShieldFrames = 4;
// Negative on purpose: Draw skips a modifier picture whose x is below 0.
constexpr int kOffScreen = -100;
constexpr float kMinFiringOrganisation = 0.5f;
// Lets a ship standing exactly at the battle's distance count as in range although the comparison
// is strict: at 0.3 and 0.3 the test becomes 0.3001 > 0.3. It also absorbs small rounding
// differences.
constexpr float kRangeSlack = 0.0001f;

// Indexed by modifier kind, so the order of the rows is part of the data: moving one gives its
// kind another's texts and picture. The first key names the modifier in a division's roll-over;
// the picture and the last key serve the battle window. Kinds with null for both appear in the
// division's roll-over alone.
constexpr SBattleModifierKind kModifierKinds[kBattleModifierKinds] = {
    {"BM_AMPH_PENALTY", "gfx\\interface\\amph_penalty.bmp", "CRB_AMPH"},
    {"BM_BASE_PROXIMITY", "gfx\\interface\\base_proximity.bmp", "CRB_BASE"},
    {"BM_BLIZZARD", "gfx\\interface\\Blizzard.bmp", "CRB_BLI"},
    {"BM_CARRIER_DOCTRINE", "gfx\\interface\\Carrier_doctrine.bmp", "CRB_CARR"},
    {"BM_DISSENT", "gfx\\interface\\dissent.bmp", "CRB_DISSENT"},
    {"BM_DIVISION_PENALTY", "gfx\\interface\\division_penalty.bmp", "CRB_DIVPEN"},
    {"BM_DUGIN_MODIFIER", "gfx\\interface\\dugin_modifier.bmp", "CRB_DUG"},
    {"BM_ENCIRCLEMENT_PENALTY", "gfx\\interface\\encirclement_penalty.bmp", "CRB_ENCIRCLE"},
    {"BM_ENVELOPMENT_PENALTY", "gfx\\interface\\envelopment_penalty.bmp", "CRB_ENVELOP"},
    {"BM_FOREST", "gfx\\interface\\forest.bmp", "CRB_FOREST"},
    {"BM_FORT_MODIFIER", "gfx\\interface\\fort_modifier.bmp", "CRB_FORT"},
    {"BM_FROZEN", "gfx\\interface\\frozen.bmp", "CRB_FROZEN"},
    {"BM_HQ_NEARBY", "gfx\\interface\\HQ_nearby.bmp", "CRB_HQ"},
    {"BM_JUNGLE", "gfx\\interface\\jungle.bmp", "CRB_JUNGLE"},
    {"BM_LEADER_BONUS", "gfx\\interface\\Leader_bonus.bmp", "CRB_LEADER"},
    {"BM_MARSH", "gfx\\interface\\marsh.bmp", "CRB_MARSH"},
    {"BM_MOUNTAIN", "gfx\\interface\\mountain.bmp", "CRB_MOUNTAIN"},
    {"BM_HILLS", "gfx\\interface\\hills_modifier.bmp", "CRB_HILLS"},
    {"BM_MUDDY", "gfx\\interface\\muddy.bmp", "CRB_MUDDY"},
    {"BM_NIGHT_MODIFIER", "gfx\\interface\\night_modifier.bmp", "CRB_NIGHT"},
    {"BM_PARATROOP_PENALTY", "gfx\\interface\\paratroop_penalty.bmp", "CRB_PARATROOP"},
    {"BM_RAIN", "gfx\\interface\\rain.bmp", "CRB_RAIN"},
    {"BM_RIVER_PENALTY", "gfx\\interface\\river_penalty.bmp", "CRB_RIVER"},
    {"BM_SNOW", "gfx\\interface\\snow.bmp", "CRB_SNOW"},
    {"BM_STORM_MODIFIER", "gfx\\interface\\storm_modifier.bmp", "CRB_STORM"},
    {"BM_URBAN", "gfx\\interface\\urban.bmp", "CRB_URBAN"},
    {"BM_SHORE_BOMBARD", "gfx\\interface\\shore_bombard.bmp", "CRB_SHORE"},
    {"BM_PLAINS", nullptr, nullptr},
    {"BM_NIGHT_FLYER", "gfx\\interface\\night_flyer.bmp", "CRB_NIGHTF"},
    {"BM_OFFENSIVE_DOCTRINE", "gfx\\interface\\offensive_doctrine.bmp", "CRB_OFFDOC"},
    {"BM_DEFENSIVE_DOCTRINE", "gfx\\interface\\defensive_doctrine.bmp", "CRB_DEFDOC"},
    {"BM_SUPERIOR_TACTITIAN", "gfx\\interface\\superior_tactitian.bmp", "CRB_SUPTAC"},
    {"BM_STACKING_PENALTY", "gfx\\interface\\stacking_penalty.bmp", "CRB_STAPEN"},
    {"BM_DIFFICULTY", "gfx\\interface\\difficulty.bmp", "CRB_DIFFIC"},
    {"BM_LACK_OF_SUPPLIES", "gfx\\interface\\lack_of_supplies.bmp", "CRB_LACKOF"},
    {"BM_DESERT", "gfx\\interface\\desert.bmp", "CRB_DESERT"},
    {"BM_WEATHER_EQ", "gfx\\interface\\weather_eq.bmp", "CRB_WEATEQ"},
    {"BM_MINISTER_MODS", "gfx\\interface\\cos_defence.bmp", "CRB_MINMOD"},
    {"BM_PANZER_LEADER", "gfx\\interface\\panzer_leader.bmp", "CRB_PNZLDR"},
    {"BM_COMMANDO", "gfx\\interface\\commando.bmp", "CRB_COMAND"},
    {"BM_SEAWOLF", "gfx\\interface\\seawolf.bmp", "CRB_SEAWOL"},
    {"BM_MULTIPLE", "gfx\\interface\\multiple.bmp", "CRB_MULTIP"},
    {"BM_SURPRISE", "gfx\\interface\\surprise_penalty.bmp", "CRB_SURPNL"},
    {"BM_RADAR_STATION", "gfx\\interface\\radar_station.bmp", "CRB_RDRSTN"},
    {"BM_COMBINED_ARMS", "gfx\\interface\\combined_arms.bmp", "CRB_COMARM"},
    {"BM_BETTER_COMBINED_ARMS", "gfx\\interface\\better_combined_arms.bmp", "CRB_BCOMAR"},
    {"BM_EXPERIENCE", "gfx\\interface\\experience.bmp", "CRB_EXPERI"},
    {"BM_INTERCEPT", "gfx\\interface\\intercept.bmp", "CRB_INTERC"},
    {"BM_MISSION_EFFICIENCY", "gfx\\interface\\mission_efficiency.bmp", "CRB_MISEFF"},
    {"BM_ESE", nullptr, nullptr},
    {"BM_AIRCOMBAT", "gfx\\interface\\aircombat.bmp", "CRB_AIRCOMBAT"},
    {"BM_INTEL_ADVANTAGE", nullptr, nullptr},
    {"BM_FLEET_DESTROYER", nullptr, nullptr},
    {"BM_TANK_BUSTER", nullptr, nullptr},
    {"BM_CARPET_BOMBER", nullptr, nullptr},
};

// Indexed by the battle's m_combatEvent, 0 to 6, in step with kEventKeys below; an entry added to
// one needs its partner in the other.
constexpr const char* kEventPictures[7] = {
    "gfx\\interface\\ill_battle_event_ambush.bmp",        "gfx\\interface\\ill_battle_event_assault.bmp",
    "gfx\\interface\\ill_battle_event_breakthrough.bmp",  "gfx\\interface\\ill_battle_event_counterattack.bmp",
    "gfx\\interface\\ill_battle_event_delay.bmp",         "gfx\\interface\\ill_battle_event_encirclement.bmp",
    "gfx\\interface\\ill_battle_event_withdrawal.bmp",
};
// Texts for the mouse over the event strip; the name drawn on the strip comes from
// CombatEventName.
constexpr const char* kEventKeys[7] = {"CED_AMBUSH", "CED_ASSAULT",      "CED_BREAKTHROUGH",       "CED_COUNTERATTACK",
                                       "CED_DELAY",  "CED_ENCIRCLEMENT", "CED_TACTICAL_WITHDRAWAL"};

// Both windows and their rows write their roll-over into this one text.
std::string g_battleRollOver;

// Cuts the text to the limit and returns a pointer into the shared string. The next answer from a
// window or a row overwrites it, so a caller that needs the text longer must copy it.
const char* BattleAnswer(std::string text) {
    g_battleRollOver = std::move(text);
    if (g_battleRollOver.size() > kBattleRollOverLimit) g_battleRollOver.resize(kBattleRollOverLimit);
    return g_battleRollOver.c_str();
}

// Concerns the attacker alone: the defenders of a port or air base strike are listed in full.
// BattleListDivisions and ExpectedRows both ask here, which keeps their filters alike.
bool KeepsOnlyCarriers(const CVQCombat& battle, const CVQCombatant& side) {
    return side.IsAttacker() && (battle.GetType() == kBattlePortStrike || battle.GetType() == kBattleAirBaseStrike);
}

// Visits the divisions of each unit on the side, passing over list nodes marked as removed, nodes
// without a unit and empty division places. The visitor must not change the unit list or a unit's
// divisions, since the walk goes on from the same node and container.
template <class F>
void ForEachSideDivision(const CVQCombatant& side, F&& visit) {
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        for (const auto& division : node->value->m_divisions)
            if (division) visit(*division);
    }
}

// Null for a division without a unit; callers also test for a country that is not found.
CVQCountry* CountryOfDivision(const CDivision& division) {
    return division.m_unit ? GetCountry(division.m_unit->m_owner) : nullptr;
}

// The cast gives null when the identity belongs to an object that is not a division.
CDivision* FindDivisionById(const CVQID& id) { return dynamic_cast<CDivision*>(LookupDynamicObject(id)); }

// Doubles as the test for a naval battle: null for the other battle types. Callers use the result
// both as the condition and as the access to distance and sides.
const CVQNavalCombat* AsNaval(const CVQCombat& battle) {
    return battle.GetType() == kBattleNaval ? dynamic_cast<const CVQNavalCombat*>(&battle) : nullptr;
}

bool IsShipInNavalBattle(const CDivision& division, const CVQCombat& battle) {
    return AsNaval(battle) && division.GetKind() == kUnitNaval;
}

bool InFiringRange(const CDivision& ship, const CVQNavalCombat& battle) {
    return ship.m_distance + kRangeSlack > battle.m_distance;
}

// Two separate reasons: organisation below 0.5, or being a transport whatever its organisation.
// GetRollOverText of the row makes the same tests itself to pick the matching explanation, so a
// new reason has to be added in both.
bool MayNotFire(const CDivision& ship) {
    return ship.m_organisation < kMinFiringOrganisation || ship.m_type == kTypeTransport;
}

// Null when the picture cannot be had; LoadShield puts an empty sprite in its place.
std::unique_ptr<CSprite> Shield(int country) {
    std::unique_ptr<CSprite> shield = Picture(CVQCountry::GetShieldBitmapName(country).c_str(), kShieldFrames);
    if (!shield) return nullptr;
    shield->SetFrame(0);
    shield->SetSizeShift(0);
    ApplyPalette(shield.get(), "shield palette.bmp");
    return shield;
}

}  // namespace

// Null outside the table, so a division's modifier list may hold a kind unknown here; the
// roll-over then prints it without a name.
const SBattleModifierKind* BattleModifierKind(int kind) {
    return kind >= 0 && kind < kBattleModifierKinds ? &kModifierKinds[kind] : nullptr;
}

// Built once, at the first call. It holds 49 of the 55 kinds, and the order decides which pictures
// stand nearest the centre. Left out are 27, 49 and 51 to 54, which are exactly the kinds without
// a picture in the table. A new kind with a picture has to be added here too or the window will
// not show it.
const std::vector<int>& BattleModifierRowOrder() {
    static const std::vector<int> order = [] {
        std::vector<int> kinds;
        for (int kind = 0; kind <= 40; ++kind)
            if (kind != 27) kinds.push_back(kind);
        for (int kind : {50, 46, 47, 48, 41, 42, 43, 44, 45}) kinds.push_back(kind);
        return kinds;
    }();
    return order;
}

// Fans the pictures out from the centre, even indices to the right and odd ones to the left: 0
// stands at 128, 1 at 104, 2 at 152, 3 at 80. An index beyond the limit gets the place off the
// screen, where Draw passes it over.
CPoint BattleModifierPosition(int index) {
    if (index < 0 || index >= CBattleWindow::kMaxShownModifiers) return CPoint(kOffScreen, kOffScreen);
    const int x = index % 2 == 0 ? 128 + 24 * (index / 2) : 128 - 24 * ((index + 1) / 2);
    return CPoint(x, 280);
}

const char* CombatEventPicture(int kind) { return kind >= 0 && kind < 7 ? kEventPictures[kind] : nullptr; }

// The default covers the remaining types, so a type without a case of its own shows the bombing
// picture.
const char* BattleIllustration(int type) {
    switch (type) {
        case kBattleLand: return "gfx\\interface\\ill_battle_land.bmp";
        case kBattleNaval: return "gfx\\interface\\ill_battle_naval.bmp";
        case kBattleAir: return "gfx\\interface\\ill_battle_air.bmp";
        case kBattleArtillery: return "gfx\\interface\\ill_battle_artillery.bmp";
        default: return "gfx\\interface\\ill_battle_bombing.bmp";
    }
}

// Sorts by insertion, largest ship class first. Classes 2, 3, 2 arriving in that order end as 3,
// first 2, second 2. The pointers are meant for immediate use: FillDivisionList turns each into a
// row that remembers the identity.
std::vector<CDivision*> BattleListDivisions(const CVQCombat& battle, const CVQCombatant& side) {
    const bool carriersOnly = KeepsOnlyCarriers(battle, side);
    std::vector<CDivision*> kept;
    ForEachSideDivision(side, [&](CDivision& division) {
        if (carriersOnly && division.m_type != kTypeCarrier && division.m_type != kTypeEscortCarrier) return;
        // Before the first smaller class: equal classes keep the order they came in.
        const int size = division.GetShipSizeClass();
        auto at = std::find_if(kept.begin(), kept.end(), [size](const CDivision* d) { return d->GetShipSizeClass() < size; });
        kept.insert(at, &division);
    });
    return kept;
}

// ---- The progress bar

CVQProgressBar::CVQProgressBar(int width, int height) : CSprite(width, height, 16) {}

// Takes the size of the loaded progress picture, halved once for each step of its size shift and
// at least 1: a width of 128 with a shift of 1 gives 64. Null while that picture is not loaded,
// which is why OpenBattle tries again.
std::unique_ptr<CVQProgressBar> CVQProgressBar::Make() {
    if (!g_battleProgressA || !g_battleProgressA->GetImage()) return nullptr;
    const int shift = g_battleProgressA->GetSizeShift();
    return std::make_unique<CVQProgressBar>(std::max(1, g_battleProgressA->GetFrameWidth() >> shift),
                                            std::max(1, g_battleProgressA->GetFrameHeight() >> shift));
}

// ---- A division row

CIWBattleSlot::CIWBattleSlot(const CDivision& division, const CVQCombat& battle)
    : m_division(division.GetID()), m_battle(battle.GetID()) {
    // Model and brigade pictures are chosen here and not in Draw, so a row keeps them until the
    // list is filled anew.
    m_picture = Picture(DivisionModelPicture(division).c_str());
    // SetFrame gets the type as the frame number, so a type outside 0 to 50 goes without a
    // picture. Type 0 does get one, but Draw does not show it.
    if (division.m_brigadeType >= 0 && division.m_brigadeType < kBrigadeFrames) {
        m_brigade = Picture("gfx\\interface\\auxiliary.bmp", kBrigadeFrames);
        if (m_brigade) {
            m_brigade->SetFrame(division.m_brigadeType);
            ApplyPalette(m_brigade.get(), "auxiliary_palette.bmp");
        }
    }
    m_fireStatus = Picture("gfx\\interface\\icon_naval_firestatus.bmp", kFireStatusFrames, true);
    m_plate = Button("gfx\\interface\\plate_division_small.bmp");
    // Draw uses frame 2 for an engaged division and frame 3 for one that is not.
    if (m_plate) m_plate->SetFrameCount(4);
    m_strengthMeter = Picture("gfx\\interface\\mor_meter.bmp", kMeterFrames);
    m_organisationMeter = Picture("gfx\\interface\\org_meter.bmp", kMeterFrames);
    // The pictures stay out of view until the first Draw gives them places.
    ParkAll();
}

CIWBattleSlot::~CIWBattleSlot() = default;

CDivision* CIWBattleSlot::FindDivision() const { return FindDivisionById(m_division); }
CVQCombat* CIWBattleSlot::FindBattle() const { return CVQCombat::Find(m_battle); }

// Draw starts with this, so a row whose division or battle is gone leaves no picture behind and a
// picture not placed this time disappears. The cast gives the list one element type.
void CIWBattleSlot::ParkAll() {
    for (CSprite* sprite : {m_picture.get(), m_brigade.get(), m_fireStatus.get(), static_cast<CSprite*>(m_plate.get()),
                            m_strengthMeter.get(), m_organisationMeter.get()})
        Park(sprite);
}

// Outside naval battles, and for a division that is not naval, the answer is true. In a naval
// battle a ship counts as engaged once either side's detection holds its identity. The const_cast
// is there because GetNavalSide is called on a non-const battle; the sides are asked only for
// IsDetected.
bool CIWBattleSlot::IsEngaged(const CDivision& division, const CVQCombat& battle) const {
    const CVQNavalCombat* naval = AsNaval(battle);
    if (!naval || division.GetKind() != kUnitNaval) return true;
    auto& sides = const_cast<CVQNavalCombat&>(*naval);
    return sides.GetNavalSide(true).IsDetected(division.GetID()) || sides.GetNavalSide(false).IsDetected(division.GetID());
}

int CIWBattleSlot::FireStatusFrame(const CDivision& ship, const CVQCombat& battle) {
    const CVQNavalCombat* naval = AsNaval(battle);
    if (!naval || !InFiringRange(ship, *naval)) return 0;
    const CDivision* target = FindDivisionById(ship.m_target);
    if (!target || MayNotFire(ship)) return 3;
    const CVQCountry* own = CountryOfDivision(ship);
    const CVQCountry* theirs = CountryOfDivision(*target);
    // A country that cannot be found counts as an enemy, so frame 2 needs both countries and no
    // war between them.
    if (!own || !theirs || theirs->IsAtWarWith(own->GetIndex())) return 1;
    return 2;
}

int CIWBattleSlot::Draw(int) {
    ParkAll();
    const CDivision* division = FindDivision();
    const CVQCombat* battle = FindBattle();
    // Everything is parked by now, so a row that has lost its division or battle is simply blank
    // until the window refills the list.
    if (!division || !battle) return 0;
    const int x = m_x;
    const int y = m_y;
    if (m_plate) m_plate->SetFrame(IsEngaged(*division, *battle) ? 2 : 3);
    Place(m_plate.get(), x, y);
    Place(m_picture.get(), x + 2, y + 2);
    if (m_strengthMeter) m_strengthMeter->SetFrame(MeterFrame(division->m_strength));
    Place(m_strengthMeter.get(), x + 56, y + 4);
    if (m_organisationMeter) m_organisationMeter->SetFrame(MeterFrame(division->m_organisation));
    Place(m_organisationMeter.get(), x + 64, y + 4);
    // The fire status takes the corner where other divisions show their brigade, so a ship in a
    // naval battle shows no brigade.
    if (IsShipInNavalBattle(*division, *battle)) {
        if (m_fireStatus) m_fireStatus->SetFrame(FireStatusFrame(*division, *battle));
        Place(m_fireStatus.get(), x + 60, y + 32);
    } else if (division->m_brigadeType != 0) {
        Place(m_brigade.get(), x + 56, y + 32);
    }
    return 0;
}

// Builds name, model and origin first, then either the reason the division cannot fire or its
// round figures and modifiers. Over the fire status icon of a naval battle the range and target
// follow. Null when the division, its unit or the battle is gone.
const char* CIWBattleSlot::GetRollOverText(int x, int y) {
    const CDivision* division = FindDivision();
    const CVQCombat* battle = FindBattle();
    if (!division || !division->m_unit || !battle) return nullptr;
    const CVQUnit& unit = *division->m_unit;
    std::string text = division->GetName();
    const CVQCountry* country = CountryOfDivision(*division);
    text += FormatText("\n(%s)\n", country ? country->GetDivisionModelName(division->m_type, division->m_model).c_str() : "");
    // Land divisions alone name their origin, and only when their unit stands in another province
    // than the battle.
    if (unit.GetLocation() != battle->GetProvince() && division->GetKind() == kUnitLand) {
        const CProvince* from = GetProvince(unit.GetLocation());
        text += FormatText(g_text.Lookup("BATTLE_ORIGIN"), from ? from->GetName() : "");
    }
    if (division->m_organisation < kMinFiringOrganisation || division->m_type == kTypeTransport) {
        // The transport text wins when both reasons hold: a transport with organisation 0.2 gets
        // TRANSPORT_MAY_NOTFIRE. The answer ends here, without round figures or modifiers.
        text += g_text.Lookup(division->m_type == kTypeTransport ? "TRANSPORT_MAY_NOTFIRE" : "ZEROORG_MAY_NOTFIRE");
        return BattleAnswer(std::move(text));
    }
    text += FormatText(g_text.Lookup("BATTLE_ATTACKMOD"), division->m_roundAttack * 100.0f);
    text += FormatText(g_text.Lookup("BATTLE_DEFENDMOD"), division->m_roundDefence * 100.0f);
    text += "--------------------------\n";
    // Factors are fractions shown in percent with their sign: 0.25 becomes "+25.00" and -0.1
    // becomes "-10.00". The plus is added by hand, while the minus comes from the number; zero has
    // neither.
    for (const auto& [kind, factor] : division->m_battleModifiers) {
        const SBattleModifierKind* entry = BattleModifierKind(kind);
        text += FormatText("%s: %s%.2f\n", entry ? g_text.Lookup(entry->rowKey) : "", factor > 0.0f ? "+" : "",
                           factor * 100.0f);
        // BattleAnswer would cut what follows, so further lines would be wasted work.
        if (text.size() > kBattleRollOverLimit) break;
    }
    const CVQNavalCombat* naval = AsNaval(*battle);
    // The icon's place comes from the last Draw; while it is parked these lines do not appear.
    if (naval && Over(m_fireStatus.get(), x, y)) {
        const float range = division->m_distance * 100.0f;
        if (!InFiringRange(*division, *naval)) {
            text += FormatText(g_text.Lookup("OUTOFDISTANCE"), range);
        } else {
            text += FormatText(g_text.Lookup("INDISTANCE"), range);
            if (const CDivision* target = FindDivisionById(division->m_target))
                text += FormatText(g_text.Lookup("FIRESAT"), target->GetName());
            else
                text += g_text.Lookup("NOTARGET");
        }
    }
    return BattleAnswer(std::move(text));
}

// ---- The battle window

CBattleWindow::CBattleWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_progress(CVQProgressBar::Make()),
      m_attackerShield(std::make_unique<CSprite>()),
      m_defenderShield(std::make_unique<CSprite>()),
      m_attackerList(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)),
      m_defenderList(std::make_unique<CNewListBox>(kListWidth, kListHeight, 0)) {
    // Pictures are loaded once for the window's life, while shields, leaders and the illustration
    // are loaded at each opening. The two shields begin as empty sprites, so their pointers are
    // valid before a battle is opened.
    m_unitBackdrop = Picture("gfx\\interface\\bg_combat_unit.bmp");
    for (size_t kind = 0; kind < m_eventPictures.size(); ++kind) m_eventPictures[kind] = Picture(kEventPictures[kind]);
    // One place per kind, indexed like the table; kinds without a picture keep a null there, and
    // users of the list test for it.
    m_modifierPictures.resize(kBattleModifierKinds);
    for (int kind = 0; kind < kBattleModifierKinds; ++kind)
        if (const char* picture = kModifierKinds[kind].picture) m_modifierPictures[static_cast<size_t>(kind)] = Picture(picture);
    m_eventBackdrop = Picture("gfx\\interface\\bg_combat_event.bmp");
    Park(m_eventBackdrop.get());
    Park(m_progress.get());
}

// The leader buttons are plain pointers because SetPictureButton is handed their address and sets
// them there; the window owns them and has to delete them itself.
CBattleWindow::~CBattleWindow() {
    delete m_attackerLeader;
    delete m_defenderLeader;
}

// The identity is null before the first opening and after one that found no battle.
CVQCombat* CBattleWindow::FindBattle() const { return m_battle.IsNull() ? nullptr : CVQCombat::Find(m_battle); }

CSprite* CBattleWindow::GetModifierPicture(int kind) const {
    return kind >= 0 && kind < kBattleModifierKinds ? m_modifierPictures[static_cast<size_t>(kind)].get() : nullptr;
}

CSprite* CBattleWindow::GetEventPicture(int kind) const {
    return kind >= 0 && kind < 7 ? m_eventPictures[static_cast<size_t>(kind)].get() : nullptr;
}

const char* CBattleWindow::Answer(std::string text) { return BattleAnswer(std::move(text)); }

// The shield pointer is never left null: a missing picture gives an empty sprite and the shown
// country -1.
void CBattleWindow::LoadShield(std::unique_ptr<CSprite>& shield, int& shown, int country) {
    shield = Shield(country);
    shown = shield ? country : -1;
    if (!shield) shield = std::make_unique<CSprite>();
}

// Chooses the battle and loads what depends on it: shields, leaders, illustration, lists and
// province row. Returns false when there is no battle to show, after sending the player to the
// combat list; CBombardmentWindow::Open stops on that.
bool CBattleWindow::OpenBattle() {
    // Cleared before the first way out, so a failed opening does not leave the previous battle on
    // show.
    m_battle = CVQID();
    CVQPlayer* player = GetOwner();
    if (!player) return false;
    CVQCombat* battle = nullptr;
    // With a selection only its first unit counts: its first battle, else its first bombardment.
    // The watched battle is used just with an empty selection, so a selected unit without a battle
    // leads to the combat list even while one is being watched.
    CVQSelectedUnitList& selection = player->GetSelection();
    if (!selection.IsEmpty()) {
        const CVQUnit* unit = selection.GetHead();
        if (unit && !unit->m_battles.IsEmpty())
            battle = unit->m_battles.GetHead();
        else if (unit && !unit->m_bombardments.IsEmpty())
            battle = unit->m_bombardments.GetHead();
    } else {
        battle = CVQCombat::Find(player->m_watchedBattle);
    }
    if (!battle) {
        player->ShowWindow(kCombatListWindow);
        return false;
    }
    LoadShield(m_attackerShield, m_attackerShieldCountry, battle->GetAttackers().GetCountry());
    const int defender = battle->GetDefenders().GetCountry();
    const CProvince* province = GetProvince(battle->GetProvince());
    // Strategic bombing, or a defender without a country, shows the shield of the province's
    // controller instead.
    if (battle->GetType() != kBattleStrategic && GetCountry(defender)) {
        LoadShield(m_defenderShield, m_defenderShieldCountry, defender);
    } else if (province && province->GetController()) {
        LoadShield(m_defenderShield, m_defenderShieldCountry, province->GetController()->GetIndex());
    }
    const CVQLeader* attackerLeader = battle->GetAttackers().GetLeader();
    const CVQLeader* defenderLeader = battle->GetDefenders().GetLeader();
    SetPictureButton(&m_attackerLeader, attackerLeader ? attackerLeader->m_picture.c_str() : "");
    SetPictureButton(&m_defenderLeader, defenderLeader ? defenderLeader->m_picture.c_str() : "");
    // Taken out and put back at the end, each under the mutex: the shown battle sounds last.
    HideBattlePattern(battle->m_animation.get());
    ShowBattlePattern(nullptr, battle->m_animation.get());
    // Only the identity is kept; the pointer serves for the rest of this call.
    m_battle = battle->GetID();
    // The bar's picture may load after the player made its windows.
    if (!m_progress) m_progress = CVQProgressBar::Make();
    // Chosen by type at opening. Draw shows it whenever the battle has no event picture.
    m_illustrationPath = BattleIllustration(battle->GetType());
    m_illustration = Picture(m_illustrationPath.c_str());
    RefreshLists(*battle);
    m_provinceRow = std::make_unique<CIWProvSlot>(battle->GetProvince(), true);
    return true;
}

void CBattleWindow::Open() { OpenBattle(); }

// Takes the battle's pattern, put forward by OpenBattle, out again. A battle that has ended is no
// longer found and needs nothing here.
void CBattleWindow::Close() {
    if (CVQCombat* battle = FindBattle()) HideBattlePattern(battle->m_animation.get());
}

// Does its own part only after a battle was found; otherwise the combat list is already showing
// and its status texts must stay. The place named is that of the first selected unit, and it is
// empty without a selection.
void CBombardmentWindow::Open() {
    if (!OpenBattle()) return;
    DeselectMapProvince();
    CVQPlayer* player = GetOwner();
    const CVQUnit* first = player && !player->GetSelection().IsEmpty() ? player->GetSelection().GetHead() : nullptr;
    const CProvince* at = first ? GetProvince(first->GetLocation()) : nullptr;
    if (player) player->SetStatusTexts(g_text.Lookup("HEAD_LAN"), at ? at->GetName() : "");
}

// Counts what BattleListDivisions would list without building it. The two must filter alike: if
// they disagreed, HandleEvent would find a difference at every event and refill the lists each
// time, throwing them back to the top.
int CBattleWindow::ExpectedRows(const CVQCombat& battle, const CVQCombatant& side) {
    const bool carriersOnly = KeepsOnlyCarriers(battle, side);
    int count = 0;
    ForEachSideDivision(side, [&](const CDivision& division) {
        if (!carriersOnly || division.m_type == kTypeCarrier || division.m_type == kTypeEscortCarrier) ++count;
    });
    return count;
}

void CBattleWindow::RefreshLists(const CVQCombat& battle) {
    FillDivisionList(*m_attackerList, battle, battle.GetAttackers());
    FillDivisionList(*m_defenderList, battle, battle.GetDefenders());
}

// Makes new rows for the side as it stands now. Scrolling and row offset are reset around the
// change, so a refill returns the list to its top; HandleEvent therefore asks for one only when a
// count has changed.
void CBattleWindow::FillDivisionList(CNewListBox& list, const CVQCombat& battle, const CVQCombatant& side) {
    list.ScrollToFraction(0.0f);
    list.RemoveAll();
    for (CDivision* division : BattleListDivisions(battle, side)) list.AddTail(new CIWBattleSlot(*division, battle));
    list.SetRowOffset(0);
    list.ScrollToFraction(0.0f);
}

// Collects the kinds seen this round in the row's order and gives them places by their rank among
// the shown, not by kind. With 4, 9 and 27 seen, 4 stands at 128 and 9 at 104, while 27 is not in
// the order and is left out. GetRollOverText reads the same m_modifiers, so text and picture stay
// matched.
void CBattleWindow::BuildModifierRow(const CVQCombat& battle) {
    for (const auto& picture : m_modifierPictures) Park(picture.get());
    m_modifiers.clear();
    for (int kind : BattleModifierRowOrder())
        if (battle.m_roundModifierSeen[kind])
            m_modifiers.push_back({m_modifierPictures[static_cast<size_t>(kind)].get(), kModifierKinds[kind].windowKey});
    for (size_t i = 0; i < m_modifiers.size(); ++i) {
        const CPoint at = BattleModifierPosition(static_cast<int>(i));
        // A picture that failed to load still uses up its place, leaving a gap in the row.
        if (CSprite* picture = m_modifiers[i].picture) picture->SetPosition(at.x, at.y);
    }
}

// Draws one half of the window: attackers on the left, defenders on the right. Without a font or
// back buffer just the figure is missing; shield, leader and list are still shown.
void CBattleWindow::DrawSide(const CVQCombat& battle, bool attacker, CFont* font) {
    const CVQCombatant& side = battle.GetSide(attacker);
    CSprite* shield = GetShield(attacker);
    Place(shield, attacker ? 12 : 200, 136);
    CVQLightedButton* leader = GetLeaderButton(attacker);
    Place(leader, attacker ? 20 : 200, 216);
    std::string& figure = m_figures[attacker ? 0 : 1];
    // A land battle shows divisions in this round against the command limit, such as "3/6"; the
    // others show a plain count of the side's divisions.
    figure = battle.GetType() == kBattleLand ? FormatText("%d/%d", side.m_divisionsThisRound, side.m_commandLimit)
                                             : FormatText("%d", side.CountDivisions());
    if (font && g_backBuffer) {
        const uint32_t black = CVideo::MapColour(0, 0, 0);
        if (attacker)
            font->DrawLeft(figure.c_str(), 64, 240, g_backBuffer, black, nullptr);
        else
            font->DrawRightAligned(figure.c_str(), 192, 240, g_backBuffer, black, nullptr);
    }
    CNewListBox& list = GetList(attacker);
    list.SetPosition(attacker ? 16 : 160, 336);
    // The bars stand between the two lists: the attackers' at the right edge of their list, the
    // defenders' at 146, to the left of theirs at 160.
    list.PlaceScrollBar(attacker ? 16 + kListWidth : 146);
    list.Draw(0);
}

// Parks everything first and then places what the battle calls for now, so a picture from the
// previous frame, such as an ended event, does not linger.
int CBattleWindow::Draw(int) {
    CInformationWindow::Draw(0);
    for (CSprite* sprite : {m_unitBackdrop.get(), m_illustration.get(), m_attackerShield.get(), m_defenderShield.get(),
                            static_cast<CSprite*>(m_attackerLeader), static_cast<CSprite*>(m_defenderLeader),
                            static_cast<CSprite*>(m_progress.get())})
        Park(sprite);
    for (const auto& picture : m_eventPictures) Park(picture.get());
    for (const auto& picture : m_modifierPictures) Park(picture.get());
    Park(m_eventBackdrop.get());
    // Emptied before the way out below, so the roll-over has no modifiers left to answer for once
    // the battle is gone.
    m_modifiers.clear();
    CVQCombat* battle = FindBattle();
    if (!battle) {
        if (m_provinceRow) m_provinceRow->Park();
        return 0;
    }
    Place(m_unitBackdrop.get(), 8, 112);
    // An event picture replaces the illustration. GetEventPicture gives null for a kind outside 0
    // to 6 or a picture that did not load, and the illustration then returns.
    if (CSprite* event = GetEventPicture(battle->m_combatEvent))
        Place(event, 64, 136);
    else
        Place(m_illustration.get(), 64, 136);
    BuildModifierRow(*battle);
    // The x test drops the pictures that BattleModifierPosition sent off the screen because the
    // row was full.
    for (const CBattleModifier& shown : m_modifiers)
        if (shown.picture && shown.picture->GetPosition().x >= 0) shown.picture->Draw(0);
    if (m_progress) {
        // The bar is redrawn from the current strength ratio and then centred on x 128: a width of
        // 100 puts its left edge at 78.
        DrawBattleProgress(m_progress.get(), battle->GetStrengthRatio());
        Place(m_progress.get(), 128 - m_progress->GetFrameWidth() / 2, 312);
    }
    CFont* font = GetWidgetFont("eurostilecond14.bmp");
    if (m_provinceRow) {
        m_provinceRow->SetPosition(16, 113);
        m_provinceRow->Draw(0);
    }
    const uint32_t white = CVideo::MapColour(255, 255, 255);
    if (const CVQNavalCombat* naval = AsNaval(*battle); naval && font && g_backBuffer) {
        auto& sides = const_cast<CVQNavalCombat&>(*naval);
        // Distances are held in hundreds of kilometres, so 1.25 is drawn as "125.0km".
        font->DrawCentred(FormatText("%.1fkm", naval->m_distance * 100.0f).c_str(), 128, 192, g_backBuffer,
                          CVideo::MapColour(128, 128, 128), nullptr);
        // Positioning is a fraction shown in whole percent, 0.55 as 55. The attackers' stands to
        // the left of the distance, the defenders' to the right.
        font->DrawLeft(FormatText("%.0f\\%%", sides.GetNavalSide(true).m_positioning * 100.0f).c_str(), 68, 192,
                       g_backBuffer, white, nullptr);
        font->DrawRightAligned(FormatText("%.0f\\%%", sides.GetNavalSide(false).m_positioning * 100.0f).c_str(), 190,
                               192, g_backBuffer, white, nullptr);
    } else if (battle->GetType() == kBattleLand && battle->m_combatEvent >= 0) {
        // Placing the strip also gives GetRollOverText the area for the event's explanation.
        Place(m_eventBackdrop.get(), 64, 256);
        // A kind without a name of its own (outside 0..6) shows the backdrop alone.
        if (font && g_backBuffer && battle->m_combatEvent < 7)
            font->DrawCentred(g_text.Lookup(CombatEventName(battle->m_combatEvent)), 128, 260, g_backBuffer,
                              CVideo::MapColour(0, 0, 0), nullptr);
    }
    DrawSide(*battle, true, font);
    DrawSide(*battle, false, font);
    return 0;
}

// The player's order handling comes first, and a non-zero answer from it ends the call. After that
// the window's own parts see the event.
int CBattleWindow::HandleEvent(CVQEvent* event) {
    CVQPlayer* player = GetOwner();
    if (player)
        if (const int answer = player->OrderMove(event)) return answer;
    CVQCombat* battle = FindBattle();
    if (!battle) {
        // The shown battle is over: a player with units selected goes to their window, others to
        // the list of battles.
        if (player) {
            if (!player->GetSelection().IsEmpty())
                player->ShowSelectionWindow();
            else
                player->ShowWindow(kCombatListWindow);
        }
        return CSprite::HandleEvent(event);
    }
    // The province row is asked first, then the attackers' list, then the defenders'; each gets
    // the event only if those before it left it alone.
    const bool taken = m_provinceRow && m_provinceRow->HandleEvent(event) != kEventNotHandled;
    if (!taken && m_attackerList->HandleEvent(event) == kEventNotHandled) m_defenderList->HandleEvent(event);
    // The province row may have opened another window, which may have ended this battle's view.
    if ((battle = FindBattle()) != nullptr &&
        (ExpectedRows(*battle, battle->GetAttackers()) != m_attackerList->GetCount() ||
         ExpectedRows(*battle, battle->GetDefenders()) != m_defenderList->GetCount()))
        RefreshLists(*battle);
    // The answers of the row and the lists are not passed on; the caller gets the base sprite's.
    return CSprite::HandleEvent(event);
}

// The tests run in order and the first hit answers, which matters where areas overlap, as with the
// strips below the shields. An ended or inactive battle gives null.
const char* CBattleWindow::GetRollOverText(int x, int y) {
    CVQCombat* battle = FindBattle();
    if (!battle || !battle->IsActive()) return nullptr;
    if (battle->m_combatEvent >= 0 && Over(m_eventBackdrop.get(), x, y))
        return Answer(battle->m_combatEvent < 7 ? g_text.Lookup(kEventKeys[battle->m_combatEvent]) : "");
    // Parked pictures and those off the screen cannot be hit, so this follows what Draw last
    // showed.
    for (const CBattleModifier& shown : m_modifiers)
        if (shown.picture && shown.windowKey && Over(shown.picture, x, y)) return Answer(g_text.Lookup(shown.windowKey));
    for (bool attacker : {true, false}) {
        const CVQLeader* leader = battle->GetSide(attacker).GetLeader();
        // A side without a leader gives no answer here, and the mouse position goes on to the
        // later tests.
        if (leader && Over(GetLeaderButton(attacker), x, y)) return Answer(leader->GetTooltip());
    }
    if (Over(m_attackerShield.get(), x, y)) {
        const CVQCountry* country = GetCountry(battle->GetAttackers().GetCountry());
        return Answer(country ? country->GetName() : "");
    }
    if (Over(m_defenderShield.get(), x, y)) {
        const CVQCountry* country = GetCountry(battle->GetDefenders().GetCountry());
        if (battle->GetType() == kBattleStrategic || !country) {
            const CProvince* province = GetProvince(battle->GetProvince());
            country = province ? province->GetOwner() : nullptr;
            if (!country) return nullptr;
        }
        return Answer(country->GetName());
    }
    if (Over(m_progress.get(), x, y)) {
        // The ratio is the attackers' share. From 0.5 up the attackers' text gets it in percent;
        // below that the defenders' text gets the rest. So 0.7 gives 70 for the attackers and 0.3
        // gives 70 for the defenders.
        const float share = battle->GetStrengthRatio();
        return Answer(share >= 0.5f ? FormatText(g_text.Lookup("BATTLE_APROGRESS"), share * 100.0f)
                                    : FormatText(g_text.Lookup("BATTLE_DPROGRESS"), 100.0f - share * 100.0f));
    }
    // These figures are text and have no sprite to hit, so their areas are fixed numbers matching
    // the row at y 192 in Draw. Moving the text there means moving these bounds as well.
    if (battle->GetType() == kBattleNaval && y >= 192 && y <= 203) {
        if (x >= 69 && x <= 87) return Answer(g_text.Lookup("ATTACKERS_POS"));
        if (x >= 171 && x <= 189) return Answer(g_text.Lookup("DEFENDERS_POS"));
        if (x >= 91 && x <= 167)
            if (auto* naval = dynamic_cast<CVQNavalCombat*>(battle))
                return Answer(FormatText(g_text.Lookup("BATTLE_RANGE"), naval->GetNavalSide(true).GetEngagementRange() * 100.0f,
                                         naval->GetNavalSide(false).GetEngagementRange() * 100.0f));
    }
    // Testing with y - 20 moves each shield's area 20 down. Rows inside the shield itself were
    // answered above, so this catches the strip just below it.
    if (Over(m_attackerShield.get(), x, y - 20) || Over(m_defenderShield.get(), x, y - 20))
        return Answer(g_text.Lookup("BATTLE_DIVRATIO"));
    // The lists come last and find the text of the row under the mouse themselves.
    if (m_attackerList->HitTest(x, y)) return m_attackerList->GetRollOverText(x, y);
    if (m_defenderList->HitTest(x, y)) return m_defenderList->GetRollOverText(x, y);
    return nullptr;
}
