// The battle row: the plate and mission icon are chosen once; everything else is read from the
// battle at each drawing. A battle that ended or went draws and answers nothing.
#include "screens/CombatInfoSlot.h"

#include "combat/Combat.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/StatusBar.h"
#include "military/Unit.h"
#include "screens/UnitInfoSlot.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

#include <algorithm>

using namespace unit_window;

namespace {

constexpr int kArtilleryBombardment = 9;
constexpr int kLandBattle = 1;
constexpr int kNavalBattle = 2;
constexpr int kMissionFrames = 12;
// Mission type shown by the icon's frame 0; the icon covers types 10 to 21.
constexpr int kFirstAirMission = 10;

bool IsBombingPlate(int type) { return (type >= 4 && type <= 6) || (type >= 9 && type <= 11); }

// Nodes marked removed can still be linked into the unit list, so the sums below go through this
// filter, which also drops null values.
template <class F>
void ForEachUnit(const CVQCombatant& side, F&& visit) {
    for (auto* node = side.GetUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) visit(*node->value);
}

int SideDivisions(const CVQCombatant& side) {
    int count = 0;
    ForEachUnit(side, [&count](const CVQUnit& unit) { count += static_cast<int>(unit.m_divisions.size()); });
    return count;
}

// The mean over the side's units of each unit's strength in percent of its maximum.
float AverageStrengthPercent(const CVQCombatant& side) {
    // Units weigh the same whatever their size: one at 50 of 100 and one at 10 of 10 give (50 +
    // 100) / 2 = 75, not 60 of 110.
    float sum = 0.0f;
    int units = 0;
    ForEachUnit(side, [&](const CVQUnit& unit) {
        float strength = 0.0f;
        float maximum = 0.0f;
        for (const auto& division : unit.m_divisions) {
            strength += division->m_strength;
            maximum += division->m_maxStrength;
        }
        // A unit without divisions, or with a maximum of 0, adds 0 percent but is still counted
        // below, so it lowers the mean; the test also prevents a division by zero.
        sum += maximum > 0.0f ? 100.0f * strength / maximum : 0.0f;
        ++units;
    });
    return units > 0 ? sum / static_cast<float>(units) : 0.0f;
}

// Averages the units' own averages, so a large unit counts no more than a small one; a side
// without units gives 0.
float AverageOrganisation(const CVQCombatant& side) {
    float sum = 0.0f;
    int units = 0;
    ForEachUnit(side, [&](const CVQUnit& unit) {
        sum += unit.GetAverageOrganisation();
        ++units;
    });
    return units > 0 ? sum / static_cast<float>(units) : 0.0f;
}

float TotalStrength(const CVQCombatant& side) {
    float sum = 0.0f;
    ForEachUnit(side, [&sum](const CVQUnit& unit) { sum += unit.GetTotalStrength(); });
    return sum;
}

// The side's country, else the controller of the battle's province; -1 for neither.
int FlagCountry(const CVQCombat& battle, const CVQCombatant& side) {
    const int country = side.GetCountry();
    // An index that finds no country falls through to the province's controller, just as a
    // negative one does.
    if (country >= 0 && GetCountry(country)) return country;
    const CProvince* province = GetProvince(battle.GetProvince());
    return province && province->GetController() ? province->GetController()->GetIndex() : -1;
}

}  // namespace

const char* CombatPlatePicture(int battleType) {
    if (IsBombingPlate(battleType)) return "gfx\\interface\\plate_battle_bombing.bmp";
    if (battleType == kNavalBattle) return "gfx\\interface\\plate_battle_naval.bmp";
    if (battleType == kLandBattle) return "gfx\\interface\\plate_battle.bmp";
    return "gfx\\interface\\plate_battle_air.bmp";
}

// The first usable air unit decides and later ones are not looked at; units ahead of it that are
// not air are skipped.
int CombatMissionFrame(const CVQCombatant& attackers) {
    for (auto* node = attackers.GetUnits().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value || !node->value->IsAir()) continue;
        const int frame = ShownMission(*node->value).m_type - kFirstAirMission;
        // Mission 13 gives frame 3. Mission 9 gives -1 and mission 22 gives 12, both outside 0 to
        // 11, so they fall back to frame 0.
        return frame >= 0 && frame < kMissionFrames ? frame : 0;
    }
    return 0;
}

// ---- One side

