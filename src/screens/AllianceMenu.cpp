// The alliance menu's sentences and how they wrap into rows.
#include "screens/AllianceMenu.h"

#include "core/ListEntries.h"
#include "core/GameDate.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "engine/draw/Font.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "rules/Global.h"
#include "screens/DiplomaticActions.h"

#include <cstring>

namespace {

// Turns the state of one country into sentences and the sentences into rows. FillAllianceMenu
// makes the menu and has the lines added group by group, so the order of the calls is the order on
// screen. Each sentence becomes an entry whose constructor wraps the text, adds itself to the menu
// and adds a further row for each line beyond the first. The menu reads the countries, wars and
// treaties only while it is being filled; a later change does not reach its rows.
constexpr int kIconFrames = 8;
constexpr int kNameWidthLimit = 99999;
constexpr size_t kDateLimit = 64;

const char* NameOf(int country) { return CountryNameFromId(country); }

// Without a font every text measures 0, so lines then break only at line feeds and carriage
// returns.
int TextWidth(CFont* font, const std::string& text) { return font ? font->GetTextWidth(text.c_str()) : 0; }

// Callers pass -1 as the excluded country when nobody is to be left out.
std::string Names(const std::vector<int>& countries, int excluded) {
    std::string text;
    AppendCountryNames(text, countries, excluded);
    return text;
}

std::string DateText(const CGameDate& date) {
    char buffer[kDateLimit];
    FormatDateTime(buffer, date, sizeof buffer);
    return buffer;
}

}  // namespace

void AppendCountryNames(std::string& buffer, const std::vector<int>& countries, int excluded) {
    // Counts the names still to be written and so picks the separator. For three names it is 3
    // after the first (comma and colour code), 2 after the second (the text of "DIAND") and 1
    // after the last, which gets nothing.
    int n = static_cast<int>(countries.size());
    // Takes the excluded country off the count once and stops, so the list must not hold it twice,
    // or the separators would no longer match the names written.
    for (int id : countries)
        if (id == excluded) {
            --n;
            break;
        }
    int sum = 0;
    for (int id : countries) {
        if (id == excluded) continue;
        const char* name = NameOf(id);
        // The width is reckoned at 10 per character, not measured with the font, so the limit is
        // passed at 10,000 characters. The line feed goes before the name that passed it, and the
        // count starts again from 0.
        sum += 10 * static_cast<int>(std::strlen(name));
        if (sum > kNameWidthLimit) {
            buffer += "\n";
            sum = 0;
        }
        buffer += name;
        if (n > 2) buffer += ", \xA7Y";
        if (n == 2) buffer += g_text.Lookup("DIAND");
        --n;
    }
}

// ---- Rows ------------------------------------------------------------------------------------------

CVQAllianceEntry::CVQAllianceEntry(CFont* font, const char* text, int frame, CAllianceMenu* menu)
    : m_font(font),
      m_icon(std::make_unique<CSprite>("GFX\\Interface\\small_diplomatic_icons_24_bit.bmp", false)),
      m_frame(frame),
      m_menu(menu) {
    m_icon->SetFrameCount(kIconFrames);
    m_icon->SetFrame(frame);
    std::string line;
    std::string word;
    // Fits the word: appended when the line stays narrow enough, else the line closes and the
    // word starts the next one. Answers whether the word went onto the open line.
    auto fit = [&]() {
        // The comparison is strict: at a line of 300 pixels a word of 25 still fits, while one of
        // 26 reaches 326 and opens the next line. Words are moved whole and never split.
        if (TextWidth(m_font, line) + TextWidth(m_font, word) < kAllianceLineWidth) {
            line += word;
            word.clear();
            return true;
        }
        m_lines.push_back(line);
        line = word;
        word.clear();
        return false;
    };
    // A null text is read as an empty one; the row then has no lines and a height of 0.
    for (const char* c = text ? text : ""; ; ++c) {
        if (*c == '\0') {
            fit();
            if (!line.empty()) m_lines.push_back(line);
            break;
        }
        // A break with neither a line nor a word pending closes an empty line, so a blank line in
        // the text keeps a row of its own.
        if (*c == '\n' || *c == '\r') {
            if (fit()) {
                m_lines.push_back(line);
                line.clear();
            }
            continue;
        }
        word += *c;
        // A word is fitted together with the space that ends it, so that space counts towards the
        // width.
        if (*c == ' ') fit();
    }
    // An entry without a menu keeps all its lines, which is why GetHeight and Draw work over the
    // whole list and not over a single line.
    if (!m_menu) return;
    // The first row must go in before the further ones to keep the lines in reading order. Each
    // further row receives its own copy of its line, so cutting this entry to one line afterwards
    // takes nothing from them.
    m_menu->AddTail(this);
    // Every row holds one line: the further lines become rows of their own after this one.
    for (size_t i = 1; i < m_lines.size(); ++i) m_menu->AddTail(new CVQAllianceEntry(m_font, m_lines[i], m_menu));
    if (m_lines.size() > 1) m_lines.resize(1);
}

