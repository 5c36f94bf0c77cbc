// The nuclear strike of a strategic bombardment: the blast on the map and the bomb used up on
// every machine; the damage on the authoritative machine alone, sent as events. Everything the
// strike uses (victims, values) is read before any of its events runs.
#include "combat/Bombardment.h"

#include "core/GameClock.h"
#include "country/Country.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/Image.h"
#include "engine/draw/MapEffectSprites.h"
#include "engine/draw/Palette.h"
#include "engine/sound/Sound.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/Servers.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "shell/GameMessages.h"
#include "world/Building.h"
#include "world/Port.h"
#include "world/Province.h"

#include <algorithm>

namespace {

// Sets off the bomb a bombarding side carries and works out what it does to the province.
// HasNuclearBomb tells whether a strike is due; NuclearStrike shows it, spends the bomb, then on
// the deciding machine hits the units one by one and queues the damage to the land. Most of the
// damage has one form: a random factor between 1 and 2, times a quarter of the value read
// beforehand, times the attacker's nuke_damage. Units are dealt with at once, the province through
// the scheduler.
constexpr int kBlastFrames = 116;
constexpr int kBlastPeriod = 5;
constexpr int kBlastDepth = 501;
constexpr int kBlastSoundSlot = 14;
constexpr int kMessageNuked = 153;
constexpr const char* kBlastPicture = "gfx\\map\\nuke_blast.bmp";
constexpr const char* kBlastPalette = "nuke_blast_palette.bmp";

// The bomb may be reported by the unit itself or by one of its divisions, and either is enough.
bool CarriesBomb(const CVQUnit& unit) {
    if (unit.HasNuke()) return true;
    for (const auto& d : unit.m_divisions)
        if (d->HasNuke()) return true;
    return false;
}

void ShowBlast(const CProvince& province) {
    // Without a display list there is nothing to draw on, and the strike goes on without its
    // picture.
    if (!g_displayList) return;
    auto blast = std::make_unique<CPlayOnceSprite>(province.GetIndex());
    blast->LoadImage(kBlastPicture, false);
    if (CImageNode* image = blast->GetImage())
        if (CPalette* palette = GetPalette(kBlastPalette)) image->SetPalette(palette);
    blast->SetPosition(province.unitPosition.x, province.unitPosition.y);
    blast->SetFrameCount(kBlastFrames);
    blast->SetTickCounter(0);
    blast->SetPeriod(kBlastPeriod);
    blast->SetFinished(false);
    blast->SetFrame(0);
    // The pointer is released from its owner here and handed to the display list.
    g_displayList->Add(blast.release(), kBlastDepth, 0);
}

// Sent to every machine through the immediate queue, after the strike has read everything.
void PushSent(std::unique_ptr<CVQEvent> event) {
    // Both flags are set so that the change reaches the other machines and is carried out on this
    // one too.
    event->SetSend(true);
    event->SetRunLocally(true);
    g_scheduler.Push(std::move(event), true);
}

CVQID CountryID(int country) { return CVQID(kIdTypeCountry, country); }

}  // namespace

bool CVQBombardingPlanes::HasNuclearBomb() const {
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->removed ? nullptr : node->value;
        // Bomb and nuclear mission must belong to the same unit; a bomber on another mission
        // beside an unarmed one on this mission does not count.
        if (unit && CarriesBomb(*unit) && unit->m_mission && unit->m_mission->m_type == kMissionNuclear) return true;
    }
    return false;
}