CIWCombatInfoSide::CIWCombatInfoSide(const CVQCombat& battle, const CVQCombatant& side) {
    const CVQLeader* leader = side.GetLeader();
    SetPictureButton(&m_portrait, leader ? leader->m_picture.c_str() : "");
    if (m_portrait) m_portrait->SetSizeShift(1);  // half size
    m_organisationMeter = Picture("gfx\\interface\\org_meter.bmp", kMeterFrames);
    m_strengthMeter = Picture("gfx\\interface\\mor_meter.bmp", kMeterFrames);
    m_strengthPicture = Picture("gfx\\interface\\strength_meter.bmp");
    // Chosen once, so a later change of the side's country or of the province's controller does
    // not alter the flag of a row already built.
    m_flag = Flag(FlagCountry(battle, side), false);
    if (m_flag) m_flag->SetFrame(0);
}

// The portrait is a raw pointer because SetPictureButton works through its address; it is the one
// sprite here that has to be deleted by hand.
CIWCombatInfoSide::~CIWCombatInfoSide() { delete m_portrait; }

// Lays the two sides out from opposite ends of the 224 pixel row: the portrait sits at 8 for the
// attacker and at 200 for the defender. GetRollOverText later tests the same sprites, so moving
// one here moves its hot area too.
void CIWCombatInfoSide::Draw(const CVQCombatant& side, int x, int y, bool attacker) {
    Place(m_portrait, attacker ? x + 8 : x + 200, y + 4);
    if (m_strengthMeter) m_strengthMeter->SetFrame(MeterFrame(AverageStrengthPercent(side)));
    Place(m_strengthMeter.get(), attacker ? x + 32 : x + 184, y + 4);
    if (m_organisationMeter) m_organisationMeter->SetFrame(MeterFrame(AverageOrganisation(side)));
    Place(m_organisationMeter.get(), attacker ? x + 40 : x + 192, y + 4);
    Place(m_flag.get(), attacker ? x + 48 : x + 152, y + 16);
    // Stored before the back buffer test, so GetDivisionsShown is up to date even when no text can
    // be written.
    m_divisionsShown = SideDivisions(side);
    if (!g_backBuffer) return;
    const std::string count = FormatText("%d", m_divisionsShown);
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    if (attacker)
        g_font14Bold.DrawLeft(count.c_str(), x + 48, y + 4, g_backBuffer, black, nullptr);
    else
        g_font14Bold.DrawRightAligned(count.c_str(), x + 176, y + 4, g_backBuffer, black, nullptr);
}

// The answer points into m_text and holds until the next call on this side. Null means the point
// is over nothing with a text; null from the attacker lets the row ask the defender.
const char* CIWCombatInfoSide::GetRollOverText(const CVQCombatant& side, int x, int y) {
    const CVQLeader* leader = side.GetLeader();
    if (leader && Over(m_portrait, x, y)) {
        m_text = leader->GetTooltip();
    } else if (leader && Over(m_flag.get(), x, y)) {
        // The name shown is that of the leader's country, so without a leader the flag has no
        // text.
        const CVQCountry* country = GetCountry(leader->m_countryId);
        m_text = country ? country->GetName() : "";
    } else if (Over(m_strengthMeter.get(), x, y)) {
        m_text = FormatText("%s : %.0f", g_text.Lookup("UIW_STRENGTH"), TotalStrength(side));
    } else if (Over(m_organisationMeter.get(), x, y)) {
        m_text = FormatText("%s : %.0f", g_text.Lookup("UIW_ORG"), AverageOrganisation(side));
    } else {
        return nullptr;
    }
    return m_text.c_str();
}

// ---- The row

CIWCombatInfoSlot::CIWCombatInfoSlot(const CVQCombat& battle)
    : m_battle(battle.GetID()), m_platePicture(CombatPlatePicture(battle.GetType())) {
    if (g_battleProgressA && g_battleProgressA->GetImage()) {
        m_progressBar = std::make_unique<CSprite>(g_battleProgressA->GetFrameWidth(),
                                                  g_battleProgressA->GetFrameHeight(), 16);
        Park(m_progressBar.get());
    }
    m_plate = Button(m_platePicture.c_str());
    // Must come before the bombing test, which type 9 passes as well; otherwise artillery would
    // get the air mission icon.
    if (battle.GetType() == kArtilleryBombardment) {
        m_missionIcon = Button("gfx\\interface\\artillery_bombardment_symbol.bmp");
        if (m_missionIcon) m_missionIcon->SetFrameCount(1);
    } else if (IsBombingPlate(battle.GetType())) {
        m_missionIcon = Button("gfx\\interface\\air_missions.bmp");
        if (m_missionIcon) {
            m_missionIcon->SetFrameCount(kMissionFrames);
            m_missionIcon->SetFrame(CombatMissionFrame(battle.GetAttackers()));
        }
    }
    m_attackerSide = std::make_unique<CIWCombatInfoSide>(battle, battle.GetAttackers());
    m_defenderSide = std::make_unique<CIWCombatInfoSide>(battle, battle.GetDefenders());
    m_eventIndicator = Picture("gfx\\interface\\indicator_combatevent.bmp");
}

