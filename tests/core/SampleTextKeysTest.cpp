// Every text key the code names has a text in the sample world's "config" files, so no screen
// shows "UNKNOWN STRING WANTED". The keys are read from the sources: each string literal shaped
// like a key (capitals, digits and underscores, with at least one underscore), outside comments.
// Some literals are the stem of a family of keys (the code appends a number or a suffix) or a
// name that keys end with (the code puts a prefix before it); the keys the code builds with a
// format are listed in a table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string UpperKey(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The first cell of every row of the text files (the game's own lookup ignores letter case).
std::set<std::string> SampleTextKeys() {
    std::set<std::string> keys;
    const fs::path config = fs::path(VQ_DATA_DIR) / "config";
    for (const fs::path& folder : {config, config / "Additional"})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file() || UpperKey(entry.path().extension().string()) != ".CSV") continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(file, line)) {
                const std::string key = line.substr(0, line.find(';'));
                if (!key.empty() && key[0] != '#') keys.insert(UpperKey(key));
            }
        }
    return keys;
}

bool IsKeyShaped(const std::string& text) {
    if (text.size() < 3 || !std::isupper(static_cast<unsigned char>(text[0]))) return false;
    bool underscore = false;
    for (const char c : text) {
        if (c == '_') underscore = true;
        else if (!std::isupper(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return underscore && text.back() != '_';
}

// The string literals of a C++ source outside comments and character literals, with their lines.
struct SSourceLiteral {
    std::string text;
    int line = 0;
    size_t at = 0;  // the opening quote's offset
};
std::vector<SSourceLiteral> SourceLiterals(const std::string& source) {
    std::vector<SSourceLiteral> literals;
    int line = 1;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\n') {
            ++line;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            --i;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            for (i += 2; i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'); ++i)
                if (source[i] == '\n') ++line;
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t at = i;
            std::string text;
            for (++i; i < source.size() && source[i] != c; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) text += source[i++];
                text += source[i];
            }
            if (c == '"') literals.push_back({text, line, at});
        }
    }
    return literals;
}

// Literals of these sources that are names of another vocabulary, not text keys.
struct SOtherVocabulary {
    const char* source;  // from the repository root
    const char* what;
};
constexpr SOtherVocabulary kOtherVocabularies[] = {
    {"src/events/EventCatalogue.cpp", "the event names of the catalogue"},
    {"src/engine/widgets/InterfaceButton.h", "the button names of config\\buttons.txt"},
    {"src/rules/Difficulty.cpp", "the keywords of the difficulty table"},
    {"src/main.cpp", "environment variables"},
};
// Single literals that are not text keys.
constexpr const char* kNotTextKeys[] = {
    "AI_EVENT",  // the marker of a computer player's event in the event files; Text.cpp stores it
};
bool StartsWithWalkOrPort(const std::string& text) { return text.rfind("VQ_", 0) == 0; }

// Keys without an underscore ("UNITNAMEARMY", "1ST") look like any other capitals, so they are
// taken where the code plainly looks them up: as the literal argument of a text lookup, and in the
// sources of the unit names, whose every literal of capitals and digits is a key but for the
// codes listed.
bool IsPlainKeyShaped(const std::string& text) {
    bool letter = false;
    for (const char c : text) {
        if (std::isupper(static_cast<unsigned char>(c))) letter = true;
        else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return letter && text.size() >= 3;
}
bool IsLookedUp(const std::string& source, const SSourceLiteral& literal) {
    size_t end = literal.at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(source[end - 1]))) --end;
    if (end == 0 || source[end - 1] != '(') return false;
    for (const char* call : {"Lookup", "Text"}) {
        const size_t length = std::strlen(call);
        if (end - 1 < length || source.compare(end - 1 - length, length, call) != 0) continue;
        // The whole name: FormatText is no lookup.
        const size_t start = end - 1 - length;
        if (start == 0 || !(std::isalnum(static_cast<unsigned char>(source[start - 1])) || source[start - 1] == '_'))
            return true;
    }
    return false;
}
struct SPlainKeySource {
    const char* source;
    const char* notKeys[4];
};
constexpr SPlainKeySource kPlainKeySources[] = {
    // a division type's code in the name files, the end row of a name file
    {"src/events/servers/UnitNames.cpp", {"CAS", "EOF"}},
};

