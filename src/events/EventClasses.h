// The event classes: every class that carries an event type, with its payload record, the length of
// its data block and the types the class carries. The event factory picks the class to rebuild from
// here; the record codecs (EventRecords.h) read variable lengths and second identities through it.
#pragma once

#include <cstdint>
#include <span>

enum class EEventClass : uint8_t {
    kNone,  // the rejected types, and local types made without a class of their own
    CVQAAModifierEvent,
    CVQAccessEvent,
    CVQActivateDivisionTypeEvent,
    CVQActivateLeaderEvent,
    CVQAddBuildingEvent,
    CVQAddDivisionEvent,
    CVQAddProvResourceEvent,
    CVQAllianceEvent,
    CVQAnimTickEvent,
    CVQAnnexationEvent,
    CVQAssassinMinisterEvent,
    CVQBattleLostEvent,
    CVQBattleWonEvent,
    CVQBombardEvent,
    CVQBoostEvent,
    CVQBootUpEvent,
    CVQBuildAirEvent,
    CVQBuildArmyEvent,
    CVQBuildEvent,
    CVQBuildFleetEvent,
    CVQCanUpgradeTypeEvent,
    CVQCarrierLevelEvent,
    CVQChanceModifierEvent,
    CVQChangeDevelopmentLengthEvent,
    CVQChangeIdeaEvent,
    CVQChangeMinisterEvent,
    CVQChangeModifierEvent,
    CVQChangeSpyMissionEvent,
    CVQChangeSpyPriorityEvent,
    CVQChatEvent,
    CVQCivilWarEvent,
    CVQCivilWarSplitEvent,
    CVQCombatEvent,
    CVQCombatIntEvent,
    CVQCombatUnitEvent,
    CVQConstructionSpriteEvent,
    CVQConvoyEvent,
    CVQConvoyLossesEvent,
    CVQConvoyPathEvent,
    CVQCountryEvent,
    CVQCreateAllianceEvent,
    CVQCreateArmyOnFleetEvent,
    CVQCreateConvoyEvent,
    CVQCreateCountryEvent,
    CVQCreateFortressUnitEvent,
    CVQCreateLeaderEvent,
    CVQCreateMonarchEvent,
    CVQCreatePeaceOfferEvent,
    CVQCreateTradeConvoyEvent,
    CVQDeDeactivateTechEvent,
    CVQDeactivateTechEvent,
    CVQDeployDevelopmentEvent,
    CVQDetectUnitsEvent,
    CVQDetoriateWarscoreEvent,
    CVQDevelopmentEvent,
    CVQDiplomaticEvent,
    CVQDissentEvent,
    CVQDivisionEvent,
    CVQDivisionLossesEvent,
    CVQDivisionStockLossesEvent,
    CVQDoubleNukeProdEvent,
    CVQDynamicIDEvent,
    CVQEconomicBoomEvent,
    CVQEfficiencyEvent,
    CVQEfficiencyModifierEvent,
    CVQElectionEvent,
    CVQExpenseEvent,
    CVQFlagEvent,
    CVQFloatEvent,
    CVQFortressEvent,
    CVQFoundPartisansEvent,
    CVQGameEventEvent,
    CVQGenericEvent,
    CVQGetTechEvent,
    CVQGiftEvent,
    CVQGiveLeaderEvent,
    CVQGiveTeamEvent,
    CVQIdentityEvent,
    CVQImportWeightsEvent,
    CVQIndustrialModifierEvent,
    CVQInflationEvent,
    CVQInitPacketEvent,
    CVQInputEvent,
    CVQIntEvent,
    CVQIntFloatEvent,
    CVQInvasionMarksEvent,
    CVQInvestmentEvent,
    CVQKillDivisionEvent,
    CVQLeaderEvent,
    CVQLeaderSkillEvent,
    CVQLeaderTraitEvent,
    CVQLeaveWarEvent,
    CVQLevelEvent,
    CVQMaintenanceEvent,
    CVQMaxAllocEvent,
    CVQMinAllocEvent,
    CVQMinisubBonusEvent,
    CVQMissionEvent,
    CVQMonarchEvent,
    CVQMonarchNameEvent,
    CVQMoneyEvent,
    CVQNavalCombatStatEvent,
    CVQNewModelEvent,
    CVQOptionsEvent,
    CVQPacketEvent,
    CVQParatroopEvent,
    CVQPatrolEvent,
    CVQPauseEvent,
    CVQPeaceEvent,
    CVQPeaceOfferEvent,
    CVQPolicyEvent,
    CVQPortTakeoverEvent,
    CVQPrioDevelopmentEvent,
    CVQProjectEvent,
    CVQPromoteLeaderEvent,
    CVQProvEvent,
    CVQProvinceEvent,
    CVQProvinceIncomeEvent,
    CVQProvinceKeypointsEvent,
    CVQProvinceProjectEvent,
    CVQPurgeEvent,
    CVQQuestionEvent,
    CVQRedeployUnitEvent,
    CVQRegimeFallsEvent,
    CVQReinforceDivisionEvent,
    CVQRelationEvent,
    CVQRemovePlayerEvent,
    CVQRenameObjectEvent,
    CVQReplaceLeaderEvent,
    CVQRequestLeaderEvent,
    CVQRequestReplacementLeaderEvent,
    CVQRequestSplitWarEvent,
    CVQResearchModifierEvent,
    CVQResourceBlockEvent,
    CVQResourceEvent,
    CVQRetreatEvent,
    CVQRetreatMoraleEvent,
    CVQRevealLeaderLoyaltyEvent,
    CVQRevealMinisterLoyaltyEvent,
    CVQSabotageResearchEvent,
    CVQSendPlayerEvent,
    CVQSendToConvoysEvent,
    CVQSetAllowedToSendDateEvent,
    CVQSetCountryEvent,
    CVQSetDivisionCarrierEvent,
    CVQSetLeaderLoyaltyEvent,
    CVQSetMinisterLoyaltyEvent,
    CVQSetMinisterSkillEvent,
    CVQSetOptionsEvent,
    CVQSetScenarioEvent,
    CVQSetVictoryEvent,
    CVQShadowMinisterEvent,
    CVQSiegeResultEvent,
    CVQSplitWarEvent,
    CVQStartProjectEvent,
    CVQTaskEvent,
    CVQTeamResearchTypeEvent,
    CVQTeamSkillEvent,
    CVQTickResourceEvent,
    CVQTimeEvent,
    CVQTimerEvent,
    CVQTransferDivisionEvent,
    CVQTransferLeaderEvent,
    CVQTransferTroopsEvent,
    CVQTwoCountryEvent,
    CVQUnitControlEvent,
    CVQUnitDetectedEvent,
    CVQUnitEvent,
    CVQUnitFinishedEvent,
    CVQUnitMergeEvent,
    CVQUnitModifierEvent,
    CVQUnitMoveAddDestEvent,
    CVQUnitMoveDateEvent,
    CVQUnitMoveEvent,
    CVQUnitMovePathEvent,
    CVQUnitServerMoveUpdateEvent,
    CVQUnitSizeLossesEvent,
    CVQUpdateDivisionEvent,
    CVQUpgradeDevelopmentEvent,
    CVQUpgradeDivisionEvent,
    CVQVictoryEvent,
    CVQVpEvent,
    CVQWarEvent,
    CVQWeatherPatternEvent,
    CVQWhitePeaceEvent,
    CVQWinnerEvent,
    CTeamPictureEvent,
};

