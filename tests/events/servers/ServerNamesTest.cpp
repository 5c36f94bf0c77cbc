// Unit and division names, the name files, random leader names, the leader server, and the
// clean-up of empty units.
#include "ServerWorld.h"

#include "AIListener.h"

#include "../core/WorkFolder.h"
#include "country/economy/Development.h"
#include "platform/DataPath.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

class ServerNamesTest : public CServerWorldTest {
protected:
    // The reports the names may raise land in a folder of the test's own, never in the sources.
    void SetUp() override {
        CServerWorldTest::SetUp();
        // The work folder has to exist and hold the text table before LoadFile asks for it by its
        // relative path.
        m_folder.emplace();
        const std::filesystem::path root = m_folder->GetRoot();
        std::filesystem::create_directories(root / "config");
        std::filesystem::copy_file(std::filesystem::path(VQ_DATA_DIR) / "config" / "unit_names.csv",
                                   root / "config" / "unit_names.csv");
        g_text.LoadFile("config\\unit_names.csv", 0);
    }
    void TearDown() override {
        m_folder.reset();
        CServerWorldTest::TearDown();
    }

    // Overwriting is allowed because a test may call this more than once, as the Cyrillic cases
    // do. Tests of the fallback names leave the call out, so that their lists stay empty.
    void LoadFixtureNames() {
        std::filesystem::copy(std::filesystem::path(VQ_FIXTURES) / "names" / "db", m_folder->GetRoot() / "db",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        LoadUnitNames();
        LoadRandomLeaderNames();
    }

    // Being optional lets the folder be made in SetUp after the base world and dropped in TearDown
    // before it, instead of living as long as the fixture object.
    std::optional<CWorkFolder> m_folder;

};

TEST_F(ServerNamesTest, OrdinalSuffixes) {
    struct Case {
        int n;
        const char* text;
    };
    // The last two digits decide before the last one does: 11, 12, 13, 111 and 112 take "th",
    // while 21 takes "st" and 123, ending in 23, takes "rd". The trailing space belongs to the
    // result, so callers can append the noun directly.
    const Case cases[] = {{1, "1st "}, {2, "2nd "}, {3, "3rd "}, {4, "4th "}, {10, "10th "}, {11, "11th "}, {12, "12th "},
                          {13, "13th "}, {21, "21st "}, {22, "22nd "}, {111, "111th "}, {112, "112th "}, {123, "123rd "}};
    for (const Case& c : cases) EXPECT_EQ(FormatOrdinal(c.n), c.text) << c.n;
}

TEST_F(ServerNamesTest, DivisionNamesFallBackToNumberedOrdinals) {
    struct Case {
        int type;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, {"1st Inf. Division", "2nd Inf. Division", "3rd Inf. Division"}},
        {28, {"1st SS. Flotilla", "2nd SS. Flotilla"}},
        {29, {"1st NS. Flotilla"}},
    };
    // The holder starts with no divisions, so the first name of each type is free. No name files
    // are loaded, which leaves the numbered form as the only source.
    CVQUnit* holder = AddUnit(kUnitLand, kGermany, 1, 0);
    for (const Case& c : cases) {
        for (const std::string& expected : c.names) {
            const std::string name = CVQUnitServer::MakeUnitName(&Country(kGermany), c.type);
            EXPECT_EQ(name, expected);
            // Adding the division is what makes its name used. Without this step the next call
            // would find "1st Inf. Division" still free and return it again instead of "2nd Inf.
            // Division".
            holder->AddDivision(c.type, name.c_str());
        }
    }
}

TEST_F(ServerNamesTest, UsedNamesAreFoundWithoutRegardToCase) {
    // A name can be taken in four places, and one is filled for each: the unit itself, a division
    // inside a unit, a division held by the country outside its units, and an item still in
    // production.
    CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
    army->SetName("Alpha Army");
    army->m_divisions[0]->SetName("1st Inf. Division");
    Country(kGermany).divisions.push_back(std::make_unique<CDivision>(0, "Loose Division"));
    auto item = std::make_unique<CDevelopment>();
    item->SetName("Item In Production");
    Country(kGermany).developments.push_back(std::move(item));
    struct Case {
        const char* name;
        bool used;
    };
    const Case cases[] = {{"ALPHA ARMY", true},        {"1ST INF. DIVISION", true}, {"loose division", true},
                          {"item in production", true}, {"Beta Army", false}};
    for (const Case& c : cases) EXPECT_EQ(CVQUnitServer::IsUnitNameUsed(&Country(kGermany), c.name), c.used) << c.name;
    // The search covers one country, so England may use a name that Germany already has.
    EXPECT_FALSE(CVQUnitServer::IsUnitNameUsed(&Country(kEngland), "Alpha Army"));
}

