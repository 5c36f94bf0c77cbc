/*
 * Makes countries through CreateSpecialCountry and checks which class the controller flag, the
 * network seat and the scenario header select, and which tag, names and pictures the new country
 * takes. The factory reads global tables and the files of a rules folder while it works, so a test
 * prepares these first and makes the country afterwards. A made country is then reachable through
 * its return value, through g_countries and through the fixture's object list, which owns it. Map
 * colours are checked straight from the tag table, without a country.
 */
#include "CountryTestSupport.h"
#include "NetworkStack.h"

#include "core/ModFolder.h"
#include "country/CountryKinds.h"
#include "country/ModelPictures.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/widgets/GenericButton.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "military/Leader.h"
#include "persistence/ScenarioInformation.h"
#include "shell/Tutorial.h"

#include <SDL.h>

namespace {

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        ResetCountryPictureProbes();
        // Countries made by the factory enter this list, so its count tells how many were made and
        // DeleteAll destroys them.
        g_countryObjects = &m_objects;
    }
    void TearDown() override {
        m_objects.DeleteAll();
        g_countryObjects = nullptr;
        // The countries are gone by now, so their entries would dangle if they stayed for the next
        // test.
        for (CVQCountry*& entry : g_countries) entry = nullptr;
        for (int& flag : g_humanPlayerFlags) flag = 0;
        // Colours are reset here but record ids are not: a test that changes an id puts it back
        // itself.
        for (auto& record : g_countryTagTable) record.colour = 0;
        g_network = nullptr;
        g_peer = nullptr;
        g_scenarioInformation = nullptr;
        ResetCountryPictureProbes();
        ResetIdentityMaps();
    }

    CRulesFolder m_folder;
    CVQObjectList m_objects;
};

enum class EKind { kCountry, kAI, kAliens, kRebels, kPlayer, kTutorial };

// A dynamic_cast also succeeds for a class derived from the one asked for, so the order matters: a
// derived class has to be asked for before its bases. Null fails every cast and comes out as
// kCountry.
EKind KindOf(const CVQCountry* country) {
    if (dynamic_cast<const CVQTutorial*>(country)) return EKind::kTutorial;
    if (dynamic_cast<const CVQPlayer*>(country)) return EKind::kPlayer;
    if (dynamic_cast<const CVQAliens*>(country)) return EKind::kAliens;
    if (dynamic_cast<const CVQAI*>(country)) return EKind::kAI;
    if (dynamic_cast<const CVQRebels*>(country)) return EKind::kRebels;
    return EKind::kCountry;
}

TEST_F(FactoryTest, KindByControllerAndNetworkRole) {
    struct Case {
        const char* what;
        int flag;
        int peer;  // 0 single play, 1 host, 2 client
        bool tutorial;
        EKind kind;
        // Kept apart from the kind because the two differ: the aliens have a class of their own
        // and still answer true to IsAI.
        bool ai;
    };
    const Case cases[] = {
        {"computer-run, single play", 0, 0, false, EKind::kAI, true},
        {"computer-run on the host", 0, 1, false, EKind::kAI, true},
        {"computer-run on a client", 0, 2, false, EKind::kCountry, false},
        {"the local human", 1, 0, false, EKind::kPlayer, false},
        {"the local human in a tutorial", 1, 0, true, EKind::kTutorial, false},
        {"a human elsewhere", 2, 1, false, EKind::kCountry, false},
        {"the rebels", 4, 0, false, EKind::kRebels, false},
        {"the aliens", 5, 2, false, EKind::kAliens, true},
        {"any other kind", 7, 0, false, EKind::kCountry, false},
    };
    // One heading line and two commands, hence the script size of 2 expected for the tutorial
    // case.
    m_folder.Write("lesson.csv", "command;flag;value;spare\nAlwaysSuccess;0;0;0\nPassiveAI;0;0;0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SNetworkStack stack(c.peer == 0 ? ENetworkSeat::kAlone
                                              : c.peer == 1 ? ENetworkSeat::kHost : ENetworkSeat::kClient);
        CVQScenarioInformation header;
        header.m_tutorial = c.tutorial ? 3 : 0;
        // The tutorial reads the script its header names.
        header.tutorialfile = "lesson.csv";
        // The header is local to this round of the loop, so the global pointer is set back to null
        // before the round ends.
        g_scenarioInformation = &header;
        g_humanPlayerFlags[2] = c.flag;
        CVQCountry* country = CreateSpecialCountry(2);
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(KindOf(country), c.kind);
        EXPECT_EQ(country->IsAI(), c.ai);
        EXPECT_EQ(g_countries[2], country);
        EXPECT_EQ(country->GetID(), CVQID(kIdTypeCountry, 2));
        EXPECT_EQ(country->GetTag(), "FRA");
        if (c.tutorial) {
            EXPECT_EQ(static_cast<CVQTutorial*>(country)->GetScript().size(), 2u);
        }
        // Each round makes country 2 again, and a second make of an existing id returns null, so
        // the country has to go first.
        m_objects.DeleteAll();
        g_scenarioInformation = nullptr;
    }
}

