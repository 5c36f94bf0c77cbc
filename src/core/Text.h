// The text tables: every text shown to the player is looked up by its key in g_text, which
// holds the texts of one language (g_language, 0 to 9) loaded from the ";"-separated files of
// "config" and "config\Additional". Loading language 0 also decides whether the texts are
// Cyrillic, which changes how ToUpperText upper-cases.
#pragma once

#include "core/Ternary.h"

#include <string>
#include <vector>

class CText : public CTernary<char*, 0> {
public:
    static constexpr const char* kMissingText = "UNKNOWN STRING WANTED\n";
    static constexpr int kLanguageCount = 10;
    static constexpr size_t kMaxKeyLength = 255;
    static constexpr size_t kMaxCellLength = 8191;
    static constexpr size_t kMaxAdditionalNameLength = 45;

    CText() = default;
    ~CText() override;

    // Loads every text file for the language; missing files are skipped. Answers true.
    bool Load(int language);
    // The text of the key, or kMissingText (the key is not added).
    const char* Lookup(const char* key) const;
    // True when the key has no text (Lookup would answer kMissingText).
    bool IsMissing(const char* key) const { return Find(key) == nullptr; }

    // The "*.csv" names of "config\Additional" in the working folder, in name order without
    // regard to case.
    void ListAdditionalFiles();
    void LoadFile(const char* path, int language);
    // Stores a copy of the text under the key (a later store replaces it).
    void Store(const char* key, const char* text);

    void DeleteValue(char* value) override;

    const std::vector<std::string>& GetAdditionalFiles() const { return m_additionalFiles; }

private:
    std::vector<std::string> m_additionalFiles;
};

extern CText g_text;
// The language of the texts, 0 to 9, from the start-up settings.
extern int g_language;