TEST_F(ServerNamesTest, UnitsWithoutListedNamesGetFormationWords) {
    struct Case {
        int kind;
        int divisions;
        const char* name;
    };
    // Size picks the word: up to 5 divisions give a Squadron or Corps, 6 give a Fleet or Army.
    // Units from earlier rows stay in France, so the last row finds "1st Squadron" taken and
    // becomes the 2nd. The "1st Fleet" in between does not advance that number, because whole
    // names are compared.
    const Case cases[] = {{kUnitNaval, 5, "1st Squadron"}, {kUnitNaval, 6, "1st Fleet"},  {kUnitLand, 5, "1st Corps"},
                          {kUnitLand, 6, "1st Army"},      {kUnitAir, 1, "1st Air Fleet"}, {kUnitNaval, 2, "2nd Squadron"}};
    for (const Case& c : cases) {
        CVQUnit* unit = AddUnit(c.kind, kFrance, c.kind == kUnitNaval ? kSea : 3, c.divisions);
        CVQUnitServer::NameUnit(unit);
        EXPECT_EQ(std::string(unit->GetName()), c.name);
    }
    EXPECT_TRUE(Published().empty()) << "each peer names its own copy";
}

TEST_F(ServerNamesTest, NameFilesAreReadIntoPerCountryLists) {
    LoadFixtureNames();
    EXPECT_EQ(g_armyNames[kGermany].size(), 3u);
    EXPECT_EQ(g_armyNames[kGermany][0], "Alpha Army");
    EXPECT_EQ(g_armyNames[kGermany][2].size(), 255u) << "a long name is cut";
    EXPECT_EQ(g_armyNames[0], (std::vector<std::string>{"Stray Army"})) << "unknown tag: country 0; empty tag skipped";
    EXPECT_EQ(g_navyNames[kEngland], (std::vector<std::string>{"Home Fleet", "Channel Fleet"}));
    EXPECT_EQ(g_airNames[kEngland], (std::vector<std::string>{"Fighter Command"})) << "EOF ends the table";
    EXPECT_EQ(g_divisionNames[kGermany][0], (std::vector<std::string>{"1. Infanterie-Division"}));
    EXPECT_EQ(g_divisionNames[kGermany][15], (std::vector<std::string>{"Zerstorer 1", "Kampf 51"}));
    EXPECT_EQ(g_divisionNames[kGermany][28], (std::vector<std::string>{"U-Flottille"}));
    // Each of Germany's lists is searched, so a row with a division type beyond the table is shown
    // to be dropped and not filed under some other type.
    for (const auto& list : g_divisionNames[kGermany])
        for (const std::string& name : list) EXPECT_NE(name, "Out Of Range");
}

TEST_F(ServerNamesTest, DivisionNamesKeepOnlyTheAllowedCharactersUnlessCyrillic) {
    struct Case {
        uint8_t cyrillic;
        const char* name;
    };
    // The literals are split after \xdf because a hex escape takes in all the hex digits that
    // follow, and the "e" is one. Without the flag the brackets and \xa4 are removed but the
    // spaces around \xa4 stay, which gives the two spaces before the 1. \xdf and \xc4 survive in
    // both cases.
    const Case cases[] = {{0, "Gro\xdf" "e \xc4 Division  1"}, {1, "Gro\xdf" "e \xc4 [Division] \xa4 1"}};
    for (const Case& c : cases) {
        // The flag is set before loading because the characters are filtered while the files are
        // read, not when a name is used.
        m_settings.SetCyrillicFlag(c.cyrillic);
        LoadFixtureNames();
        // On the second pass this also shows that loading again replaces the lists. If names were
        // appended, the size would be 2.
        ASSERT_EQ(g_divisionNames[kGermany][2].size(), 1u);
        EXPECT_EQ(g_divisionNames[kGermany][2][0], c.name);
    }
}

