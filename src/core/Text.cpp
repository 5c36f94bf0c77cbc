#include "core/Text.h"

#include "core/CoreSettings.h"
#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/MissingTexts.h"
#include "core/ModFolder.h"
#include "core/NotedTexts.h"
#include "core/Utilities.h"
#include "platform/DataPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>

CText g_text;
int g_language = 0;

namespace {

// Loaded in this order; a later file overrides an earlier one.
constexpr const char* kTextFiles[] = {
    "config\\modtext.csv",       "config\\text.csv",          "config\\embercresttext.csv",
    "config\\Corvextext.csv",    "config\\messages.csv",      "config\\models.csv",
    "config\\tutorial.csv",      "config\\event_text.csv",    "config\\province_names.csv",
    "config\\tech_names.csv",    "config\\unit_names.csv",    "config\\world_names.csv",
    "config\\scenario_text.csv", "config\\extra_text.csv",    "config\\new_text.csv",
};
constexpr const char* kAdditionalFolder = "config\\Additional";

bool EndsWithCsv(const std::string& name) {
    return EndsWithNoCase(name, ".csv");
}

// Appends the cell; a backslash followed by the letter n becomes a carriage return and a line feed.
void AppendExpandingLineBreaks(std::string& text, const char* cell) {
    for (const char* p = cell; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            text += "\r\n";
            ++p;
        } else {
            text += *p;
        }
    }
}

// The byte before every stored text tells who frees it: the table (a copy made by Store) or the
// rows of a read file, which live as long as the table.
constexpr char kCopiedText = 0;
constexpr char kReadText = 1;

// The file as found on disk; a file rewritten since differs in one of these.
struct SFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const SFileIdentity&) const = default;
};

// A file changed this recently may change again within the same tick of the file system's clock
// without its identity showing it; its rows are read again until it is older.
constexpr int64_t kSettledNanoseconds = 2'000'000'000;

int64_t Nanoseconds(const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Opens the file as the text loader does (the mod folder's copy first); false when there is none.
bool IdentifyTextFile(const char* path, SFileIdentity& identity) {
    std::FILE* file = OpenDataFileModFirst(g_modFolder, path, "rb");
    if (!file) return false;
    struct stat status {};
    if (fstat(fileno(file), &status) == 0) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.size = status.st_size;
        identity.modified = Nanoseconds(status.st_mtim);
        identity.changed = Nanoseconds(status.st_ctim);
    }
    std::fclose(file);
    return true;
}

}  // namespace

struct CText::SFileRows {
    struct SRow {
        std::string key;
        int blanks = 0;  // each one reported on every load
        std::array<size_t, kLanguageCount> texts{};  // offsets of the marked texts
        Node* node = nullptr;  // the table's node of the key, once stored
    };
    SFileIdentity identity;
    bool identified = false;
    std::vector<SRow> rows;
    std::string cells;  // every text after its mark byte; the first is the empty text

    // The same rows and texts: a file read again unchanged keeps its first rows.
    bool SameRows(const SFileRows& other) const {
        return cells == other.cells &&
               std::equal(rows.begin(), rows.end(), other.rows.begin(), other.rows.end(),
                          [](const SRow& a, const SRow& b) { return a.key == b.key && a.texts == b.texts; });
    }
};

struct CText::SReadFiles {
    std::map<std::string, std::unique_ptr<SFileRows>> byPath;
    // Rows of files rewritten since: the table may still hold their texts.
    std::vector<std::unique_ptr<SFileRows>> replaced;
};

namespace {

// A screen asks for the same key every frame: each is kept once, and the list short.
CNotedTexts& MissingKeys() {
    static CNotedTexts record(64);
    return record;
}

}  // namespace

CText::CText() : m_read(std::make_unique<SReadFiles>()) {}

CText::~CText() {
    ForEachValue([this](char* value) { DeleteValue(value); });
}

void CText::DeleteValue(char* value) {
    if (value[-1] == kCopiedText) delete[] (value - 1);
}

void CText::Store(const char* key, const char* text) {
    const size_t length = std::strlen(text);
    char* copy = new char[length + 2];
    copy[0] = kCopiedText;
    std::memcpy(copy + 1, text, length + 1);
    Insert(key, copy + 1);
}

const char* CText::Lookup(const char* key) const {
    if (const char* text = Find(key)) return text;
    MissingKeys().Note(key ? key : "");
    return kMissingText;
}

std::vector<std::string> TakeMissingTextKeys() { return MissingKeys().Take(); }

