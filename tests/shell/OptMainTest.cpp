// The in-game options menu and its settings dialog.
#include "shell/OptMain.h"

#include "../core/WorkFolder.h"
#include "NetworkStack.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/sound/Song.h"
#include "engine/widgets/FileDialog.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/RadioButton.h"
#include "engine/widgets/Slider.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "platform/DataPath.h"
#include "platform/MusicStream.h"
#include "platform/Timer.h"
#include "shell/GameSettings.h"
#include "shell/Interface.h"
#include "shell/PauseHandler.h"
#include "shell/Player.h"
#include "shell/QuestionBox.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {


// Sends a full click, press then release, and returns what the release gave; the result of the
// press is dropped. The handler is a plain function pointer, so a caller can pass a static
// function or a lambda without captures, but nothing bound to an object.
int Release(int x, int y, int (*offer)(CVQEvent*)) {
    CVQInputEvent press(_CVQEVT_MOUSELBDOWN_, 0, 0, x, y);
    offer(&press);
    CVQInputEvent release(_CVQEVT_MOUSELBUP_, 0, 0, x, y);
    return offer(&release);
}

// The point comes from the button's present position, so it is valid only until the button is
// moved or destroyed.
CPoint Centre(const CVQBtn& button) {
    const CPoint at = button.GetPosition();
    return CPoint(at.x + button.GetFrameWidth() / 2, at.y + button.GetFrameHeight() / 2);
}

// A running single-player game of the player's country "Name" on 1 March 1938.
class OptMainTest : public ::testing::Test {
protected:
    OptMainTest() : m_game("test.vqg", 0) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_interface = &m_interface;
        g_game = &m_game;
        g_sessionReady = 1;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        // Day and month count from zero here: month 2 is March, and its first day is the 1 at the
        // end of the suggested save name.
        g_gameClock->SetDate(CGameDate(0, 0, 2, 1938));
        m_player = std::make_unique<CVQPlayer>(3);
        m_player->SetName("Name");
        // The month's name is stored by hand, since the suggested save name contains it.
        g_text.Store("MARCH", "MARCH");
        // The clock has to be running, or a test could not see the menu stop it.
        g_gameClock->TryStart();
    }
    ~OptMainTest() override {
        // A menu left open goes, so that no later test meets it.
        if (g_optMain) Press(COptMain::kBack);
        m_interface.GetWindowList().DeleteAll();
        m_player.reset();
        CGameClock::Stop();
        // A test may have pointed these at objects on its own stack, which have ended by now.
        g_network = nullptr;
        g_peer = nullptr;
        g_scenarioInformation = nullptr;
        g_sessionReady = 0;
        g_game = nullptr;
        g_interface = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }
    static int Offer(CVQEvent* event) { return OfferToOptionsMenu(event); }
    // Needs an open menu, as the button's place is read from g_optMain. Pressing kBack, or kQuit,
    // leaves g_optMain null, so a second Press has to follow a new OpenOptionsMenu.
    int Press(int button) {
        const CPoint at = Centre(*g_optMain->GetButton(button));
        return Release(at.x, at.y, Offer);
    }
    // Returns the text key of the first question box in the window list, or an empty string if
    // none is open.
    std::string AskedQuestion() {
        for (auto* node = m_interface.GetWindowList().GetHeadNode(); node; node = node->next)
            if (auto* box = dynamic_cast<CQuestionBox*>(node->value)) return box->GetTextKey();
        return {};
    }

    CSettings m_settings;
    CInterface m_interface;
    CVQGame m_game;
    std::unique_ptr<CVQPlayer> m_player;
};