TEST_F(ServerNamesTest, ListedNamesAreTakenInOrderAndTheRenameRecordHoldsAtMost255Characters) {
    LoadFixtureNames();
    std::vector<std::string> names;
    // Germany has three listed army names, so the fourth army runs past the list and falls back to
    // the formation word for one division, "1st Corps".
    for (int i = 0; i < 4; ++i) {
        CVQUnit* army = AddUnit(kUnitLand, kGermany, 1, 1);
        CVQUnitServer::NameUnit(army);
        names.push_back(army->GetName());
    }
    EXPECT_EQ(names[0], "Alpha Army");
    EXPECT_EQ(names[1], "Beta Army");
    EXPECT_EQ(names[2], std::string(255, 'L'));
    EXPECT_EQ(names[3], "1st Corps");

    // A rename record cuts a longer text and terminates it inside the record.
    CVQRecordEvent rename(_CVQEVT_RENAME_OBJECT_, CVQID(kIdTypeCountry, kGermany));
    // Of 400 characters 255 are kept, and the byte at offset 255 of the text is the terminator.
    // The field therefore takes 256 bytes, and the record stays at its fixed size of 290 whatever
    // the length of the text.
    rename.SetText(Rec::kRenameText, Rec::kRenameTextField, std::string(400, 'X'));
    EXPECT_EQ(rename.GetData().size(), 290u);
    EXPECT_EQ(FieldText(rename, Rec::kRenameText, Rec::kRenameTextField), std::string(255, 'X'));
    EXPECT_EQ(rename.GetData()[Rec::kRenameText + 255], 0);
}

TEST_F(ServerNamesTest, RandomLeaderNames) {
    LoadFixtureNames();
    EXPECT_EQ(g_randomLeaderNames[kGermany], (std::vector<std::string>{"Rundstedt", "Bock", "Leeb"}));
    EXPECT_EQ(g_randomLeaderNames[0], (std::vector<std::string>{"Nobody"}));
    struct Case {
        int country;
        int index;
        const char* name;
    };
    // An index other than 0 wraps around the list: with three names, 7 gives 7 % 3 = 1, "Bock",
    // and 3 gives 0, "Rundstedt". England has no list, so its tag is returned whatever the index.
    const Case cases[] = {{kGermany, 7, "Bock"}, {kGermany, 3, "Rundstedt"}, {kEngland, 5, "ENG"}};
    for (const Case& c : cases) EXPECT_EQ(PickRandomLeaderName(c.country, c.index), c.name);
    // Index 0 asks for a random pick. A second generator with the same seed predicts the draw, and
    // since it is separate from the game's generator, the order in which the two arguments are
    // evaluated does not matter.
    VQSrand(17);
    CRandomGenerator mirror(17);
    EXPECT_EQ(PickRandomLeaderName(kGermany, 0), g_randomLeaderNames[kGermany][static_cast<size_t>(mirror.Next()) % 3]);
    FreeRandomLeaderNames();
    EXPECT_TRUE(g_randomLeaderNames[kGermany].empty());
}

// A name longer than a saved game's text is held to its first 511 characters when read, so the
// generic leaders and ministers named from it save and load the name they had.
TEST_F(ServerNamesTest, ARandomLeaderNameIsHeldToWhatASaveHolds) {
    const std::filesystem::path db = m_folder->GetRoot() / "db";
    std::filesystem::create_directories(db);
    const std::string longName(600, 'n');
    {
        // The enclosing block closes the stream, so the table is completely on disk before it is
        // loaded. Binary mode keeps the line ends as written.
        std::ofstream table(db / "randomleaders.csv", std::ios::binary);
        table << "GER;Short\nGER;" << longName << "\nEOF\n";
    }
    LoadRandomLeaderNames();
    ASSERT_EQ(g_randomLeaderNames[kGermany].size(), 2u);
    EXPECT_EQ(g_randomLeaderNames[kGermany][0], "Short");
    EXPECT_EQ(g_randomLeaderNames[kGermany][1], longName.substr(0, 511));
    FreeRandomLeaderNames();
}

