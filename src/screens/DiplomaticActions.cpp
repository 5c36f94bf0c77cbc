// The action dialogs: one table of the 28 codes, the shared frame and simple drawing, and the
// dialogs that choose a unit, a nation, an agreement to cancel or a trade agreement's amounts.
// They read the world at every draw and event and never send: the politics window does.
#include "screens/DiplomaticActions.h"

#include "core/ListEntries.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/OrderLimits.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "engine/Input.h"
#include "engine/draw/Font.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NiceMsgBox.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "screens/NegotiationsDialog.h"
#include "screens/PeaceDialog.h"
#include "screens/TreatyInfoSlot.h"
#include "screens/UnitInfoSlot.h"
#include "shell/Player.h"
#include "world/Path.h"
#include "world/Province.h"
#include "rules/CountryCreation.h"

#include <algorithm>
#include <cmath>

namespace {


// Backdrop shared by the actions that have no picture of their own; the liberation and refusal
// dialogs pass it from their constructors as well.
constexpr const char* kNegotiationsPicture = "bg_action_negotiations.bmp";

// Columns are the code, its name, the dialog kind, the picture, the text key of the title, how the
// base class draws that title, and the letter that picks a formula in ActionDialogChance (0 shows
// no chance). The picture column reaches the dialog only for kSimple rows. The send-force,
// refusal, vassal and trade agreement dialogs get theirs in their constructors or in
// CreateActionDialog, so a new picture for one of them must be set there too. Row 23 has null
// texts and opens no dialog.
constexpr std::array<SDiplomaticActionInfo, kDiplomaticActionCount> kActions = {{
    {0, "DIP_DECLARE_WAR", EActionDialog::kSimple, "dip_declare_war.bmp", "DECLARE_WAR_TITLE", EActionTitle::kLine, 0},
    {1, "DIP_OFFER_ALLIANCE", EActionDialog::kSimple, "dip_offer_alliance.bmp", "NEW_ALLIANCE_TITLE", EActionTitle::kLine, 'A'},
    {2, "DIP_BRING_TO_ALLIANCE", EActionDialog::kSimple, "dip_offer_alliance.bmp", "INVITE_ALLIANCE_TITLE", EActionTitle::kLine, 'A'},
    {3, "DIP_JOIN_ALLIANCE", EActionDialog::kSimple, kNegotiationsPicture, "JOIN_ALLIANCE_TITLE", EActionTitle::kLine, 'J'},
    {4, "DIP_LEAVE_ALLIANCE", EActionDialog::kSimple, "dip_leave_alliance.bmp", "LEAVE_ALLIANCE_TITLE", EActionTitle::kLine, 0},
    {5, "DIP_BAN_FROM_ALLIANCE", EActionDialog::kSimple, "dip_ban_from_alliance.bmp", "BAN_FROM_ALLIANCE_TITLE", EActionTitle::kLine, 0},
    {6, "DIP_INFLUENCE_NATION", EActionDialog::kSimple, "dip_influence_nation.bmp", "INFLUENCE_NATION_TITLE", EActionTitle::kBox, 0},
    {7, "DIP_COUP_NATION", EActionDialog::kSimple, kNegotiationsPicture, "COUP_NATION_TITLE", EActionTitle::kBox, 'C'},
    {8, "DIP_ASK_FOR_MILITARY_ACCESS", EActionDialog::kSimple, "dip_military_access.bmp", "ASK_MILACC_TITLE", EActionTitle::kBox, 'M'},
    {9, "DIP_CANCEL_MILITARY_ACCESS", EActionDialog::kSimple, kNegotiationsPicture, "CANCEL_MILACC_TITLE", EActionTitle::kBox, 0},
    {10, "DIP_REVOKE_MILITARY_ACCESS", EActionDialog::kSimple, kNegotiationsPicture, "REV_MILACC_TITLE", EActionTitle::kBox, 0},
    {11, "DIP_ASSUME_MILITARY_CONTROL", EActionDialog::kSimple, "dip_military_controll.bmp", "ASSUME_CONTROL_TITLE", EActionTitle::kBox, 0},
    {12, "DIP_CANCEL_MILITARY_CONTROL", EActionDialog::kSimple, kNegotiationsPicture, "CANCEL_CONTROL_TITLE", EActionTitle::kBox, 0},
    {13, "DIP_SEND_EXPEDITIONARY_FORCE", EActionDialog::kSendForce, "dip_expeditionary_force.bmp", "SEND_EXP_TITLE", EActionTitle::kNone, 0},
    {14, "DIP_GUARANTEE_INDEPENDENCE", EActionDialog::kSimple, "dip_guarantee_independence.bmp", "GUARANTEE_INDE_TITLE", EActionTitle::kBox, 0},
    {15, "DIP_ANNEX_NATION", EActionDialog::kSimple, kNegotiationsPicture, "ANNEX_NATION_TITLE", EActionTitle::kBox, 0},
    {16, "DIP_PUPPET_REGIME", EActionDialog::kSimple, kNegotiationsPicture, "PUPPET_NATION_TITLE", EActionTitle::kBox, 0},
    {17, "DIP_DEMAND_TERRITORY", EActionDialog::kSimple, kNegotiationsPicture, "DEMAND_TERRITORY_TITLE", EActionTitle::kBox, 'T'},
    {18, "DIP_TRADE", EActionDialog::kNegotiations, "bg_action_big_negotiations.bmp", "DEAL_TITLE", EActionTitle::kNone, 0},
    {19, "DIP_OFFER_NON_AGGRESSION", EActionDialog::kSimple, "dip_offer_non_agression_pact.bmp", "OFFER_NAP_TITLE", EActionTitle::kBox, 'N'},
    {20, "DIP_CANCEL_NA", EActionDialog::kSimple, "dip_cancel_nonagression.bmp", "CANCEL_NAP_TITLE", EActionTitle::kBox, 0},
    {21, "DIP_OFFER_TA", EActionDialog::kOfferTradeAgreement, "dip_offer_trade.bmp", "OFFER_TA_TITLE", EActionTitle::kNone, 0},
    {22, "DIP_CANCEL_TA", EActionDialog::kCancelTradeAgreement, "break_trade_agreement.bmp", "CANCEL_TA_TITLE", EActionTitle::kNone, 0},
    {23, "DIP_CANCEL_PT", EActionDialog::kNone, nullptr, nullptr, EActionTitle::kNone, 0},
    {24, "DIP_SUE_FOR_PEACE", EActionDialog::kPeace, "bg_peace.bmp", "SUE_FOR_PEACE_TITLE", EActionTitle::kNone, 0},
    {25, "DIP_RELEASE_PUPPET", EActionDialog::kSimple, kNegotiationsPicture, "RELEASE_PUPPET_TITLE", EActionTitle::kBox, 0},
    {26, "LIBERATE_NATION", EActionDialog::kVassal, kNegotiationsPicture, "LIB_NATION_TITLE", EActionTitle::kNone, 0},
    {27, "DONTSENDFORCES", EActionDialog::kExpeditionaryForces, kNegotiationsPicture, "WE_DONT_WANT", EActionTitle::kNone, 0},
}};

// FindDiplomaticAction uses the code directly as an array index, so row i must carry code i. A row
// inserted in the middle without renumbering the rest stops the build here instead of opening the
// wrong dialog.
constexpr bool ActionsAreIndexedByCode() {
    for (size_t i = 0; i < kActions.size(); ++i)
        if (kActions[i].code != static_cast<int>(i)) return false;
    return true;
}
static_assert(ActionsAreIndexedByCode());

// Top left corner given to a dialog by the base constructor. Everything drawn later is an offset
// from Origin(), so moving the dialog moves its contents with it.
constexpr int kDialogX = 416;
constexpr int kDialogY = 104;
// Longest roll-over text in bytes; CPossibleVassal cuts its province list to this length.
constexpr size_t kRollOverLimit = 2047;

// A bare file name lies under "gfx\interface\"; a path is taken as given (the trade window's).
std::string PicturePath(const char* picture) {
    // A null picture counts as an empty name, since building a std::string from a null pointer is
    // undefined.
    const std::string name = picture ? picture : "";
    // Either kind of slash marks a path. So "bg_peace.bmp" becomes "gfx\interface\bg_peace.bmp",
    // while "gfx\interface\dip_offer_trade.bmp" is used unchanged.
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) return name;
    return "gfx\\interface\\" + name;
}