// Defined here, where the widget classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
CIWCombatInfoSlot::~CIWCombatInfoSlot() = default;

CVQCombat* CIWCombatInfoSlot::FindActiveBattle() const {
    CVQCombat* battle = CVQCombat::Find(m_battle);
    return battle && battle->IsActive() ? battle : nullptr;
}

int CIWCombatInfoSlot::HandleEvent(CVQEvent* event) {
    if (!m_plate) return kEventNotHandled;
    const int answer = m_plate->HandleEvent(event);
    // The plate's own answer goes back to the caller in each case; a click adds the steps below
    // only while battle and player are there.
    if (!m_plate->WasClicked()) return answer;
    const CVQCombat* battle = FindActiveBattle();
    if (!battle || !g_player) return answer;
    g_player->GetSelection().Clear();
    // Set before ShowWindow, so that the battle window finds the battle it is to show.
    g_player->m_watchedBattle = m_battle;
    if (const CProvince* province = GetProvince(battle->GetProvince()))
        ScrollMapTo(province->centrePosition.x, province->centrePosition.y);
    g_mapDirty = true;
    g_player->ShowWindow(kBattleWindow);
    return answer;
}

int CIWCombatInfoSlot::Draw(int) {
    // Parking comes first, so a battle that has ended leaves no sprite at its old place, and the
    // event indicator vanishes when it is not placed again below. The casts give the list one
    // element type.
    for (CSprite* sprite : {static_cast<CSprite*>(m_plate.get()), static_cast<CSprite*>(m_missionIcon.get()),
                            m_eventIndicator.get(), m_progressBar.get()})
        Park(sprite);
    const CVQCombat* battle = FindActiveBattle();
    if (!battle) return 0;
    const int x = m_x;
    const int y = m_y;
    Place(m_plate.get(), x, y);
    Place(m_missionIcon.get(), x + 104, y + 16);
    m_attackerSide->Draw(battle->GetAttackers(), x, y, true);
    m_defenderSide->Draw(battle->GetDefenders(), x, y, false);
    if (m_progressBar) {
        DrawBattleProgress(m_progressBar.get(), battle->GetStrengthRatio());
        // Centred on 112, half the row's width: a bar 60 pixels wide starts at x + 82.
        Place(m_progressBar.get(), x + 112 - m_progressBar->GetFrameWidth() / 2, y + 36);
    }
    if (g_backBuffer) {
        const CProvince* province = GetProvince(battle->GetProvince());
        g_font14Bold.DrawCentred(province ? province->GetName() : "", x + 108, y + 4, g_backBuffer,
                                 CVideo::MapColour(0, 0, 0), nullptr);
    }
    if (battle->m_combatEvent >= 0) Place(m_eventIndicator.get(), x + 96, y + 8);
    return 0;
}

const char* CIWCombatInfoSlot::GetRollOverText(int x, int y) {
    const CVQCombat* battle = FindActiveBattle();
    if (!battle) return nullptr;
    if (Over(m_progressBar.get(), x, y)) {
        // The ratio is taken as the attackers' share. 0.7 shows 70 with the attackers' text, 0.3
        // shows 70 with the defenders', so the figure is never below 50.
        const float share = battle->GetStrengthRatio();
        m_text = share >= 0.5f ? FormatText(g_text.Lookup("BATTLE_APROGRESS"), share * 100.0f)
                               : FormatText(g_text.Lookup("BATTLE_DPROGRESS"), 100.0f - share * 100.0f);
        return m_text.c_str();
    }
    if (const char* text = m_attackerSide->GetRollOverText(battle->GetAttackers(), x, y)) return text;
    return m_defenderSide->GetRollOverText(battle->GetDefenders(), x, y);
}