struct SEventClassInfo {
    EEventClass id;
    const char* name;
    const char* record;      // the payload record the class is built over
    uint16_t dataLength;     // the whole data block, header included; with a count of 0 when variable
    uint16_t bytesPerCount;  // what each counted entry adds to the length; 0 for a fixed length
};

// Where a variable-length record keeps its 16-bit count and its entries.
struct SEventCount {
    uint16_t countOffset;
    uint16_t firstEntry;  // 0 where only the total length is known, not the place of the entries
    // Bytes after the entries that a received block must still hold (a flag read after the list).
    uint16_t bytesAfterEntries = 0;
};

// The identity an event concerns besides its addressee (null for most classes).
enum class ESecondIdentity : uint8_t {
    kNull,
    kCountryAt26,  // {3, the int32 at offset 26}
    kCountryAt38,
    kCountryAt50,
    kUnitServer,  // {2, 3}
};

// One pair of the class table's "types" column.
struct SEventClassType {
    uint16_t type;
    EEventClass eventClass;
};

constexpr int kEventClassCount = 187;

std::span<const SEventClassInfo> EventClassTable();
// The row of a class; nullptr for kNone.
const SEventClassInfo* FindEventClass(EEventClass eventClass);
// Every (type, class) pair the class table lists, grouped by class.
std::span<const SEventClassType> EventClassTypes();
// The count of a variable-length class; nullptr for a fixed-length one.
const SEventCount* EventClassCount(EEventClass eventClass);
ESecondIdentity EventClassSecondIdentity(EEventClass eventClass);
// CVQDivisionEvent carries an identity of its own outside its data block ({0, 0} when sent or rebuilt).
bool EventClassHasOwnIdentity(EEventClass eventClass);
