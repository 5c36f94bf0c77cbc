/*
 * Shows one sea province: its picture and name, its neighbours, the player's units there and, for
 * a strait, the state of the passage. Open copies g_selectedProvince into m_province, and the
 * other methods work from that number until the next Open. StraitGuard is the switch for the
 * strait parts: a result of 0 leaves out the shield, the indicator and its rollover text. Closure
 * is asked for anew at each draw and rollover, while the shield picture is loaded only in Open.
 */
#include "screens/SeaZoneWindow.h"

#include "core/DiskFile.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/NewListBox.h"
#include "military/Unit.h"
#include "screens/NeighbourSlot.h"
#include "screens/UnitInfoSlot.h"
#include "shell/Player.h"
#include "world/GameMap.h"
#include "world/Province.h"

namespace {

constexpr const char* kSeaPicture = "gfx\\interface\\ill_prov_sea.bmp";
constexpr int kStraitRoute = 397;  // the one strait with a text of its own

struct SStraitGuard {
    int sea;
    int guard;
};
// Sea province first, then the land province whose controller holds the strait: 290 is guarded by
// 294.
constexpr SStraitGuard kStraitGuards[] = {{290, 294}, {397, 409}, {2430, 348}, {2453, 900}, {2575, 889}};

const CVQCountry* GuardController(int seaProvince) {
    const CProvince* guard = GetProvince(StraitGuard(seaProvince));
    return guard ? guard->GetController() : nullptr;
}

}  // namespace

// 397 gives 409; a number that is not in the table gives 0, which the callers take as "no strait".
int StraitGuard(int seaProvince) {
    for (const SStraitGuard& strait : kStraitGuards)
        if (strait.sea == seaProvince) return strait.guard;
    return 0;
}

CSeaWindow::CSeaWindow(CVQPlayer* owner)
    : CInformationWindow(owner),
      m_units(std::make_unique<CNewListBox>(230, 370, 0)),
      m_picture(std::make_unique<CSprite>(kSeaPicture, false)),
      m_picturePath(kSeaPicture),
      m_frame(std::make_unique<CSprite>("gfx\\interface\\ill_sea_overlay.bmp", false)),
      m_indicator(std::make_unique<CSprite>("gfx\\interface\\straits_indicator.bmp", false)),
      m_shield(std::make_unique<CSprite>()),
      m_neighbours(std::make_unique<CNewListBox>(224, 504, 0)) {
    m_indicator->SetFrameCount(2);
    m_indicator->SetSolid(true);
    // Open replaces m_picture with a new sprite and therefore has to set its anchor again.
    for (CSprite* sprite : {m_picture.get(), m_frame.get(), m_indicator.get()}) sprite->SetAnchor(0, 0);
}

CSeaWindow::~CSeaWindow() = default;

void CSeaWindow::FillUnitList() {
    // The rows are rebuilt from scratch. Removed nodes, empty nodes and units of other countries
    // are skipped.
    m_units->RemoveAll();
    const CProvince* province = GetProvince(m_province);
    const CVQPlayer* player = GetOwner();
    if (province && province->unitList && player)
        for (auto* node = province->unitList->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_owner == player->GetIndex())
                m_units->AddTail(new CIWUnitInfoSlot(*node->value, m_units.get()));
    m_units->ScrollToFraction(0.0f);
}

void CSeaWindow::Open() {
    m_province = g_selectedProvince;
    if (CVQPlayer* player = GetOwner()) player->m_currentProvince = g_selectedProvince;
    FillUnitList();
    if (const CProvince* province = GetProvince(m_province)) FillNeighbourRows(*m_neighbours, *province, true, kMaxNeighbours);
    // Province 290 gets ill_prov_290.bmp if that file exists, otherwise the common sea picture.
    const std::string own = FormatText("gfx\\interface\\ill_prov_%d.bmp", m_province);
    m_picturePath = FileExists(own.c_str()) ? own : kSeaPicture;
    m_picture = std::make_unique<CSprite>(m_picturePath.c_str(), false);
    m_picture->SetAnchor(0, 0);
    // Without a controller of the shore the shield stays as it was.
    if (const CVQCountry* holder = GuardController(m_province)) {
        m_shield = std::make_unique<CSprite>(CVQCountry::GetShieldBitmapName(holder->GetIndex()).c_str(), false);
        m_shield->SetFrameCount(4);
        m_shield->SetFrame(0);
        m_shield->SetAnchor(0, 0);
    }
}

