// The trade agreement row: looks its treaty up at every draw and roll-over; a treaty that ended
// or whose partner is gone leaves an empty row without text.
#include "screens/TreatyInfoSlot.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/diplomacy/Treaty.h"
#include "engine/draw/Font.h"
#include "engine/draw/SpriteWorld.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "military/Convoy.h"
#include "shell/Player.h"
#include "world/Province.h"

#include <cmath>

namespace {

// Shows one trade agreement as a list row and as hover text, both from the player's side. Draw and
// GetRollOverText each resolve the stored identity through GetTreaty, then take the goods from
// GetPlayerAmounts, so the sign is settled in one place. Draw turns amounts and efficiency into
// strip frames with StripFrame; in the politics window it uses other columns and puts a cross on
// highlighted rows.
constexpr int kPoliticsWindow = 21;
// The shared roll-over buffer holds 4,256 bytes with its terminator.
constexpr size_t kRollOverLimit = 4255;
// Drawing order of the goods: oil, rare materials, energy, metal, supplies, money.
constexpr int kDrawOrder[kResourceCount] = {kResourceOil, kResourceRareMaterials, kResourceEnergy,
                                            kResourceMetal, kResourceSupplies, kResourceMoney};
// The status-bar icon of each resource index.
constexpr int kIconOf[kResourceCount] = {0, 5, 1, 2, 3, 7};

// One buffer serves every row, so a returned pointer is good only until the next roll-over text is
// built.
std::string g_treatyRollOver;

bool InPoliticsWindow() { return g_player && g_player->m_activeWindowNumber == kPoliticsWindow; }

}  // namespace

// Infinity gives the last frame, minus infinity and NaN the first; they are caught before the cast
// because converting them to int is undefined. Fractions are cut off, so 2.5 gives frame 2.
int StripFrame(float value) {
    if (!std::isfinite(value)) return value > 0.0f ? 9 : 0;
    if (value <= 0.0f) return 0;
    if (value >= 9.0f) return 9;
    return static_cast<int>(value);
}

CIWTreatyInfoSlot::CIWTreatyInfoSlot(const CVQID& treaty)
    : m_treaty(treaty),
      m_doubleArrow(std::make_unique<CSprite>("gfx\\interface\\dbl_arrow.bmp", false)),
      m_cross(std::make_unique<CSprite>("gfx\\interface\\kryss.bmp", false)),
      m_amountBar(std::make_unique<CSprite>("gfx\\interface\\bar_resource_count.bmp", false)),
      m_efficiency(std::make_unique<CSprite>("gfx\\interface\\treaty_efficiency.bmp", false)) {
    m_amountBar->SetFrameCount(10);
    m_efficiency->SetFrameCount(10);
    // The sea or land picture is chosen once, here; a treaty that cannot be found gets the land
    // picture.
    const CVQTreaty* found = GetTreaty();
    m_tradeType = std::make_unique<CSprite>(found && found->m_isOversea ? "gfx\\interface\\sea_trade.bmp"
                                                                        : "gfx\\interface\\land_trade.bmp",
                                            false);
}

CIWTreatyInfoSlot::~CIWTreatyInfoSlot() = default;

CVQTreaty* CIWTreatyInfoSlot::GetTreaty() const { return dynamic_cast<CVQTreaty*>(LookupDynamicObject(m_treaty)); }

// The treaty stores its amounts as country 2 sees them, so they are negated when the player is
// country 1: a stored 5 then reads -5, goods the player gives. On false the array is left
// untouched, which is why callers fill it with zeros first.
bool CIWTreatyInfoSlot::GetPlayerAmounts(float (&amounts)[6]) const {
    const CVQTreaty* treaty = GetTreaty();
    if (!treaty || !g_player) return false;
    const float sign = treaty->m_country1 == g_player->GetIndex() ? -1.0f : 1.0f;
    for (int i = 0; i < kResourceCount; ++i) amounts[i] = treaty->m_amounts[i] * sign;
    return true;
}