class LeaderServerTest : public ServerNamesTest {
protected:
    // The return value is the leader server's answer. What the request brought about has to be
    // read from the published events or from the unit.
    int RequestNewLeader(int country, const CVQUnit* unit) {
        auto request = Make(_CVQEVT_REQUEST_NEW_LEADER_, kServerLeaders);
        request->SetI32(Rec::kRequestCountry, country).SetID(Rec::kRequestUnit, unit->GetID());
        return Request(std::move(request));
    }
};

TEST_F(LeaderServerTest, NewLeaderIsSentToThePeersAndTakesCommand) {
    LoadFixtureNames();
    struct Case {
        int kind;
        int leaderKind;
    };
    // An air unit gets a leader of kind 0, the same as a land unit. Only the naval unit asks for a
    // different kind.
    const Case cases[] = {{kUnitLand, 0}, {kUnitNaval, 1}, {kUnitAir, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ClearPublished();
        CVQUnit* unit = AddUnit(c.kind, kGermany, c.kind == kUnitNaval ? kSea : 1, 1);
        // The answer is "not handled" even when a leader was made, so it cannot be used to tell
        // success from failure.
        EXPECT_EQ(RequestNewLeader(kGermany, unit), kEventNotHandled);
        const std::vector<SPublished> published = Published();
        ASSERT_EQ(published.size(), 2u);
        // Creation has to be published before activation, because the activation names the leader
        // by an identity that peers can resolve only once the leader exists.
        EXPECT_EQ(published[0].type, _CVQEVT_CREATE_LEADER_);
        EXPECT_EQ(published[0].I32(Rec::kLeaderRank), 25);
        EXPECT_EQ(published[0].I32(Rec::kLeaderKind), c.leaderKind);
        EXPECT_EQ(published[1].type, _CVQEVT_ACTIVATE_LEADER_);
        EXPECT_EQ(published[1].ID(Rec::kActivateUnit), unit->GetID());
        ASSERT_NE(unit->m_leader, nullptr);
        EXPECT_EQ(published[1].ID(Rec::kActivateLeader), unit->m_leader->GetID());
        // Activated: in command, out of the table of leaders waiting for service.
        EXPECT_EQ(unit->m_leader->m_unit, unit);
        EXPECT_FALSE(Country(kGermany).leadertable.Contains(unit->m_leader));
    }
}

TEST_F(LeaderServerTest, LeaderNamesLongerThanTheRecordHoldsAreCut) {
    LoadFixtureNames();
    VQSrand(1);
    CVQUnit* unit = AddUnit(kUnitLand, kFrance, 3, 1);
    RequestNewLeader(kFrance, unit);
    const std::vector<SPublished> created = PublishedOf(_CVQEVT_CREATE_LEADER_);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].data.size(), 162u);
    // Up to 200 characters may be read here, so a result of 95 shows that the record itself ends
    // the name there.
    EXPECT_EQ(FieldText(CVQRecordEvent(_CVQEVT_CREATE_LEADER_, CVQID(), created[0].data), Rec::kLeaderName, 200),
              std::string(95, 'N'));
}

TEST_F(LeaderServerTest, CountryWithoutRandomNamesNamesItsLeadersAfterItself) {
    // The name fixtures are not loaded in this test, so England's list is empty and the country
    // tag takes its place.
    CVQUnit* unit = AddUnit(kUnitLand, kEngland, 1, 1);
    RequestNewLeader(kEngland, unit);
    ASSERT_NE(unit->m_leader, nullptr);
    EXPECT_EQ(unit->m_leader->m_name, "ENG");
}