CFont* Font14() { return GetWidgetFont("eurostilecond14.bmp"); }
CFont* Font14Bold() { return GetWidgetFont("eurostilecond14bold.bmp"); }
CFont* Font20Bold() { return GetWidgetFont("eurostilecond20bold.bmp"); }
CFont* Font24Bold() { return GetWidgetFont("eurostilecond24bold.bmp"); }
uint32_t White() { return CVideo::MapColour(255, 255, 255); }
uint32_t Amber() { return CVideo::MapColour(255, 189, 0); }

// May be null; the callers test the result before using it.
CVQCountry* Player() { return g_player; }

constexpr int kTerrainOcean = 9;

// The tests run in order and the first match wins. A unit that is none of the three gets 0, which
// matches no pass of FillUnitList, so it is not offered.
int UnitKindOf(const CVQUnit& unit) { return unit.IsArmy() ? kUnitLand : unit.IsAir() ? kUnitAir : unit.IsFleet() ? kUnitNaval : 0; }

// Null counts as not open water, which lets CanShipBetweenPorts pass on failed lookups without
// testing them separately.
bool IsOpenWater(const CProvince* province) {
    return province && (province->terrain == kTerrainSea || province->terrain == kTerrainOcean);
}

// Both ports open into open water, and the player may sail from each sea to the other.
bool CanShipBetweenPorts(const CVQCountry& player, int playerPort, int targetPort) {
    // A port id that finds no province leaves its sea null, and the open water test below then
    // answers false. Both seas are therefore known to exist when the sailing checks use them.
    const CProvince* a = GetProvince(playerPort);
    const CProvince* b = GetProvince(targetPort);
    CProvince* seaA = a ? GetProvince(a->portSeaZone) : nullptr;
    CProvince* seaB = b ? GetProvince(b->portSeaZone) : nullptr;
    if (!IsOpenWater(seaA) || !IsOpenWater(seaB)) return false;
    // The passage is asked for in both directions, each sea being questioned about the other. A
    // route open one way only counts as closed.
    return seaB->CanSailBetweenRegions(player.GetIndex(), seaA->GetIndex()) &&
           seaA->CanSailBetweenRegions(player.GetIndex(), seaB->GetIndex());
}

const char* NameOf(int country) { return CountryNameFromId(country); }

void DrawCentred(CFont* font, const std::string& text, int x, int y, uint32_t colour) {
    // x is the middle of the text, not its left edge. Without a font or a back buffer the text is
    // silently left out.
    if (font && g_backBuffer) font->DrawCentredShadowed(text.c_str(), x, y, g_backBuffer, colour, nullptr);
}

// A wrapped text box 320 x 140 drawn once and discarded.
void DrawTextBox(const std::string& text, int x, int y, CFont* font, uint32_t colour, bool centred) {
    if (!font || !g_backBuffer || text.empty()) return;
    CNewListBox box(320, 140, 0);
    box.SetFont(font);
    box.SetCentred(centred);
    box.SetPosition(x, y);
    box.SetWrappedText(text.c_str(), colour);
    box.Draw();
}