// Keys the code builds with a format and a number.
struct SNumberedKeys {
    const char* format;
    int first;
    int last;
};
constexpr SNumberedKeys kNumberedKeys[] = {
    {"QAVPP_D%02d", 1, 25},  // the buildings of types 12 to 36 by their number
    {"DESC_D%02d", 4, 25},   // their descriptions from type 15 on
    {"MESS_BADWORDS%d", 1, 4},
};

// Whether the key, or a family of keys that the literal begins or ends, has a text.
bool HasText(const std::set<std::string>& keys, const std::string& literal) {
    const std::string key = UpperKey(literal);
    if (keys.count(key)) return true;
    for (auto it = keys.lower_bound(key); it != keys.end() && it->rfind(key, 0) == 0; ++it) {
        const char next = (*it)[key.size()];
        if (next == '_' || std::isdigit(static_cast<unsigned char>(next))) return true;
    }
    const std::string ending = "_" + key;
    for (const std::string& other : keys)
        if (other.size() > ending.size() && other.compare(other.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    return false;
}

TEST(SampleTextKeysTest, EveryKeyTheSourcesNameHasAText) {
    const std::set<std::string> keys = SampleTextKeys();
    ASSERT_GT(keys.size(), 1000u);
    const fs::path root = fs::path(VQ_DATA_DIR).parent_path();
    std::vector<std::string> missing;
    size_t named = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "src")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        const SPlainKeySource* plain = nullptr;
        for (const SPlainKeySource& names : kPlainKeySources)
            if (relative == names.source) plain = &names;
        bool other = false;
        for (const SOtherVocabulary& vocabulary : kOtherVocabularies) other |= relative == vocabulary.source;
        if (other) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const SSourceLiteral& literal : SourceLiterals(source)) {
            const bool plainKey =
                IsPlainKeyShaped(literal.text) && (plain || IsLookedUp(source, literal));
            if ((!IsKeyShaped(literal.text) && !plainKey) || StartsWithWalkOrPort(literal.text)) continue;
            bool excepted = false;
            for (const char* name : kNotTextKeys) excepted |= literal.text == name;
            if (plain && plainKey)
                for (const char* name : plain->notKeys) excepted |= name && literal.text == name;
            if (excepted) continue;
            ++named;
            if (!HasText(keys, literal.text))
                missing.push_back(literal.text + " (" + relative + ":" + std::to_string(literal.line) + ")");
        }
    }
    for (const SNumberedKeys& family : kNumberedKeys)
        for (int n = family.first; n <= family.last; ++n) {
            char key[64];
            std::snprintf(key, sizeof key, family.format, n);
            if (!keys.count(key)) missing.push_back(key);
        }
    EXPECT_GT(named, 1000u) << "the sources were not found or not read";
    std::ostringstream list;
    for (const std::string& key : missing) list << "\n  " << key;
    EXPECT_TRUE(missing.empty()) << missing.size() << " keys without a text:" << list.str();
}

// The files of config/Additional are read in the order the file system lists them, each over
// the texts read before it: a key in two of them would show whichever file came last on that
// machine. Each key is given in one of them.
TEST(SampleTextKeysTest, EachKeyOfTheAdditionalFilesIsGivenInOneFile) {
    std::map<std::string, std::vector<std::string>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VQ_DATA_DIR) / "config" / "Additional")) {
        if (!entry.is_regular_file() || UpperKey(entry.path().extension().string()) != ".CSV") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::set<std::string> inFile;
        std::string line;
        while (std::getline(file, line)) {
            const std::string key = UpperKey(line.substr(0, line.find(';')));
            if (!key.empty() && key[0] != '#' && inFile.insert(key).second)
                files[key].push_back(entry.path().filename().string());
        }
    }
    ASSERT_GT(files.size(), 1000u);
    std::ostringstream twice;
    for (const auto& [key, names] : files)
        if (names.size() > 1) {
            twice << "\n  " << key << ":";
            for (const std::string& name : names) twice << " " << name;
        }
    EXPECT_TRUE(twice.str().empty()) << "keys given in more than one file:" << twice.str();
}