TEST_F(LeaderServerTest, ArrivingLeadersFindOrRaiseTheirUnits) {
    struct Case {
        const char* name;
        int leaderKind;
        bool airUnit;      // the country has an air unit of 2 divisions
        bool port;         // province 4 has its port
        uint16_t created;  // the unit-creation event, 0 for none
        bool activated;
    };
    const Case cases[] = {
        {"land leader raises an army", 0, false, true, _CVQEVT_CREATE_ARMY_, true},
        {"naval leader raises a fleet in the port", 1, false, true, _CVQEVT_CREATE_FLEET_, true},
        {"naval leader without a port gets nothing", 1, false, false, 0, false},
        {"naval leader is given the largest air unit", 1, true, true, 0, true},
        {"air leader raises an air unit", 2, false, true, _CVQEVT_CREATE_AIR_, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        CVQCountry& france = Country(kFrance);
        france.capital = 3;
        france.ownedprovinces = {3, 4};
        // France owns provinces 3 and 4, and a port of 0 means that 4 has none. The port is set
        // anew for each case because the map is shared by all of them.
        m_map->SetPort(4, c.port ? kSea : 0);
        CVQUnit* air = nullptr;
        if (c.airUnit) {
            // Two air units of different size are needed, or the choice of the largest could not
            // be told from the choice of the first.
            AddUnit(kUnitAir, kFrance, 3, 1);
            air = AddUnit(kUnitAir, kFrance, 3, 2);
        }
        auto leader = std::make_unique<CVQLeader>();
        leader->AssignNewId();
        leader->m_kind = c.leaderKind;
        leader->m_countryId = kFrance;
        leader->m_skill = 3;
        g_leaders.push_back(std::move(leader));
        CVQLeader* arriving = g_leaders.back().get();
        auto arrive = Make(_CVQEVT_ARRIVE_LEADER_, kServerLeaders);
        arrive->SetID(Rec::kLeaderEventLeader, arriving->GetID());
        // The listener has to exist before the request runs, since it hears just what is announced
        // during its lifetime.
        CAIListener listener({AIN_LEADER_ARRIVED});
        Request(std::move(arrive));
        EXPECT_EQ(listener.heard, std::vector<std::string>{"leader " + std::to_string(kFrance) + " 3"});
        const std::vector<int> types = PublishedTypes();
        std::vector<int> expected;
        if (c.created) expected.push_back(c.created);
        if (c.activated) expected.push_back(_CVQEVT_ACTIVATE_LEADER_);
        EXPECT_EQ(types, expected);
        if (c.created) {
            const SPublished build = Published()[0];
            // A fleet is built in the port, province 4, and the other units in the capital,
            // province 3.
            EXPECT_EQ(build.I32(Rec::kBuildProvince), c.leaderKind == 1 ? 4 : 3);
            EXPECT_EQ(build.ID(Rec::kBuildLeader), arriving->GetID());
        }
        if (air) {
            EXPECT_EQ(PublishedOf(_CVQEVT_ACTIVATE_LEADER_)[0].ID(Rec::kActivateUnit), air->GetID());
            // The units are gathered first and deleted afterwards, because deleting one removes
            // its node from the list being walked. They must go before the last case, which
            // expects an air unit to be raised for a country that has none.
            std::vector<CVQUnit*> units;
            for (auto* node = france.GetUnitList().GetHeadNode(); node; node = node->next) units.push_back(node->value);
            for (CVQUnit* unit : units) france.DeleteUnit(unit);
        }
    }
}

TEST_F(LeaderServerTest, ReplacementKillsTheLeaderAndMissingObjectsDoNothing) {
    auto leader = std::make_unique<CVQLeader>();
    leader->AssignNewId();
    leader->m_countryId = kGermany;
    // The identity is copied while the leader is still at hand. The pointer is moved away next,
    // and the leader itself is gone after the kill.
    const CVQID id = leader->GetID();
    g_leaders.push_back(std::move(leader));
    auto replace = Make(_CVQEVT_REQUEST_REPLACEMENT_LEADER_, kServerLeaders);
    replace->SetI32(Rec::kReplaceCountry, kGermany).SetID(Rec::kReplaceLeader, id);
    Request(std::move(replace));
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_KILL_LEADER_}));
    EXPECT_EQ(LookupIdentity(id), nullptr);  // killed for good: the leader is gone

    ClearPublished();
    auto missing = Make(_CVQEVT_REQUEST_NEW_LEADER_, kServerLeaders);
    missing->SetI32(Rec::kRequestCountry, kGermany).SetID(Rec::kRequestUnit, CVQID(4712, 5000));
    Request(std::move(missing));
    // This reuses the identity of the leader killed above, so it tests an object that once
    // existed, while the request before it names a unit that never did.
    auto dead = Make(_CVQEVT_ARRIVE_LEADER_, kServerLeaders);
    dead->SetID(Rec::kLeaderEventLeader, id);
    Request(std::move(dead));
    EXPECT_TRUE(Published().empty());
}