// Looks for a kOther treaty between the two countries. The pair is tested both ways round because
// a treaty may hold either country first. Answers false when there is no global state.
bool HasPeaceTreatyBetween(int a, int b) {
    if (!g_global) return false;
    for (const CVQTreaty* treaty : ListEntries(g_global->treaties))
        if (treaty && treaty->m_type == CVQTreaty::kOther &&
            ((treaty->m_country1 == a && treaty->m_country2 == b) || (treaty->m_country1 == b && treaty->m_country2 == a)))
            return true;
    return false;
}

}  // namespace

const std::array<SDiplomaticActionInfo, kDiplomaticActionCount>& DiplomaticActionTable() { return kActions; }

// Null for a code outside 0 to 27. The range is tested before the cast, since a negative code cast
// to size_t would become a huge index.
const SDiplomaticActionInfo* FindDiplomaticAction(int code) {
    return code >= 0 && code < kDiplomaticActionCount ? &kActions[static_cast<size_t>(code)] : nullptr;
}

// Runs evenly from red to green for a chance of 0 to 100: 0 gives red 250 and green 0, 50 gives
// 125 and 125, 100 gives red 0 and green 250. Fractions are cut off, so 25 gives red 187 and green
// 62.
SChanceColour ChanceColour(int chance) {
    const double c = static_cast<double>(chance);
    return {std::min(255, static_cast<int>(std::trunc(250.0 - 2.5 * c))), std::min(255, static_cast<int>(std::trunc(2.5 * c))),
            0};
}

// Goes by who controls the province now, not by who owns it, so a national province under another
// country's occupation counts. Ids that find no province are passed over.
bool ClaimsTerritoryOf(const CVQCountry& country, int other) {
    for (int id : country.nationalprovinces)
        if (const CProvince* province = GetProvince(id); province && province->GetControllerId() == other) return true;
    return false;
}

// Returns -1 when there is no chance to show: an unknown code, a row without a chance letter, or a
// country that does not exist. The base Draw leaves the line out for a negative value, while 0 is
// a real chance and is drawn.
int ActionDialogChance(int code, int player, int target) {
    const SDiplomaticActionInfo* info = FindDiplomaticAction(code);
    const CVQCountry* own = GetCountry(player);
    const CVQCountry* other = GetCountry(target);
    if (!info || !info->chance || !own || !other) return -1;
    // A country played by a person decides itself; only the coup's chance is the player's own.
    if (info->chance != 'C' && IsHumanCountry(target)) return -1;
    // The offers are judged from the other country's side, with the player as the argument. The
    // coup turns this round: the player's country is asked about the target. A new letter in the
    // table needs a case here, or it falls to the default and shows nothing.
    switch (info->chance) {
        case 'A': return other->GetAllianceAcceptChance(player);
        case 'J': return other->GetJoinAllianceAcceptChance(player);
        case 'M': return other->GetMilitaryAccessAcceptChance(player);
        case 'T': return other->GetTerritoryDemandAcceptChance(player);
        case 'N': return other->GetNonAggressionAcceptChance(player);
        case 'C': return own->GetCoupChance(target);
        default: return -1;
    }
}

// ---- The base ------------------------------------------------------------------------------------

CIWAction::CIWAction(int type, int target, const char* picture)
    : CSprite(PicturePath(picture).c_str(), false), m_target(target), m_type(type) {
    SetPosition(kDialogX, kDialogY);
}

CIWAction::~CIWAction() = default;

// By default a dialog has no roll-over texts and no unit to choose. Dialogs with such content
// override these.
const char* CIWAction::GetRollOverText(int, int) { return nullptr; }
const char* CIWAction::GetDisabledRollOverText(int, int) { return nullptr; }
CVQUnit* CIWAction::GetSelectedUnit(int) { return nullptr; }

CPoint CIWAction::Origin() const { return GetPosition(); }
int CIWAction::Width() const { return GetFrameWidth(); }

// The picture is drawn first so that the text lies on top of it. Dialogs that fill the lower part
// themselves, such as the send-force, vassal and trade offer ones, call CSprite::Draw instead and
// so leave out these three lines.
void CIWAction::DrawFrame() {
    CSprite::Draw();
    const CPoint at = Origin();
    const int centre = at.x + Width() / 2;
    DrawCentred(Font24Bold(), g_text.Lookup("DWMLORD"), centre, at.y + 220, White());
    DrawCentred(Font14(), g_text.Lookup("DWAREYOUSURE1"), centre, at.y + 242, White());
    DrawCentred(Font14(), g_text.Lookup("DWAREYOUSURE2"), centre, at.y + 254, White());
}

// The looked-up title is a format string that takes the target's name. Empty for a row without a
// title and for a target that does not exist.
std::string CIWAction::TitleText() const {
    const SDiplomaticActionInfo* info = FindDiplomaticAction(m_type);
    if (!info || !info->title || !GetCountry(m_target)) return {};
    return FormatText(g_text.Lookup(info->title), NameOf(m_target));
}

