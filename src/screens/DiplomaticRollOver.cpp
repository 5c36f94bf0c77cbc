// The politics window's action roll-over: why the action against the selected country is open or
// not, mirroring the availability rule with a reason for each refusal, and its cost. A cost above
// the player's money says so alone.
#include "screens/PoliticsWindow.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "engine/widgets/NiceMsgBox.h"
#include "shell/Player.h"

namespace {

// The reason and the cost line each fit the window's 2,048-byte buffers.
constexpr size_t kTextLimit = 2047;

const char* NameOf(int country) { return CountryNameFromId(country); }
std::string Key(const char* key) { return g_text.Lookup(key); }

// Governments 3 to 6 (the liberal and conservative democracies) shy away from war and alliances.
bool IsCautious(const CVQCountry& country) {
    const int type = country.GetGovernmentType();
    return type >= 3 && type <= 6;
}

// A country without a policy counts as 0, so every "below 5" test in these functions treats it as
// unwilling to get involved.
int Interventionism(const CVQCountry& country) { return country.policy ? country.policy->interventionism : 0; }

// The callers pass the target as leftOut, because its name already fills the argument before the
// list.
std::string AllianceNames(const CVQAlliance& alliance, int leftOut) {
    std::string names;
    FormatCountryList(names, alliance.GetMembers(), leftOut, 0);
    return names;
}

// The text and whether the cost line follows it.
struct SReason {
    std::string text;
    // A return that gives only a text leaves this false, and a bare {} means no text and no cost
    // line.
    bool cost = false;
};

// The availability rule is asked first, and its yes is the one answer that carries the cost. After
// a no, the tests run in order and the first that matches names the reason, so moving one changes
// which reason wins when several apply.
SReason WarReason(const CVQCountry& player, const CVQCountry& target) {
    const int t = target.GetIndex();
    const CVQDipRelation& relation = player.GetRelation(t);
    if (player.CanDeclareWarOn(t, false)) return {Key("DIPROL_WAR0"), true};
    if (relation.allied) return {FormatText(g_text.Lookup("DIPROL_WAR2"), NameOf(t))};
    if (relation.access) return {Key("DIPROL_WAR3")};
    // Only a cautious player is held to this threshold. With a required value of 10 and a target
    // at 6 the war is refused here; at 10 the tests go on. Without a policy there is no threshold
    // to compare with.
    if (IsCautious(player) && player.policy && target.belligerence < player.policy->GetRequiredBelligerence(0))
        return {Key("DIPROL_WAR4")};
    if (relation.nonAggression) return {FormatText(g_text.Lookup("DIPROL_WAR5"), NameOf(t))};
    // With the causes above ruled out, the refusal is put down to the date kept for this target,
    // shown as month and year. A target whose overlord is the player gets its own text instead.
    if (target.overlord != player.GetIndex()) {
        const CGameDate& next = player.diplomaticdates[t];
        return {FormatText(g_text.Lookup("DIPROL_WAR1"), NameOf(t), g_text.Lookup(MonthNameKey(next.GetMonth())),
                           next.GetYear())};
    }
    return {FormatText(g_text.Lookup("DIPROL_WAR6"), NameOf(t))};
}

// Serves codes 1 and 2, which differ only in the text shown when the offer is open. The refusals
// are tried in order and the first match wins.
SReason AllianceOfferReason(const CVQCountry& player, const CVQCountry& target, int type) {
    const int t = target.GetIndex();
    if (player.CanOfferAlliance(t)) return {FormatText(g_text.Lookup(type == 1 ? "DIPROL_INV2" : "DIPROL_INV0"), NameOf(t)), true};
    if (target.alliance)
        return {FormatText(g_text.Lookup("DIPROL_INV1"), NameOf(t), AllianceNames(*target.alliance, t))};
    if (player.IsAtWarWith(t)) return {FormatText(g_text.Lookup("DIPROL_INV3"), NameOf(t))};
    if (IsCautious(player) && Interventionism(player) < 5) return {Key("DIPROL_INV4")};
    // The target's low interventionism stops counting once it has a war summary. The player's test
    // just above has no such exception.
    if (IsCautious(target) && !target.GetWarSummary() && Interventionism(target) < 5)
        return {FormatText(g_text.Lookup("DIPROL_INV5"), NameOf(t))};
    // Inside an alliance only its leader gets past this test; a player with no alliance passes
    // too.
    if (player.alliance && player.alliance->GetLeader() != player.GetIndex()) return {Key("DIPROL_INV99")};
    if (player.overlord) return {Key("DIPROL_INV77")};
    return {FormatText(g_text.Lookup("DIPROL_INV2"), NameOf(t))};
}

// The roles are turned round: joining is open when the target could offer an alliance to the
// player, diplomacy between them is allowed, and the target has an alliance to join.
SReason JoinReason(const CVQCountry& player, const CVQCountry& target) {
    const int t = target.GetIndex();
    if (target.CanOfferAlliance(player.GetIndex()) && player.IsDiplomacyAllowedWith(t) && target.alliance)
        return {FormatText(g_text.Lookup("DIPROL_JOIN0"), NameOf(t), AllianceNames(*target.alliance, t)), true};
    if (player.alliance) return {Key("DIPROL_JOIN1")};
    if (IsCautious(player) && Interventionism(player) < 5 && !player.GetWarSummary()) return {Key("DIPROL_JOIN5")};
    if (!target.alliance) return {};
    // Removed members stay linked in the list with a flag, so they must be skipped. The first
    // remaining member the player is at war with is the one named.
    for (auto* node = target.alliance->GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed && player.IsAtWarWith(node->value))
            return {FormatText(g_text.Lookup("DIPROL_JOIN2"), NameOf(node->value))};
    const char* leader = NameOf(target.alliance->GetLeader());
    return {FormatText(g_text.Lookup("DIPROL_JOIN3"), leader, leader)};
}

// Offering peace needs both the peace rule and the general diplomacy rule. If they fail outside a
// war, the text stays empty.
SReason PeaceReason(const CVQCountry& player, const CVQCountry& target) {
    const int t = target.GetIndex();
    if (player.CanOfferPeaceTo(t) && player.IsDiplomacyAllowedWith(t)) return {Key("DIPROL_PEACE0"), true};
    const CVQWar* war = player.IsAtWarWith(t) ? player.GetDiplomacy().FindWarWith(t) : nullptr;
    if (!war) return {};
    // The target's side of the war fixes both sides: if it is not among the attackers, it is taken
    // as a defender and the player's side as the attackers. The pending check takes the player's
    // side first.
    const bool targetAttacks = war->GetAttackers().Holds(t);
    const CVQAlliance& enemySide = targetAttacks ? war->GetAttackers() : war->GetDefenders();
    const CVQAlliance& ownSide = targetAttacks ? war->GetDefenders() : war->GetAttackers();
    if (player.IsPeaceOfferPending(player.GetIndex(), t, &ownSide, &enemySide, war->GetID())) return {Key("DIPROL_PEACE2")};
    const CGameDate& next = player.diplomaticdates[t];
    return {FormatText(g_text.Lookup("DIPROL_PEACE1"), g_text.Lookup(MonthNameKey(next.GetMonth())), next.GetYear())};
}

SReason NamedWithCost(const char* key, int target) { return {FormatText(g_text.Lookup(key), NameOf(target)), true}; }

// Picks the text by action code. Codes that go straight to NamedWithCost have no refusal of their
// own, so they show the same text and cost whether or not the action is open.
SReason Reason(int type, const CVQCountry& player, const CVQCountry& target) {
    const int t = target.GetIndex();
    // Overlord 0 means none, and a bond between the two countries themselves does not count. With
    // player 5, a target under 5 gives false and a target under 7 gives true.
    const bool targetIsPuppet = target.overlord != 0 && target.overlord != player.GetIndex();
    const bool playerIsPuppet = player.overlord != 0 && player.overlord != t;
    switch (type) {
        case 0: return WarReason(player, target);
        case 1:
        case 2: return AllianceOfferReason(player, target, type);
        case 3: return JoinReason(player, target);
        case 4:
            if (!player.alliance) return {Key("DIPROL_LA_0")};
            if (!player.CanLeaveAlliance(player.alliance)) return {Key("DIPROL_LA_1")};
            return NamedWithCost("DIPROL_LA_2", t);
        case 5:
            if (player.alliance && player.alliance->GetLeader() == player.GetIndex())
                return player.CanBanFromAlliance(player.alliance, t) ? NamedWithCost("DIPROL_BA_2", t)
                                                                     : SReason{FormatText(g_text.Lookup("DIPROL_BA_1"), NameOf(t))};
            return {Key("DIPROL_BA_0")};
        case 6: return NamedWithCost("DIPROL_IN_0", t);
        case 7: return NamedWithCost("DIPROL_CN_0", t);
        case 8: return NamedWithCost("DIPROL_ASKACC", t);
        case 9: return NamedWithCost("DIPROL_CANACC", t);
        case 10: return NamedWithCost("DIPROL_REVACC", t);
        case 11: return NamedWithCost("DIPROL_AMC_0", t);
        case 12: return NamedWithCost("DIPROL_CMC_0", t);
        case 13:
            if (!player.CanSendExpeditionaryForce(t)) return {Key("DIPROL_SE_1")};
            // The alliances are compared as pointers, so the null test must come first: two
            // countries without an alliance would otherwise compare equal.
            if (player.alliance && player.alliance == target.alliance) return NamedWithCost("DIPROL_SE_0", t);
            return {Key("DIPROL_SE_2")};
        case 14:
            if (IsCautious(player) && Interventionism(player) < 5) return {Key("DIPROL_GUARANTEE_NOGO")};
            return NamedWithCost("DIPROL_GUARANTEE", t);
        case 15: return player.CanAnnexByConquest(t) ? SReason{Key("DIPROL_ANNEX0"), true} : SReason{Key("DIPROL_ANNEX1")};
        case 16: return NamedWithCost("DIPROL_PUP_0", t);
        case 17: return NamedWithCost("DIPROL_DEMT_0", t);
        case 18:
            if (targetIsPuppet || playerIsPuppet) return {FormatText(g_text.Lookup("DIPROL_SAT"), NameOf(t))};
            return NamedWithCost("DIPROL_NEGOT", t);
        case 19: return NamedWithCost("DIPROL_NONAGG", t);
        case 21:
            if (targetIsPuppet || playerIsPuppet) return {FormatText(g_text.Lookup("DIPROL_SAT"), NameOf(t))};
            return NamedWithCost("DIPROL_TRADE", t);
        case 24: return PeaceReason(player, target);
        case 25: return NamedWithCost("DIPROL_RPUP_0", t);
        default: return {};  // 20, 22, 23, 26, 27
    }
}

}  // namespace

std::string CPoliticsWindow::GetActionRollOverText(int type) {
    const CVQCountry* player = g_player;
    const CVQCountry* target = GetCountry(m_selected);
    if (!player || !target) return {};
    // The cost is taken as a float because it is compared with the player's money and printed with
    // %.f, which rounds to whole units.
    const float cost = static_cast<float>(player->GetDiplomacy().GetActionCost(type, 0, m_selected));
    std::string text;
    // The price is checked before any reason is worked out and replaces it completely. The second
    // test matters for a player in debt: with money at -5, a free action would otherwise count as
    // too dear.
    if (cost > player->money && cost > 0.0f) {
        text = FormatText(g_text.Lookup("DIPROL_COST"), cost);
    } else {
        SReason reason = Reason(type, *player, *target);
        // The reason is cut before the cost line is added, and the whole is cut again below. A
        // reason that already fills 2,047 bytes therefore loses its cost line entirely.
        if (reason.text.size() > kTextLimit) reason.text.resize(kTextLimit);
        text = reason.cost ? FormatText("%s\n \n%s: %.f", reason.text, g_text.Lookup("RESOURCE_MONEY"), cost) : reason.text;
    }
    if (text.size() > kTextLimit) text.resize(kTextLimit);
    return text;
}
