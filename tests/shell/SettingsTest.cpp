// The settings record: "config.vq" read, held to its ranges and written back, option files
// imported, and the scenario options a header declares, refilled per header and set by position
// from the options event.
#include "shell/Settings.h"

#include "../core/WorkFolder.h"
#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/ModFolder.h"
#include "core/Text.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "shell/MessageKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks a settings record by its bytes: RecordBytes builds one in memory, the fixture writes it
// to a work folder, and the tests compare the settings object with the files after a load, import
// or save. Message settings exist both in the record and in the global g_messageKinds, so the
// fixture resets that table around its tests. The option tests go through ReadHeader instead,
// which points g_settings at one settings object while a header is parsed. Options are then found
// by tag, or exchanged as a plain list of values in declaration order.
constexpr int kProbeKind = 3;  // shown as a box by default: display 1, pause 0

// One 32-bit field of the record, named by its offset. The tests use it both to plant a value in a
// file and to state the value expected after loading.
struct SSettingsWord {
    int offset;
    int32_t value;
};

// The bytes of a record: the message settings of the built-in table, the player "Anna", then the
// words and the change given.
std::string RecordBytes(std::initializer_list<SSettingsWord> words,
                        const std::function<void(CSettings::CRecord&)>& change = {}) {
    CSettings settings;
    StoreMessageSettings(settings);
    settings.SetPlayerName("Anna");
    // The words go in raw, without the range checks of the setters. A game speed of 9 therefore
    // reaches the file as 9, and it is the load that has to bring it down.
    for (const SSettingsWord& word : words) settings.SetRecordInt(word.offset, word.value);
    // The change works on a copy of the raw bytes and runs last, so it can override anything set
    // before it, even the terminating zeros of the text fields.
    CSettings::CRecord record = settings.GetRecord();
    if (change) change(record);
    return std::string(record.begin(), record.end());
}

std::string BytesOf(const CSettings& settings) {
    return std::string(settings.GetRecord().begin(), settings.GetRecord().end());
}

// The player name expected in a fresh record: the host's name, or "Player" when the call fails or
// gives an empty name. One byte less than the buffer is offered, so the zero at its end remains as
// terminator.
std::string HostName() {
    char host[64] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "Player";
    return host;
}

// A changed message setting of the probe kind: no display, but a pause.
void ChangeProbeKind(CSettings::CRecord& record) {
    // Both flags are the reverse of the defaults, so a test can tell from them whether a file's
    // message settings reached g_messageKinds.
    record[kMessageDisplaySettings + kProbeKind] = 0;
    record[kMessagePauseSettings + kProbeKind] = 1;
}

using CFiles = std::vector<std::pair<std::string, std::string>>;

class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        ResetMessageKinds();
        // Restored in TearDown, so ids drawn during one test do not shift those of the next.
        m_savedIdGenerator = g_nextDynamicId;
    }
    void TearDown() override {
        // A test may leave this pointing at its local settings, which no longer exist at this
        // point.
        g_settings = nullptr;
        ResetMessageKinds();
        g_nextDynamicId = m_savedIdGenerator;
    }
    // Empties the folder, then writes the files.
    void WriteFiles(const CFiles& files) {
        fs::remove_all(m_folder.GetRoot());
        // The mod folder is made even when no file goes into it, because a case may expect
        // config.vq to be written there.
        fs::create_directories(m_folder.GetRoot() / "mymod");
        for (const auto& [path, bytes] : files) m_folder.Write(path, bytes);
        // The files have just changed on disk, so paths remembered from the previous case must not
        // be used.
        InvalidateDataPathCache();
    }
    std::string ReadBytes(const std::string& relative) const {
        // The marker makes an absent file show up as a plain mismatch in the comparison.
        return m_folder.Exists(relative) ? m_folder.Read(relative) : "<missing>";
    }
    // Reads a scenario header's body (after its "{") into the settings' option list.
    static void ReadHeader(CSettings& settings, const char* body) {
        // The header puts its options into whatever g_settings points at. It is set for this one
        // read and cleared afterwards, so it does not outlive the caller's object.
        g_settings = &settings;
        CScriptReader reader;
        reader.OpenText(body, "header.vqg");
        CVQScenarioInformation header;
        header.Read(reader);
        g_settings = nullptr;
    }

    CWorkFolder m_folder;
    CVQID m_savedIdGenerator;
};