TEST_F(OptMainTest, TheMenuHoldsTheClockWhileOpenUnlessOthersPlayOn) {
    OpenOptionsMenu();
    EXPECT_FALSE(g_gameClock->IsRunning());
    EXPECT_EQ(Press(COptMain::kBack), kEventConsumed);
    EXPECT_EQ(g_optMain, nullptr);
    EXPECT_TRUE(g_gameClock->IsRunning());
    // With the pause on, closing the menu does not start the clock.
    m_player->GetPauseHandler().m_paused = 1;
    OpenOptionsMenu();
    Press(COptMain::kBack);
    EXPECT_FALSE(g_gameClock->IsRunning());
    // Clearing the flag does not start the clock, so TryStart has to follow before the network
    // part can expect it to run on.
    m_player->GetPauseHandler().m_paused = 0;
    // A network game of two runs on under the menu.
    g_gameClock->TryStart();
    // Puts this machine in the client's seat of a game of two for the rest of the test, so the
    // menu must leave the shared clock alone.
    const SNetworkStack client(ENetworkSeat::kClient, 2);
    OpenOptionsMenu();
    EXPECT_TRUE(g_gameClock->IsRunning());
    Press(COptMain::kBack);
    EXPECT_EQ(g_optMain, nullptr);
}

TEST_F(OptMainTest, SaveSuggestsCountryAndDateAndIsLockedInATutorial) {
    // The parts are the player's name, year, month name and day, joined by underscores.
    EXPECT_EQ(COptMain::SuggestedSaveName(), "Name_1938_MARCH_1");
    CVQScenarioInformation information;
    information.m_tutorial = 1;
    g_scenarioInformation = &information;
    OpenOptionsMenu();
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 0, 0);
    // The menu gets an event to handle before the button's state is read. The point (0, 0) serves
    // no button.
    Offer(&move);
    EXPECT_TRUE(g_optMain->GetButton(COptMain::kSave)->IsDisabled());
    Press(COptMain::kSave);
    // A click on the locked button opens no file dialog.
    EXPECT_EQ(g_optMain->GetFileDialog(), nullptr);
    // The information is local to this test, so the global lets go of it before it ends.
    g_scenarioInformation = nullptr;
}

// The OK of the save closes the menu at once: the next event passes on (a game hour may come next).
TEST_F(OptMainTest, AnAcceptedSaveClosesTheMenuOnItsOk) {
    OpenOptionsMenu();
    Press(COptMain::kSave);
    ASSERT_NE(g_optMain->GetFileDialog(), nullptr);
    const CVQBtn& ok = *g_optMain->GetFileDialog()->GetOKButton();
    // The point is copied out before the click, because the accepted save closes the menu that
    // holds the dialog. It lies 6 pixels inside the button's corner.
    const CPoint at(ok.GetPosition().x + 6, ok.GetPosition().y + 6);
    EXPECT_EQ(Release(at.x, at.y, Offer), kEventConsumed);
    EXPECT_EQ(g_optMain, nullptr);
    // The click leaves the save pending, so closing the menu does not depend on a written file.
    EXPECT_TRUE(m_game.IsSavePending());
    CVQAnimTickEvent next(1);
    EXPECT_EQ(Offer(&next), kEventNotHandled);
}

TEST_F(OptMainTest, QuitAsksTheQuestionOfThisMachinesRole) {
    CNetwork network;
    CPeer2Peer peer;
    struct Case {
        bool network, host;
        const char* question;
    } kCases[] = {{false, false, "QUIT"}, {true, true, "QUITHOST"}, {true, false, "QUITCLIENT"}};
    // The three cases cover a lone game, the host and a client. Both network pointers are null in
    // the first, so the flags set on the peer do not count there.
    for (const Case& c : kCases) {
        g_network = c.network ? &network : nullptr;
        g_peer = c.network ? &peer : nullptr;
        peer.m_networkGame = 1;
        peer.m_host = c.host ? 1 : 0;
        OpenOptionsMenu();
        EXPECT_EQ(Press(COptMain::kQuit), kEventConsumed);
        EXPECT_EQ(g_optMain, nullptr);
        EXPECT_EQ(AskedQuestion(), c.question);
        // AskedQuestion returns the first box it finds, so a box left here would answer for the
        // next case.
        m_interface.GetWindowList().DeleteAll();
    }
}