// Unlike the other constructor, this one does not add the row to the menu: the caller does. It
// must stay so, or each further line would appear twice.
CVQAllianceEntry::CVQAllianceEntry(CFont* font, std::string line, CAllianceMenu* menu)
    : m_font(font),
      m_icon(std::make_unique<CSprite>("GFX\\Interface\\small_diplomatic_icons_24_bit.bmp", false)),
      m_frame(0),
      m_menu(menu) {
    m_icon->SetFrameCount(kIconFrames);
    m_icon->SetFrame(0);
    m_lines.push_back(std::move(line));
}

CVQAllianceEntry::~CVQAllianceEntry() = default;

int CVQAllianceEntry::GetHeight() const {
    // A cell height of 14 is assumed when there is no font.
    const int lineHeight = m_font ? m_font->GetCellHeight() : 14;
    return static_cast<int>(m_lines.size()) * lineHeight;
}

int CVQAllianceEntry::Draw(int) {
    CImage* target = m_target ? m_target : g_backBuffer;
    // The icon comes before the check for a font, so it is drawn even when the text cannot be.
    m_icon->MoveAndDraw(m_x, m_y);
    if (!m_font || !target) return 0;
    const uint32_t colour = m_menu ? m_menu->GetTextColour() : CVideo::MapColour(255, 255, 255);
    int y = m_y;
    for (const std::string& line : m_lines) {
        // The text begins 22 pixels in, to the right of the icon. GetRollOverText uses the same 22
        // to tell the icon from the text, so the two must change together.
        m_font->DrawLeftShadowed(line.c_str(), m_x + 22, y, target, colour, nullptr);
        y += m_font->GetCellHeight();
    }
    return 0;
}

// ---- The menu --------------------------------------------------------------------------------------

CAllianceMenu::CAllianceMenu() : CNewListBox(344, 166, 0), m_font(GetWidgetFont("eurostilecond14.bmp")) {
    SetTextColour(CVideo::MapColour(255, 255, 255));
}

CAllianceMenu::~CAllianceMenu() { RemoveAll(); }

const char* CAllianceMenu::GetRollOverText(int x, int y) {
    for (auto* node = GetHeadNode(); node; node = node->next) {
        const auto* row = dynamic_cast<const CVQAllianceEntry*>(node->value);
        // The first row under the point decides. Only its icon strip has a text to show; over the
        // sentence the answer is null.
        if (row && row->Contains(x, y)) return x < row->GetX() + 22 ? row->GetIconRollOver() : nullptr;
    }
    return nullptr;
}

// The new entry is not kept here because its constructor puts it into this menu.
void CAllianceMenu::AddSentence(const std::string& text, int frame) { new CVQAllianceEntry(m_font, text.c_str(), frame, this); }

std::vector<std::string> CAllianceMenu::RowTexts() const {
    std::vector<std::string> texts;
    // A row without lines still gives an empty string, so this list and that of RowFrames match
    // index for index.
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CVQAllianceEntry*>(node->value))
            texts.push_back(row->GetLines().empty() ? std::string() : row->GetLines().front());
    return texts;
}

std::vector<int> CAllianceMenu::RowFrames() const {
    std::vector<int> frames;
    for (auto* node = GetHeadNode(); node; node = node->next)
        if (const auto* row = dynamic_cast<const CVQAllianceEntry*>(node->value)) frames.push_back(row->GetFrame());
    return frames;
}

void CAllianceMenu::AddAllianceLine(int country, const CVQAlliance& alliance) {
    // Nothing is written unless the alliance is active and holds the country itself.
    if (!alliance.IsActive() || !alliance.Holds(country)) return;
    // A country alone in its alliance gets a sentence only when the alliance is one of the three
    // factions; any other alliance of one is passed over.
    if (alliance.GetMemberCount() < 2) {
        const char* faction = alliance.IsAxis() ? "EYR_AXIS" : alliance.IsComintern() ? "EYR_COM"
                              : alliance.IsAllies()                                  ? "EYR_ALLIES"
                                                                                      : nullptr;
        if (faction)
            AddSentence(FormatText("%s %s %s.", NameOf(country), g_text.Lookup("DIMIL_LONE"), g_text.Lookup(faction)), 3);
        return;
    }
    AddSentence(g_text.Lookup("DIMIL") + Names(ListEntries(alliance.GetMembers()), country), 3);
}

