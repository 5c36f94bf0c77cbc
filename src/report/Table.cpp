/*
 * Runs and draws a report table: a header of clickable titles, a scrolling list of rows made of
 * cells, an optional totals row and a frame of tiles. AddColumn sets the running edges by which
 * header, rows and frame are all placed, so the columns come before the first row. A page then
 * makes rows with NewRow and passes them to AddRow, and Open sorts them, sums them and scrolls
 * back to the remembered row. Close notes the top row and deletes the rest with it, so row
 * pointers last for one opening. Cells carry their own text and order, which Sort and the row's
 * Draw use without knowing the kind of page.
 */
#include "report/Table.h"

#include "core/Identity.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/Input.h"
#include "engine/draw/DisplayList.h"
#include "engine/draw/FillRect.h"
#include "engine/draw/Font.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "shell/Player.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

constexpr const char* kCellFont = "eurostilecond14.bmp";
constexpr const char* kHeaderFont = "eurostilecond14bold.bmp";
constexpr int kTableFlagFrames = 25;
constexpr int kTintTable = 6;
// Light cruisers and destroyers count as light ships.
constexpr int kLightCruiser = 22;
constexpr int kDestroyer = 25;

// The frame pictures, in the order the table keeps them.
enum ETile { kULeft, kUCent, kURight, kLLeft, kLCenter, kLRight, kMLeft, kMRight, kLineV, kLineH, kCenter, kTileCount };
// Stands in the order of ETile: the constructor loads the pictures in this order and DrawFrame
// picks them by the enum's value, so both lists must change together.
constexpr const char* kTilePaths[kTileCount] = {
    "gfx\\interface\\eyr\\eyr_tablet_uleft.bmp",  "gfx\\interface\\eyr\\eyr_tablet_ucent.bmp",
    "gfx\\interface\\eyr\\eyr_tablet_uright.bmp", "gfx\\interface\\eyr\\eyr_tablet_lleft.bmp",
    "gfx\\interface\\eyr\\eyr_tablet_lcenter.bmp", "gfx\\interface\\eyr\\eyr_tablet_lright.bmp",
    "gfx\\interface\\eyr\\eyr_tablet_mleft.bmp",  "gfx\\interface\\eyr\\eyr_tablet_mright.bmp",
    "gfx\\interface\\eyr\\eyr_tablet_linev.bmp",  "gfx\\interface\\eyr\\eyr_tablet_lineh.bmp",
    "gfx\\interface\\eyr\\eyr_tablet_center.bmp"};

std::string Bounded(std::string text, size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

bool SameTextNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A missing picture or back buffer draws nothing, so the frame can be laid out without checking
// its tiles. Target and clip are set anew for each draw, as the sprite may have been used
// elsewhere.
void DrawSpriteAt(CSprite* sprite, int x, int y) {
    if (!sprite || !g_backBuffer) return;
    sprite->SetTarget(g_backBuffer);
    sprite->SetClipRect({0, 0, g_backBuffer->GetWidth(), g_backBuffer->GetHeight()});
    sprite->SetPosition(x, y);
    sprite->Draw(0);
}

// At least 1, also for a missing or empty tile: DrawFrame steps its loops by these sizes, and a
// step of 0 would never end.
int TileWidth(const CSprite* tile) { return tile ? std::max(1, tile->GetFrameWidth()) : 1; }
int TileHeight(const CSprite* tile) { return tile ? std::max(1, tile->GetFrameHeight()) : 1; }

}  // namespace

// ---- Cells

void CVQColumn::SetText(std::string text) { m_text = Bounded(std::move(text), kCellTextLength); }

// Null counts as empty text. The words are cut before the colour code is put in front, so the code
// takes nothing from their length.
CVQStringColumn::CVQStringColumn(const char* text) {
    SetText(std::string(kColourPlain) + Bounded(text ? text : "", kStringCellTextLength));
}

