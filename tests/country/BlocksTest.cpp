/*
 * Reads policies, ministers, base victory points and trade deals from script text and checks the
 * objects, their printed form and the errors reported. A round-trip test prints what it read,
 * reads that print and expects the same text again, while the other tests look at single keys,
 * defaults and limits. The fixture fills the global personality table that ministers refer to and
 * owns the folder that logs are read from. Identities are global too, so tests that read a
 * minister again reset the identity maps in between.
 */
#include "CountryTestSupport.h"

#include "country/BaseVP.h"
#include "country/politics/Minister.h"
#include "country/diplomacy/TradeDeal.h"
#include "rules/ModifierItem.h"
#include "rules/Modifiers.h"

#include <functional>

namespace {

class BlocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each entry's id equals its index, and entry 0 is the fallback for a minister without a
        // usable personality. Three entries make 3 the first number beyond the table.
        g_personalities.resize(3);
        g_personalities[0].personalityString = "none";
        g_personalities[1].id = 1;
        g_personalities[1].personalityString = "Iron Fist";
        g_personalities[1].descKey = "IRON_FIST_DESC";
        g_personalities[2].id = 2;
        g_personalities[2].personalityString = "Quiet Hand";
    }
    void TearDown() override { g_personalities.clear(); }

    // Reads the body with the block's reader into a new object and answers the object's print.
    using Reread = std::function<std::string(const std::string& body)>;
    // Returns a function that makes a fresh object on each call, so nothing from one pass can leak
    // into the next through the object. The name is captured by value, while the fixture is
    // captured by pointer and must outlive the function. A kind that matches none of the names is
    // read as a trade deal.
    Reread Reader(const char* kind) {
        const std::string name = kind;
        return [this, name](const std::string& body) -> std::string {
            CScriptReader reader;
            reader.SetCountry(7);
            OpenBody(reader, body);
            if (name == "policy") {
                CVQDomesticPolicy policy;
                policy.Read(&reader);
                return Printed(policy.ToScript(), m_folder);
            }
            if (name == "minister") {
                CMinister minister;
                minister.Read(&reader);
                return Printed(minister.ToScript(), m_folder);
            }
            if (name == "basevp") {
                CVQBaseVP vp;
                vp.Read(&reader);
                return Printed(vp.ToScript(), m_folder);
            }
            CTradeDeal deal;
            deal.Read(&reader);
            return Printed(deal.ToScript(), m_folder);
        };
    }

    std::string ParsingErrors() { return m_folder.Read("ParsingErrors.csv"); }

    // Members are destroyed in reverse order, so the folder outlives the world declared after it.
    CRulesFolder m_folder;
    CCountryWorld m_world;
};