TEST_F(SettingsFolderTest, StartReadsHoldsAndRewritesConfig) {
    const std::string valid = RecordBytes({{kSettingsGameSpeed, 5}}, ChangeProbeKind);
    // Fills the name and address fields to their last byte, leaving no terminator. This relies on
    // the name, the address and the AI aggressiveness following one another in the record. The
    // load has to put the zeros back, which leaves 63 of the 64 letters in the name.
    const std::string fullFields = RecordBytes({}, [](CSettings::CRecord& record) {
        std::fill(record.begin() + kSettingsPlayerName, record.begin() + kSettingsAddress, uint8_t{'A'});
        std::fill(record.begin() + kSettingsAddress, record.begin() + kSettingsAiAggressiveness, uint8_t{'B'});
    });
    // A wrong message kind count or a file one byte short (1059 of 1060) rejects the whole file:
    // Load answers false and the defaults return, so speed 5 becomes 2. Values out of range do not
    // reject it; each is held to its nearest limit, as speed 9 becomes 7, volume 150 becomes 100
    // and volume -5 becomes 0. With a mod folder set, its own copy wins, else the base file is
    // read, and the result is written to the mod folder in both cases.
    const struct Case {
        const char* name;
        const char* modFolder;
        CFiles files;
        bool taken;             // what Load answers
        const char* rewritten;  // the file that holds the record afterwards
        std::vector<SSettingsWord> words;
        std::string playerName;
        uint8_t probeDisplay;  // the message kind's display flag after the start
    } kCases[] = {
        {"no file", "", {}, false, "config.vq",
         {{kSettingsFormatTag, 313}, {kSettingsRecordSize, 1060}, {kSettingsMessageKinds, 204},
          {kSettingsAiAggressiveness, 1}, {kSettingsDifficulty, 2}, {kSettingsGameSpeed, 2}, {kSettingsSoundVolume, 100},
          {kSettingsAutosave, 1}, {kSettingsNextHint, 1}, {kSettingsAutoAssignLeaders, 1}, {kSettingsAutoPromoteLeaders, 0},
          {kSettingsEndDate, 5}, {kSettingsMessageBoxDelay, 1}, {kSettingsNotifierDuration, 1}},
         HostName(), 1},
        {"third word 205", "",
         {{"config.vq", RecordBytes({{kSettingsMessageKinds, 205}, {kSettingsGameSpeed, 5}}, ChangeProbeKind)}}, false,
         "config.vq", {{kSettingsMessageKinds, 204}, {kSettingsGameSpeed, 2}}, HostName(), 1},
        {"valid file kept", "", {{"config.vq", valid}}, true, "config.vq", {{kSettingsGameSpeed, 5}}, "Anna", 0},
        {"mod-folder copy", "mymod",
         {{"config.vq", valid}, {"mymod/config.vq", RecordBytes({{kSettingsGameSpeed, 4}}, ChangeProbeKind)}}, true,
         "mymod/config.vq", {{kSettingsGameSpeed, 4}}, "Anna", 0},
        {"mod folder without a copy", "mymod", {{"config.vq", valid}}, true, "mymod/config.vq",
         {{kSettingsGameSpeed, 5}}, "Anna", 0},
        {"short file", "", {{"config.vq", valid.substr(0, 1059)}}, false, "config.vq", {{kSettingsGameSpeed, 2}},
         HostName(), 1},
        {"unterminated name", "", {{"config.vq", fullFields}}, true, "config.vq", {}, std::string(63, 'A'), 1},
        {"speed 9", "",
         {{"config.vq",
           RecordBytes({{kSettingsGameSpeed, 9}, {kSettingsSoundVolume, 150}, {kSettingsMusicVolume, -5},
                        {kSettingsAiAggressiveness, 7}, {kSettingsDifficulty, -1}, {kSettingsAutosave, 9},
                        {kSettingsNextHint, 0}, {kSettingsCounters, 5}, {kSettingsHistoricalDeaths, -1},
                        {kSettingsEndDate, 6}, {kSettingsMessageBoxDelay, 3}, {kSettingsNotifierDuration, -2}})}},
         true, "config.vq",
         {{kSettingsGameSpeed, 7}, {kSettingsSoundVolume, 100}, {kSettingsMusicVolume, 0}, {kSettingsAiAggressiveness, 4},
          {kSettingsDifficulty, 0}, {kSettingsAutosave, 4}, {kSettingsNextHint, 1}, {kSettingsCounters, 1},
          {kSettingsHistoricalDeaths, 1}, {kSettingsEndDate, 5}, {kSettingsMessageBoxDelay, 2},
          {kSettingsNotifierDuration, 0}},
         "Anna", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFiles(c.files);
        // Load copies the file's message settings into the global table, so one case's changed
        // probe kind would otherwise show in the next.
        ResetMessageKinds();
        g_modFolder = c.modFolder;

        CSettings settings;
        EXPECT_EQ(settings.Load(), c.taken);
        // The file is written back whatever Load answers, so it must equal the record even after a
        // rejected or missing file.
        EXPECT_EQ(ReadBytes(c.rewritten), BytesOf(settings));
        for (const SSettingsWord& word : c.words) EXPECT_EQ(settings.GetRecordInt(word.offset), word.value) << word.offset;
        EXPECT_EQ(settings.GetPlayerName(), c.playerName);
        // The last byte of each text field must be zero, or reading the text would run on into the
        // next field.
        EXPECT_EQ(settings.GetRecord()[kSettingsPlayerName + kSettingsPlayerNameSize - 1], 0);
        EXPECT_EQ(settings.GetRecord()[kSettingsAddress + kSettingsAddressSize - 1], 0);
        // The global table and the record must agree after a load, whichever of them the defaults
        // or the file reached first.
        EXPECT_EQ(g_messageKinds[kProbeKind].display, c.probeDisplay);
        EXPECT_EQ(settings.GetMessageSetting(kMessageDisplaySettings, kProbeKind), c.probeDisplay);
        // Each case with a mod folder supplies the same valid bytes as its base config.vq, and
        // this comparison depends on that.
        if (*c.modFolder) {
            EXPECT_EQ(ReadBytes("config.vq"), valid);  // the working copy is not touched
        }
    }
    // A valid file in range comes back byte for byte, its message settings and all.
    ResetMessageKinds();
    g_modFolder.clear();
    WriteFiles({{"config.vq", valid}});
    CSettings again;
    ASSERT_TRUE(again.Load());
    // Load has rewritten the file by now, so this compares the new bytes with the ones put there.
    EXPECT_EQ(ReadBytes("config.vq"), valid);
}

TEST_F(SettingsFolderTest, ImportTakesOnlyAWholeOptionFileInsideTheDataFolders) {
    const std::string optionFile = RecordBytes({{kSettingsGameSpeed, 5}}, ChangeProbeKind);
    const std::string saved = "scenarios/save games/a.vqg.cfg";
    // The same file as above, spelled with backslashes; the import has to find it under the
    // forward-slash path on disk.
    const char* const savedName = "scenarios\\save games\\a.vqg.cfg";
    // This names a file that does exist, so the refusal is due to the form of the path and not to
    // a missing file.
    const std::string absolute = (m_folder.GetRoot() / saved).string();
    // A refused import leaves the speed at 3, the value set before it. An import takes the file
    // whole or not at all, but speed 9 in an accepted file is still held to 7. Unlike Load, it
    // does not fall back to the base folder when a mod folder is set, as the last case shows.
    const struct Case {
        const char* name;
        const char* modFolder;
        CFiles files;
        const char* path;
        bool taken;
        int32_t speed;
    } kCases[] = {
        {"option file", "", {{saved, optionFile}}, savedName, true, 5},
        {"missing file", "", {}, savedName, false, 3},
        {"another format", "", {{saved, RecordBytes({{kSettingsFormatTag, 314}, {kSettingsGameSpeed, 5}})}}, savedName,
         false, 3},
        {"short file", "", {{saved, optionFile.substr(0, 1000)}}, savedName, false, 3},
        {"speed 9", "", {{saved, RecordBytes({{kSettingsGameSpeed, 9}}, ChangeProbeKind)}}, savedName, true, 7},
        {"parent folder", "", {{saved, optionFile}}, "..\\a.vqg.cfg", false, 3},
        {"absolute path", "", {{saved, optionFile}}, absolute.c_str(), false, 3},
        {"mod folder holds it", "mymod", {{std::string("mymod/") + saved, optionFile}}, savedName, true, 5},
        {"mod folder set, file only in the base folder", "mymod", {{saved, optionFile}}, savedName, false, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFiles(c.files);
        ResetMessageKinds();
        // The starting record is loaded and saved in the base folder. The case's mod folder is set
        // only just before the import, so a refusal can be checked against the base config.vq.
        g_modFolder.clear();
        CSettings settings;
        settings.Load();
        // Speed 3 and the name "Berta" differ from both the defaults and the option files, so the
        // values found afterwards tell which record is in force.
        settings.SetGameSpeed(3);
        settings.SetPlayerName("Berta");
        settings.SetCyrillicFlag(1);  // this run's texts
        ASSERT_TRUE(settings.Save());
        // Taken after the save, so it stands for both the record in memory and the file on disk.
        const std::string before = BytesOf(settings);
        g_modFolder = c.modFolder;

        EXPECT_EQ(settings.Import(c.path), c.taken);
        EXPECT_EQ(settings.GetGameSpeed(), c.speed);
        // The flag belongs to the running program and not to the imported file, so it stays 1
        // whether or not the import succeeds.
        EXPECT_EQ(settings.GetCyrillicFlag(), 1);
        if (c.taken) {
            EXPECT_EQ(settings.GetPlayerName(), "Anna");
            EXPECT_EQ(g_messageKinds[kProbeKind].display, 0);
            EXPECT_EQ(g_messageKinds[kProbeKind].pause, 1);
            // An accepted import is also saved at once, to the mod folder's config.vq if one is
            // set.
            EXPECT_EQ(ReadBytes(*c.modFolder ? "mymod/config.vq" : "config.vq"), BytesOf(settings));
        } else {
            // A refusal must leave all three untouched: the record, the global message table and
            // the saved file.
            EXPECT_EQ(BytesOf(settings), before);
            EXPECT_EQ(g_messageKinds[kProbeKind].display, 1);
            EXPECT_EQ(ReadBytes("config.vq"), before);
        }
    }
}

TEST_F(SettingsFolderTest, SavedGameOptionFileCarriesTheCurrentMessageSettings) {
    // This test does not call WriteFiles, so it makes the target folder itself.
    fs::create_directories(m_folder.GetRoot() / "scenarios/save games");
    CSettings settings;
    settings.Load();
    // Only the global table is changed here, not the record. The zero found in the file shows that
    // writing an option file first copies the table into the record.
    g_messageKinds[kProbeKind].display = 0;
    ASSERT_TRUE(settings.WriteOptionFile("scenarios\\save games\\b.vqg.cfg"));
    const std::string written = ReadBytes("scenarios/save games/b.vqg.cfg");
    ASSERT_EQ(written.size(), 1060u);
    EXPECT_EQ(written[kMessageDisplaySettings + kProbeKind], 0);
    EXPECT_EQ(written, BytesOf(settings));
}

TEST(SettingsRecordTest, SettersHoldTheirRangesAndTextsEndInsideTheirFields) {
    CSettings settings;
    // Pairs each setter with its getter. Speed is held to 0 through 7, so 9 gives 7 and -1 gives
    // 0, while 4 passes unchanged; difficulty 5 gives 4.
    const struct Case {
        void (CSettings::*set)(int);
        int (CSettings::*get)() const;
        int value;
        int held;
    } kCases[] = {
        {&CSettings::SetGameSpeed, &CSettings::GetGameSpeed, 9, 7},
        {&CSettings::SetGameSpeed, &CSettings::GetGameSpeed, -1, 0},
        {&CSettings::SetGameSpeed, &CSettings::GetGameSpeed, 4, 4},
        {&CSettings::SetDifficulty, &CSettings::GetDifficultyLevel, 5, 4},
    };
    for (const Case& c : kCases) {
        (settings.*c.set)(c.value);
        EXPECT_EQ((settings.*c.get)(), c.held) << c.value;
    }
    // The address field has 32 bytes and the name field 64, each with room kept for a zero: 40
    // characters are cut to 31, and 70 to 63. The name lies directly before the address and is set
    // second, so the address check below would also catch a name that ran over.
    settings.SetNetworkAddress(std::string(40, '9'));
    settings.SetPlayerName(std::string(70, 'n'));
    EXPECT_EQ(settings.GetNetworkAddress(), std::string(31, '9'));
    EXPECT_EQ(settings.GetPlayerName(), std::string(63, 'n'));
    EXPECT_EQ(settings.GetRecordInt(kSettingsAiAggressiveness), 1);  // the field after the address is untouched
    // A shorter name must replace the long one completely, with none of the old letters behind it.
    settings.SetPlayerName("Cleo");
    EXPECT_EQ(settings.GetPlayerName(), "Cleo");
}

// Foo is declared twice in different case and with opposite status, so the result shows which
// declaration was kept. The first name is a text key and the last one plain words. The final brace
// closes the header, whose opening brace counts as already read.
constexpr const char* kHeaderA =
    R"(name = "A" option = { tag = Foo name = SETTINGS_TEST_FOO status = yes }
       option = { tag = FOO name = "Second" status = no }
       option = { tag = Bar name = "Plain words" status = no } })";