// Only a declaration of war (0) and a new alliance (1) have content; other codes give an empty
// string, which DrawTextBox ignores.
std::string CIWAction::ContentText() const {
    const CVQCountry* player = Player();
    if (!player || !GetCountry(m_target)) return {};
    std::string text;
    if (m_type == 0) {
        // The war text is built in a fixed order, one line each: the treaty warning if there is
        // one, the dissent the declaration would cost, then the target's allies if it is in an
        // alliance.
        if (HasPeaceTreatyBetween(m_target, player->GetIndex())) text += std::string(g_text.Lookup("DW_HAVETREATY")) + "\n";
        const CVQCountry* target = GetCountry(m_target);
        text += FormatText(g_text.Lookup("DW_DISSENT"), target->GetWarDeclarationDissent(player->GetIndex())) + "\n";
        if (target->alliance) {
            std::string names;
            FormatCountryList(names, target->alliance->GetMembers(), m_target, 0);
            text += std::string(g_text.Lookup("DW_ALLIES")) + names + "\n";
        }
    } else if (m_type == 1) {
        text = g_text.Lookup("NEWALL_EXPL");
    }
    return text;
}

int CIWAction::Draw(int) {
    DrawFrame();
    // The target may cease to exist while the dialog is open, because the world is read again at
    // every draw. Then only the frame is left.
    if (!GetCountry(m_target)) return 0;
    const SDiplomaticActionInfo* info = FindDiplomaticAction(m_type);
    const CPoint at = Origin();
    const int centre = at.x + Width() / 2;
    const std::string title = TitleText();
    // A kLine title is a single centred line; a kBox title goes through a text box that wraps it
    // within 320 pixels. For kNone neither branch runs.
    if (info && info->titleKind == EActionTitle::kLine) DrawCentred(Font24Bold(), title, centre, at.y + 36, White());
    if (info && info->titleKind == EActionTitle::kBox) DrawTextBox(title, at.x + 16, at.y + 36, Font24Bold(), White(), true);
    if (m_type == 0 || m_type == 1) DrawTextBox(ContentText(), at.x + 16, at.y + 68, Font14(), Amber(), false);
    if (const CVQCountry* player = Player()) {
        // Worked out afresh at each draw, so the number follows changes in the world while the
        // dialog stays open.
        const int chance = ActionDialogChance(m_type, player->GetIndex(), m_target);
        if (chance >= 0) {
            const SChanceColour c = ChanceColour(chance);
            DrawCentred(Font24Bold(), FormatText("%s: %d", g_text.Lookup("T_CHANCE"), chance), centre, at.y + 200,
                        CVideo::MapColour(c.red, c.green, c.blue));
        }
    }
    return 0;
}

// The caller owns the dialog. Null means there is nothing to open: either the code is unknown or,
// as for 23, its row has the kind kNone.
std::unique_ptr<CIWAction> CreateActionDialog(int type, int target) {
    const SDiplomaticActionInfo* info = FindDiplomaticAction(type);
    if (!info) return nullptr;
    switch (info->dialog) {
        case EActionDialog::kSimple: return std::make_unique<CIWAction>(type, target, info->picture);
        case EActionDialog::kSendForce: return std::make_unique<CIWSendForceAction>(target);
        case EActionDialog::kExpeditionaryForces: return std::make_unique<CIWEExpiditionaryForcesAction>(target);
        // Takes no target, because the nation is chosen from the dialog's own list.
        case EActionDialog::kVassal: return std::make_unique<CIWVassalAction>();
        case EActionDialog::kCancelTradeAgreement: return std::make_unique<CIWCancelTradeAgreementAction>(target);
        case EActionDialog::kOfferTradeAgreement:
            return std::make_unique<CIWOfferTradeAgreementAction>(target, "gfx\\interface\\dip_offer_trade.bmp");
        case EActionDialog::kPeace: return std::make_unique<CIWPeaceAction>(target);
        case EActionDialog::kNegotiations: return std::make_unique<CIWNegotiationsAction>(target);
        case EActionDialog::kNone: return nullptr;
    }
    return nullptr;
}

// ---- Send an expeditionary force ------------------------------------------------------------------

CIWSendForceAction::CIWSendForceAction(int target)
    : CIWAction(13, target, "dip_expeditionary_force.bmp"), m_units(std::make_unique<CNewListBox>(224, 164, 0)) {
    // Keeps the clicked row chosen after the mouse button is released. GetSelectedUnit reads that
    // choice later, at draw time and when the order is confirmed.
    m_units->SetClearChoiceOnRelease(false);
    FillUnitList();
}

CIWSendForceAction::~CIWSendForceAction() = default;

// Rebuilds the list from the player's present units. The choice is cleared before the rows go, so
// that the list does not keep pointing at a removed row.
void CIWSendForceAction::FillUnitList() {
    m_units->SetChosen(nullptr);
    m_units->RemoveAll();
    CVQCountry* player = Player();
    if (player) {
        constexpr int kKindOrder[] = {kUnitLand, kUnitAir, kUnitNaval};
        // One pass per kind puts land units first, then air, then naval; within a kind the
        // country's own order stays. Units in the country's list that another country controls are
        // left out.
        for (int kind : kKindOrder)
            for (CVQUnit* unit : ListEntries(player->GetUnitList()))
                if (unit && UnitKindOf(*unit) == kind && unit->GetControllingCountryId() == player->GetIndex()) {
                    auto* row = new CIWUnitInfoSlot(*unit, m_units.get());
                    row->SetTag(1);
                    m_units->AddTail(row);
                }
    }
    // Goes back to the top, since the old scroll position may not suit the new rows.
    m_units->ScrollToFraction(0.0f);
}

// The row keeps the unit's id and the unit is looked up again here, so a unit destroyed since the
// click gives null and not a stale pointer. The argument is not used.
CVQUnit* CIWSendForceAction::GetSelectedUnit(int) {
    const auto* row = dynamic_cast<const CIWUnitInfoSlot*>(m_units->GetChosen());
    return row ? CVQUnit::Find(row->GetUnitId()) : nullptr;
}