void CAllianceMenu::AddWarLine(int country, const CVQAlliance& side, const CVQAlliance& other) {
    // AddRelationLines calls this twice for each war with the sides swapped. This check lets
    // through only the side the country fights on.
    if (!side.IsActive() || !side.Holds(country)) return;
    std::string text = side.GetMemberCount() < 2 ? std::string(g_text.Lookup("DIWARALONE"))
                                                 : g_text.Lookup("DIWAR") + Names(ListEntries(side.GetMembers()), country);
    // On the country's own side its name is left out; on the opposing side everyone is named,
    // hence the -1.
    text += g_text.Lookup("DIAGAINST") + Names(ListEntries(other.GetMembers()), -1);
    AddSentence(text, 4);
}

void CAllianceMenu::AddRelationLines(int country) {
    const CVQCountry* s = GetCountry(country);
    if (!s) return;
    if (s->alliance) AddAllianceLine(country, *s->alliance);
    if (g_global)
        for (CVQWar* war : ListEntries(g_global->wars)) {
            if (!war) continue;
            AddWarLine(country, war->GetAttackers(), war->GetDefenders());
            AddWarLine(country, war->GetDefenders(), war->GetAttackers());
        }
    std::vector<int> through, granted;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* other = GetCountry(id);
        if (!other || id == country) continue;
        // Access is held per direction: the flag in the country's own relation fills the first
        // list, the flag in the other country's relation to it fills the second.
        if (s->GetRelation(id).access) through.push_back(id);
        if (other->GetRelation(country).access) granted.push_back(id);
    }
    if (!through.empty()) AddSentence(g_text.Lookup("DIACCESS") + Names(through, -1), 2);
    if (!granted.empty()) AddSentence(g_text.Lookup("DIACCESS2") + Names(granted, -1), 2);
}

void CAllianceMenu::AddGuaranteeAndControlLines(int country) {
    const CVQCountry* s = GetCountry(country);
    if (!s) return;
    std::vector<int> guaranteed, guarantors, claimed, controllers, controlled;
    for (int id = 0; id < kCountryCount; ++id) {
        const CVQCountry* other = GetCountry(id);
        if (!other || id == country) continue;
        if (s->HasGuaranteedRecently(id)) guaranteed.push_back(id);
        if (other->HasGuaranteedRecently(country)) guarantors.push_back(id);
        if (ClaimsTerritoryOf(*s, id)) claimed.push_back(id);
        // The two control tables are read in opposite directions: the country's own table names
        // its controllers, the other country's table shows whom this one controls.
        if (s->control[id]) controllers.push_back(id);
        if (other->control[country]) controlled.push_back(id);
    }
    // The table refers to the lists without copying them, and its order is the order of the
    // sentences. An empty list produces no sentence.
    const struct {
        const char* key;
        const std::vector<int>& list;
        int frame;
    } kLines[] = {{"DIGUAR", guaranteed, 1},
                  {"DIGUAR2", guarantors, 1},
                  {"WECLAIMSON", claimed, 7},
                  {"CONTROLSBY", controllers, 1},
                  {"WECONTROLS", controlled, 1}};
    for (const auto& line : kLines)
        if (!line.list.empty()) AddSentence(g_text.Lookup(line.key) + Names(line.list, -1), line.frame);
}

std::unique_ptr<CAllianceMenu> FillAllianceMenu(int country) {
    auto menu = std::make_unique<CAllianceMenu>();
    const CVQCountry* s = GetCountry(country);
    // An unknown country gives an empty menu, not null, so the caller can use the result without a
    // check.
    if (!s) return menu;
    // An overlord of 0 stands for none.
    if (s->overlord) menu->AddSentence(FormatText(g_text.Lookup("DIP_PUPPET"), NameOf(country), NameOf(s->overlord)), 5);
    for (int id = 0; id < kCountryCount; ++id)
        if (const CVQCountry* p = GetCountry(id); p && p->overlord == country)
            menu->AddSentence(FormatText(g_text.Lookup("DIP_PURPUPPET"), NameOf(country), NameOf(id)), 5);
    if (g_global)
        for (const CVQTreaty* treaty : ListEntries(g_global->treaties)) {
            if (!treaty || (treaty->m_country1 != country && treaty->m_country2 != country)) continue;
            // The country may be either party of the treaty, so the partner is whichever of the
            // two it is not.
            const int other = treaty->m_country1 == country ? treaty->m_country2 : treaty->m_country1;
            // Trade treaties match neither case and get no sentence.
            if (treaty->m_type == CVQTreaty::kOther)
                menu->AddSentence(FormatText(g_text.Lookup("DIPEACETREATY"), NameOf(other), DateText(treaty->m_startDate)), 4);
            else if (treaty->m_type == CVQTreaty::kNonAggression)
                menu->AddSentence(FormatText(g_text.Lookup("DIP_NON_AGGRESSION"), NameOf(treaty->m_country1),
                                             NameOf(treaty->m_country2)),
                                  3);
        }
    menu->AddRelationLines(country);
    menu->AddGuaranteeAndControlLines(country);
    return menu;
}