constexpr const char* kHeaderB = R"(name = "B" option = { tag = Baz status = yes } })";
constexpr const char* kHeaderWithout = R"(name = "C" })";

// Gives the tags in list order and in the spelling of the header, so a comparison also catches a
// changed order or case.
std::vector<std::string> TagsOf(const CSettings& settings) {
    std::vector<std::string> tags;
    for (const CParseOption& option : settings.GetParseOptions()) tags.push_back(option.tag);
    return tags;
}

TEST_F(SettingsFolderTest, RepeatedTagKeepsItsFirstDeclaration) {
    // Stored before the header is read, so that the option's name can be replaced by this text.
    // "Plain words" has no such text and is kept as it is.
    g_text.Store("SETTINGS_TEST_FOO", "Foo from the texts");
    CSettings settings;
    ReadHeader(settings, kHeaderA);
    EXPECT_EQ(TagsOf(settings), (std::vector<std::string>{"Foo", "Bar"}));
    // Tags are matched without regard to case. The first declaration's text and its status 1
    // remain; the second would have given "Second" and 0.
    const CParseOption* foo = settings.FindOption("FOO");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->description, "Foo from the texts");
    EXPECT_EQ(foo->status, 1);
    EXPECT_EQ(settings.FindOption("bar")->description, "Plain words");
    EXPECT_EQ(settings.GetOptionStatus("fOo"), 1);
    EXPECT_EQ(settings.GetOptionStatus("Bar"), 0);
    // An undeclared tag counts as switched off, but FindOption answers null for it, so a caller
    // has to check before using the result.
    EXPECT_EQ(settings.GetOptionStatus("nothing"), 0);
    EXPECT_EQ(settings.FindOption("nothing"), nullptr);
}