int CIWSendForceAction::HandleEvent(CVQEvent* event) {
    // Before the event is handled, the rows are checked against the units that still exist. One
    // lost unit rebuilds the whole list, which also drops the choice and the scroll position.
    for (auto* node = m_units->GetHeadNode(); node; node = node->next) {
        const auto* row = dynamic_cast<const CIWUnitInfoSlot*>(node->value);
        if (row && !CVQUnit::Find(row->GetUnitId())) {
            FillUnitList();
            // Needed: the rebuild has removed the node this loop stands on, so its next pointer
            // must not be read.
            break;
        }
    }
    // The list is asked first, and a non-zero answer ends the handling. What the list does not use
    // goes on to the sprite.
    if (const int result = m_units->HandleEvent(event)) return result;
    return CSprite::HandleEvent(event);
}

int CIWSendForceAction::Draw(int) {
    CSprite::Draw();
    if (!GetCountry(m_target)) return 0;
    const CPoint at = Origin();
    const int centre = at.x + Width() / 2;
    DrawCentred(Font24Bold(), FormatText(g_text.Lookup("SEND_EXP_TITLE"), NameOf(m_target)), centre, at.y + 36, White());
    // Set at every draw so that the list stays in place inside the dialog wherever the dialog
    // stands.
    m_units->SetPosition(at.x + 80, at.y + 64);
    m_units->Draw();
    // The line naming the chosen unit appears only while that unit exists, because the lookup is
    // made again here.
    if (const CVQUnit* unit = GetSelectedUnit(0))
        DrawCentred(Font14(), FormatText(g_text.Lookup("EXP_SEND"), unit->GetName()), centre, at.y + 244, White());
    return 0;
}

// ---- Refuse expeditionary forces ------------------------------------------------------------------

CIWEExpiditionaryForcesAction::CIWEExpiditionaryForcesAction(int target) : CIWAction(27, target, kNegotiationsPicture) {}

// The same action works as a switch, so the title depends on the player's present setting for this
// country: once its forces are refused, the other question is shown. The index is checked against
// kCountryCount before the array is read.
const char* CIWEExpiditionaryForcesAction::TitleKey() const {
    const CVQCountry* player = Player();
    const bool refusing = player && m_target >= 0 && m_target < kCountryCount && player->dontWantExpForces[m_target];
    return refusing ? "DO_WE_NEED" : "WE_DONT_WANT";
}

int CIWEExpiditionaryForcesAction::Draw(int) {
    DrawFrame();
    if (!GetCountry(m_target)) return 0;
    const CPoint at = Origin();
    DrawCentred(Font24Bold(), FormatText(g_text.Lookup(TitleKey()), NameOf(m_target)), at.x + Width() / 2, at.y + 36,
                White());
    return 0;
}

// ---- Liberate a nation -----------------------------------------------------------------------------

CPossibleVassal::CPossibleVassal(int country)
    : m_flag(std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(country).c_str(), false)), m_country(country) {
    m_flag->SetFrameCount(25);
    m_flag->SetPeriod(5);
}

CPossibleVassal::~CPossibleVassal() = default;

int CPossibleVassal::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    m_flag->MoveAndDraw(m_x + 4, m_y);
    if (CFont* font = Font14Bold(); font && target)
        font->DrawLeftShadowed(NameOf(m_country), m_x + 32, m_y + 3, target, White(), nullptr);
    return 0;
}

// Builds the title followed by the provinces that the new nation would take from the player. The
// pointer returned is into m_rollOver and holds only until the next call on this row.
const char* CPossibleVassal::GetRollOverText(int, int) {
    m_rollOver = FormatText(g_text.Lookup("LIBVAS_TITLE"), NameOf(m_country));
    const CVQCountry* player = Player();
    if (const CVQCountryCreationInfo* info = GetCountryCreationInfo(m_country); player && info) {
        CList<int> provinces;
        // The minimum provinces come first and the extra ones after them; the names appear in that
        // order.
        std::vector<int> listed = info->minimum;
        listed.insert(listed.end(), info->extra.begin(), info->extra.end());
        for (int id : listed) {
            const CProvince* province = GetProvince(id);
            // Goes by ownership, not control: a listed province owned by another country is not
            // named, even if the player occupies it.
            if (province && province->GetOwnerId() == player->GetIndex()) provinces.AddTail(id);
        }
        std::string names;
        // Counts the names still to be written, including the present one. With three provinces A,
        // B and C it goes 3, 2, 1: a comma after A, the "and" text after B and nothing after C.
        // With two, only the "and" text is used.
        int n = provinces.GetCount();
        for (int id : ListEntries(provinces)) {
            // The lookup cannot give null here, since ids without a province were dropped when the
            // list was made.
            names += GetProvince(id)->GetName();
            if (n > 2) names += ", ";
            if (n == 2) names += g_text.Lookup("INVAND");
            --n;
        }
        m_rollOver += names;
    }
    if (m_rollOver.size() > kRollOverLimit) m_rollOver.resize(kRollOverLimit);
    return m_rollOver.c_str();
}

// The target starts as 0, which in this dialog means that no nation is chosen yet. The list is
// filled once, here, and is not rebuilt while the dialog is open.
CIWVassalAction::CIWVassalAction() : CIWAction(26, 0, kNegotiationsPicture), m_nations(std::make_unique<CNewListBox>(224, 170, 0)) {
    m_nations->SetClearChoiceOnRelease(false);
    if (const CVQCountry* player = Player()) {
        std::vector<int> nations;
        player->CollectLiberatableCountries(nations);
        for (int id : nations) m_nations->AddTail(new CPossibleVassal(id));
    }
}

CIWVassalAction::~CIWVassalAction() = default;