int CIWTreatyInfoSlot::Draw(int) {
    const CVQTreaty* treaty = GetTreaty();
    CImage* target = m_target ? m_target : g_backBuffer;
    if (!treaty || !g_player || !target) return 0;
    const int own = g_player->GetIndex();
    const int partner = treaty->m_country1 == own ? treaty->m_country2 : treaty->m_country1;
    if (!GetCountry(partner)) return 0;
    if (!m_flag || m_flagCountry != partner) {
        m_flag = std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(partner).c_str(), false);
        m_flag->SetFrameCount(25);
        m_flagCountry = partner;
    }
    m_flag->MoveAndDraw(m_x, m_y);
    uint32_t colour;
    // An inactive treaty is red whichever side the player is on. Green for the player as country 2
    // ignores the selection, while the other two colours brighten with it.
    if (!treaty->m_active) colour = IsSelected() ? CVideo::MapColour(236, 62, 68) : CVideo::MapColour(196, 22, 28);
    else if (treaty->m_country2 == own) colour = CVideo::MapColour(0, 178, 0);
    else colour = IsSelected() ? CVideo::MapColour(255, 255, 255) : CVideo::MapColour(208, 232, 248);
    if (CFont* font = GetWidgetFont("eurostilecond14.bmp"))
        font->DrawLeft(CountryNameFromId(partner), m_x + 32, m_y, target, colour, nullptr);
    const bool politics = InPoliticsWindow();
    if (politics && m_highlight) m_cross->MoveAndDraw(m_x, m_y);
    m_tradeType->MoveAndDraw(m_x + 312, m_y);
    // Efficiency is a fraction: 0.75 gives 6.75 and so frame 6, and only 1.0 or more reaches frame
    // 9.
    m_efficiencyFrame = StripFrame(treaty->m_efficiency * 9.0f);
    m_efficiency->SetFrame(m_efficiencyFrame);
    m_efficiency->MoveAndDraw(m_x + 312, m_y + 20);
    float amounts[6] = {};
    GetPlayerAmounts(amounts);
    CSpriteWorld* icons = g_player->GetResourceIcons();
    int u = m_x + (politics ? 148 : 128);
    // Advances the shared u by 18 per icon drawn. A good is either incoming or outgoing, so the
    // politics layout takes at most six icons and the arrow: 148 + 7 * 18 = 274, short of the
    // trade type picture at 312.
    auto drawGoods = [&](bool positive) {
        for (int resource : kDrawOrder) {
            const float amount = positive ? amounts[resource] : -amounts[resource];
            // Written as a negation so that NaN is skipped along with zero and the opposite
            // direction.
            if (!(amount > 0.0f)) continue;
            if (icons) {
                icons->SetFrame(kIconOf[resource]);
                icons->MoveAndDraw(u, m_y);
            }
            // Four units make one bar step: 10 gives frame 2, and 36 or more fills the bar.
            m_amountBar->SetFrame(StripFrame(amount * 0.25f));
            m_amountBar->MoveAndDraw(u, m_y + 20);
            u += 18;
        }
    };
    drawGoods(true);
    if (politics) {
        m_doubleArrow->MoveAndDraw(u, m_y);
        u += 18;
    } else {
        u = m_x + 215;
    }
    drawGoods(false);
    return 0;
}

const char* CIWTreatyInfoSlot::GetRollOverText(int, int) {
    const CVQTreaty* treaty = GetTreaty();
    if (!treaty || !g_player) return nullptr;
    if (!treaty->m_active) {
        g_treatyRollOver = g_text.Lookup("NEG_TA_INACTIVE");
        return g_treatyRollOver.c_str();
    }
    CTradeDeal deal;
    float amounts[6] = {};
    GetPlayerAmounts(amounts);
    for (int i = 0; i < kResourceCount; ++i) deal.SetAmount(amounts[i], i);
    deal.agreement = true;
    char text[kRollOverLimit + 1];
    deal.Describe(text, sizeof text);
    g_treatyRollOver = text;
    // The format leaves a backslash before the percent sign: 0.5 is appended as " (50.0\%)".
    g_treatyRollOver += FormatText(" (%.1f\\%%)", static_cast<double>(treaty->m_efficiency) * 100.0);
    const CConvoy* convoy = treaty->m_tradeConvoy;
    if (treaty->m_isOversea && convoy)
        if (const CProvince* end = GetProvince(convoy->m_end))
            g_treatyRollOver += FormatText("\n(Convoy to: %s)", end->GetName());
    if (g_treatyRollOver.size() > kRollOverLimit) g_treatyRollOver.resize(kRollOverLimit);
    return g_treatyRollOver.c_str();
}