TEST_F(SettingsFolderTest, EachHeaderRefillsTheList) {
    CSettings settings;
    ReadHeader(settings, kHeaderA);
    // A different header replaces the list instead of adding to it, so Foo is gone and its status
    // reads 0.
    ReadHeader(settings, kHeaderB);
    EXPECT_EQ(TagsOf(settings), (std::vector<std::string>{"Baz"}));
    EXPECT_EQ(settings.GetOptionStatus("Foo"), 0);

    // Coming back after another header, the options have their declared values again, 1 for Foo
    // and 0 for Bar.
    ReadHeader(settings, kHeaderA);
    EXPECT_EQ(TagsOf(settings), (std::vector<std::string>{"Foo", "Bar"}));
    EXPECT_EQ(settings.GetOptionValues(), (std::vector<uint8_t>{1, 0}));
    // Chosen on the options page, then the game reads the same header again: the choice stands.
    settings.FindOption("Foo")->status = 0;
    // Foo is declared with yes but was set to 0 above. The read must not bring back the 1.
    ReadHeader(settings, kHeaderA);
    EXPECT_EQ(settings.GetOptionValues(), (std::vector<uint8_t>{0, 0}));

    // A header that declares no options still clears the list left by the previous one.
    ReadHeader(settings, kHeaderWithout);
    EXPECT_TRUE(settings.GetParseOptions().empty());
}

