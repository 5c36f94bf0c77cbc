// The answer pop-ups the human player opens for other countries' proposals, made through one
// creator. Tests replace it to see which pop-up a proposal asks for, and with what, without
// building the windows.
#pragma once

#include "core/Identity.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CVQPlayer;

enum class EAnswerPopup {
    kDemandTerritory,
    kTrade,
    kNonAggression,
    kMilitaryAccess,
    kAnnexation,
    kPeace,
    kInvitation,
    kJoin,
};

// What a pop-up is opened with: the country that asks; the war's peace offer or the alliance
// with, for an invitation or a join request, the country that sent it; or the proposal's record
// (trade).
struct SAnswerPopupRequest {
    EAnswerPopup kind = EAnswerPopup::kDemandTerritory;
    int country = 0;
    CVQID identity;
    std::vector<uint8_t> record;
};

using AnswerPopupCreator = std::function<void(CVQPlayer& player, const SAnswerPopupRequest& request)>;

// Puts a creator in place of the current one and answers the one it replaced; an empty
// creator brings back the real pop-ups.
AnswerPopupCreator SetAnswerPopupCreator(AnswerPopupCreator creator);

// Opens the pop-up through the current creator. The real pop-ups join the player's list, which
// owns them.
void OpenAnswerPopup(CVQPlayer& player, const SAnswerPopupRequest& request);

// The requests of the player's proposal hooks.
SAnswerPopupRequest AnswerPopupFor(EAnswerPopup kind, int country, const CVQID& identity = CVQID());
SAnswerPopupRequest TradeAnswerPopupFor(int country, std::span<const uint8_t> record);