// String cells begin with the same plain colour code, so among them the comparison comes down to
// the words, ignoring case. Nothing is less than a null cell.
bool CVQStringColumn::Less(const CVQColumn* other) const {
    return other && strcasecmp(GetText().c_str(), other->GetText().c_str()) < 0;
}

namespace {

// A small negative value that rounds to nothing reads as nothing, without a sign.
std::string WithoutSignOfZero(std::string text) {
    // Drops the minus when only zeros and points follow: -0.00 becomes 0.00, while -0.05 keeps its
    // sign because of the 5.
    if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace

// The value is kept beside the text, for the totals to add up. The sign is mended before the
// colour code goes in front, because the check looks at the first character.
CVQNumberColumn::CVQNumberColumn(float value, const char* format) : m_value(value) {
    SetText(kColourPlain + WithoutSignOfZero(FormatText(format, static_cast<double>(value))));
}

std::string FormatThousands(float value) {
    // Groups of three digits from the left; the first group keeps its own width. The value is
    // rounded as a whole first, so that 1,234.7 reads 1.235 and 999.6 reads 1.000.
    const double whole = std::round(static_cast<double>(value));
    // Tests the rounded value, so 999.6 goes on to the grouping while 999.4 is printed here as
    // 999. The upper bound keeps the cast to long long below within range, and values that are not
    // finite leave here too.
    if (!std::isfinite(whole) || std::fabs(whole) < 1000.0 || std::fabs(whole) >= 1e18)
        return WithoutSignOfZero(FormatText("%.f", static_cast<double>(value)));
    const bool negative = whole < 0.0;
    // Splits off the last three digits: for -1234567 rest is 1234 and last is 567, then the loop
    // stores 234 and 1, lowest group first. The text becomes -1.234.567.
    auto rest = static_cast<long long>(std::fabs(whole) / 1000.0);
    const double last = std::fabs(whole) - static_cast<double>(rest) * 1000.0;
    std::vector<int> groups;
    while (rest > 0) {
        groups.push_back(static_cast<int>(rest % 1000));
        rest /= 1000;
    }
    std::string text = negative ? "-" : "";
    // Counts down from the highest group; the test comes before the decrement, as an unsigned
    // index cannot go below 0. Groups after the first are padded to three digits, so 1002003 reads
    // 1.002.003 and not 1.2.3.
    for (size_t i = groups.size(); i-- > 0;)
        text += FormatText(i + 1 == groups.size() ? "%d." : "%03d.", groups[i]);
    return text + FormatText("%03.f", last);
}

// The base gets an empty format because it is needed just for the value; the text is set right
// after.
CVQIntegerColumn2::CVQIntegerColumn2(float value) : CVQNumberColumn(value, "") {
    SetText(kColourPlain + FormatThousands(value));
}

CVQCountryColumn::CVQCountryColumn(int countryId) {
    // An id outside the table, or one without a tag, is named by the text of the key MIN.
    const char* tag = countryId >= 0 && countryId < kCountryCount ? CountryTagFromId(countryId) : nullptr;
    const std::string name = g_text.Lookup(tag && *tag ? tag : "MIN");
    SetText(kColourPlain + name);
    const std::string flag = CVQCountry::GetFlagBitmapName(countryId);
    // A flag without a file leaves the cell with its name alone, and without the palette file the
    // picture keeps its own colours.
    if (DataFileExists(flag)) {
        m_flag = std::make_unique<CSprite>(flag.c_str(), true);
        m_flag->SetFrameCount(kTableFlagFrames);
        if (CImage* image = m_flag->GetImage(); image && DataFileExists("gfx\\palette\\flag palette.bmp"))
            if (CPalette* palette = GetPalette("flag palette.bmp")) image->SetPalette(palette);
    }
    // A country that does not exist keeps the plain text set above. For the others the first match
    // decides: the player's own country, then war, then alliance, so a country at war is not shown
    // as an ally.
    if (!GetCountry(countryId)) return;
    const char* code = kColourZ;
    if (g_player && g_player->GetIndex() == countryId)
        code = kColourPlayer;
    else if (g_player && GetCountry(countryId)->IsAtWarWith(g_player->GetIndex()))
        code = kColourR;
    else if (g_player && GetCountry(countryId)->GetRelation(g_player->GetIndex()).allied)
        code = kColourG;
    SetText(std::string(code) + name);
}

// Defined here because destroying m_flag needs the complete CSprite type.
CVQCountryColumn::~CVQCountryColumn() = default;

CVQDateColumn::CVQDateColumn(int totalHours, const char* text) : m_hours(totalHours) {
    SetText(std::string(kColourPlain) + (text ? text : ""));
}

// Keeps ids and not pointers, so a ship that goes later leaves nothing dangling. An id that leads
// to no division now is dropped and does not count.
void CVQSunkColumn::Add(const CVQID& id) {
    const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(id));
    if (!division) return;
    (division->m_type == kLightCruiser || division->m_type == kDestroyer ? m_light : m_major).push_back(id);
    Refresh();
}

// Three major and two light ships read 3+2, and two light ones alone 0+2; a cell without ships
// shows nothing.
void CVQSunkColumn::Refresh() {
    if (m_major.empty() && m_light.empty()) {
        SetText(kColourPlain);
        return;
    }
    SetText(kColourPlain + FormatText("%s+%s", FormatText("%i", static_cast<int>(m_major.size())),
                                      FormatText("%i", static_cast<int>(m_light.size()))));
}

// The cell with more ships is the lesser one, and light ships count only between equal numbers of
// major ones: 3+0 comes before 2+5 in this order.
bool CVQSunkColumn::Less(const CVQColumn* other) const {
    const auto* sunk = dynamic_cast<const CVQSunkColumn*>(other);
    if (!sunk) return false;
    if (m_major.size() != sunk->m_major.size()) return m_major.size() > sunk->m_major.size();
    return m_light.size() > sunk->m_light.size();
}

namespace {

// The player may build that model of the division type, or of the brigade type after them.
bool MayBuildModel(int slot, int model) {
    // Slots hold the division types first and the brigade types after them, so callers add
    // kCountryDivisionTypes to a brigade type. Without a player or with a slot out of range the
    // answer is no.
    if (!g_player || slot < 0 || slot >= kCountryDivisionTypes + kCountryBrigadeTypes) return false;
    const auto m = static_cast<short>(model);
    // The model must be known and not marked obsolete. The search is made with a short, to which
    // the model number is narrowed first.
    const auto& known = g_player->models[slot];
    const auto& obsolete = g_player->obsolete_models[slot];
    return std::find(known.begin(), known.end(), m) != known.end() &&
           std::find(obsolete.begin(), obsolete.end(), m) == obsolete.end();
}

constexpr int kLightArmour = 4;
constexpr int kArmour = 5;

}  // namespace

// Called by the row just before it reads the text, so the progress shown is that of the moment.
// The division is found by id each time, and one that has gone reads as dashes.
void CVQUpgradeColumn::Update() {
    const auto* division = dynamic_cast<const CDivision*>(LookupDynamicObject(m_division));
    if (!division) {
        SetText("%000---");
        return;
    }
    // A naval division shows one entry per brigade slot, joined by slashes, such as 25.00\%/- when
    // the first can be upgraded and the second cannot. Progress is read for the first five slots;
    // a later one counts as 0.
    if (division->GetKind() == kUnitNaval) {
        std::string text = kColourPlain;
        for (int slot = 0; slot < division->GetBrigadeCount(); ++slot) {
            if (slot > 0) text += "/";
            const int type = division->GetBrigadeType(slot);
            const float progress = slot < 5 ? division->m_brigadeUpgradeProgress[slot] : 0.0f;
            text += MayBuildModel(kCountryDivisionTypes + type, division->GetBrigadeModel(slot) + 1)
                        ? FormatText("%.2f\\%%", static_cast<double>(progress * 100.0f))
                        : std::string("-");
        }
        SetText(text);
        return;
    }
    // The next model of the same type counts, and light armour at model 2 may also go on as armour
    // of model 2.
    const bool own = MayBuildModel(division->m_type, division->m_model + 1) ||
                     (division->m_type == kLightArmour && division->m_model == 2 && MayBuildModel(kArmour, 2));
    // A brigade type of 0 means there is no brigade to upgrade.
    const bool brigade = division->m_brigadeType != 0 &&
                         MayBuildModel(kCountryDivisionTypes + division->m_brigadeType, division->m_brigadeModel + 1);
    const double ownProgress = division->m_upgradeProgress * 100.0f;
    const double brigadeProgress = division->m_brigadeUpgradeProgress[0] * 100.0f;
    // Progress of 0.25 and 0.5 reads 25.00\%/50.00\%. With the brigade alone a dash holds the
    // division's place, -/50.00\%, so the two cannot be mixed up; the division alone has no slash.
    if (own && brigade)
        SetText(FormatText("%%000%.2f\\%%/%.2f\\%%", ownProgress, brigadeProgress));
    else if (brigade)
        SetText(FormatText("%%000-/%.2f\\%%", brigadeProgress));
    else if (own)
        SetText(FormatText("%%000%.2f\\%%", ownProgress));
    else
        SetText("%000---");
}

// ---- Rows

bool CVQTable::s_shade = false;

CVQTableEntry::CVQTableEntry(CFont* font, int cells, CVQTable* table) : m_font(font), m_table(table) {
    reserve(static_cast<size_t>(std::max(0, cells)));
}

// The row owns its cells, so a cell must not be added to two rows.
CVQTableEntry::~CVQTableEntry() {
    for (CVQColumn* cell : *this) delete cell;
}

int CVQTableEntry::GetWidth() const { return m_table ? m_table->GetTableWidth() : 0; }

int CVQTableEntry::Draw(int) {
    if (!m_table || !g_backBuffer) return 0;
    const int x = m_x;
    const int y = m_y;
    // Each drawn row takes the current shade and flips it for the next, so the stripes follow the
    // place on screen and not the row. The totals row, drawn after the list, carries the pattern
    // on.
    const bool shaded = CVQTable::s_shade;
    CVQTable::s_shade = !CVQTable::s_shade;
    if (shaded) g_backBuffer->TintRect(x + 4, y + 2, x + m_table->GetTableWidth() + 1, y + kRowHeight + 2, kTintTable);
    const uint32_t black = CVideo::MapColour(0, 0, 0);
    // Stops at the shorter of cells and columns: cells beyond the last column have no edges to
    // stand between, and a null cell leaves its column blank.
    for (size_t i = 0; i < size() && static_cast<int>(i) < m_table->GetColumnCount(); ++i) {
        CVQColumn* cell = (*this)[i];
        if (!cell) continue;
        cell->Update();
        const int left = m_table->GetEdge(static_cast<int>(i));
        const int right = m_table->GetEdge(static_cast<int>(i) + 1);
        int flagWidth = 0;
        if (CSprite* flag = cell->GetFlag()) {
            DrawSpriteAt(flag, x + left + 4, y + 2);
            flagWidth = flag->GetFrameWidth();
        }
        // Numbers stand in the middle of the column, so edges of 100 and 160 put them around 130;
        // one with a flag starts right after it instead.
        if (cell->IsNumeric()) {
            if (flagWidth > 0)
                m_font->DrawLeft(cell->GetText().c_str(), x + left + flagWidth + 3, y + 5, g_backBuffer, black, nullptr);
            else
                m_font->DrawCentred(cell->GetText().c_str(), x + (left + right) / 2, y + 5, g_backBuffer, black, nullptr);
        } else {
            // Cuts long text 3 pixels before the column's right edge, so it does not run into the
            // next cell.
            const SImageRect clip{x, y, x + right - 3, y + kRowHeight + 8};
            // The at-war red reads only on near black: the name stands on a plate of it in the row.
            if (cell->GetText().rfind(kColourR, 0) == 0) {
                const int textLeft = x + left + flagWidth + 3;
                // The plate ends with the text or at the clip's right edge, whichever comes first.
                const int textRight = std::min(textLeft + m_font->GetTextWidth(cell->GetText().c_str()) + 4,
                                               x + right - 3);
                FillImageRect(*g_backBuffer, textLeft, y + 4, textRight, y + kRowHeight, CVideo::MapColour(4, 3, 2));
            }
            m_font->DrawLeft(cell->GetText().c_str(), x + left + flagWidth + 5, y + 6, g_backBuffer, black, &clip);
        }
    }
    return 0;
}

// ---- Header

int CVQTableHeader::Draw(int layer) {
    // Tinted before the buttons are drawn, so the titles stand on top of the tint.
    if (g_backBuffer) g_backBuffer->TintRect(left, top, right, bottom, kTintTable);
    return CNewRadioButton::Draw(layer);
}

// ---- Table

CVQTable::CVQTable(const char* title, int listHeight)
    : CVQPage(title), m_list(std::make_unique<CNewListBox>(kWidth, listHeight, 0)), m_listHeight(listHeight) {
    // A missing picture still takes its place as null, since leaving it out would shift the later
    // tiles against ETile.
    for (const char* path : kTilePaths)
        m_tiles.push_back(DataFileExists(path) ? std::make_unique<CSprite>(path, false) : nullptr);
}

CVQTable::~CVQTable() { ClearRows(); }

// The caller owns the new row until AddRow gives it to the list.
CVQTableEntry* CVQTable::NewRow() { return new CVQTableEntry(GetWidgetFont(kCellFont), m_columns, this); }

bool CVQTable::AddColumn(const char* title, bool centred, int width) {
    if (m_columns >= kMaxColumns) return false;
    CFont* font = GetWidgetFont(kHeaderFont);
    const std::string text = title ? title : "";
    // The title needs its own width and 12 more, and the width asked for is a minimum: for a title
    // 50 wide, 40 gives a column of 62 and 80 gives one of 80.
    const int own = font->GetTextWidth(text.c_str()) + 12;
    const int columnWidth = width >= own ? width : own;
    const int right = m_edges[static_cast<size_t>(m_columns)] + columnWidth;
    ++m_columns;
    // Each edge is the previous one plus the column's width, so widths of 80 and 60 put the edges
    // at 0, 80 and 140 when the first is 0. There is one edge more than there are columns.
    m_edges[static_cast<size_t>(m_columns)] = right;
    m_header.AddButton(text.c_str(), centred, columnWidth, font);
    // Titles are kept newest first, because GetRollOverText pairs them by count with the buttons
    // walked from the head of their list.
    m_header.titles.insert(m_header.titles.begin(), text);
    // Every button is laid out again: the table's left edge moved.
    for (auto* node = m_header.GetButtons()->GetHeadNode(); node; node = node->next) {
        auto* button = dynamic_cast<CVQMenuBtn*>(node->value);
        if (!button || node->removed) continue;
        const int column = button->GetId();
        // The button's id is its column. Edges of 80 and 140 give a centre of 110, and a button 40
        // wide then starts at 90 from the table's left.
        const int centre = (m_edges[static_cast<size_t>(column)] + m_edges[static_cast<size_t>(column) + 1]) / 2;
        button->SetRelativePlace(centre + GetLeft() - button->GetFrameWidth() / 2, GetTop() + 2);
        button->SetPosition(button->GetRelativePlace().x, button->GetRelativePlace().y);
    }
    m_header.left = GetLeft() + 1;
    m_header.top = GetTop() + 1;
    m_header.right = GetLeft() + right;
    m_header.bottom = GetTop() + 23;
    return true;
}

void CVQTable::AddRow(CVQTableEntry* row) {
    if (row) m_list->AddTail(row);
}

// Returns a copy of the row pointers, so the list may be rearranged while a caller walks them.
// Nodes marked as removed are left out.
std::vector<CVQTableEntry*> CVQTable::GetRows() const {
    std::vector<CVQTableEntry*> rows;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next)
        if (auto* row = node->removed ? nullptr : dynamic_cast<CVQTableEntry*>(node->value)) rows.push_back(row);
    return rows;
}

