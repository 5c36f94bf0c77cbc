/*
 * Turns game files, lobby players and selectable nations into the rows and shield buttons the
 * front end shows. FillScenarioList lists a folder, lets ReadGameFileTitle look at the head of a
 * file and makes a CFrontEndEntry whose picture and height follow from the result. Rows record a
 * click in a flag and leave the event unhandled, so the owner of the list decides what the click
 * means. CPlayerEntry and CFEShieldButton read g_peer's slot table when they draw, so a changed
 * country or lag shows without rebuilding them.
 */
#include "frontend/FrontEndRows.h"

#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/TokenStream.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndLobby.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kPlatePicture = "gfx\\interface\\frontend\\plate_scenario.bmp";
constexpr const char* kMultiplayerFlag = "gfx\\map\\flags\\mp.bmp";
constexpr const char* kLagDotsPicture = "gfx\\interface\\prickar.bmp";
constexpr int kFlagFrames = 25;
constexpr int kMinorNation = 164;
constexpr int kTitleItems = 3;

bool KeyIs(const CScriptReader& reader, const char* key) { return EqualNoCase(reader.GetKey().GetText(), key); }

void UsePalette(CSprite& sprite, const char* palette) {
    if (CImageNode* image = sprite.GetImage()) image->SetPalette(GetPalette(palette));
}

// A row without a target of its own draws on the back buffer. The result is null when there is
// neither, so callers test it before drawing.
CImage* Target(const CNewListBoxEntry& row) { return row.GetTarget() ? row.GetTarget() : g_backBuffer; }

}  // namespace

SGameFileTitle ReadGameFileTitle(const std::string& path) {
    SGameFileTitle title;
    CScriptReader reader;
    if (!reader.Open(path.c_str())) return title;
    // The counter moves on for blocks and unknown keys too, so a "panel" that stands fourth is not
    // seen.
    for (int item = 0; item < kTitleItems; ++item) {
        const int result = reader.ReadAssignment();
        // Results -1 and 0 end the reading with whatever was gathered so far. Another result that
        // is not 1 is passed over but still uses up one of the three items.
        if (result == -1 || result == 0) break;
        if (result != 1) continue;
        if (reader.GetValue().Is(kTokenOpenBrace)) {
            // The block has to be skipped whole, or the items inside it would be read as top-level
            // ones.
            reader.SkipBlock();
        } else if (KeyIs(reader, "name")) {
            const char* key = reader.GetValue().GetText();
            title.name = g_text.IsMissing(key) ? key : g_text.Lookup(key);
            // Order matters in the file: a "panel" or "saved" item counts when it follows the name
            // and is lost when it stands before it.
            title.panel.clear();
            title.nation = 0;
        } else if (KeyIs(reader, "panel")) {
            title.panel = reader.GetValue().GetText();
        } else if (KeyIs(reader, "saved")) {
            title.nation = CountryIdFromTag(reader.GetValue().GetText());
        }
    }
    reader.Close();
    return title;
}

// Such a row has neither plate nor picture, so its height is the font's and Draw takes the plain
// text branch. A null label becomes an empty name.
CFrontEndEntry::CFrontEndEntry(CFont* font, const char* label, int tag)
    : m_font(font), m_name(label ? label : ""), m_folder(" ") {
    SetTag(tag);
}

CFrontEndEntry::CFrontEndEntry(const std::string& name, const std::string& folder, const std::string& panel,
                               int nation)
    : m_font(&g_font14), m_name(name), m_folder(folder) {
    // The early return keeps m_hasFlag at 0 for a panel row, so at most one of the two layout
    // flags is set and the nation is ignored.
    if (!panel.empty()) {
        m_plate = std::make_unique<CVQBtn>(kPlatePicture, 0);
        m_picture = std::make_unique<CSprite>(panel.c_str(), false);
        m_hasPanel = 1;
        return;
    }
    // Nation 0, the value left when the file has no "saved" item, shares the multiplayer flag with
    // kMinorNation.
    if (nation != 0 && nation != kMinorNation) {
        m_picture = std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(nation).c_str(), true);
        m_picture->SetFrameCount(kFlagFrames);
        UsePalette(*m_picture, "flag palette.bmp");
    } else {
        m_picture = std::make_unique<CSprite>(kMultiplayerFlag, false);
    }
    m_hasFlag = 1;
}