// The dialog over a background at (0, 0), saving into a work folder.
class GameSettingsTest : public ::testing::Test {
protected:
    GameSettingsTest() : m_song(nullptr, 1) {
        // The dialog reads its pictures from the same folder in which OK writes config.vq. Copying
        // the few it needs into the work folder keeps the shipped data unchanged.
        for (const char* picture : {"gfx/dummy.bmp", "gfx/settings/btn_radio.bmp", "gfx/interface/genericbutton86.bmp",
                                    "gfx/interface/genericbutton192.bmp"}) {
            // copy_file does not create missing folders, so they are made first. Folders that
            // exist already are no error.
            std::filesystem::create_directories((m_folder.GetRoot() / picture).parent_path());
            std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / picture, m_folder.GetRoot() / picture);
        }
        g_settings = &m_settings;
        g_song = &m_song;
        // Music volume 60 and speed 2 are the starting values that the tests expect to find again
        // when nothing may change.
        m_settings.SetMusicVolume(60);
        m_settings.SetGameSpeed(2);
    }
    ~GameSettingsTest() override {
        // The song and the settings are members of this fixture, so the globals must not point at
        // them after it ends.
        g_song = nullptr;
        g_settings = nullptr;
        g_network = nullptr;
        g_peer = nullptr;
    }
    int Click(int x, int y) {
        return Release(x, y, [](CVQEvent* event) { return s_dialog->HandleEvent(event); });
    }
    // A row of the list, made the active one by a click.
    void ChooseRow(int row) {
        CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 0, 0);
        s_dialog->HandleEvent(&move);  // the list places its rows
        const CNewListBoxEntry* entry = s_dialog->GetRow(row);
        Click(entry->GetX() + 4, entry->GetY() + 4);
    }
    // Clicks the value button at the given place in the chosen row's group. The buttons start at
    // (128, 202), 17 pixels apart, and 4 pixels more lands inside: value 5 gives (132, 291). These
    // are places within the dialog, so this works only for a dialog at (0, 0).
    void ChooseValue(int value) { Click(128 + 4, 202 + 17 * value + 4); }
    int MusicVolume() {
        int volume = 0;
        m_song.GetVolume(volume);
        return volume;
    }

    CWorkFolder m_folder;
    CSettings m_settings;
    CSong m_song;
    // Static so that the lambda in Click can reach it without a capture. Each test points it at
    // its own local dialog before using the helpers.
    static inline CGameSettings* s_dialog = nullptr;
};

TEST_F(GameSettingsTest, OkWritesTheChosenValuesAndSavesTheRecord) {
    CGameSettings dialog(0, 0, 400, 460);
    s_dialog = &dialog;
    ChooseRow(CGameSettings::kSpeedRow);
    ChooseValue(5);
    ChooseRow(CGameSettings::kCountersRow);
    ChooseValue(1);
    // The slider is set directly instead of being dragged. The cast is unchecked, so the row has
    // to be one of the slider rows.
    static_cast<CSettingSliderEntry*>(dialog.GetRow(CGameSettings::kSoundRow))->GetSlider().SetValue(30);
    // The dialog works on copies, so the settings still hold the old speed although 5 has been
    // chosen.
    EXPECT_EQ(m_settings.GetGameSpeed(), 2) << "copies until OK";
    Click(Centre(*dialog.GetOkButton()).x, Centre(*dialog.GetOkButton()).y);
    EXPECT_TRUE(dialog.IsDone());
    EXPECT_EQ(m_settings.GetGameSpeed(), 5);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsCounters), 1);
    EXPECT_EQ(m_settings.GetSoundVolume(), 30);
    // A value that was not touched comes through OK unchanged.
    EXPECT_EQ(m_settings.GetMusicVolume(), 60);
    EXPECT_TRUE(std::filesystem::exists(m_folder.GetRoot() / "config.vq"));
    // The song's volume is the setting times 50 less 5000, so 60 gives -2000.
    EXPECT_EQ(MusicVolume(), 60 * 50 - 5000);
}