void CVQTable::Sort(int column) {
    std::vector<CVQTableEntry*> sorted;
    for (CVQTableEntry* row : GetRows()) {
        // Each row goes before the first placed row it is less than; the placed rows are in
        // order, so a binary search finds that place (thousands of rows sort in a blink).
        const CVQColumn* cell = row->Cell(static_cast<size_t>(column));
        // Equal cells keep their earlier order, as the new row goes behind them. A row without a
        // cell in this column is less than nothing and goes to the end.
        auto place = std::upper_bound(sorted.begin(), sorted.end(), row,
                                      [&](const CVQTableEntry*, const CVQTableEntry* placed) {
                                          return cell && cell->Less(placed->Cell(static_cast<size_t>(column)));
                                      });
        sorted.insert(place, row);
    }
    // The rows leave the list node by node (the box would delete them with RemoveAll); a walk
    // of the list in progress only marks its nodes, so the loop never waits on the head.
    std::vector<CNewListBox::Node*> nodes;
    for (auto* node = m_list->GetHeadNode(); node; node = node->next) nodes.push_back(node);
    for (auto* node : nodes) m_list->RemoveAt(node);
    // Cells of 1, 2 and 3 stand in that order from the head when m_reverse is set. Otherwise each
    // row is put in front of the last, which leaves 3, 2, 1.
    for (CVQTableEntry* row : sorted) m_reverse ? m_list->AddTail(row) : m_list->AddHead(row);
    m_list->ScrollToFraction(0.0f);
    m_sortedColumn = column;
}