int CIWVassalAction::HandleEvent(CVQEvent* event) {
    const int result = m_nations->HandleEvent(event);
    // Read after the list has handled the event, so a click takes effect at once. When no row is
    // chosen, the earlier target stays.
    if (const auto* row = dynamic_cast<const CPossibleVassal*>(m_nations->GetChosen())) m_target = row->GetCountry();
    return result ? result : CSprite::HandleEvent(event);
}

// The test is the reverse of the other dialogs: the nation must not exist yet. If it comes into
// being while the dialog is open, the action can no longer be confirmed.
bool CIWVassalAction::CanConfirm() { return m_target != 0 && !GetCountry(m_target); }

int CIWVassalAction::Draw(int) {
    CSprite::Draw();
    const CPoint at = Origin();
    const int centre = at.x + Width() / 2;
    DrawCentred(Font24Bold(), g_text.Lookup("LIB_NATION_TITLE"), centre, at.y + 22, White());
    m_nations->SetPosition(at.x + 80, at.y + 54);
    m_nations->Draw();
    // There is no check that the country exists, unlike in the other dialogs, because a nation
    // waiting to be liberated does not. Its name is found from the id alone.
    if (m_target != 0)
        DrawCentred(Font14(), FormatText(g_text.Lookup("VASSAL_CURRENT"), NameOf(m_target)), centre, at.y + 244, White());
    return 0;
}

const char* CIWVassalAction::GetRollOverText(int x, int y) {
    // The list is asked only when the point lies on it; elsewhere there is no text.
    return m_nations->HitTest(x, y) ? m_nations->GetRollOverText(x, y) : nullptr;
}

// ---- Cancel a trade agreement ---------------------------------------------------------------------

CTAListBox::CTAListBox(int width, int height) : CNewListBox(width, height, 0) { SetClearChoiceOnRelease(false); }

// Moves the highlight and the choice together. The old row is switched off before the new one is
// switched on, so a second click on the same row leaves it highlighted. Rows that are not
// agreements are ignored.
void CTAListBox::OnRowClicked(CNewListBoxEntry* row) {
    auto* slot = dynamic_cast<CIWTreatyInfoSlot*>(row);
    if (!slot) return;
    if (m_selected) m_selected->SetHighlight(false);
    m_selected = slot;
    slot->SetHighlight(true);
    SetChosen(slot);
}

void CTAListBox::RemoveAll() {
    // Cleared before the rows go; otherwise the next click would call SetHighlight on a row that
    // is no longer there.
    m_selected = nullptr;
    CNewListBox::RemoveAll();
}

CIWCancelTradeAgreementAction::CIWCancelTradeAgreementAction(int target)
    : CIWAction(22, target, "break_trade_agreement.bmp"), m_agreements(std::make_unique<CTAListBox>(224, 160)) {
    const CVQCountry* player = Player();
    if (!player || !g_global) return;
    const int own = player->GetIndex();
    // Lists the trade agreements between the player and the target, whichever of them the treaty
    // names first. This is done once, and a row is made from the treaty's id, not from a pointer
    // to it.
    for (const CVQTreaty* treaty : ListEntries(g_global->treaties)) {
        if (!treaty || treaty->m_type != CVQTreaty::kTrade) continue;
        if (!GetCountry(treaty->m_country1) || !GetCountry(treaty->m_country2)) continue;
        if ((treaty->m_country1 == own && treaty->m_country2 == target) ||
            (treaty->m_country1 == target && treaty->m_country2 == own))
            m_agreements->AddTail(new CIWTreatyInfoSlot(treaty->GetID()));
    }
}

CIWCancelTradeAgreementAction::~CIWCancelTradeAgreementAction() = default;

// Unlike the other list dialogs, this one does not pass unused events on to the sprite.
int CIWCancelTradeAgreementAction::HandleEvent(CVQEvent* event) { return m_agreements->HandleEvent(event); }

// Null while no row has been clicked. The treaty is asked from the row at each call and not kept
// here, so callers should test the result.
CVQTreaty* CIWCancelTradeAgreementAction::GetSelectedAgreement() {
    const CIWTreatyInfoSlot* row = m_agreements->GetSelected();
    return row ? row->GetTreaty() : nullptr;
}

int CIWCancelTradeAgreementAction::Draw(int) {
    DrawFrame();
    if (!GetCountry(m_target)) return 0;
    const CPoint at = Origin();
    DrawCentred(Font24Bold(), FormatText(g_text.Lookup("CANCEL_TA_TITLE"), NameOf(m_target)), at.x + Width() / 2,
                at.y + 22, White());
    m_agreements->SetPosition(at.x + 10, at.y + 54);
    m_agreements->Draw();
    return 0;
}

// ---- Offer a trade agreement ----------------------------------------------------------------------

namespace {

// Agreement slider order (oil, energy, metal, rare materials, money, supplies) is the country's
// resource index order.
constexpr const char* kTradeIcons[CIWOfferTradeAgreementAction::kSliders] = {
    "gfx\\interface\\icon_large_oil.bmp",    "gfx\\interface\\icon_large_energy.bmp",
    "gfx\\interface\\icon_large_metal.bmp",  "gfx\\interface\\icon_large_rubber.bmp",
    "gfx\\interface\\icon_large_money.bmp",  "gfx\\interface\\icon_large_supplies.bmp"};
// The status-bar item of each resource index, for the icons' roll-overs.
constexpr int kStatusItems[kResourceCount] = {0, 5, 1, 2, 3, 7};
// The sliders run from minus this to plus this. It is also the scale UpdateBands uses to turn
// amounts into slider fractions.
constexpr float kMostPerDay = 100.0f;

}  // namespace

