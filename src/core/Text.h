// The text tables: every text shown to the player is looked up by its key in g_text, which
// holds the texts of one language (g_language, 0 to 9) loaded from the ";"-separated files of
// "config" and "config\Additional". Loading language 0 also decides whether the texts are
// Cyrillic, which changes how ToUpperText upper-cases.
#pragma once

#include "core/Ternary.h"

#include <memory>
#include <string>
#include <vector>

class CText : public CTernary<char*, 0> {
public:
    static constexpr const char* kMissingText = "UNKNOWN STRING WANTED\n";
    static constexpr int kLanguageCount = 10;
    static constexpr size_t kMaxKeyLength = 255;
    static constexpr size_t kMaxCellLength = 8191;
    static constexpr size_t kMaxAdditionalNameLength = 45;

    CText();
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
    struct SFileRows;
    struct SReadFiles;

    // Values go in through Store only: it marks the copies this table frees.
    using CTernary::Insert;

    // Reads a text file's rows with the cells of every language.
    static std::unique_ptr<SFileRows> ReadRows(const char* path);
    // Stores the rows' texts of the language, as reading the file row by row does.
    void StoreRows(SFileRows& file, int language);

    std::vector<std::string> m_additionalFiles;
    // The rows of each text file as last read, kept while the file is unchanged on disk: a later
    // load, in any language, stores them without reading the file again.
    std::unique_ptr<SReadFiles> m_read;
};

extern CText g_text;
// The language of the texts, 0 to 9, from the start-up settings.
extern int g_language;