// The first row decides the number and the kind of the totals cells, so the rows of a page must
// share one layout. Without rows the totals row stays without cells.
void CVQTable::BuildTotals() {
    m_totals = std::make_unique<CVQTableEntry>(GetWidgetFont(kCellFont), m_columns, this);
    const std::vector<CVQTableEntry*> rows = GetRows();
    if (rows.empty()) return;
    const CVQTableEntry& first = *rows.front();
    for (size_t i = 0; i < first.size(); ++i) {
        float sum = 0.0f;
        for (const CVQTableEntry* row : rows) {
            const CVQColumn* cell = row->Cell(i);
            if (!cell) continue;
            // Percent cells are averaged by adding each one's share: 80 and 60 in two rows give 40
            // + 30 = 70. Other values are added up.
            sum += cell->IsPercent() ? cell->GetValue() / static_cast<float>(rows.size()) : cell->GetValue();
        }
        const CVQColumn* model = first[i];
        if (model && model->IsNumeric()) {
            if (model->IsMoney())
                m_totals->Add(new CVQMoneyColumn(sum));
            else if (model->IsPercent())
                m_totals->Add(new CVQPercentColumn(sum));
            else
                m_totals->Add(new CVQNumericalColumn(sum));
        } else {
            m_totals->Add(new CVQStringColumn(i == 0 ? g_text.Lookup("EYRTOTAL") : nullptr));
        }
    }
}