TEST(SampleTextKeysTest, ReadsLiteralsOutsideCommentsOnly) {
    const std::vector<SSourceLiteral> literals = SourceLiterals(
        "a(\"ONE_KEY\"); // \"NOT_THIS\"\n/* \"NOR_THIS\" */ b('\"', \"TWO_\\\"KEY\");\nc(\"THREE_KEY\");");
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_EQ(literals[0].text, "ONE_KEY");
    EXPECT_EQ(literals[1].text, "TWO_\\\"KEY");
    EXPECT_EQ(literals[2].text, "THREE_KEY");
    EXPECT_EQ(literals[2].line, 3);
    EXPECT_TRUE(IsKeyShaped("QAVPP_INDUSTRY"));
    EXPECT_FALSE(IsKeyShaped("gfx\\interface"));
    EXPECT_FALSE(IsKeyShaped("MISSION_DESC_"));
    const std::string calls =
        "a = g_text.Lookup(\"DATE\"); b = Text( \"1ST\"); c = Other(\"RGB\"); d = FormatText(\"ABC\");";
    const std::vector<SSourceLiteral> looked = SourceLiterals(calls);
    ASSERT_EQ(looked.size(), 4u);
    EXPECT_TRUE(IsLookedUp(calls, looked[0]));
    EXPECT_TRUE(IsLookedUp(calls, looked[1]));
    EXPECT_FALSE(IsLookedUp(calls, looked[2]));
    EXPECT_FALSE(IsLookedUp(calls, looked[3]));
    EXPECT_TRUE(IsPlainKeyShaped("1ST"));
    EXPECT_FALSE(IsPlainKeyShaped("123"));
    EXPECT_FALSE(IsPlainKeyShaped("Inf"));
}

// A text's "%%" becomes one percent sign after formatting, and the font takes a percent sign
// followed by anything but a space or a colour code's digits as the start of a colour code: it
// would eat the sign and the next three bytes (a line end among them). Such a sign is written
// escaped ("\\%%"), in the text files and in the formats the sources draw.
bool EatsAPercentSign(const std::string& text) {
    for (size_t at = text.find("%%"); at != std::string::npos; at = text.find("%%", at + 2)) {
        const bool escaped = at > 0 && text[at - 1] == '\\';
        const char next = at + 2 < text.size() ? text[at + 2] : '\0';
        if (!escaped && next != ' ' && !std::isdigit(static_cast<unsigned char>(next))) return true;
    }
    return false;
}

TEST(SampleTextKeysTest, EveryFormattedPercentSignIsDrawnAsASign) {
    EXPECT_TRUE(EatsAPercentSign("Speed %.0f%%"));
    EXPECT_TRUE(EatsAPercentSign("Skill %.0f%%\\n"));
    EXPECT_FALSE(EatsAPercentSign("Speed %.0f\\%%"));
    EXPECT_FALSE(EatsAPercentSign("%%007Usage"));
    EXPECT_FALSE(EatsAPercentSign("%.1f %% a day"));
    const fs::path config = fs::path(VQ_DATA_DIR) / "config";
    std::ostringstream eaten;
    for (const fs::path& folder : {config, config / "Additional"})
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file() || UpperKey(entry.path().extension().string()) != ".CSV") continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(file, line))
                if (EatsAPercentSign(line)) eaten << " " << line.substr(0, line.find(';'));
        }
    const fs::path root = fs::path(VQ_DATA_DIR).parent_path();
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "src")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const SSourceLiteral& literal : SourceLiterals(source))
            if (EatsAPercentSign(literal.text))
                eaten << " " << fs::relative(entry.path(), root).generic_string() << ":" << literal.line;
    }
    EXPECT_TRUE(eaten.str().empty()) << "percent signs the font would take for a colour code:" << eaten.str();
}

}  // namespace