TEST_F(FactoryTest, TheClearedFlagsMakeRebelsAndAliens) {
    // Clearing does not mean zero for these two ids: flag 0 in single play would give a plain
    // computer-run country, so the call must leave them the flags that select rebels and aliens.
    ClearHumanPlayerFlags();
    EXPECT_EQ(KindOf(CreateSpecialCountry(kRebelCountry)), EKind::kRebels);
    EXPECT_EQ(KindOf(CreateSpecialCountry(kPseudoCountry)), EKind::kAliens);
    EXPECT_EQ(m_objects.GetCount(), 2) << "the game's list owns them";
}

TEST_F(FactoryTest, RefusesIdsOutsideTheTableAndSecondMakes) {
    CVQCountry* first = CreateSpecialCountry(3);
    ASSERT_NE(first, nullptr);
    // A refused make returns null, leaves the first country in its entry and adds nothing to the
    // list, which is why the count below is still 1.
    EXPECT_EQ(CreateSpecialCountry(3), nullptr);
    EXPECT_EQ(g_countries[3], first);
    EXPECT_EQ(CreateSpecialCountry(-1), nullptr);
    // Valid ids run from 0 to kCountryCount - 1, so the count itself is the first one too high.
    EXPECT_EQ(CreateSpecialCountry(kCountryCount), nullptr);
    EXPECT_EQ(m_objects.GetCount(), 1);
    EXPECT_NE(m_folder.Read("Error.txt").find("made already"), std::string::npos);
}

TEST_F(FactoryTest, IdWithoutTagIsMin) {
    // Record 164 holds "MIN"; move the record of id 200 away so that no record names it.
    const int saved = g_countryTagTable[200].id;
    g_countryTagTable[200].id = 9999;
    StoreTexts({{"MIN", "Minor Nation"}});
    CVQCountry* country = CreateSpecialCountry(200);
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // would keep the table changed. The tag read below is still MIN, as it was settled during the
    // make.
    g_countryTagTable[200].id = saved;
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->GetTag(), "MIN");
    EXPECT_STREQ(country->GetName(), "Minor Nation");
}

TEST_F(FactoryTest, ShieldAndFlagNames) {
    CVQCountry* germany = CreateSpecialCountry(3);
    ASSERT_NE(germany, nullptr);
    EXPECT_EQ(CVQCountry::GetShieldBitmapName(3), "gfx\\map\\shields\\shield_GER.bmp");
    EXPECT_EQ(CVQCountry::GetFlagBitmapName(3), "gfx\\map\\flags\\flag_GER.bmp");
    // The name functions are static and take an id, yet the shield follows the state of the
    // country made for it: godMode switches the shield to BAF while the flag stays GER.
    germany->godMode = true;
    EXPECT_EQ(CVQCountry::GetShieldBitmapName(3), "gfx\\map\\shields\\shield_BAF.bmp");
    EXPECT_EQ(CVQCountry::GetFlagBitmapName(3), "gfx\\map\\flags\\flag_GER.bmp");
    // An id outside the table takes MIN's shield.
    EXPECT_EQ(CVQCountry::GetShieldBitmapName(-5), "gfx\\map\\shields\\shield_MIN.bmp");
}

TEST_F(FactoryTest, MapColours) {
    const std::pair<int, uint32_t> cases[] = {
        {0, 0x000000},  {9, 0x00FFFF},  {7, 0x00FFFF},  {3, 0xFFC060},
        {22, 0x00A0FF}, {23, 0x60C0FF}, {-1, 0x60C0FF},
    };
    for (const auto& [index, colour] : cases) {
        // MapModeColor looks the index up at the call, so rewriting record 5 is enough for each
        // case. Indexes 23 and -1 give the same colour, unlike 22, which has its own.
        g_countryTagTable[5].colour = index;
        EXPECT_EQ(MapModeColor(5), colour) << index;
    }
}