void CVQBombardingPlanes::NuclearStrike() {
    CVQCombat& battle = *m_battle;
    CProvince* province = ::GetProvince(battle.GetProvince());
    if (!province) return;
    ShowBlast(*province);
    if (g_sound) g_sound->Play(kBlastSoundSlot, 0, g_sound->GetVolume(), 128);
    const CVQCountry* owner = province->GetOwner();
    if (owner) PostMessageWithSubjectAnd1ArgAt(kMessageNuked, owner->GetIndex(), province->GetName(), "",
                                               province->GetIndex());
    // The bomb is used up.
    CVQID bombDivision;
    int bombCountry = -1;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (!unit || !CarriesBomb(*unit)) continue;
        // Only the first unit that carries a bomb is emptied, hence the break below. If several of
        // its divisions are armed, all lose their bomb and the last one is remembered. If none has
        // the flag, the identity stays null and the bomber's dissent event is left out.
        for (const auto& d : unit->m_divisions) {
            if (!d->m_nuke) continue;
            d->m_nuke = false;
            bombDivision = d->GetID();
            bombCountry = unit->m_owner;
        }
        break;
    }
    // The draws below are made on this machine alone, so the events must carry finished numbers
    // and not leave others to draw them.
    if (!IsCombatAuthority()) return;

    // Everything the strike uses, read before anything is destroyed or posted.
    const CVQUnit* first = m_units.IsEmpty() ? nullptr : m_units.GetHead();
    const int A = first ? first->m_owner : -1;
    const CVQCountry* attacker = ::GetCountry(A);
    // Without an attacking country the strike has the plain strength of 1.
    const float N = attacker ? attacker->nuke_damage : 1.0f;
    const int ownerId = owner ? owner->GetIndex() : -1;
    const float industry = province->GetIndustryOutput();
    const float manpower = province->manpower;
    // False for a province without an owner, which makes the dissent below zero.
    const bool core = owner && owner->IsNationalProvince(province->GetIndex());
    float levels[CVQBombardment::kBuildingTypes] = {};
    for (int type = 0; type < CVQBombardment::kBuildingTypes; ++type)
        levels[type] = province->GetBuilding(type).currentSize;
    const float rare = province->rareMaterials, energy = province->energy, metal = province->metal,
                oil = province->oil;
    const float landFort = province->GetBuilding(kBuildingTypeLandFort).size;
    const float coastalFort = province->GetBuilding(kBuildingTypeCoastalFort).size;
    const float industrySize = province->GetBuilding(kBuildingTypeIndustry).size;
    const float infrastructureSize = province->GetBuilding(kBuildingTypeInfrastructure).size;
    const int points = province->GetPoints();
    const int leaderCountry = GetLeaderCountry();
    // Holds identities, not pointers: units and divisions can vanish while earlier victims are
    // dealt with, so each is looked up again when its turn comes.
    struct SVictim {
        CVQID unit;
        int owner;
        std::vector<CVQID> divisions;
    };
    std::vector<SVictim> victims;
    const auto addVictim = [&](const CVQUnit* unit) {
        if (!unit || unit->m_deleted) return;
        if (unit->IsAir() && (Holds(unit) || HoldsCountry(unit->m_owner))) return;  // the bombing side's own air
        // A unit met twice, for instance in the province and in its port, would otherwise be hit
        // twice.
        for (const SVictim& v : victims)
            if (v.unit == unit->GetID()) return;
        SVictim victim{unit->GetID(), unit->m_owner, {}};
        for (const auto& d : unit->m_divisions) victim.divisions.push_back(d->GetID());
        victims.push_back(std::move(victim));
    };
    for (auto* node = province->GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed) addVictim(node->value);
    // Fleets lying in the port are hit like the units on land.
    if (province->port)
        for (auto* node = province->port->GetFleets().GetHeadNode(); node; node = node->next)
            if (!node->removed) addVictim(node->value);

    CRandomGenerator& random = battle.m_random;
    const auto r = [&random] { return static_cast<float>(random.Next()) / static_cast<float>(kVQRandMax); };
    CDivision* bomb = dynamic_cast<CDivision*>(LookupDynamicObject(bombDivision));
    for (const SVictim& victim : victims) {
        size_t destroyed = 0;
        for (const CVQID& id : victim.divisions) {
            // With N = 1 this lies between 0.1 and 0.6, so nothing is destroyed outright; with N =
            // 2 it reaches 1.2, and draws from 0.8 up destroy the division. The draw comes before
            // the lookup, so a division already gone uses one too.
            const float d = (r() + 0.2f) * 0.5f * N;
            CDivision* division = dynamic_cast<CDivision*>(LookupDynamicObject(id));
            if (!division) continue;
            if (d < 1.0f) {
                // A survivor loses the share d of its strength and all of its organisation:
                // strength 50 with d = 0.4 loses 20.
                auto losses = std::make_unique<CVQDivisionLossesEvent>(id, A, division->m_strength * d,
                                                                       division->m_organisation);
                CVQEvent::ProcessBroadcastNow(std::move(losses));
                continue;
            }
            ++destroyed;
            // The unit is taken out of its fights before the division is disbanded, so that no
            // battle goes on with it.
            if (CVQUnit* unit = CVQUnit::Find(victim.unit); unit && (unit->IsInCombat() || unit->IsInBombardment()))
                RemoveUnitFromCombats(unit);
            if (CVQCountry* country = ::GetCountry(victim.owner)) country->DisbandDivisionRefund(division, bomb, false);
        }
        // The unit goes only when every division it had was destroyed. The second test spares a
        // unit that had no divisions, where 0 would equal 0.
        if (destroyed == victim.divisions.size() && destroyed > 0) {
            CVQUnitEventData record;
            record.header.type = _CVQEVT_UNITDELETE_;
            record.header.addressee = CountryID(victim.owner);
            record.object = victim.unit;
            CVQEvent::ProcessBroadcastNow(std::make_unique<CVQUnitEvent>(record));
        }
    }

    // Dissent, buildings, output, manpower, forts, industry, infrastructure, victory points.
    const float g = core ? (industry * MiscCombat(104) + MiscCombat(103) * manpower) * MiscCombat(105) : 0.0f;
    const float D = g * N * 0.5f;
    if (owner) PushSent(std::make_unique<CVQDissentEvent>(_CVQEVT_NUKEDISSENT_, CountryID(ownerId), D));
    // The bombing country gets nine tenths of the owner's dissent with the opposite sign: 5 for
    // the owner means -4.5 here.
    if (bomb && bombCountry >= 0)
        PushSent(std::make_unique<CVQDissentEvent>(_CVQEVT_NUKEDISSENT_, CountryID(bombCountry), -0.9f * D));
    float buildings[CVQBombardment::kBuildingTypes] = {};
    for (int type = 0; type < CVQBombardment::kBuildingTypes; ++type)
        buildings[type] = (r() + 1.0f) * levels[type] * 0.25f * N;
    const float rareDamage = (r() + 1.0f) * rare * 0.25f * N;
    const float energyDamage = (r() + 1.0f) * energy * 0.25f * N;
    const float metalDamage = (r() + 1.0f) * metal * 0.25f * N;
    const float oilDamage = (r() + 1.0f) * oil * 0.25f * N;
    PushSent(std::make_unique<CVQBombardEvent>(province->GetID(), leaderCountry, rareDamage, energyDamage,
                                               metalDamage, oilDamage,
                                               std::span<const float, CVQBombardment::kBuildingTypes>(buildings), 0));
    // The event takes a change, not a loss, hence the minus sign.
    PushSent(std::make_unique<CVQProvinceIncomeEvent>(_CVQEVT_CHANGE_MANPOWER_PROVINCE_, province->GetID(),
                                                      -(r() + 1.0f) * manpower * 0.25f * N));
    const float landDamage = (r() + 1.0f) * landFort * 0.25f * N;
    const float coastalDamage = (r() + 1.0f) * coastalFort * 0.25f * N;
    PushSent(std::make_unique<CVQFortressEvent>(province->GetID(), landDamage, coastalDamage));
    // What follows is addressed to the owning country, so a province without one is finished here.
    if (!owner) return;
    // Without this test the limit below would turn a province with no industry into one that gains
    // 0.1.
    if (industrySize > 0.0f) {
        float W = (r() + 1.0f) * industrySize * 0.25f * N;
        // Leaves at least a remnant of 0.1: a size of 0.3 with a computed loss of 0.45 loses only
        // 0.2.
        if (industrySize - W < 0.1f) W = industrySize - 0.1f;
        PushSent(std::make_unique<CVQAddBuildingEvent>(CountryID(ownerId), kBuildingTypeIndustry, -W,
                                                       province->GetIndex()));
    }
    PushSent(std::make_unique<CVQAddBuildingEvent>(CountryID(ownerId), kBuildingTypeInfrastructure,
                                                   -(r() + 1.0f) * infrastructureSize * 100.0f * 0.25f * N,
                                                   province->GetIndex()));
    // Brings the victory points down to 1 and no lower: 5 points give a change of -4.
    if (points > 1)
        PushSent(std::make_unique<CVQProvinceKeypointsEvent>(CountryID(ownerId), province->GetIndex(), 1 - points));
}