// A saved game's header carries the options with their current choices; its blocks read back
// give the same list.
TEST_F(SettingsFolderTest, SavedHeaderKeepsTheOptionsAndTheirChoices) {
    CSettings settings;
    ReadHeader(settings, kHeaderA);
    // Both choices are turned round from what the header declares, so declared values cannot pass
    // for saved ones.
    settings.FindOption("Foo")->status = 0;
    settings.FindOption("Bar")->status = 1;
    g_settings = &settings;
    CVQScenarioInformation header;
    // The header takes the options from g_settings, which therefore has to be set during this
    // call. The returned list belongs to the caller.
    std::unique_ptr<CLSList> written(header.ToScript());
    g_settings = nullptr;
    // The script tree is turned back into header text by hand. Only the option blocks are copied,
    // and the name is a fixed one.
    std::string blocks = "name = \"Saved\" ";
    for (auto* node = written->GetHeadNode(); node; node = node->next) {
        CLSymbol* pair = node->value ? node->value->AsSymbol() : nullptr;
        // Entries that are not a symbol, or that carry another key, are passed over.
        if (!pair || std::string(pair->GetIdentifier()->GetText()) != "option") continue;
        CLSList* body = pair->GetValue()->AsList();
        ASSERT_NE(body, nullptr);
        blocks += "option = { ";
        for (auto* field = body->GetHeadNode(); field; field = field->next) {
            CLSymbol* entry = field->value->AsSymbol();
            ASSERT_NE(entry, nullptr);
            const std::string key = entry->GetIdentifier()->GetText();
            CLScript* value = entry->GetValue();
            // A status is written as the bare keyword yes or no, while the other fields are quoted
            // strings. A field without a string becomes an empty one.
            if (key == "status")
                blocks += key + (value->GetTokenId() == kKeywordYes ? " = yes " : " = no ");
            else
                blocks += key + " = \"" + std::string(value->GetString() ? value->GetString() : "") + "\" ";
        }
        blocks += "} ";
    }
    // Closes the header itself, as ReadHeader expects a body that includes its final brace.
    blocks += "}";
    // A fresh object is needed: the first one already holds these choices and could keep them on a
    // repeated read, which would hide a status missing from the text.
    CSettings loaded;
    ReadHeader(loaded, blocks.c_str());
    EXPECT_EQ(TagsOf(loaded), (std::vector<std::string>{"Foo", "Bar"})) << blocks;
    EXPECT_EQ(loaded.GetOptionValues(), (std::vector<uint8_t>{0, 1})) << blocks;
    EXPECT_EQ(loaded.FindOption("Foo")->description, settings.FindOption("Foo")->description);
}