TEST_F(GameSettingsTest, TheMusicSliderIsHeardAtOnceAndCancelRestoresIt) {
    CGameSettings dialog(0, 0, 400, 460);
    s_dialog = &dialog;
    static_cast<CSettingSliderEntry*>(dialog.GetRow(CGameSettings::kMusicRow))->GetSlider().SetValue(0);
    CVQInputEvent move(_CVQEVT_MOUSEMOVE_, 0, 0, 0, 0);
    // The new slider value reaches the song when the dialog handles its next event; a plain mouse
    // move is enough.
    dialog.HandleEvent(&move);
    // Zero is a case of its own: the formula used for 60 would give -5000, but silence goes down
    // to -10000.
    EXPECT_EQ(MusicVolume(), -10000);
    Click(Centre(*dialog.GetCancelButton()).x, Centre(*dialog.GetCancelButton()).y);
    EXPECT_TRUE(dialog.IsDone());
    // Cancel plays the volume from the settings again, which the slider never changed, and leaves
    // no config.vq behind.
    EXPECT_EQ(MusicVolume(), 60 * 50 - 5000);
    EXPECT_EQ(m_settings.GetMusicVolume(), 60);
    EXPECT_FALSE(std::filesystem::exists(m_folder.GetRoot() / "config.vq"));
}

TEST_F(GameSettingsTest, ASharedNetworkGameLeavesOnlyTheCountersFree) {
    // The network game has to be in place before the dialog is built and has to last until OK.
    const SNetworkStack client(ENetworkSeat::kClient, 2);
    CGameSettings dialog(0, 0, 400, 460);
    s_dialog = &dialog;
    ChooseRow(CGameSettings::kSpeedRow);
    ChooseValue(6);
    ChooseRow(CGameSettings::kCountersRow);
    ChooseValue(1);
    Click(Centre(*dialog.GetOkButton()).x, Centre(*dialog.GetOkButton()).y);
    // The click on speed 6 has no effect and the speed stays 2, while the counters, chosen in the
    // same way, do change.
    EXPECT_EQ(m_settings.GetGameSpeed(), 2);
    EXPECT_EQ(m_settings.GetRecordInt(kSettingsCounters), 1);
}

// The value buttons of the chosen row stand beside their names, at the group's place in the
// dialog, wherever the dialog stands on the screen; nothing is drawn in the screen's corner.
TEST_F(GameSettingsTest, TheChosenRowsValueButtonsAreDrawnBesideTheirNames) {
    // Only this test of the fixture draws the dialog, so the fonts are copied here. The gfx folder
    // exists already from the constructor's copies, and copy creates the fonts folder below it.
    std::filesystem::copy(std::filesystem::path(VQ_DATA_DIR) / "gfx/fonts", m_folder.GetRoot() / "gfx/fonts");
    // The cached paths are dropped after the copy, so that the new files are looked up afresh.
    InvalidateDataPathCache();
    g_backBuffer = new CImage(1024, 768, 32);
    // A dialog of 352 by 448 at (336, 160) is centred on the 1024 by 768 screen: (1024 - 352) / 2
    // = 336 and (768 - 448) / 2 = 160.
    constexpr int kLeft = 336;
    constexpr int kTop = 160;
    CGameSettings dialog(kLeft, kTop, 352, 448);
    s_dialog = &dialog;
    constexpr uint32_t kGround = 0x123456u;
    // The 16 x 16 pixels at the point, as drawn.
    auto box = [](int left, int top) {
        std::vector<uint32_t> pixels;
        for (int y = top; y < top + 16; ++y)
            for (int x = left; x < left + 16; ++x) pixels.push_back(g_backBuffer->GetPixel(x, y));
        return pixels;
    };
    g_backBuffer->Fill(kGround);
    dialog.Draw(0);
    // These two squares show the places of the first two value buttons before the counters row is
    // chosen, for comparison with the second drawing.
    const std::vector<uint32_t> off = box(kLeft + 128, kTop + 202);
    const std::vector<uint32_t> on = box(kLeft + 128, kTop + 202 + 17);
    // ChooseRow reads the row's own position, so it works for a dialog away from the corner, where
    // ChooseValue would miss.
    ChooseRow(CGameSettings::kCountersRow);
    // The ground is filled again so that nothing left from the first drawing can pass for the
    // second.
    g_backBuffer->Fill(kGround);
    dialog.Draw(0);
    // "Off" and "On": two buttons 17 pixels apart at (128, 202) in the dialog, the corner untouched.
    EXPECT_NE(box(kLeft + 128, kTop + 202), off);
    EXPECT_NE(box(kLeft + 128, kTop + 202 + 17), on);
    // Each square holds 16 x 16 = 256 pixels. The corner is checked at 0 and at 17, where two
    // buttons drawn without the dialog's offset could show.
    EXPECT_EQ(box(0, 0), std::vector<uint32_t>(256, kGround));
    EXPECT_EQ(box(0, 17), std::vector<uint32_t>(256, kGround));
    delete g_backBuffer;
    g_backBuffer = nullptr;
}