CFrontEndEntry::~CFrontEndEntry() = default;

int CFrontEndEntry::GetHeight() const {
    // A panel row owns both a plate and a picture, so the plate must be asked first. A plate frame
    // 40 high makes a row of 44.
    if (m_plate) return m_plate->GetFrameHeight() + 4;
    if (m_picture) return m_picture->GetFrameHeight() + 2;
    return m_font ? m_font->GetCellHeight() : 0;
}

bool CFrontEndEntry::ContainsPoint(int x, int y) const {
    return y >= m_y && y <= m_y + GetHeight() && x >= m_x && x <= m_x + GetWidth() + 20;
}

int CFrontEndEntry::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (event->GetType() == _CVQEVT_MOUSELBUP_) {
        const CPoint at = EventPosition(event);
        // The flag stays set until the owner clears it with SetRowChosen(false); a later click
        // elsewhere does not reset it here.
        if (ContainsPoint(at.x, at.y)) m_rowChosen = 1;
    }
    if (m_plate) m_plate->HandleEvent(event);
    if (m_picture) m_picture->HandleEvent(event);
    return kEventNotHandled;
}

int CFrontEndEntry::Draw(int) {
    CImage* target = Target(*this);
    if (!target) return 0;
    if (m_plate) {
        m_plate->SetTarget(target);
        m_plate->MoveAndDraw(m_x, m_y);
        if (m_picture) {
            m_picture->SetTarget(target);
            // The picture goes on after the plate, 16 pixels lower, which leaves the strip above
            // it for the centred name.
            m_picture->MoveAndDraw(m_x, m_y + 16);
        }
    } else if (m_picture) {
        m_picture->SetTarget(target);
        m_picture->MoveAndDraw(m_x, m_y);
    }
    if (!m_font) return 0;
    // The click mark wins over the list's own choice: white, then yellow, then light blue. A panel
    // row ignores the colour and writes its name in black.
    const uint32_t colour = m_rowChosen ? CVideo::MapColour(255, 255, 255)
                            : IsChosen() ? CVideo::MapColour(255, 255, 0)
                                         : CVideo::MapColour(208, 232, 248);
    const char* text = m_title.empty() ? m_name.c_str() : m_title.c_str();
    if (m_hasPanel) {
        m_font->DrawCentred(text, m_x + 100, m_y + 2, target, CVideo::MapColour(0, 0, 0), nullptr);
    } else if (m_hasFlag) {
        const int x = m_x + (m_picture ? m_picture->GetFrameWidth() : 0) + 4;
        // The text starts to the right of the flag, so a long name is clipped at the row's right
        // edge, m_x + 174, instead of running out of the list.
        const SImageRect clip{0, 0, m_x + kRowWidth, target->GetHeight()};
        m_font->DrawLeftShadowed(text, x, m_y + 2, target, colour, &clip);
    } else {
        m_font->DrawLeftShadowed(text, m_x, m_y + 2, target, colour, nullptr);
    }
    return 0;
}

bool FillScenarioList(CNewListBox& list, const std::string& folder, bool readTitles) {
    // Only the search uses the mod folder. The row keeps the plain folder, and whoever opens the
    // file must put the mod folder in front again.
    const std::string searched = g_modFolder.empty() ? folder : g_modFolder + "\\" + folder;
    bool found = false;
    for (const SDataFolderEntry& entry : ListDataFolder(searched)) {
        if (entry.isFolder || !EndsWithNoCase(entry.name, ".vqg")) continue;
        // Set before the name is tested, so a file called just ".vqg" makes the answer true
        // although it gets no row.
        found = true;
        // Drops the four characters of the extension: "1936.vqg" becomes "1936".
        const std::string name = entry.name.substr(0, entry.name.size() - 4);
        if (name.empty()) continue;
        // The reader tries the mod folder first, so a file found there is read from there.
        const SGameFileTitle title = ReadGameFileTitle(folder + "\\" + entry.name);
        auto row = std::make_unique<CFrontEndEntry>(name, folder, title.panel, title.nation);
        if (readTitles) row->SetTitle(title.name);
        // AddTail takes a plain pointer, so release hands the row over to the list and it must not
        // be deleted here.
        list.AddTail(row.release());
    }
    return found;
}