// Sorting comes first because it scrolls the list to the top, which would undo the return to the
// remembered row.
void CVQTable::FinishOpen() {
    Sort(GetSortColumn());
    if (HasTotals()) BuildTotals();
    if (!m_rememberedText.empty()) {
        for (CVQTableEntry* row : GetRows()) {
            const CVQColumn* first = row->Cell(0);
            // The id is compared as well, since several rows may begin with the same text.
            if (!first || !SameTextNoCase(first->GetText(), m_rememberedText) || row->object.id != m_rememberedId)
                continue;
            // Down to the row, or as far as the box stays full.
            while (m_list->GetFirstVisibleRow() != row && m_list->CanScrollDown()) m_list->ScrollDown();
            break;
        }
    }
    // Forgotten after one opening, whether the row was found or not.
    m_rememberedText.clear();
    m_rememberedId = 0;
}

void CVQTable::Open() { FinishOpen(); }

void CVQTable::ClearRows() {
    if (m_list) m_list->RemoveAll();
}

void CVQTable::Close() {
    // The top row's text and id are copied before ClearRows deletes it; the next opening has new
    // rows, so a pointer would be of no use. An empty table leaves the memory as it was.
    auto* top = dynamic_cast<CVQTableEntry*>(m_list->GetFirstVisibleRow());
    if (top && !top->empty() && top->Cell(0)) {
        m_rememberedText = top->Cell(0)->GetText();
        m_rememberedId = top->object.id;
    }
    ClearRows();
    m_list->SetRowOffset(0);
    // The totals row is not in the list, so clearing the rows does not delete it.
    m_totals.reset();
}

