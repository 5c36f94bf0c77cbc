// The espionage mission dialogs: which dialog each code makes, the titles and numbered
// descriptions they show, the chance and its colour, the assassination dialog's posts and the
// partisans dialog's areas, on the sample world's texts and pictures.
#include "ProductionTestSupport.h"

#include "core/TextFormat.h"
#include "country/CountryTagTable.h"
#include "screens/IntelligenceWindow.h"
#include "screens/SpyActions.h"

#include "ProvinceFixture.h"

namespace {

// Checks the dialogs by building them directly, through CreateSpyActionDialog or a constructor,
// against one foreign country that the fixture enters in g_countries at this index. Expected
// titles and descriptions are looked up in g_text under their keys, so the tests pin which key is
// used and not its wording. Chances and row states depend on shared state, namely
// g_spyMissionCosts, the country table and the player's spies and money, so each case sets that
// state before it builds the dialog it examines. PrepareWorld and ClearWorld bracket the changes
// to the cost list and the country table.
constexpr int kSpyDialogTarget = 8;

// Holds the target country by value while g_countries keeps only a pointer to it, so the entry
// must be cleared before the fixture is destroyed. The saved cost list is there because the tests
// overwrite a global.
class SpyActionsTest : public CScreenWindowTest<CIntelligenceWindow, CIntelligenceWindow::kWindowNumber> {
public:
    void PrepareWorld() override {
        m_savedCosts = g_spyMissionCosts;
        // Chance bases sit at 17 + mission, so 34 entries reach mission 16 (17 + 16 = 33, the last
        // index). All start at zero, and a test sets just the entry it needs.
        g_spyMissionCosts.assign(34, 0.0f);
        m_target.SetID(CVQID(kIdTypeCountry, kSpyDialogTarget));
        m_target.SetName(CountryNameFromId(kSpyDialogTarget));
        g_countries[kSpyDialogTarget] = &m_target;
    }
    void ClearWorld() override {
        // m_target dies with the fixture, and a pointer left here would dangle.
        g_countries[kSpyDialogTarget] = nullptr;
        g_spyMissionCosts = m_savedCosts;
    }