std::string CutNameToWidth(const CFont& font, const std::string& name, int width) {
    std::string cut;
    int sum = 0;
    for (const char c : name) {
        // The cast keeps characters above 127 from turning into negative glyph numbers where char
        // is signed.
        sum += font.GetGlyphWidth(static_cast<unsigned char>(c));
        // With a width of 215 and glyphs 10 wide, 21 glyphs make 210 and fit; the 22nd makes 220,
        // so 21 characters and the dots come back. The dots are not counted in the width.
        if (sum > width) return cut + "...";
        cut += c;
    }
    return cut;
}

CPlayerEntry::CPlayerEntry(CFont* font, const char* name, int playerNumber)
    : m_font(font), m_playerName(name ? std::string(name).substr(0, 255) : std::string()) {
    // Draw uses this tag as the index into g_peer's slots, so it must be the slot number, not a
    // running row number.
    SetTag(playerNumber);
    m_shortName = m_font ? CutNameToWidth(*m_font, m_playerName, kShortNameWidth) : m_playerName;
}

int CPlayerEntry::GetHeight() const { return m_font ? m_font->GetCellHeight() : 0; }
int CPlayerEntry::GetWidth() const { return m_font ? m_font->GetTextWidth(m_shortName.c_str()) : 0; }

int CPlayerEntry::HandleEvent(CVQEvent* event) {
    if (!event || event->GetType() != _CVQEVT_MOUSELBUP_) return kEventNotHandled;
    const CPoint at = EventPosition(event);
    if (at.y >= m_y && at.y <= m_y + GetHeight() && at.x >= m_x && at.x <= m_x + GetWidth() + 20) m_clicked = 1;
    return kEventNotHandled;
}

int CPlayerEntry::Draw(int) {
    CImage* target = Target(*this);
    if (!target || !m_font) return 0;
    const int height = m_font->GetCellHeight();
    if (m_clicked) target->TintRect(m_x, m_y, m_x + 216, m_y + height, 20);
    m_font->DrawLeft(m_shortName.c_str(), m_x, m_y, target, CVideo::MapColour(224, 224, 224), nullptr);
    const int slot = GetTag();
    // Without a peer, or with a tag outside the table, the country is -1 and the row shows the "no
    // selection" text.
    const int country = g_peer && slot >= 0 && slot < kMaxPlayers ? g_peer->m_slots[slot].country : -1;
    // On the host, a player receiving the game file shows how far it came.
    const auto* host = g_frontEnd ? dynamic_cast<const CFrontEndHost*>(g_frontEnd->GetCurrentPage()) : nullptr;
    // Slot 0 is never asked for a transfer. A running transfer takes the right-hand column before
    // the country does.
    const CFrontFileHost* transfer = host && slot != 0 ? host->GetTransfer(slot) : nullptr;
    if (transfer && transfer->GetSize() > 0) {
        // Widened before multiplying, since a size of 30,000,000 times 100 no longer fits in 32
        // bits. The size was tested above, so there is no division by zero.
        const long long percent = static_cast<long long>(transfer->GetTransferred()) * 100 / transfer->GetSize();
        m_font->DrawRightAligned(FormatText("%d/100", static_cast<int>(percent)).c_str(), m_x + 216, m_y, target,
                                 CVideo::MapColour(192, 64, 0), nullptr);
        return 0;
    }
    if (country == -1) {
        m_font->DrawRightAligned(g_text.Lookup("FESTR_NOSELECTION"), m_x + 216, m_y, target,
                                 CVideo::MapColour(192, 64, 0), nullptr);
        return 0;
    }
    char upper[256] = {};
    ToUpperText(g_text.Lookup(CountryTagFromId(country)), upper);
    m_font->DrawRightAligned(upper, m_x + 216, m_y, target, CVideo::MapColour(255, 255, 255), nullptr);
    return 0;
}