// Runs before each event and each drawing, so a click is tested against the same place the list is
// drawn at.
void CVQTable::PlaceList() {
    m_list->SetPosition(GetLeft(), GetTop() + kHeaderHeight);
    m_list->PlaceScrollBar(GetLeft() + GetTableWidth() + 16);
}

int CVQTable::HandleEvent(CVQEvent* event) {
    PlaceList();
    if (!event) return kEventNotHandled;
    // A sort follows the release of the button alone; other events go on to the keys and the list
    // even when the header took them. A click on another title keeps the current direction.
    if (m_header.HandleEvent(event) == kEventConsumed && event->GetType() == _CVQEVT_MOUSELBUP_) {
        // The group moves its selection on the press already, so the release compares with the
        // column the rows were last sorted by: the same title again reverses the order.
        if (GetSortColumn() == m_sortedColumn) m_reverse = !m_reverse;
        Sort(GetSortColumn());
        return kEventConsumed;
    }
    if (event->GetType() == _CVQEVT_KEYUP_) {
        const int key = EventValue(event, 0);
        if (key == kKeyPageUp || key == kKeyPageDown) {
            for (int i = 0; i < kPageRows; ++i) key == kKeyPageUp ? m_list->ScrollUp() : m_list->ScrollDown();
            return kEventConsumed;
        }
    }
    return m_list->HandleEvent(event);
}