    CVQCountry m_target;
    std::vector<float> m_savedCosts;
};

enum class EKind { kNone, kPlain, kChangeMode, kAssassination, kPartisans };

// Null is tested first because a code without a dialog yields no object. kPlain means a dialog
// that is none of the three derived types, so a new derived type would count as plain until it
// gets a cast here.
EKind KindOf(const CIWSpyAction* dialog) {
    if (!dialog) return EKind::kNone;
    if (dynamic_cast<const CIWChangeMode*>(dialog)) return EKind::kChangeMode;
    if (dynamic_cast<const CIWMinisterAssassination*>(dialog)) return EKind::kAssassination;
    if (dynamic_cast<const CIWFoundPartisans*>(dialog)) return EKind::kPartisans;
    return EKind::kPlain;
}

TEST_F(SpyActionsTest, FactoryMakesTheDialogOfEachCode) {
    struct Case {
        int code;
        EKind kind;
        const char* picture;
        const char* title;
    };
    // Codes -1 and 9 to 11 give no dialog, and their null picture and title are not read. Code 14
    // expects the same dialog, picture and title as code 0.
    const Case cases[] = {
        {-1, EKind::kNone, nullptr, nullptr},
        {0, EKind::kChangeMode, "gfx\\interface\\int_wake_spy.bmp", "SPY_CHANGE_MODE_TITLE_SLEEP"},
        {1, EKind::kPlain, "gfx\\interface\\int_steal_blueprint.bmp", "SPY_STEAL_TECH_TITLE"},
        {2, EKind::kAssassination, "gfx/interface/int_minister_assassination.bmp", "SPY_ASSASSIN_MINISTER_TITLE"},
        {3, EKind::kPlain, "gfx/interface/int_spy_defence.bmp", "SPY_INCREASE_INTELLIGENCE_FOUNDING_TITLE"},
        {4, EKind::kPlain, "gfx/interface/int_smear_campaign.bmp", "SPY_SMEAR_CAMPAIGN_TITLE"},
        {5, EKind::kPlain, "gfx/interface/int_coup.bmp", "SPY_COUP_TITLE"},
        {6, EKind::kPlain, "gfx/interface/int_sabotage_production.bmp", "SPY_SABOTAGE_INDUSTRY_TITLE"},
        {7, EKind::kPlain, "gfx/interface/int_nuclear_sabotage.bmp", "SPY_NUCLEAR_SABOTAGE_TITLE"},
        {8, EKind::kPartisans, "gfx/interface/int_found_partisans.bmp", "SPY_FOUND_PARTISANS_TITLE"},
        {9, EKind::kNone, nullptr, nullptr},
        {10, EKind::kNone, nullptr, nullptr},
        {11, EKind::kNone, nullptr, nullptr},
        {12, EKind::kPlain, "gfx/interface/int_massmedia.bmp", "SPY_MASSMEDIA_TITLE"},
        {13, EKind::kPlain, "gfx/interface/int_disrupt_tech_team.bmp", "SPY_DISRUPT_TECHTEAM_TITLE"},
        {14, EKind::kChangeMode, "gfx\\interface\\int_wake_spy.bmp", "SPY_CHANGE_MODE_TITLE_SLEEP"},
        {15, EKind::kPlain, "gfx/interface/int_espionage.bmp", "SPY_COUNTER_ESPIONAGE_TITLE"},
        {16, EKind::kPlain, "gfx/interface/naval_espionage.bmp", "SPY_NAVAL_INTELLIGENCE_TITLE"},
        // Beyond the table: stealing technology on the negotiations picture, keeping the code.
        {17, EKind::kPlain, "gfx\\interface\\bg_action_negotiations.bmp", "SPY_STEAL_TECH_TITLE"},
        {40, EKind::kPlain, "gfx\\interface\\bg_action_negotiations.bmp", "SPY_STEAL_TECH_TITLE"},
    };
    const std::string name = CountryNameFromId(kSpyDialogTarget);
    for (const Case& c : cases) {
        const std::unique_ptr<CIWSpyAction> dialog = CreateSpyActionDialog(c.code, kSpyDialogTarget, false);
        EXPECT_EQ(KindOf(dialog.get()), c.kind) << c.code;
        // The kind check above has already judged a missing dialog; going on would dereference
        // null.
        if (!dialog) continue;
        EXPECT_EQ(dialog->GetMission(), c.code);
        EXPECT_EQ(dialog->GetPicture(), c.picture) << c.code;
        EXPECT_GT(dialog->GetFrameWidth(), 0) << c.code << ": the sample world has the picture";
        EXPECT_EQ(dialog->TitleText(), FormatText(g_text.Lookup(c.title), name)) << c.code;
    }
    // The mode flag chooses the change-mode title; that dialog shows no chance.
    const auto awake = CreateSpyActionDialog(0, kSpyDialogTarget, true);
    EXPECT_EQ(awake->TitleText(), FormatText(g_text.Lookup("SPY_CHANGE_MODE_TITLE"), name));
    EXPECT_EQ(awake->ShownChance(), -1);
}

TEST_F(SpyActionsTest, DescriptionsAndChancesForTheOwnCountryAndOthers) {
    // Numbered keys run to the first one missing.
    EXPECT_EQ(NumberedTexts("SPY_ASSASSIN_MINISTER_LINE").size(), 2u);
    EXPECT_EQ(NumberedTexts("SPY_COUP_LINE"), (std::vector<std::string>{g_text.Lookup("SPY_COUP_LINE0")}));
    EXPECT_TRUE(NumberedTexts("SPY_NO_SUCH_LINE").empty());

    // The same code 3 takes its lines from a different key when the target is the player's own
    // country, as the next dialog shows for a foreign one.
    const auto home = CreateSpyActionDialog(3, kCountry, false);
    EXPECT_EQ(home->DescriptionLines(), NumberedTexts("SPY_DEFENSE_INTELLIGENCE_FOUNDING_LINE"));
    EXPECT_EQ(home->ShownChance(), 100) << "recruiting at home always succeeds";
    const auto abroad = CreateSpyActionDialog(3, kSpyDialogTarget, false);
    EXPECT_EQ(abroad->DescriptionLines(), NumberedTexts("SPY_INCREASE_INTELLIGENCE_FOUNDING_LINE"));
    const auto hunt = CreateSpyActionDialog(15, kCountry, false);
    EXPECT_EQ(hunt->DescriptionLines(), NumberedTexts("SPY_DEFENSE_COUNTER_ESPIONAGE_LINE"));

    // The chance of the table's mission: entry 17 + mission of the list is its base.
    struct Case {
        int code;
        float base;
        int shown;
    };
    // The base is floored at 0 but not capped at 100: -40 shows 0, while 150 stays 150. Code 25
    // lies beyond the table and reads the base of mission 1, entry 17 + 1 = 18, so it shows 60 as
    // code 1 does.
    for (const Case& c : {Case{1, -40.0f, 0}, Case{1, 60.0f, 60}, Case{1, 150.0f, 150}, Case{25, 60.0f, 60}}) {
        g_spyMissionCosts[18] = c.base;
        EXPECT_EQ(CreateSpyActionDialog(c.code, kSpyDialogTarget, false)->ShownChance(), c.shown) << c.base;
    }
    struct Colour {
        int chance, red, green;
    };
    // The expected values fit 2.5 steps per point: at 40 red is 250 - 100 = 150 and green 100. At
    // 150 red would be -125 and green 375, so they stop at 0 and 255.
    for (const Colour& c : {Colour{0, 250, 0}, Colour{40, 150, 100}, Colour{100, 0, 250}, Colour{150, 0, 255}}) {
        const SSpyChanceColour colour = SpyChanceColour(c.chance);
        EXPECT_EQ(colour.red, c.red) << c.chance;
        EXPECT_EQ(colour.green, c.green) << c.chance;
        EXPECT_EQ(colour.blue, 0);
    }
    // A target that is gone leaves the title empty.
    const auto gone = CreateSpyActionDialog(1, 300, false);
    EXPECT_TRUE(gone->TitleText().empty());
    // Nothing is compared here; the call makes drawing run with no target country behind the
    // dialog.
    gone->Draw();
}

TEST_F(SpyActionsTest, AssassinationOffersPostsTwoToNineOnly) {
    CIWMinisterAssassination dialog(kSpyDialogTarget);
    EXPECT_EQ(dialog.GetSelectedMinister(), kNoMinisterChosen);
    EXPECT_EQ(dialog.GetTextOffset().y, 172);
    struct Case {
        int post;
        CPoint at;
    };
    // Posts fill two columns, even ones at x 394 and odd ones at 554, with rows 55 apart from y
    // 224. Post 7 is in the third row: 224 + 2 * 55 = 334.
    const Case cases[] = {{2, {394, 224}}, {3, {554, 224}}, {4, {394, 279}}, {5, {554, 279}},
                          {6, {394, 334}}, {7, {554, 334}}, {8, {394, 389}}, {9, {554, 389}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CIWMinisterAssassination::PostPoint(c.post).x, c.at.x) << c.post;
        EXPECT_EQ(CIWMinisterAssassination::PostPoint(c.post).y, c.at.y) << c.post;
        EXPECT_EQ(dialog.GetButton(c.post)->GetPosition().x, c.at.x) << c.post;
    }
    for (int post : {0, 1}) EXPECT_LT(dialog.GetButton(post)->GetPosition().x, 0) << "the heads are never placed";
    // A click on post 7 chooses it and moves the marker beside it; the click is not an answer.
    EXPECT_EQ(Press(dialog, 554 + 8, 334 + 8), 0);
    EXPECT_EQ(Release(dialog, 554 + 8, 334 + 8), 0);
    EXPECT_EQ(dialog.GetSelectedMinister(), 7);
    // The marker sits 2 pixels right of the post's x: 554 + 2 = 556.
    EXPECT_EQ(dialog.GetMarker()->GetPosition().x, 556);
    EXPECT_EQ(dialog.GetRollOverText(554 + 8, 334 + 8), nullptr) << "a vacant post has no text";
}

TEST_F(SpyActionsTest, PartisansListEachAreaOnceInTheOrderMet) {
    CProvinceFixture map(5);
    // Indexed by province id, so entry 0 is only a filler. Provinces 1 and 3 share area 5, which
    // must give one row.
    const int areas[] = {0, 5, 6, 5, 7};
    for (int id = 1; id < 5; ++id) map.SetRow(id, {kTerrainClear, areas[id], {}});
    // This order decides the rows: 5, 6, 5, 7 becomes 5, 6, 7.
    m_target.ownedprovinces = {1, 2, 3, 4};
    CIWFoundPartisans dialog(kSpyDialogTarget);
    std::vector<int> listed;
    for (auto* node = dialog.GetList()->GetHeadNode(); node; node = node->next)
        listed.push_back(static_cast<CSpyAreaSlot*>(node->value)->GetArea());
    EXPECT_EQ(listed, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(dialog.GetSelectedArea(), 5) << "the first row starts selected";
    m_target.ownedprovinces.clear();
    // With no owned provinces there is no first row to select, and the selected area is 0.
    EXPECT_EQ(CIWFoundPartisans(kSpyDialogTarget).GetSelectedArea(), 0);

    // A row is open while a spy there is awake, money remains and the target has national provinces.
    struct Case {
        const char* name;
        int country, spies;
        bool sleeping;
        float money;
        bool national;
        bool enabled;
    };
    // Each row after the first breaks one condition of "all met", so a failure points at that
    // condition. The last keeps the spy, money and provinces and changes only the country, which
    // alone closes the row.
    const Case cases[] = {
        {"all met", kSpyDialogTarget, 1, false, 10.0f, true, true},
        {"no spy", kSpyDialogTarget, 0, false, 10.0f, true, false},
        {"sleeping", kSpyDialogTarget, 1, true, 10.0f, true, false},
        {"no money", kSpyDialogTarget, 1, false, 0.0f, true, false},
        {"no national provinces", kSpyDialogTarget, 1, false, 10.0f, false, false},
        {"the player's own", kCountry, 1, false, 10.0f, true, false},
    };
    for (const Case& c : cases) {
        // Every field is written for every case, so nothing carries over from the case before,
        // such as the emptied province list.
        m_player->NumberOfSpies[c.country] = c.spies;
        m_player->spyFriendly[c.country] = c.sleeping;
        m_player->money = c.money;
        GetCountry(c.country)->nationalprovinces = c.national ? std::vector<int>{1} : std::vector<int>{};
        EXPECT_EQ(CSpyAreaSlot(5, c.country).IsEnabled(), c.enabled) << c.name;
    }
}

}  // namespace