int LagDots(int lag, bool host) {
    // Tested before the host case, so 2001 answers -1 on the host as well, while 1900 gives 5
    // there and 0 elsewhere. The limits below rise step by step, so the first one that fits
    // decides: 1300 gives 2.
    if (lag > 2000) return -1;
    if (lag <= 200 || host) return 5;
    if (lag <= 1000) return 4;
    if (lag <= 1200) return 3;
    if (lag <= 1400) return 2;
    if (lag <= 1800) return 1;
    return 0;
}

CFEShieldButton::CFEShieldButton(int nation)
    : CVQBtn(CVQCountry::GetShieldBitmapName(nation).c_str(), 0), m_nation(nation) {
    UsePalette(*this, "shield palette.bmp");
    m_dots = std::make_unique<CSprite>(kLagDotsPicture, false);
    m_dots->SetFrameCount(5);
}

CFEShieldButton::~CFEShieldButton() = default;

void CFEShieldButton::DrawLag() {
    if (!g_peer || !g_peer->m_networkGame || !m_target) return;
    const CPoint at = GetPosition();
    // The shift turns the frame's width into the drawn width: a frame of 64 with a shift of 1
    // counts as 32.
    const int width = GetFrameWidth() >> m_sizeShift;
    for (int slot = 0; slot < std::min(g_peer->m_playerCount, kMaxPlayers); ++slot) {
        const SPlayerSlot& player = g_peer->m_slots[slot];
        if (slot == g_peer->m_ownSlot || player.country != m_nation) continue;
        const int dots = LagDots(player.lag, g_peer->m_host != 0);
        if (dots < 0) {
            g_font14.DrawCentredShadowed("Lagging", at.x + width / 2, at.y - 12, m_target, CVideo::MapColour(255, 0, 0),
                                         nullptr);
            continue;
        }
        if (dots == 0) continue;
        const int dotWidth = m_dots->GetFrameWidth();
        // Centres the group over the shield: at x 100, with width 48 and three dots 8 wide, it
        // starts at 112 and ends at 136, around the centre 124.
        int x = at.x + width / 2 - dots * dotWidth / 2;
        m_dots->SetTarget(m_target);
        // The frame follows the count, so the dots of one group look alike: three dots use frame
        // 2. Counts 1 to 5 match the five frames set in the constructor.
        m_dots->SetFrame(dots - 1);
        for (int d = 0; d < dots; ++d, x += dotWidth) m_dots->MoveAndDraw(x, at.y - 12);
    }
}

namespace {

// The shields stand 72 pixels apart: a name wider than this would run into its neighbour's, so
// it takes the narrow face, loaded when a name first needs it.
constexpr int kShieldNameRoom = 64;
constexpr const char* kNarrowFace = "gfx\\fonts\\eurostilecond14narrow.bmp";

CFont& ShieldNameFace(const char* name) {
    if (g_font14.GetTextWidth(name) <= kShieldNameRoom) return g_font14;
    // Static, so shields share one face once it is loaded. While it has no glyph table each wide
    // name tries again, and g_font14 stands in.
    static CFont narrow;
    if (!narrow.HasGlyphTable() && DataFileExists(kNarrowFace)) narrow.Load(kNarrowFace, g_font14.GetCellHeight());
    return narrow.HasGlyphTable() ? narrow : g_font14;
}

}  // namespace

int CFEShieldButton::Draw(int) {
    // Pages set m_locked directly, so the button's disabled state is brought into line with it at
    // each draw.
    if (m_locked)
        Disable();
    else if (IsDisabled())
        Enable();
    DrawLag();
    CSprite::Draw(0);
    if (!m_target) return 0;
    const CPoint at = GetPosition();
    const int width = GetFrameWidth() >> m_sizeShift;
    const int height = GetFrameHeight() >> m_sizeShift;
    const int centre = at.x + width / 2;
    // Centres 36 pixels apart fall in different halves of a 72-pixel band: 612 leaves 36 and keeps
    // its name at 3 below the shield, 648 leaves 0 and drops it to 15.
    const bool lower = m_crowded && centre % 72 < 36;
    const uint32_t colour = GetState() != 0 ? CVideo::MapColour(255, 255, 0) : CVideo::MapColour(228, 228, 255);
    const char* name = g_text.Lookup(CountryTagFromId(m_nation));
    ShieldNameFace(name).DrawCentred(name, centre, at.y + height + (lower ? 15 : 3), m_target, colour, nullptr);
    return 0;
}