int CVQTable::Draw(int layer) {
    PlaceList();
    CVQPage::Draw(layer);
    // Starts each drawing with a plain row; without this an odd number of rows would swap the
    // stripes from one drawing to the next.
    s_shade = false;
    m_list->Draw(layer);
    m_header.Draw(layer);
    const bool totals = HasTotals();
    const int bottom = GetTop() + m_listHeight + kHeaderHeight + (totals ? CVQTableEntry::kRowHeight : 0);
    if (totals && m_totals) {
        m_totals->SetPosition(GetLeft(), bottom - CVQTableEntry::kRowHeight + 1);
        m_totals->Draw(layer);
    }
    // Drawn last, so the lines and joints lie over the tinted rows and the header.
    DrawFrame(bottom, totals);
    return 0;
}

void CVQTable::DrawFrame(int bottom, bool totals) {
    auto tile = [this](int kind) { return m_tiles[static_cast<size_t>(kind)].get(); };
    const int left = GetLeft();
    const int top = GetTop();
    const int right = left + GetTableWidth();
    // The height of one line piece is the frame's unit: the rule below the header lies five pieces
    // down. With pieces 4 high and the top at 100 it stands at 120.
    const int h = TileHeight(tile(kLineV));
    const int totalsTop = bottom - CVQTableEntry::kRowHeight;
    auto vertical = [&](int x, int from, int to) {
        for (int y = from; y < to; y += h) DrawSpriteAt(tile(kLineV), x, y);
    };
    // The outer lines leave out the piece at the top corner and the one beside the header rule,
    // where the corner and side tiles go.
    for (int x : {left, right}) {
        vertical(x, top + h, top + 5 * h);
        vertical(x, top + 6 * h, totals ? totalsTop : bottom);
        if (totals) vertical(x, totalsTop, bottom);
    }
    for (int i = 1; i < m_columns; ++i) vertical(left + m_edges[static_cast<size_t>(i)], top + h, bottom);
    const int lineWidth = TileWidth(tile(kLineH));
    std::vector<int> rules = {top, top + 5 * h, bottom};
    if (totals) rules.push_back(totalsTop);
    // Horizontal lines start one piece after each column edge, which leaves room for the joint
    // there.
    for (int i = 0; i < m_columns; ++i)
        for (int x = left + m_edges[static_cast<size_t>(i)] + lineWidth; x < left + m_edges[static_cast<size_t>(i) + 1];
             x += lineWidth)
            for (int y : rules) DrawSpriteAt(tile(kLineH), x, y);
    // The corners and joints come after the lines and cover the places where these cross or run
    // over.
    DrawSpriteAt(tile(kULeft), left, top);
    DrawSpriteAt(tile(kURight), right, top);
    DrawSpriteAt(tile(kLLeft), left, bottom);
    DrawSpriteAt(tile(kLRight), right, bottom);
    for (int i = 1; i < m_columns; ++i) {
        const int x = left + m_edges[static_cast<size_t>(i)];
        DrawSpriteAt(tile(kUCent), x, top);
        DrawSpriteAt(tile(kLCenter), x, bottom);
        DrawSpriteAt(tile(kCenter), x, top + 5 * h);
        if (totals) DrawSpriteAt(tile(kCenter), x, totalsTop);
    }
    DrawSpriteAt(tile(kMLeft), left, top + 5 * h);
    DrawSpriteAt(tile(kMRight), right, top + 5 * h);
    if (totals) {
        DrawSpriteAt(tile(kMLeft), left, totalsTop);
        DrawSpriteAt(tile(kMRight), right, totalsTop);
    }
}