void CText::ListAdditionalFiles() {
    m_additionalFiles.clear();
    for (const SDataFolderEntry& entry : ListDataFolder(kAdditionalFolder)) {
        if (entry.isFolder || !EndsWithCsv(entry.name)) continue;
        if (entry.name.size() > kMaxAdditionalNameLength) continue;
        m_additionalFiles.push_back(entry.name);
    }
    // Name order without regard to case, letters as capitals, as the game's original platform
    // lists a folder: the last file by that order wins a key that several share. Byte order
    // breaks ties so the order never depends on the file system.
    const auto capitals = [](const std::string& name) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return upper;
    };
    std::sort(m_additionalFiles.begin(), m_additionalFiles.end(),
              [&](const std::string& a, const std::string& b) {
                  const std::string ua = capitals(a);
                  const std::string ub = capitals(b);
                  return ua != ub ? ua < ub : a < b;
              });
}

bool CText::Load(int language) {
    ListAdditionalFiles();
    for (const char* file : kTextFiles) LoadFile(file, language);
    for (const std::string& name : m_additionalFiles)
        LoadFile((std::string(kAdditionalFolder) + "\\" + name).c_str(), language);
    Store("AI_EVENT", "AI_EVENT");
    Store("AI Loaded", "AI_EVENT");
    if (language == 0 && g_coreSettings.setCyrillic) {
        const bool english = std::strcmp(Lookup("NO"), "No") == 0 && std::strcmp(Lookup("JANUARY"), "January") == 0;
        g_coreSettings.setCyrillic(!english);
    }
    return true;
}

void CText::LoadFile(const char* path, int language) {
    SFileIdentity identity;
    if (!IdentifyTextFile(path, identity)) return;  // a missing text file is skipped without a message
    auto& known = m_read->byPath[path];
    if (!known || !known->identified || !(known->identity == identity)) {
        std::unique_ptr<SFileRows> read = ReadRows(path);
        if (!read) return;
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        read->identity = identity;
        read->identified = identity.inode != 0 && Nanoseconds(now) - identity.modified >= kSettledNanoseconds;
        if (known && known->SameRows(*read)) {
            known->identity = read->identity;
            known->identified = read->identified;
        } else {
            if (known) m_read->replaced.push_back(std::move(known));
            known = std::move(read);
        }
    }
    StoreRows(*known, language);
}

std::unique_ptr<CText::SFileRows> CText::ReadRows(const char* path) {
    CExcelParse table(path);
    if (!table.IsOpen()) return nullptr;
    auto file = std::make_unique<SFileRows>();
    file->cells.push_back(kReadText);
    file->cells.push_back('\0');
    char key[kMaxKeyLength + 1];
    char cell[kMaxCellLength + 1];
    using End = CExcelParse::ECellEnd;
    for (;;) {
        const bool keyEnded = table.ReadCell(key);
        if (!keyEnded || EqualNoCase(key, "#EOF")) break;
        // A row ends at its own line end: a row that is only a key, or one short of cells,
        // never takes the next line with it.
        bool lineEnded = table.GetLastCellEnd() == End::LineEnd;
        if (std::strlen(key) < 2 || key[0] == '#') {
            if (!lineEnded) table.SkipLines(1);
            continue;
        }
        SFileRows::SRow& row = file->rows.emplace_back();
        row.key = key;
        row.blanks = static_cast<int>(std::count(row.key.begin(), row.key.end(), ' '));
        row.texts.fill(1);  // a language without a cell gets the empty text
        bool atEnd = false;
        for (int i = 0; i < kLanguageCount && !lineEnded && !atEnd; ++i) {
            atEnd = !table.ReadCell(cell);
            lineEnded = table.GetLastCellEnd() == End::LineEnd;
            file->cells.push_back(kReadText);
            row.texts[static_cast<size_t>(i)] = file->cells.size();
            AppendExpandingLineBreaks(file->cells, cell);
            file->cells.push_back('\0');
        }
        if (atEnd) break;
        if (!lineEnded) table.SkipLines(1);
    }
    return file;
}

void CText::StoreRows(SFileRows& file, int language) {
    char* cells = file.cells.data();
    // A language number without a column finds no cell: every text is empty.
    const bool column = language >= 0 && language < kLanguageCount;
    for (SFileRows::SRow& row : file.rows) {
        for (int blank = 0; blank < row.blanks; ++blank)
            ShowCriticalError("ERROR in language file, token '%s'\n", row.key.c_str());
        char* text = cells + (column ? row.texts[static_cast<size_t>(language)] : 1);
        if (row.node && !IsLocked()) {
            ReplaceValue(row.node, text);
            continue;
        }
        Insert(row.key.c_str(), text);
        if (!IsLocked()) row.node = FindNode(row.key.c_str());
    }
}