TEST_F(FactoryTest, ModelNamesFallBackToTheGenericKey) {
    StoreTexts({{"MODEL_GER_0_1", "Panzergrenadier"},
                {"MODEL_0_1", "Infantry 1"},
                {"MODEL_GER_0_2", "x"},
                {"MODEL_0_2", "Infantry 2"},
                {"BRIG_MODEL_1_0", "Guns"}});
    CVQCountry* germany = CreateSpecialCountry(3);
    ASSERT_NE(germany, nullptr);
    EXPECT_EQ(germany->GetDivisionModelName(0, 1), "Panzergrenadier");
    // The country's key MODEL_GER_0_2 is found first, but its text "x" is too short to count, so
    // the lookup goes on to MODEL_0_2.
    EXPECT_EQ(germany->GetDivisionModelName(0, 2), "Infantry 2") << "one character is no name";
    EXPECT_EQ(germany->GetBrigadeModelName(1, 0), "Guns");
}

TEST_F(FactoryTest, IllustrationChain) {
    CVQCountry* germany = CreateSpecialCountry(3);
    ASSERT_NE(germany, nullptr);
    // Files are added from the weakest choice to the strongest, and each new one changes the
    // answer for the same country, so the path is searched afresh at every call.
    m_folder.Write("gfx/interface/models/ill_div_3_0.bmp", "BM");
    EXPECT_EQ(germany->GetUnitIllustrationPath("div", 3, 2), "gfx\\interface\\models\\ill_div_3_0.bmp");
    m_folder.Write("gfx/interface/models/ill_div_3_2.bmp", "BM");
    EXPECT_EQ(germany->GetUnitIllustrationPath("div", 3, 2), "gfx\\interface\\models\\ill_div_3_2.bmp");
    m_folder.Write("gfx/interface/models/ill_div_GER_3_1.bmp", "BM");
    EXPECT_EQ(germany->GetUnitIllustrationPath("div", 3, 2), "gfx\\interface\\models\\ill_div_GER_3_1.bmp")
        << "an older model of the country before the generic";
    // No "bri" file exists here: the generic picture of model 0 is the last resort and its path is
    // returned without the file being there.
    EXPECT_EQ(germany->GetUnitIllustrationPath("bri", 3, 2), "gfx\\interface\\models\\ill_bri_3_0.bmp");
}

TEST_F(FactoryTest, ModelPicturesPreferTheCountrysOwn) {
    m_folder.Write("gfx/interface/models/GER_MODEL_2_4.bmp", "BM");
    m_folder.Write("gfx/interface/models/ger_model_2_5.BMP", "BM");
    CVQCountry* germany = CreateSpecialCountry(3);
    ASSERT_NE(germany, nullptr);
    ASSERT_EQ(germany->modelPictures.size(), 31u * 35u);
    // Pictures lie in one flat array, 35 models to a type, so type 2 model 4 is entry 2 * 35 + 4 =
    // 74.
    EXPECT_EQ(ModelPicture(*germany, 2 * 35 + 4)->GetImage()->GetName(),
              std::string("gfx\\interface\\models\\GER_MODEL_2_4.bmp"));
    // Model 3 has no file of the country's own, so the entry carries the generic name, which has
    // no tag.
    EXPECT_EQ(ModelPicture(*germany, 2 * 35 + 3)->GetImage()->GetName(),
              std::string("gfx\\interface\\models\\MODEL_2_3.bmp"));
    EXPECT_EQ(ModelPicture(*germany, 2 * 35 + 5)->GetImage()->GetName(),
              std::string("gfx\\interface\\models\\GER_MODEL_2_5.bmp"))
        << "a file name in other case is the country's own picture too";
    ASSERT_NE(germany->counterSprite, nullptr);
    EXPECT_EQ(germany->counterSprite->GetFrameCount(), 25);
}

// A country's own picture in the mod folder counts as its own too: the mod is looked in first.
TEST_F(FactoryTest, ModelPicturesOfTheModFolderAreTheCountrysOwnToo) {
    m_folder.Write("mod/gfx/interface/models/GER_MODEL_1_1.bmp", "BM");
    const std::string saved = g_modFolder;
    // The mod folder is set only during the make, yet the own picture is still chosen below, so
    // that choice falls while the country is made. The picture's name carries no mod prefix.
    g_modFolder = "mod";
    CVQCountry* germany = CreateSpecialCountry(3);
    g_modFolder = saved;
    ASSERT_NE(germany, nullptr);
    EXPECT_EQ(ModelPicture(*germany, 1 * 35 + 1)->GetImage()->GetName(),
              std::string("gfx\\interface\\models\\GER_MODEL_1_1.bmp"));
    EXPECT_EQ(ModelPicture(*germany, 1 * 35 + 2)->GetImage()->GetName(),
              std::string("gfx\\interface\\models\\MODEL_1_2.bmp"));
}