CIWOfferTradeAgreementAction::CIWOfferTradeAgreementAction(int target, const char* picture)
    : CIWAction(21, target, picture),
      m_playerShield(std::make_unique<CSprite>()),
      m_targetShield(std::make_unique<CSprite>(CVQCountry::GetShieldBitmapName(target).c_str(), false)) {
    m_deal.agreement = true;
    // The player's shield is loaded separately, not in the initialiser list, because there may be
    // no player to take the picture name from.
    if (const CVQCountry* player = Player())
        m_playerShield->LoadImage(CVQCountry::GetShieldBitmapName(player->GetIndex()).c_str(), false);
    for (CSprite* shield : {m_playerShield.get(), m_targetShield.get()}) shield->SetFrameCount(4);
    for (int i = 0; i < kSliders; ++i) {
        auto& slider = m_sliders[static_cast<size_t>(i)];
        slider = std::make_unique<CSlider>(-kMostPerDay, kMostPerDay, 0.0f, 0.1f,
                                           "gfx\\interface\\button area\\btn_minus_small.bmp",
                                           "gfx\\interface\\button area\\btn_plus_small.bmp",
                                           "gfx\\interface\\button area\\btn_slider.bmp", "gfx\\interface\\sprite_slider.bmp");
        slider->SetFastSteps(true);
        m_icons[static_cast<size_t>(i)] = std::make_unique<CSprite>(kTradeIcons[i], false);
    }
    // Has to follow the loop above, since the caps are set on the sliders it creates.
    UpdateBands();
    // The route is looked for once, when the dialog opens; later changes to ports or seas do not
    // alter it.
    FindRoute();
}

CIWOfferTradeAgreementAction::~CIWOfferTradeAgreementAction() = default;

// Finds how goods would travel. Each side picks its port toward the other. If a land path joins
// the two, no convoys are needed and the sea checks are skipped.
void CIWOfferTradeAgreementAction::FindRoute() {
    CVQCountry* player = Player();
    const CVQCountry* target = GetCountry(m_target);
    if (!player || !target) return;
    m_playerPort = ConvoyPortToward(*player, m_target);
    m_targetPort = ConvoyPortToward(*target, player->GetIndex());
    m_byConvoy = !CVQLandPath().FindWithoutUnit(m_playerPort, m_targetPort);
    if (!m_byConvoy) return;
    m_blocked = !CanShipBetweenPorts(*player, m_playerPort, m_targetPort);
    // Counted from the target's port to the player's, and only on an open route. CanConfirm and
    // Draw add these legs to the convoys that the amounts need.
    if (!m_blocked) m_routeLegs = CountTradeRouteLegsUncached(*target, m_targetPort, m_playerPort);
}

// Limits the sliders to what may be offered or asked at present. Run again on events, so the
// limits follow the countries' stocks while the dialog is open.
void CIWOfferTradeAgreementAction::UpdateBands() {
    const CVQCountry* player = Player();
    const CVQCountry* target = GetCountry(m_target);
    if (!player || !target) return;
    for (int i = 0; i < kSliders; ++i) {
        const STradeBand band = GetTradeOfferBand(*player, target->GetIndex(), i);
        CSlider& slider = *m_sliders[static_cast<size_t>(i)];
        // Caps are fractions of the slider's length, so an amount from -100 to 100 becomes (amount
        // + 100) / 200: 40 gives 0.7 and -20 gives 0.4. The limits 0.9999 and 0.0001 keep the caps
        // just inside the two ends.
        slider.SetUpperCap(std::min(0.9999f, (band.mostGiven + kMostPerDay) / (2 * kMostPerDay)));
        slider.SetLowerCap(std::max(0.0001f, (band.mostAsked + kMostPerDay) / (2 * kMostPerDay)));
    }
}

int CIWOfferTradeAgreementAction::UpdateConvoysNeeded() {
    int most = 0;
    for (int i = 0; i < kSliders; ++i) {
        if (i == kResourceMoney) continue;  // money travels without convoys
        const float value = m_sliders[static_cast<size_t>(i)]->GetValue();
        // The test for a finite value comes first, because converting NaN or infinity to int is
        // undefined.
        most = std::max(most, std::abs(std::isfinite(value) ? static_cast<int>(value) : 0));
    }
    m_convoysNeeded = most / 2 + 1;
    return m_convoysNeeded;
}

int CIWOfferTradeAgreementAction::HandleEvent(CVQEvent* event) {
    // The sprite is asked first, and an answer from it ends the handling. A result of 1 is turned
    // into 0 here and at the end, so the caller does not see it as a used event.
    if (const int result = CSprite::HandleEvent(event)) return result == 1 ? 0 : result;
    UpdateBands();
    int result = 0;
    // Releasing the right button over a slider sets it back to zero, or to the nearest end if zero
    // lies outside its range. The event then counts as used, so the loop below does not hand it to
    // the sliders.
    if (event && event->GetType() == _CVQEVT_MOUSERBUP_) {
        const CPoint at = EventPosition(event);
        for (auto& slider : m_sliders)
            if (slider->HitTestAll(at.x, at.y)) {
                slider->SetValue(std::clamp(0.0f, slider->GetMinimum(), slider->GetMaximum()));
                slider->ApplyValue();
                result = kEventConsumed;
                break;
            }
    }
    // Sliders are asked in order until one answers; the rest do not see the event.
    for (auto& slider : m_sliders)
        if (!result) result = slider->HandleEvent(event);
    // Follows the sliders' own handling so that Draw, which only reads the stored number, shows
    // the convoys for the new amounts.
    UpdateConvoysNeeded();
    return result == 1 ? 0 : result;
}