TEST_F(SettingsFolderTest, HeaderTakesOnlyOptionFileNamesInsideTheDataFolders) {
    // A refused name leaves the field empty. Refused are a path that starts with a parent folder,
    // one that climbs out halfway through, one from the root and one with a drive letter.
    const struct Case {
        const char* header;
        const char* optionFile;
    } kCases[] = {
        {R"(optionfile = "scenarios\save games\a.vqg.cfg" })", R"(scenarios\save games\a.vqg.cfg)"},
        {R"(optionfile = "..\..\home\a.cfg" })", ""},
        {R"(optionfile = "scenarios\..\..\a.cfg" })", ""},
        {R"(optionfile = "/etc/a.cfg" })", ""},
        {R"(optionfile = "C:\a.cfg" })", ""},
    };
    CSettings settings;
    // Stays set for the whole loop, since the headers are read here without ReadHeader; TearDown
    // clears it.
    g_settings = &settings;
    for (const Case& c : kCases) {
        CScriptReader reader;
        reader.OpenText(c.header, "header.vqg");
        CVQScenarioInformation header;
        header.Read(reader);
        EXPECT_EQ(header.optionfile, c.optionFile) << c.header;
    }
}

TEST_F(SettingsFolderTest, OptionsEventSetsTheClientsEntriesByPosition) {
    CSettings host;
    CSettings client;
    ReadHeader(host, kHeaderA);
    // The event's values are applied by position, so host and client must have read the same
    // header for them to land on the same options.
    ReadHeader(client, kHeaderA);
    host.FindOption("Foo")->status = 0;
    host.FindOption("Bar")->status = 1;
    const std::unique_ptr<CVQOptionsEvent> event = host.MakeOptionsEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetType(), _CVQEVT_SET_OPTIONS_);
    EXPECT_EQ(client.HandleOptionsEvent(event.get()), kEventConsumed);
    EXPECT_EQ(client.GetOptionValues(), (std::vector<uint8_t>{0, 1}));

    // A block whose count runs past its end holds no record: nothing changes.
    EventBlock cut = *EncodeRecord(CVQOptionsEventData{{_CVQEVT_SET_OPTIONS_, {}, g_everyoneID}, {1, 1, 1}});
    cut.resize(CVQOptionsEventData::kFirstOption + 1);
    CVQOptionsEvent broken(std::move(cut));
    EXPECT_EQ(client.HandleOptionsEvent(&broken), kEventNotHandled);
    // This has the right type but is a generic event without an options record, so the type alone
    // must not be enough.
    CVQGenericEvent other(_CVQEVT_SET_OPTIONS_, g_everyoneID);
    EXPECT_EQ(client.HandleOptionsEvent(&other), kEventNotHandled);
    EXPECT_EQ(client.GetOptionValues(), (std::vector<uint8_t>{0, 1}));

    // The cases build on one another, because the same client runs through them in order. From {0,
    // 1}, the single byte 1 gives {1, 1}; then {0, 0, 1} gives {0, 0}, {9, 0} gives {1, 0}, and
    // the empty list leaves that as it is. Reordering them changes the expected values.
    const struct Case {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> values;
    } kCases[] = {
        {{1}, {1, 1}},        // fewer bytes: the later entries keep theirs
        {{0, 0, 1}, {0, 0}},  // more bytes than entries: the rest is ignored
        {{9, 0}, {1, 0}},     // a status is a flag
        {{}, {1, 0}},
    };
    for (const Case& c : kCases) {
        client.SetOptionValues(c.bytes);
        EXPECT_EQ(client.GetOptionValues(), c.values);
    }
}

}  // namespace
