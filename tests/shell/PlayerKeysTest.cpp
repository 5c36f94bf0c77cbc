// The player's key commands: unit groups, stepping through units, the chat line and the
// scenario information box.
#include "core/Keywords.h"
#include "core/Text.h"
#include "engine/Input.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "shell/Chat.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "shell/StartupBox.h"
#include "world/GameMap.h"
#include "world/MapModes.h"

#include "NetworkStack.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Country 1 has armies in provinces 2 and 3 and a third in 2; country 2 an army in 3.
class PlayerKeysTest : public ::testing::Test {
protected:
    // The order a, b, c in the player's unit list is the order the page keys step through. The
    // foreign unit is left out of that list, so it can enter a group only when a test puts it
    // there by hand.
    PlayerKeysTest() : m_map(6), m_a(1), m_b(1), m_c(1), m_foreign(2) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        SetIDGenerator(CVQID(), 0);
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_interface = &m_interface;
        m_savedFlags = g_mapModeFlags;
        g_mapModeFlags = 1;
        m_player = std::make_unique<CVQPlayer>(1);
        // These two counter positions feed the centring check: with one unit at (100, 40) and one
        // at (300, 80), the mean is (200, 60).
        m_map[2].unitPosition = CPoint(100, 40);
        m_map[3].unitPosition = CPoint(300, 80);
        for (CVQUnit* unit : Units()) unit->AssignNewID();
        m_a.SetLocation(2);
        m_b.SetLocation(3);
        m_c.SetLocation(2);
        m_foreign.SetLocation(3);
        for (CVQUnit* unit : {&m_a, &m_b, &m_c}) m_player->GetUnitList().AddTail(unit);
    }
    // The units are members declared after the player, so they would be destroyed before it. The
    // lists that point at them are therefore emptied and the player is reset here, while the units
    // still exist.
    ~PlayerKeysTest() override {
        m_player->GetSelection().RemoveAll();
        m_player->GetUnitList().RemoveAll();
        for (CVQUnit* unit : Units()) unit->SetLocation(0);
        m_interface.GetWindowList().DeleteAll();
        m_player.reset();
        g_mapModeFlags = m_savedFlags;
        g_shiftDown = 0;
        g_ctrlDown = 0;
        g_network = nullptr;
        g_peer = nullptr;
        g_interface = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        SetDataRoot({});
    }
    std::vector<CVQUnit*> Units() { return {&m_a, &m_b, &m_c, &m_foreign}; }
    // The modifiers are globals and not part of the event, so they are set just for this one call
    // and cleared afterwards; a following plain key never inherits Shift or Ctrl.
    int Key(int code, bool shift = false, bool ctrl = false) {
        g_shiftDown = shift ? 1 : 0;
        g_ctrlDown = ctrl ? 1 : 0;
        CVQInputEvent key(_CVQEVT_KEYUP_, code, 0, 0, 0);
        const int answer = m_player->HandleKeyCommand(&key);
        g_shiftDown = 0;
        g_ctrlDown = 0;
        return answer;
    }
    std::vector<CVQUnit*> Selected() {
        std::vector<CVQUnit*> units;
        // A removed node can still be linked with its flag set, so the walk has to skip it or a
        // deselected unit would be counted.
        for (auto* node = m_player->GetSelection().GetHeadNode(); node; node = node->next)
            if (!node->removed) units.push_back(node->value);
        return units;
    }
    void Select(std::vector<CVQUnit*> units) {
        m_player->GetSelection().Clear();
        for (CVQUnit* unit : units) m_player->SelectUnit(unit);
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    CInterface m_interface;
    uint32_t m_savedFlags = 0;
    std::unique_ptr<CVQPlayer> m_player;
    CVQLandUnit m_a, m_b, m_c, m_foreign;
};

TEST_F(PlayerKeysTest, GroupsStoreRecallCentreAndForget) {
    // Ctrl stores the selection in the digit's group. Selecting another unit first proves that the
    // plain digit replaces the selection and does not add to it.
    Select({&m_a, &m_b});
    EXPECT_EQ(Key('4', false, true), kEventConsumed);
    Select({&m_c});
    EXPECT_EQ(Key('4'), kEventConsumed);
    EXPECT_EQ(Selected(), (std::vector<CVQUnit*>{&m_a, &m_b}));
    const CPoint before = g_mapCentre;
    // The second press centres on the mean of the selected units' counters.
    Key('4');
    EXPECT_EQ(g_mapCentre, CPoint(200, 60)) << "from " << before.x << "," << before.y;
    // Shift takes the group's units out of the selection.
    m_player->SelectUnit(&m_c);
    // The selection is a, b and c at this point; Shift with 4 subtracts the stored a and b, which
    // leaves c.
    EXPECT_EQ(Key('4', true), kEventConsumed);
    EXPECT_EQ(Selected(), (std::vector<CVQUnit*>{&m_c}));
    // A foreign unit stored in a group goes at the centring press; an empty selection empties.
    Select({&m_a});
    m_player->m_unitGroups[5].AddTail(CVQID(m_foreign.GetID()));
    m_player->m_unitGroups[5].AddTail(CVQID(m_a.GetID()));
    // The first press recalls the group and the second centres, which is when the foreign unit is
    // dropped: the count goes from two to one.
    Key('5');
    Key('5');
    EXPECT_EQ(m_player->m_unitGroups[5].GetCount(), 1);
    m_player->GetSelection().Clear();
    Key('5', false, true);
    EXPECT_EQ(m_player->m_unitGroups[5].GetCount(), 0);
    // Digits do nothing where the map hides units.
    g_mapModeFlags = 0;
    EXPECT_EQ(Key('4'), kEventNotHandled);
}

TEST_F(PlayerKeysTest, PageKeysWrapTabNeedsANetworkGameAndF1OpensOneBox) {
    // c is last in the list, so Page Up wraps forward to a, and Page Down from a wraps back to c.
    Select({&m_c});
    EXPECT_EQ(Key(kKeyPageUp), kEventNotHandled) << "the key stays unconsumed";
    EXPECT_EQ(Selected(), (std::vector<CVQUnit*>{&m_a})) << "past the last comes the first";
    Key(kKeyPageDown);
    EXPECT_EQ(Selected(), (std::vector<CVQUnit*>{&m_c})) << "before the first comes the last";

    EXPECT_EQ(Key(kKeyTab), kEventNotHandled);
    EXPECT_FALSE(m_player->HasChatLine());
    // The stack is what turns the same Tab key from unhandled to consumed.
    const SNetworkStack client(ENetworkSeat::kClient);
    EXPECT_EQ(Key(kKeyTab), kEventConsumed);
    EXPECT_TRUE(m_player->HasChatLine());

    Key(kKeyF1);
    Key(kKeyF1);
    int boxes = 0;
    // The list may hold windows of other kinds, so the cast picks out the information boxes; the
    // second F1 must not add another.
    for (auto* node = m_interface.GetWindowList().GetHeadNode(); node; node = node->next)
        if (dynamic_cast<CInfoBox*>(node->value)) ++boxes;
    EXPECT_EQ(boxes, 1);
}

}  // namespace