bool CSeaWindow::IsStraitClosed() const {
    const CProvince* sea = GetProvince(m_province);
    const CVQPlayer* player = GetOwner();
    // The province is asked only when it exists, there is a player and the table knows the strait;
    // otherwise the answer is false.
    return sea && player && StraitGuard(m_province) != 0 && sea->IsStraitClosedFor(player->GetIndex());
}

int CSeaWindow::Draw(int) {
    CInformationWindow::Draw(0);
    m_picture->MoveAndDraw(0, 104);
    m_frame->MoveAndDraw(0, 104);
    const CProvince* province = GetProvince(m_province);
    if (CFont* font = GetWidgetFont("eurostilecond14bold.bmp"); font && province && g_backBuffer)
        font->DrawLeft(province->GetName(), 8, 112, g_backBuffer, CVideo::MapColour(0, 0, 0), nullptr);
    m_neighbours->SetPosition(76, 126);
    m_neighbours->Draw(0);
    // Parked first, so that outside a strait the box test in GetRollOverText cannot hit the place
    // where an earlier draw left the indicator.
    m_indicator->SetPosition(-1000, -1000);
    if (StraitGuard(m_province) != 0) {
        m_shield->MoveAndDraw(160, 568);
        // Frame 1 stands for a closed strait, frame 0 for an open one.
        m_indicator->SetFrame(IsStraitClosed() ? 1 : 0);
        m_indicator->MoveAndDraw(56, 568);
    }
    m_units->SetPosition(8, 278);
    m_units->Draw(0);
    return 0;
}

int CSeaWindow::HandleEvent(CVQEvent* event) {
    // Rows of vanished units are replaced before the list sees the event. The refill also takes
    // the list back to its top.
    if (HasVanishedUnitRow(*m_units)) FillUnitList();
    // A non-zero answer ends the search, which goes from the units to the neighbours and then to
    // the base class.
    if (const int answer = m_units->HandleEvent(event)) return answer;
    if (const int answer = m_neighbours->HandleEvent(event)) return answer;
    return CInformationWindow::HandleEvent(event);
}

const char* CSeaWindow::GetRollOverText(int x, int y) {
    if (const char* text = m_units->GetRollOverText(x, y)) return text;
    if (const char* text = m_neighbours->GetRollOverText(x, y)) return text;
    if (StraitGuard(m_province) == 0 || !m_indicator->HitTestBox(x, y)) return nullptr;
    const CVQCountry* holder = GuardController(m_province);
    const CProvince* guard = GetProvince(StraitGuard(m_province));
    // The first text takes the name of the guard's controller, the second that of the guard
    // province; whichever is not found is left blank.
    m_rollOver = FormatText(g_text.Lookup(IsStraitClosed() ? "STRAIT_BLOCKED" : "STRAIT_NOT_BLOCKED"),
                            holder ? holder->GetName() : "");
    m_rollOver += FormatText(g_text.Lookup("STRAIT_CONTROLLER"), guard ? guard->GetName() : "");
    if (m_province == kStraitRoute) m_rollOver += g_text.Lookup("STRAIT_BOS");
    // The member holds the text because only a pointer is returned; the next strait rollover
    // overwrites it.
    if (m_rollOver.size() > kMaxRollOver) m_rollOver.resize(kMaxRollOver);
    return m_rollOver.c_str();
}

const char* CSeaWindow::GetDisabledRollOverText(int x, int y) {
    // Chosen by position, unlike GetRollOverText: a point outside the unit list goes to the
    // neighbour list.
    if (m_units->HitTest(x, y)) return m_units->GetDisabledRollOverText(x, y);
    return m_neighbours->GetDisabledRollOverText(x, y);
}
