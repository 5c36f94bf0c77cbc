#include "core/Text.h"

#include "core/CoreSettings.h"
#include "core/Diagnostics.h"
#include "core/DiskFile.h"
#include "core/ExcelParse.h"
#include "core/Utilities.h"
#include "platform/DataPath.h"

#include <algorithm>
#include <cctype>
#include <cstring>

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

// A backslash followed by the letter n becomes a carriage return and a line feed.
std::string ExpandLineBreaks(const char* cell) {
    std::string text;
    for (const char* p = cell; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            text += "\r\n";
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

}  // namespace

CText::~CText() {
    ForEachValue([this](char* value) { DeleteValue(value); });
}

void CText::DeleteValue(char* value) { delete[] value; }

void CText::Store(const char* key, const char* text) {
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    Insert(key, copy);
}

const char* CText::Lookup(const char* key) const {
    const char* text = Find(key);
    return text ? text : kMissingText;
}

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
    if (!FileExists(path)) return;  // a missing text file is skipped without a message
    CExcelParse table(path);
    if (!table.IsOpen()) return;
    char key[kMaxKeyLength + 1];
    char cell[kMaxCellLength + 1];
    using End = CExcelParse::ECellEnd;
    for (;;) {
        const bool keyEnded = table.ReadCell(key);
        if (!keyEnded || EqualNoCase(key, "#EOF")) return;
        // A row ends at its own line end: a row that is only a key, or one short of cells,
        // never takes the next line with it.
        bool lineEnded = table.GetLastCellEnd() == End::LineEnd;
        if (std::strlen(key) < 2 || key[0] == '#') {
            if (!lineEnded) table.SkipLines(1);
            continue;
        }
        for (const char* p = key; *p; ++p)
            if (*p == ' ') ShowCriticalError("ERROR in language file, token '%s'\n", key);
        std::string text;
        bool atEnd = false;
        for (int i = 0; i < kLanguageCount && !lineEnded && !atEnd; ++i) {
            atEnd = !table.ReadCell(cell);
            lineEnded = table.GetLastCellEnd() == End::LineEnd;
            if (i == language) text = ExpandLineBreaks(cell);
        }
        Store(key, text.c_str());
        if (atEnd) return;
        if (!lineEnded) table.SkipLines(1);
    }
}