const char* CVQTable::GetRollOverText(int x, int y) {
    // Below the list lies the totals row, which has no text of its own to show.
    if (y >= GetTop() + m_listHeight + kHeaderHeight) return nullptr;
    for (CVQTableEntry* row : GetRows()) {
        if (!row->Contains(x, y)) continue;
        for (int i = 0; i < m_columns; ++i) {
            const int left = row->GetX() + m_edges[static_cast<size_t>(i)];
            // Leaves out the last 3 pixels before the next column's line, as the clip in the row's
            // Draw does.
            const int right = row->GetX() + m_edges[static_cast<size_t>(i) + 1] - 3;
            if (x >= left && x <= right && y >= row->GetY() && y <= row->GetY() + CVQTableEntry::kRowHeight + 4)
                return GetCellRollOverText(row, i);
        }
    }
    // Counts live buttons only, to stay in step with the titles. The text is kept in m_rollOver,
    // so the pointer holds until it is next changed.
    size_t index = 0;
    for (auto* node = m_header.GetButtons()->GetHeadNode(); node; node = node->next) {
        auto* button = node->removed ? nullptr : dynamic_cast<CVQMenuBtn*>(node->value);
        if (!button) continue;
        if (button->HitTestBox(x, y) && index < m_header.titles.size()) {
            m_rollOver = std::string(g_text.Lookup("EYRSORTBY")) + " " + m_header.titles[index];
            return m_rollOver.c_str();
        }
        ++index;
    }
    return nullptr;
}

// Returns as soon as the row has been activated, because that may close the page and delete the
// rows still ahead in the loop. The test against the list box comes first, so a point outside it
// reaches no row.
int CVQTable::OnDoubleClick(int x, int y) {
    if (!m_list->HitTest(x, y)) return 0;
    for (CVQTableEntry* row : GetRows())
        if (row->Contains(x, y)) return OnRowActivated(row);
    return 0;
}

// Follows the same path as a double click but ends in OnRowClicked; 0 means no row was hit or the
// row did nothing.
int CVQTable::OnClick(int x, int y) {
    if (!m_list->HitTest(x, y)) return 0;
    for (CVQTableEntry* row : GetRows())
        if (row->Contains(x, y)) return OnRowClicked(row);
    return 0;
}