class MergeUnitsIntoLargestTest : public CServerWorldTest {};

TEST_F(MergeUnitsIntoLargestTest, EmptyUnitsMergeIntoTheLargestOfTheirKindOrDisband) {
    CVQUnit* emptyA = AddUnit(kUnitLand, kGermany, 2, 0);
    CVQUnit* small = AddUnit(kUnitLand, kGermany, 2, 1);
    CVQUnit* large = AddUnit(kUnitLand, kGermany, 2, 3);
    CVQUnit* emptyB = AddUnit(kUnitLand, kGermany, 2, 0);
    CVQUnit* emptyFleet = AddUnit(kUnitNaval, kGermany, 2, 0);
    AddUnit(kUnitLand, kGermany, 1, 0);  // another province: left alone
    (void)small;
    // The identities are saved now because the merge disbands these units, and their pointers
    // cannot be used once the queue has run.
    const CVQID fleetId = emptyFleet->GetID();
    const CVQID emptyAId = emptyA->GetID();
    const CVQID emptyBId = emptyB->GetID();
    MergeUnitsIntoLargest(&Country(kGermany), 2);
    RunQueued();
    const std::vector<int> types = PublishedTypes();
    // Two merges (each: divisions, leaders, armies, disband of the empty unit) and one disband.
    EXPECT_EQ(std::count(types.begin(), types.end(), _CVQEVT_TRANSFER_ALL_ARMIES_), 2);
    const std::vector<SPublished> transfers = PublishedOf(_CVQEVT_TRANSFER_ALL_ARMIES_);
    EXPECT_EQ(transfers[0].ID(Rec::kTransferSource), emptyAId);
    EXPECT_EQ(transfers[0].ID(Rec::kTransferTarget), large->GetID());
    EXPECT_EQ(transfers[1].ID(Rec::kTransferSource), emptyBId);
    // Three units are disbanded: the two empty armies after their transfer, and the empty fleet,
    // which has no other naval unit in the province to join. Of six units that leaves three: the
    // small one, the large one and the empty one in province 1.
    EXPECT_EQ(PublishedOf(_CVQEVT_DISBAND_UNIT_).size(), 3u);
    EXPECT_EQ(CVQUnit::Find(fleetId), nullptr);
    EXPECT_EQ(Country(kGermany).GetUnitList().GetCount(), 3);
}

TEST_F(MergeUnitsIntoLargestTest, AnotherCountrysUnitNeverTakesAnEmptyOne) {
    CVQUnit* empty = AddUnit(kUnitLand, kGermany, 2, 0);
    CVQUnit* own = AddUnit(kUnitLand, kGermany, 2, 1);
    AddUnit(kUnitLand, kFrance, 2, 5);  // larger, but another country's
    const CVQID emptyId = empty->GetID();
    EXPECT_TRUE(MergeUnitsIntoLargest(&Country(kGermany), 2));
    RunQueued();
    const std::vector<SPublished> transfers = PublishedOf(_CVQEVT_TRANSFER_ALL_ARMIES_);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].ID(Rec::kTransferSource), emptyId);
    EXPECT_EQ(transfers[0].ID(Rec::kTransferTarget), own->GetID());
}

TEST_F(MergeUnitsIntoLargestTest, CallWhileItRunsReturnsAtOnce) {
    AddUnit(kUnitLand, kGermany, 2, 0);
    // Locking the unit list puts the country in the state it has during a merge. The call must
    // then return false and queue nothing, which the empty list of events after RunQueued
    // confirms.
    Country(kGermany).GetUnitList().Lock();
    EXPECT_FALSE(MergeUnitsIntoLargest(&Country(kGermany), 2));
    Country(kGermany).GetUnitList().Unlock();
    RunQueued();
    EXPECT_TRUE(Published().empty());
}

}  // namespace