TEST_F(BlocksTest, EveryBlockPrintsWhatItReadAndReadsWhatItPrinted) {
    struct Case {
        const char* kind;
        const char* body;
        std::vector<const char*> printed;
    };
    const Case cases[] = {
        {"policy",
         "{ date = { year = 1939 month = 2 day = 3 hour = 4 } democratic = 10 political_left = 1 "
         "freedom = 4 free_market = 7 professional_army = 2 defense_lobby = 9 interventionism = 3 }",
         {"year = 1939", "democratic = 10", "political_left = 1", "defense_lobby = 9"}},
        {"minister",
         "{ id = { type = 9 id = 500 } name = \"Otto Brenner\" picture = \"brenner\" "
         "position = ForeignMinister category = fascist category = nazi cabinet = ruling "
         "cabinet = cabinet_a cabinet = cabinet_b personality = \"Iron Fist\" year = 1936 "
         "a_years = { 1936 1940 } b_years = { 1938 } loyalty = 3 }",
         {"id = 500", "\"Otto Brenner\"", "category = fascist", "category = nazi", "cabinet = cabinet_b",
          "\"Iron Fist\"", "1940", "b_years", "loyalty = 3"}},
        {"basevp", "{ 1.5, 2 3 4.25 5 6 }", {"1.5", "4.25"}},
        {"trade deal",
         "{ oil = 10 supplies = 2.5 rare_materials = -1 metal = 5 energy = 3 money = -20 "
         "transport = 1 escort = 2 ic = 3.5 manpower = 4 }",
         {"oil = 10", "rare_materials = -1", "ic = 3.5", "manpower = 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reread reread = Reader(c.kind);
        const std::string first = reread(c.body);
        // The first minister registered id 500. Without this reset the second pass could find it
        // taken and receive another id, and the two prints would differ.
        ResetIdentityMaps();
        const std::string second = reread(first);
        ResetIdentityMaps();
        EXPECT_EQ(first, second);
        // Equal prints alone would not notice a value lost in both passes, so a few values from
        // the body are also looked for in the text.
        for (const char* text : c.printed)
            EXPECT_NE(first.find(text), std::string::npos) << text << " in " << first;
    }
}

// The sliders of an untouched policy are written out, not left off as defaults, so each key must
// appear with its value.
TEST_F(BlocksTest, NewPolicySavesEverySliderAsFive) {
    CVQDomesticPolicy policy;
    const std::string printed = Printed(policy.ToScript(), m_folder);
    for (const char* key : {"democratic", "political_left", "freedom", "free_market", "professional_army",
                            "defense_lobby", "interventionism"})
        EXPECT_NE(printed.find(std::string(key) + " = 5"), std::string::npos) << key;
}

TEST_F(BlocksTest, MinisterReadsItsKeys) {
    struct Case {
        const char* body;
        int loyalty, category;
        std::vector<int> categories;
        int personality;
    };
    // Loyalty is limited to 0 to 4, so 7 becomes 4 and -2 becomes 0, while 5 lies outside that
    // range and means it was not set. A repeated category is stored once and the first one read
    // stays the main category. An unknown personality name leaves the earlier choice, but a number
    // beyond the table replaces it with entry 0.
    const Case cases[] = {
        {"loyalty = 7 }", 4, 4, {}, 0},
        {"loyalty = -2 }", 0, 4, {}, 0},
        {"loyalty = abc }", 5, 4, {}, 0},
        {"}", 5, 4, {}, 0},
        {"category = fascist category = nazi category = fascist }", 5, 1, {1, 0}, 0},
        {"trait = 2 }", 5, 4, {}, 2},
        {"trait = 2 trait = 3 }", 5, 4, {}, 0},  // beyond the personality table: the built-in one
        {"personality = \"iron fist\" personality = \"Nobody\" }", 5, 4, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CMinister minister;
        CScriptReader reader;
        // The bodies start behind the opening brace, and the closing brace ends the read.
        reader.OpenText(c.body, "minister");
        EXPECT_EQ(minister.Read(&reader), 0);
        EXPECT_EQ(minister.loyalty, c.loyalty);
        EXPECT_EQ(minister.category, c.category);
        EXPECT_EQ(minister.categories, c.categories);
        EXPECT_EQ(minister.GetPersonalityId(), c.personality);
        EXPECT_EQ(minister.country, kMinisterNoCountry);  // read outside every country block
    }
    EXPECT_NE(ParsingErrors().find("No personality has this number"), std::string::npos);
    // These inputs make the read fail, unlike trait = 3 above, which is only logged and replaced.
    for (const char* body : {"trait = 81 }", "trait = -1 }", "position = Jester }", "salary = 3 }"}) {
        CMinister minister;
        EXPECT_NE(FailureOf([&] {
                      CScriptReader reader;
                      reader.OpenText(body, "minister");
                      minister.Read(&reader);
                  }),
                  "")
            << body;
    }
}

TEST_F(BlocksTest, MinisterIdentityFromTheBlockOrTheNextFreeOne) {
    // The counter for free identities is global. It is saved here and put back at the end, so the
    // ids handed out do not shift for later tests.
    const CVQID before = g_nextDynamicId;
    CMinister holder;
    holder.SetID(CVQID(9, 77));
    CMinister numbered;
    CMinister conflicting;
    CMinister unnumbered;
    // The order matters: the conflicting minister takes the first free number and the unnumbered
    // one the second, hence before.id + 1 and + 2.
    for (auto [minister, body] : {std::pair{&numbered, "id = { type = 9 id = 78 } }"},
                                  {&conflicting, "id = { type = 9 id = 77 } }"},
                                  {&unnumbered, "name = Ada }"}}) {
        CScriptReader reader;
        // The country comes from the reader and not from the block, so it has to be set before
        // Read.
        reader.SetCountry(12);
        reader.OpenText(body, "minister");
        minister->Read(&reader);
        EXPECT_EQ(minister->country, 12);
    }
    EXPECT_EQ(numbered.GetID(), CVQID(9, 78));
    // The first owner keeps a disputed identity; the newcomer is logged and renumbered.
    EXPECT_EQ(LookupDynamicObject(CVQID(9, 77)), &holder);
    EXPECT_NE(m_folder.Read("Error.txt").find("ID conflicet (type = 9 id =77) at minister 1."),
              std::string::npos);
    EXPECT_EQ(conflicting.GetID(), CVQID(9, before.id + 1));
    EXPECT_EQ(unnumbered.GetID(), CVQID(9, before.id + 2));
    EXPECT_EQ(LookupDynamicObject(unnumbered.GetID()), &unnumbered);
    g_nextDynamicId = before;
}

TEST_F(BlocksTest, MinisterWritesOnlyTheYearsOfItsCabinets) {
    CMinister minister;
    // Only cabinet B is listed, so the years for cabinet A must vanish from the print although the
    // object holds them.
    minister.cabinet = {kCabinetB};
    minister.a_years = {1936};
    minister.b_years = {1938, 1939};
    const std::string printed = Printed(minister.ToScript(), m_folder);
    EXPECT_EQ(printed.find("a_years"), std::string::npos);
    EXPECT_NE(printed.find("b_years"), std::string::npos);
    EXPECT_EQ(printed.find("loyalty"), std::string::npos);
}

// Loyalty moves in play (events, purges) and must come back from a saved game; a minister whose
// loyalty was never set writes none, so it reads back unset too.
TEST_F(BlocksTest, MinisterLoyaltyComesBackFromItsBlock) {
    struct Case {
        int loyalty;
        const char* printed;  // null: no loyalty key
    };
    const Case cases[] = {{0, "loyalty = 0"}, {2, "loyalty = 2"}, {4, "loyalty = 4"}, {5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loyalty);
        CMinister minister;
        minister.loyalty = c.loyalty;
        const std::string printed = Printed(minister.ToScript(), m_folder);
        if (c.printed) {
            EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        } else {
            EXPECT_EQ(printed.find("loyalty"), std::string::npos) << printed;
        }
        // The first minister is still alive here, so its identity is cleared from the maps before
        // a second one is read from the same block.
        ResetIdentityMaps();
        CMinister reread;
        CScriptReader reader;
        OpenBody(reader, printed);
        reread.Read(&reader);
        ResetIdentityMaps();
        EXPECT_EQ(reread.loyalty, c.loyalty);
    }
}

TEST_F(BlocksTest, MinisterTooltip) {
    StoreTexts({{"IRON_FIST_DESC", "Rules with an iron fist"}});
    CMinister minister;
    EXPECT_STREQ(minister.GetDescription(), "");
    minister.personality = &g_personalities[1];
    EXPECT_STREQ(minister.GetDescription(), "Rules with an iron fist\n \n");

    // A minister of a country in play shows what the personality's items do.
    StoreTexts({{"ORG_REGAIN", "Regain"}});
    g_modifiers.Clear();
    auto item = std::make_unique<CMinisterModifierItem>();
    // The item is kept in the list of its own kind, and its owner id 1 is the id of the minister's
    // personality. An effect of 0.1 appears as "+10", followed by an escaped percent sign.
    item->kind = 3;
    item->effect = 0.1f;
    item->ownerId = 1;
    g_modifiers.lists[3].push_back(std::move(item));
    m_world.AddCountry(12);
    minister.country = 12;
    EXPECT_STREQ(minister.GetDescription(), "Rules with an iron fist\n \n- Regain:  +10\\%\n");
    // Country 13 was not added to the world, so the tooltip falls back to the description without
    // the item lines.
    minister.country = 13;
    EXPECT_STREQ(minister.GetDescription(), "Rules with an iron fist\n \n");
    g_modifiers.Clear();
}

TEST_F(BlocksTest, BaseVictoryPointsList) {
    CVQBaseVP vp;
    // The 9s show which entries the read leaves alone: a list of three values replaces the first
    // three and must not clear the rest.
    std::fill(std::begin(vp.values), std::end(vp.values), 9.0f);
    CScriptReader reader;
    reader.OpenText("1 2 3 }", "basevp");
    vp.Read(&reader);
    EXPECT_EQ(std::vector<float>(std::begin(vp.values), std::end(vp.values)),
              (std::vector<float>{1, 2, 3, 9, 9, 9}));
    // The list has six places, so a seventh value is an error and not dropped. A word among the
    // numbers fails as well.
    for (const auto& [body, message] : {std::pair{"1,2,3,4,5,6,7 }", "Too many values for basevp"},
                                        {"1 two 3 }", "basevp: Unexpected field"}}) {
        EXPECT_NE(FailureOf([&] {
                      CVQBaseVP other;
                      CScriptReader failing;
                      failing.OpenText(body, "basevp");
                      other.Read(&failing);
                  }).find(message),
                  std::string::npos)
            << body;
    }
}

TEST_F(BlocksTest, EachBlockEndsWithItsFile) {
    struct Case {
        const char* kind;
        const char* body;
        bool reported;
    };
    // None of the bodies has its closing brace. The policy accepts the end of the file silently,
    // the other three report it, and all still print what they had read.
    const Case cases[] = {
        {"policy", "democratic = 3 freedom = 2", false},
        {"minister", "name = Ada loyalty = 2", true},
        {"basevp", "1, 2", true},
        {"trade deal", "oil = 3 metal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenParsingErrorLog();
        const std::string printed = Reader(c.kind)(c.body);
        ResetIdentityMaps();
        EXPECT_FALSE(printed.empty());
        // Comparing the search result with the flag catches a missing report as well as an
        // unexpected one.
        EXPECT_EQ(ParsingErrors().find("The file ends inside the block") != std::string::npos, c.reported);
    }
}

TEST_F(BlocksTest, TradeDealAmountsByResourceIndex) {
    CTradeDeal deal;
    // The array lists the members in the order of the resource index: oil is 0 and supplies is 5.
    // Each one gets a different amount, so two swapped indexes would show.
    const float* members[] = {&deal.oil,   &deal.energy,  &deal.metal, &deal.rare_materials,
                              &deal.money, &deal.supplies};
    for (int resource = 0; resource < 6; ++resource) {
        deal.SetAmount(resource + 1.0f, resource);
        EXPECT_FLOAT_EQ(*members[resource], resource + 1.0f);
        EXPECT_FLOAT_EQ(deal.GetAmount(resource), resource + 1.0f);
    }
    // An index outside 0 to 5 falls back to oil, for writing as well as reading.
    EXPECT_FLOAT_EQ(deal.GetAmount(7), deal.oil);
    EXPECT_FLOAT_EQ(deal.GetAmount(-1), deal.oil);
    deal.SetAmount(42.0f, 9);
    EXPECT_FLOAT_EQ(deal.oil, 42.0f);
    EXPECT_EQ(deal.items[7][4], -1);

    // An offer orders its amounts differently, with supplies at 0 and oil at 1, so its values
    // cannot be copied over by index.
    STradeOffer offer;
    offer.amounts[0] = 1;   // supplies
    offer.amounts[1] = 2;   // oil
    offer.amounts[5] = -6;  // money
    offer.agreementMarks[1] = true;
    offer.items[2][3] = 55;
    // The offer in this test sets no transport, so the 8 must still be there after InitFromOffer.
    deal.transport = 8;
    deal.InitFromOffer(offer);
    EXPECT_FLOAT_EQ(deal.supplies, 1);
    EXPECT_FLOAT_EQ(deal.oil, 2);
    EXPECT_FLOAT_EQ(deal.money, -6);
    EXPECT_FLOAT_EQ(deal.transport, 8);
    EXPECT_TRUE(deal.agreement);
    EXPECT_EQ(deal.items[2][3], 55);
}

TEST_F(BlocksTest, TradeDealSentenceNeverPassesItsBuffer) {
    StoreTexts({{"NEG_ONE", "ONCE: "},
                {"NEG_TA", "AGREEMENT: "},
                {"NEG_NOTHING", "nothing"},
                {"NEG_FOR", " for "},
                {"RESOURCE_OIL", "Oil"},
                {"RESOURCE_METAL", "Metal"},
                {"RESOURCE_MONEY", "Money"},
                {"RESOURCE_SUPPLY", "Supplies"}});
    CTradeDeal empty;
    char buffer[81];
    empty.Describe(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "ONCE: nothing for nothing.");

    CTradeDeal deal;
    deal.oil = 10;
    deal.metal = 5;
    deal.money = -20;
    deal.ic = 99;  // not part of the sentence
    // Positive amounts stand before "for" and negative ones after it, with the sign dropped.
    const std::string full = "ONCE: 10.0 Oil, 5.0 Metal for 20.0 Money.";
    deal.Describe(buffer, sizeof buffer);
    EXPECT_EQ(buffer, full);
    deal.agreement = true;
    // Supplies are set after money but come first in the sentence, so the order is fixed by
    // resource and not by when a member was set.
    deal.supplies = -1;
    deal.Describe(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "AGREEMENT: 10.0 Oil, 5.0 Metal for 1.0 Supplies, 20.0 Money.");
    deal.agreement = false;
    deal.supplies = 0;

    // A buffer of size n receives the first n - 1 characters and a terminator, so size 8 gives
    // "ONCE: 1". The full sentence has 41 characters, so from size 42 on it arrives uncut.
    for (size_t size = 0; size <= 80; ++size) {
        // Exactly the buffer's size, so the sanitizer sees any write past it.
        std::vector<char> exact(size, 'x');
        // A size of 0 is tried with a null pointer too; with no room even for a terminator, only
        // the absence of a write matters.
        deal.Describe(size ? exact.data() : nullptr, size);
        deal.Describe(exact.data(), size);
        if (size == 0) continue;
        EXPECT_EQ(std::string(exact.data()), full.substr(0, size - 1)) << size;
    }
}

}  // namespace
