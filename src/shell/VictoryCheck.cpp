// The human player's check for the end of the game: a scripted end forces an announcement at
// once; at the game's end date the alliance with the most victory points wins. Only the machine
// that decides for the game announces; every peer hears the announcement as an event. When the
// game has ended, the end screen shows the winner or loser page.
#include "shell/Player.h"

#include "core/GameDate.h"
#include "core/Text.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Client.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "frontend/FrontEnd.h"
#include "frontend/EndGame.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/Interface.h"
#include "shell/Tutorial.h"
#include "shell/VictoryPoints.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

// Running totals stay far inside 64 bits whatever a saved game holds.
constexpr double kVictoryPointLimit = 1e15;

void AddMemberPoints(int64_t& sum, const CVQAlliance* alliance) {
    if (!alliance) return;
    for (auto* node = alliance->GetMembers().GetHeadNode(); node; node = node->next) {
        const CVQCountry* country = node->removed ? nullptr : GetCountry(node->value);
        if (!country || !std::isfinite(country->victoryPoints)) continue;
        const double total = static_cast<double>(sum) + static_cast<double>(country->victoryPoints);
        sum = static_cast<int64_t>(std::clamp(total, -kVictoryPointLimit, kVictoryPointLimit));
    }
}

// The front end's end text: the title of the winner and loser pages; an end code without a text
// of its own keeps the last one.
std::string g_frontEndEndText;

// The end codes: the text of each and the alliance whose members see the winner page.
struct SEndCode {
    const char* key;
    CVQAlliance* CVQGlobal::*alliance;
};
constexpr SEndCode kEndCodes[] = {
    {"GAME_END_QUIT", nullptr},
    {"GAME_END_ELIMINATED", nullptr},
    {nullptr, nullptr},
    {"GAME_END_AXIS_VICTORY", &CVQGlobal::axis},
    {"GAME_END_AXIS_TOTAL", &CVQGlobal::axis},
    {"GAME_END_ALLIES_VICTORY", &CVQGlobal::allies},
    {"GAME_END_ALLIES_TOTAL", &CVQGlobal::allies},
    {"GAME_END_COMMIES_VICTORY", &CVQGlobal::comintern},
    {"GAME_END_COMMIES_TOTAL", &CVQGlobal::comintern},
};

const CVQAlliance* WinningAlliance(int code) {
    if (!g_global) return nullptr;
    if (code == kAxisVictory) return g_global->axis;
    if (code == kCominternVictory) return g_global->comintern;
    return g_global->allies;
}

}  // namespace

SAllianceVictoryPoints SumAllianceVictoryPoints() {
    SAllianceVictoryPoints sums;
    if (!g_global) return sums;
    for (int id = 1; id < g_provinceCount; ++id) {
        const CProvince& province = g_provinces[id];
        const CVQCountry* owner = province.GetOwner();
        if (province.GetPoints() <= 0 || !owner || !owner->alliance) continue;
        if (owner->alliance == g_global->axis)
            sums.axis += province.GetPoints();
        else if (owner->alliance == g_global->allies)
            sums.allies += province.GetPoints();
        else if (owner->alliance == g_global->comintern)
            sums.comintern += province.GetPoints();
    }
    AddMemberPoints(sums.axis, g_global->axis);
    AddMemberPoints(sums.allies, g_global->allies);
    AddMemberPoints(sums.comintern, g_global->comintern);
    return sums;
}

int ChooseVictoryCode(const SAllianceVictoryPoints& sums) {
    if (sums.axis >= sums.comintern && sums.axis >= sums.allies) return kAxisVictory;
    if (sums.comintern > sums.axis && sums.comintern >= sums.allies) return kCominternVictory;
    return kAlliesVictory;
}

void CVQPlayer::CheckVictory(bool forced, int resultCode, const CVQID& eventId) {
    if (!g_game || !g_game->HasStarted()) return;
    if (g_game->m_winnerSet) {
        g_scheduler.Push(std::make_unique<CVQWinnerEvent>(GetIndex()), true);
        return;
    }
    // Clients hear the host's announcement.
    if (!IsAuthoritative()) return;
    if (m_victoryDeclared || dynamic_cast<const CVQTutorial*>(this)) return;
    const bool endReached = g_global && GetCurrentDate().GetTotalHours() >= g_global->endDate.GetTotalHours();
    if (!forced && !endReached) return;
    int winner = 0;
    if (!forced) {
        resultCode = ChooseVictoryCode(SumAllianceVictoryPoints());
        // An alliance without members (every sum 0) names no winner.
        const CVQAlliance* alliance = WinningAlliance(resultCode);
        winner = alliance ? alliance->GetLeader() : 0;
    }
    m_victoryDeclared = 1;
    // The winner identity stays as given (null at the end date): every peer's client shows the
    // end box with the winning country.
    CVQEvent::ProcessBroadcastNow(std::make_unique<CVQVictoryEvent>(eventId, winner, resultCode, eventId));
    g_scheduler.FlushOutgoing();
}

void CVQPlayer::ShowGameEndScreen() {
    const int code = g_client ? g_client->GetGameEndKind() : 0;
    bool winner = false;
    if (code >= 0 && code < static_cast<int>(std::size(kEndCodes))) {
        const SEndCode& end = kEndCodes[code];
        if (end.key) g_frontEndEndText = g_text.Lookup(end.key);
        const CVQAlliance* alliance = end.alliance && g_global ? g_global->*end.alliance : nullptr;
        winner = alliance && alliance->IsMember(GetIndex());
    }
    ShowEndPage(code, winner, g_frontEndEndText);
    // The game's dialogs do not outlive it.
    if (g_interface) g_interface->GetWindowList().DeleteAll();
}