// An overland deal needs just one amount that is not zero. By sea the route must also be open and
// the player must have enough transports.
bool CIWOfferTradeAgreementAction::CanConfirm() {
    const CVQCountry* player = Player();
    if (m_byConvoy) {
        const int free = player ? static_cast<int>(player->transports) : 0;
        // The need is worked out again here, not taken from the last event. With 7 convoys and 3
        // legs the player needs 10 transports; 9.8 are cut to 9 and do not suffice.
        if (m_blocked || UpdateConvoysNeeded() + m_routeLegs > free) return false;
    }
    return std::any_of(m_sliders.begin(), m_sliders.end(), [](const auto& s) { return s->GetValue() != 0.0f; });
}

// Builds the deal anew from the sliders, so no amount from an earlier call remains. The pointer is
// to the dialog's own member, which the next call or the next draw overwrites; copy it to keep it.
CTradeDeal* CIWOfferTradeAgreementAction::GetTradeDeal() {
    m_deal = CTradeDeal();
    m_deal.agreement = true;
    for (int i = 0; i < kSliders; ++i) m_deal.SetAmount(m_sliders[static_cast<size_t>(i)]->GetValue(), i);
    return &m_deal;
}

int CIWOfferTradeAgreementAction::Draw(int) {
    CSprite::Draw();
    // Must come before the description and the chance below, since both read m_deal and would
    // otherwise show the amounts of an earlier call.
    GetTradeDeal();
    const CPoint at = Origin();
    const int centre = at.x + Width() / 2;
    m_playerShield->MoveAndDraw(at.x + 7, at.y + 6);
    m_targetShield->MoveAndDraw(at.x + 307, at.y + 6);
    CVQCountry* player = Player();
    // The check comes after the shields, so the picture and both shields are still drawn when the
    // target is gone.
    if (!GetCountry(m_target) || !player) return 0;
    DrawCentred(Font20Bold(), FormatText(g_text.Lookup("OFFER_TA_TITLE"), NameOf(m_target)), centre, at.y + 20, White());
    for (int k = 0; k < kSliders; ++k) {
        m_icons[static_cast<size_t>(k)]->MoveAndDraw(at.x + 50, at.y + 42 + 28 * k);
        m_sliders[static_cast<size_t>(k)]->SetPosition(at.x + 120, at.y + 54 + 28 * k);
        m_sliders[static_cast<size_t>(k)]->Draw();
    }
    // With all sliders at zero there is no deal to describe, so the text is left out.
    if (std::any_of(m_sliders.begin(), m_sliders.end(), [](const auto& s) { return s->GetValue() != 0.0f; })) {
        char text[512];
        m_deal.Describe(text, sizeof text);
        DrawTextBox(text, at.x + 16, at.y + 224, Font14(), Amber(), false);
    }
    // The countries keep no trade efficiency toward each other apart from their agreements': an
    // agreement starts at full efficiency.
    const float efficiency = 100.0f;
    DrawCentred(Font14(),
                FormatText(g_text.Lookup("TA_EFF_EST"), efficiency) +
                    FormatText(" 1:%.2f ", player->RateTradeDealSide(m_target, true, false)),
                centre, at.y + 211, White());
    if (m_byConvoy) {
        // Shows the total that CanConfirm compares with the player's transports: convoys for the
        // amounts plus the legs of the route.
        std::string line = FormatText(g_text.Lookup("TA_CONV_REQ"), m_convoysNeeded + m_routeLegs);
        if (const CProvince* port = GetProvince(m_targetPort)) {
            line += FormatText(" (%s)", port->GetName());
            // Added inside the port check, so the blocked note appears only after a port's name.
            if (m_blocked) line += g_text.Lookup("TA_BLOCKED");
        }
        DrawCentred(Font14(), line, centre, at.y + 240, White());
    }
    const int chance = player->GetTradeDealAcceptChance(m_target, m_deal);
    const SChanceColour c = ChanceColour(chance);
    DrawCentred(Font24Bold(), FormatText("%s: %d", g_text.Lookup("T_CHANCE"), chance), centre, at.y + 250,
                CVideo::MapColour(c.red, c.green, c.blue));
    return 0;
}

// An icon gives the status bar text for its resource; a slider's knob gives the daily limits of
// both sides. The pointer returned is into m_rollOver and holds until the next call.
const char* CIWOfferTradeAgreementAction::GetRollOverText(int x, int y) {
    const CVQCountry* player = Player();
    const CVQCountry* target = GetCountry(m_target);
    if (!player || !target) return nullptr;
    for (int i = 0; i < kSliders; ++i) {
        if (m_icons[static_cast<size_t>(i)]->HitTestBox(x, y) && g_player) {
            m_rollOver = g_player->GetStatusBarText(kStatusItems[i]);
            return m_rollOver.c_str();
        }
        CSlider& slider = *m_sliders[static_cast<size_t>(i)];
        if (slider.GetKnob() && slider.GetKnob()->HitTestBox(x, y)) {
            // For money and supplies the player's side is shown as the full 100, whatever the
            // country can spare. The target's side is held to its tradeable amount for these two
            // as well.
            const bool unbounded = i == kResourceMoney || i == kResourceSupplies;
            // Held to what a slider can show: a tradeable amount of 250 is given as 100, and a
            // shortage of -5 as 0.
            const float theirs = std::clamp(target->GetTradeableAmount(i), 0.0f, kMostPerDay);
            const float ours = unbounded ? kMostPerDay : std::clamp(player->GetTradeableAmount(i), 0.0f, kMostPerDay);
            m_rollOver = FormatText(g_text.Lookup("TRADE_SLIDE_LIMIT"), theirs, ours);
            return m_rollOver.c_str();
        }
    }
    return nullptr;
}