// Each row shows its value 228 pixels right of the list's left edge (62 in the dialog): every value
// the rows can show ends inside the menu's picture, clear of the frame along its edge.
TEST_F(GameSettingsTest, EveryValueBesideItsRowEndsInsideTheMenusPicture) {
    SetDataRoot(VQ_DATA_DIR);
    InvalidateDataPathCache();
    CText texts;
    texts.Load(0);
    // A face of its own: the widgets' shared one may have been made while no fonts were there.
    CFont font;
    ASSERT_TRUE(font.Load("gfx\\fonts\\eurostilecond14.bmp", 14));
    const CSprite background("gfx\\settings\\setupscreen_bg.bmp", false);
    // The texts, the font and the picture come from the shipped data. Once they are loaded, the
    // root goes back to the work folder.
    SetDataRoot(m_folder.GetRoot());
    InvalidateDataPathCache();
    // Without this check, a font that measures everything as 0 would let each value below pass.
    // The picture's width is checked for the same kind of reason.
    ASSERT_GT(font.GetTextWidth("Every"), 20);
    ASSERT_GT(background.GetFrameWidth(), 300);
    // The values start at x = 290. In a picture 352 pixels wide, for example, a value could take
    // 352 - 8 - 290 = 54 pixels.
    constexpr int kValueLeft = 62 + 228;
    constexpr int kFrameAndGap = 8;
    for (const char* key : {"FEOPT_GAMESPEED0", "FEOPT_GAMESPEED1", "FEOPT_GAMESPEED2", "FEOPT_GAMESPEED3",
                            "FEOPT_GAMESPEED4", "FEOPT_GAMESPEED5", "FEOPT_GAMESPEED6", "FEOPT_GAMESPEED7", "FEOPT_OFF",
                            "FEOPT_ON", "FEOPT_AUTOSAVE1", "FEOPT_AUTOSAVE2", "FEOPT_AUTOSAVE3", "FEOPT_AUTOSAVE4",
                            "FEOPT_AUTOSAVE5", "FEOPT_EVENS_NO", "FEOPT_DELAY_1", "FEOPT_DELAY_2", "FEOPT_DURATION_3",
                            "FEOPT_DURATION_7", "FEOPT_DURATION_14", "FEOPT_DURATION_30", "FEOPT_DURATION_INFINITE"}) {
        // The key has to exist first, since measuring a text that is not there would say nothing
        // about the menu.
        ASSERT_FALSE(texts.IsMissing(key)) << key;
        EXPECT_LE(kValueLeft + font.GetTextWidth(texts.Lookup(key)), background.GetFrameWidth() - kFrameAndGap)
            << key << " \"" << texts.Lookup(key) << "\"";
    }
    // The eight speeds each have a name of their own: the player tells them apart by it.
    std::set<std::string> speeds;
    // The insertion fails for a name already in the set, so two speeds with the same name are
    // reported with the number of the later one.
    for (int speed = 0; speed < 8; ++speed)
        EXPECT_TRUE(speeds.insert(texts.Lookup(("FEOPT_GAMESPEED" + std::to_string(speed)).c_str())).second)
            << "speed " << speed << " \"" << texts.Lookup(("FEOPT_GAMESPEED" + std::to_string(speed)).c_str()) << "\"";
}

}  // namespace