TEST_F(FactoryTest, SampleWorldPicturesOfACountry) {
    // Copies the sample pictures into the rules folder, so that the widths below are measured on
    // loaded surfaces.
    m_folder.CopyData("gfx");
    struct Case {
        int id;
        const char* counter;  // the counter palette's name
    };
    // 3 is GER; 200 has no tag record and takes MIN's pictures.
    const int saved = g_countryTagTable[200].id;
    g_countryTagTable[200].id = 9999;
    const Case cases[] = {{3, "counter_GER.bmp"}, {200, "counter_MIN.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CVQCountry* country = CreateSpecialCountry(c.id);
        ASSERT_NE(country, nullptr);
        ASSERT_NE(country->counterPalette, nullptr);
        EXPECT_EQ(country->counterPalette->GetName(), c.counter);
        ASSERT_NE(country->counterSprite, nullptr);
        CImageNode* flag = country->counterSprite->GetImage();
        ASSERT_NE(flag, nullptr);
        ASSERT_NE(flag->GetSurface(), nullptr);
        // The frames lie side by side: 25 of 21 pixels make a surface 525 wide.
        EXPECT_EQ(flag->GetSurface()->w, 25 * 21) << "the flag's 25 frames, not the stand-in picture";
        CImageNode* shield = country->shieldSprite->GetImage();
        ASSERT_NE(shield, nullptr);
        ASSERT_NE(shield->GetSurface(), nullptr);
        EXPECT_EQ(shield->GetSurface()->w, 4 * 24);
        EXPECT_EQ(country->shieldSprite->GetFrameCount(), 4);
        EXPECT_EQ(country->shieldSprite->GetCurrentFrame(), 0);
        EXPECT_EQ(shield->GetPalette(), GetPalette("shield palette.bmp"));
        CImageNode* model = ModelPicture(*country, 0)->GetImage();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetSurface(), nullptr);
        EXPECT_EQ(model->GetSurface()->w, 52) << "the generic picture of the first model";
        EXPECT_EQ(country->GetUnitIllustrationPath("bri", 4, 2), "gfx\\interface\\models\\ill_bri_4_0.bmp");
    }
    g_countryTagTable[200].id = saved;
}

// The human player keeps the pictures of its own leaders from its making on, once each, and a
// portrait opened later shows the kept picture; computer players keep none.
TEST_F(FactoryTest, TheHumanPlayerKeepsItsLeadersPictures) {
    m_folder.CopyData("gfx");
    CVQGlobal global;
    CVQGlobal* savedGlobal = g_global;
    // The factory finds leaders through g_global, so a local one with a pool of its own stands in
    // until the end of the test.
    g_global = &global;
    const char* kOwn = "gfx\\interface\\pics\\T2001.bmp";
    const char* kForeign = "gfx\\interface\\pics\\T2002.bmp";
    struct PoolLeader {
        int country;
        const char* picture;
    };
    // Country 2 has four leaders here, but only one picture is to be kept: T2001 occurs twice and
    // counts once, and the missing file and the empty name yield none. T2002 belongs to country 3,
    // which the computer runs.
    const PoolLeader pool[] = {
        {2, kOwn}, {3, kForeign}, {2, "gfx\\interface\\pics\\missing.bmp"}, {2, kOwn}, {2, ""}};
    std::vector<std::unique_ptr<CVQLeader>> leaders;
    for (const PoolLeader& entry : pool) {
        leaders.push_back(std::make_unique<CVQLeader>());
        leaders.back()->m_countryId = entry.country;
        leaders.back()->m_picture = entry.picture;
        // The pool gets bare pointers; the vector owns the leaders and has to outlive their use
        // through the pool.
        global.leaderPool.AddTail(leaders.back().get());
    }
    g_humanPlayerFlags[2] = 1;
    g_humanPlayerFlags[3] = 0;
    auto* player = dynamic_cast<CVQPlayer*>(CreateSpecialCountry(2));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(CreateSpecialCountry(3), nullptr);
    ASSERT_EQ(player->GetLeaderPictures().size(), 1u);
    CImageNode* kept = player->GetLeaderPictures()[0]->GetImage();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetName(), kOwn);
    EXPECT_EQ(kept->GetPalette(), GetPalette("leader_minister_palette.bmp"));
    EXPECT_EQ(FindCachedImage(kForeign), nullptr) << "the computer player's leaders stay unloaded";
    CVQLightedButton* portrait = nullptr;
    SetPictureButton(&portrait, kOwn);
    ASSERT_NE(portrait, nullptr);
    // The very same image node, so opening the portrait did not load the file a second time.
    EXPECT_EQ(portrait->GetImage(), kept);
    delete portrait;
    m_objects.DeleteAll();
    // The pool is emptied while the leaders still live, since the vector, declared after the
    // global, is destroyed before it.
    global.leaderPool.RemoveAll();
    g_global = savedGlobal;
}

}  // namespace
