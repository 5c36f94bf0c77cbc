// The country's receiver: the table from event code to handler, the five codes handled in the
// dispatch itself, the default path through the units to the diplomatic record, and the bodies
// of the handlers that do no more than the dispatch asks.
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"

#include "core/Identity.h"
#include "engine/sound/Song.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "persistence/Game.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"
#include "world/Province.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

using Handler = int (CVQCountry::*)(CVQEvent*);

// Pairs an event code with the member function that answers it. Several codes may share one
// handler, but a code should have one row: with two, the later would replace the earlier when the
// table is built.
struct SHandlerRow {
    uint16_t code;
    Handler handler;
};

// Codes 152/153 (the leader's death with its flag), 189/190 (god mode) and the five codes of the
// dispatch itself are not rows: HandleEvent takes them first.
constexpr SHandlerRow kHandlerRows[] = {
    {_CVQEVT_TIMER_HOUR_, &CVQCountry::OnTimerHour},
    {_CVQEVT_TIMER_DAY_, &CVQCountry::OnTimerDay},
    {_CVQEVT_TIMER_MONTH_, &CVQCountry::OnTimerMonth},
    {_CVQEVT_TIMER_YEAR_, &CVQCountry::OnTimerYear},
    {_CVQEVT_TIMER_TICK_LOOP_, &CVQCountry::OnTimerTickLoop},
    {_CVQEVT_UNITDELETE_, &CVQCountry::OnUnitDelete},
    {_CVQEVT_REDEPLOY_UNIT_, &CVQCountry::OnRedeployUnit},
    {_CVQEVT_RENAME_OBJECT_, &CVQCountry::OnRenameObject},
    {_CVQEVT_DISBAND_UNIT_, &CVQCountry::OnDisbandUnit},
    {_CVQEVT_GAME_STARTED_, &CVQCountry::OnGameStarted},
    {_CVQEVT_TRANSFER_ALL_ARMIES_, &CVQCountry::OnTransferAllArmies},
    {_CVQEVT_TRANSFER_ALL_LEADERS_, &CVQCountry::OnTransferAllLeaders},
    {_CVQEVT_TRANSFER_ONE_LEADER_, &CVQCountry::OnTransferOneLeader},
    {_CVQEVT_EXEC_CHANGE_POLICY_, &CVQCountry::OnExecChangePolicy},
    {_CVQEVT_GAIN_MANPOWER_, &CVQCountry::OnGainManpower},
    {_CVQEVT_CREATE_ARMY_, &CVQCountry::OnCreateArmy},
    {_CVQEVT_CREATE_AIR_, &CVQCountry::OnCreateAir},
    {_CVQEVT_CREATE_ARMY_ON_FLEET_, &CVQCountry::OnCreateArmyOnFleet},
    {_CVQEVT_CREATE_FLEET_, &CVQCountry::OnCreateFleet},
    {_CVQEVT_CREATE_DIVISION_, &CVQCountry::OnCreateDivision},
    {_CVQEVT_ADD_DIVISION_, &CVQCountry::OnAddDivision},
    {_CVQEVT_KILL_DIVISION_, &CVQCountry::OnKillDivision},
    {_CVQEVT_REMOVE_DIVISION_, &CVQCountry::OnRemoveDivision},
    {_CVQEVT_ADD_BRIGADE_, &CVQCountry::OnAddBrigade},
    {_CVQEVT_REMOVE_BRIGADE_, &CVQCountry::OnRemoveBrigade},
    {_CVQEVT_COUNTERATTACK_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_ASSAULT_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_ENCIRCLEMENT_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_AMBUSH_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_DELAY_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_TACTICAL_WITHDRAWAL_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_BREAKTHROUGH_CHANCE_, &CVQCountry::OnCombatEventChance},
    {_CVQEVT_ENABLE_TASK_, &CVQCountry::OnEnableTask},
    {_CVQEVT_PROVCHANGECONTROL_, &CVQCountry::OnProvChangeControl},
    {_CVQEVT_PROVCHANGEOWNER_, &CVQCountry::OnProvChangeOwner},
    {_CVQEVT_PROVGIVEN_, &CVQCountry::OnProvGiven},
    {_CVQEVT_PROVBATTLEWON_, &CVQCountry::OnProvBattleWon},
    {_CVQEVT_PROVBATTLELOST_, &CVQCountry::OnProvBattleLost},
    {_CVQEVT_PROVSIEGEWON_, &CVQCountry::OnProvSiegeWon},
    {_CVQEVT_PROVSIEGELOST_, &CVQCountry::OnProvSiegeLost},
    {_CVQEVT_CREATE_CONVOY_, &CVQCountry::OnCreateConvoy},
    {_CVQEVT_CREATE_TRADE_CONVOY_, &CVQCountry::OnCreateTradeConvoy},
    {_CVQEVT_DIPLOMATIC_EVENT_, &CVQCountry::OnDiplomaticEvent},
    {_CVQEVT_CHANGE_MODIFIER_, &CVQCountry::OnChangeModifier},
    {_CVQEVT_CREATE_LEADER_, &CVQCountry::OnCreateLeader},
    {_CVQEVT_ACTIVATE_LEADER_, &CVQCountry::OnActivateLeader},
    {_CVQEVT_GIVE_LEADER_, &CVQCountry::OnGiveLeader},
    {_CVQEVT_RESOURCE_EXPORT_BLOCK_CHANGE_, &CVQCountry::OnResourceExportBlockChange},
    {_CVQEVT_RESOURCE_IMPORT_BLOCK_CHANGE_, &CVQCountry::OnResourceImportBlockChange},
    {_CVQEVT_INVESTMENT_CHANGE_, &CVQCountry::OnInvestmentChange},
    {_CVQEVT_EXPENSE_CHANGE_, &CVQCountry::OnExpenseChange},
    {_CVQEVT_AUTO_MIN_CHANGE_, &CVQCountry::OnAutoMinChange},
    {_CVQEVT_AUTO_MAX_CHANGE_, &CVQCountry::OnAutoMaxChange},
    {_CVQEVT_EXECUTE_EVENT_, &CVQCountry::OnExecuteEvent},
    {_CVQEVT_CREATE_COUNTRY_, &CVQCountry::OnCreateCountry},
    {_CVQEVT_SET_SEND_DATE_, &CVQCountry::OnSetSendDate},
    {_CVQEVT_SWITCH_ALLEGIANCE_, &CVQCountry::OnSwitchAllegiance},
    {_CVQEVT_CREATE_ALLIANCE_, &CVQCountry::OnCreateAlliance},
    {_CVQEVT_ALLIANCE_ADD_OFFER_, &CVQCountry::OnAllianceAddOffer},
    {_CVQEVT_ALLIANCE_SUB_OFFER_, &CVQCountry::OnAllianceSubOffer},
    {_CVQEVT_SPLIT_WAR_, &CVQCountry::OnSplitWar},
    {_CVQEVT_LEAVE_WAR_, &CVQCountry::OnLeaveWar},
    {_CVQEVT_WE_DECLARE_WAR_, &CVQCountry::OnWeDeclareWar},
    {_CVQEVT_THEY_DECLARE_WAR_, &CVQCountry::OnTheyDeclareWar},
    {_CVQEVT_JOIN_WAR_, &CVQCountry::OnJoinWar},
    {_CVQEVT_OFFER_PEACE_, &CVQCountry::OnOfferPeace},
    {_CVQEVT_EXEC_OFFER_ANNEXATION_, &CVQCountry::OnOfferAnnexation},
    {_CVQEVT_EXEC_SET_ANNEXATION_, &CVQCountry::OnExecSetAnnexation},
    {_CVQEVT_EXEC_DECLINE_ANNEXATION_, &CVQCountry::OnExecDeclineAnnexation},
    {_CVQEVT_EXEC_DESTROY_ALLIANCE_, &CVQCountry::OnExecDestroyAlliance},
    {_CVQEVT_EXEC_JOIN_ALLIANCE_, &CVQCountry::OnExecJoinAlliance},
    {_CVQEVT_EXEC_LEAVE_ALLIANCE_, &CVQCountry::OnExecLeaveAlliance},
    {_CVQEVT_EXEC_INVITE_ALLIANCE_, &CVQCountry::OnExecInviteAlliance},
    {_CVQEVT_EXEC_ASKJOIN_ALLIANCE_, &CVQCountry::OnExecAskJoinAlliance},
    {_CVQEVT_EXEC_BANNED_FROM_ALLIANCE_, &CVQCountry::OnExecBannedFromAlliance},
    {_CVQEVT_EXEC_DECLINE_ALLIANCE_OFFER_, &CVQCountry::OnExecDeclineAllianceOffer},
    {_CVQEVT_EXEC_DECLINE_ALLIANCE_JOIN_, &CVQCountry::OnExecDeclineAllianceJoin},
    {_CVQEVT_EXEC_ACCEPT_PEACE_, &CVQCountry::OnExecAcceptPeace},
    {_CVQEVT_EXEC_DECLINE_PEACE_, &CVQCountry::OnExecDeclinePeace},
    {_CVQEVT_EXEC_CREATE_PEACE_OFFER_, &CVQCountry::OnExecCreatePeaceOffer},
    {_CVQEVT_EXEC_SETUP_WAR_, &CVQCountry::OnExecSetupWar},
    {_CVQEVT_EXEC_GUARANTEE_, &CVQCountry::OnExecGuarantee},
    {_CVQEVT_BREAK_GUARANTEE_, &CVQCountry::OnBreakGuarantee},
    {_CVQEVT_COUNTRY_BROKEN_, &CVQCountry::OnCountryBroken},
    {_CVQEVT_SEND_TO_CONVOYS_, &CVQCountry::OnSendToConvoys},
    {_CVQEVT_ACTIVATE_TEAM_, &CVQCountry::OnActivateTeam},
    {_CVQEVT_EXEC_OFFER_MILITARY_ACCESS_, &CVQCountry::OnOfferMilitaryAccess},
    {_CVQEVT_EXEC_ACCEPT_MILITARY_ACCESS_, &CVQCountry::OnExecAcceptMilitaryAccess},
    {_CVQEVT_EXEC_DECLINE_MILITARY_ACCESS_, &CVQCountry::OnExecDeclineMilitaryAccess},
    {_CVQEVT_EXEC_CANCEL_MILITARY_ACCESS_, &CVQCountry::OnExecCancelMilitaryAccess},
    {_CVQEVT_EXEC_REVOKE_MILITARY_ACCESS_, &CVQCountry::OnExecRevokeMilitaryAccess},
    {_CVQEVT_CHANGE_TAG_, &CVQCountry::OnChangeTag},
    {_CVQEVT_REPLACE_LEADER_, &CVQCountry::OnReplaceLeader},
    {_CVQEVT_CANCEL_CONSTRUCTION_, &CVQCountry::OnCancelConstruction},
    {_CVQEVT_ADD_CORE_, &CVQCountry::OnAddCore},
    {_CVQEVT_REMOVE_CORE_, &CVQCountry::OnRemoveCore},
    {_CVQEVT_EXEC_RELATION_, &CVQCountry::OnExecRelation},
    {_CVQEVT_SHADOW_MINISTER_, &CVQCountry::OnShadowMinister},
    {_CVQEVT_CHANGE_MINISTER_, &CVQCountry::OnChangeMinister},
    {_CVQEVT_CHANGE_IDEA_, &CVQCountry::OnChangeIdea},
    {_CVQEVT_INIT_MINISTER_, &CVQCountry::OnInitMinister},
    {_CVQEVT_ADD_MINISTER_, &CVQCountry::OnAddMinister},
    {_CVQEVT_WHITE_PEACE_, &CVQCountry::OnWhitePeace},
    {_CVQEVT_CHECK_ECO_DATA_, &CVQCountry::OnCheckEcoData},
    {_CVQEVT_START_DEVELOPMENT_, &CVQCountry::OnStartDevelopment},
    {_CVQEVT_DEPLOY_DEVELOPMENT_, &CVQCountry::OnDeployDevelopment},
    {_CVQEVT_CANCEL_DEVELOPMENT_, &CVQCountry::OnCancelDevelopment},
    {_CVQEVT_DEPLOY_TO_CONVOYS_, &CVQCountry::OnDeployToConvoys},
    {_CVQEVT_DEPLOY_TO_POOL_, &CVQCountry::OnDeployToPool},
    {_CVQEVT_PROMOTE_LEADER_, &CVQCountry::OnPromoteLeader},
    {_CVQEVT_CONVOY_CANCEL_, &CVQCountry::OnConvoyCancel},
    {_CVQEVT_GET_TECH_, &CVQCountry::OnGetTech},
    {_CVQEVT_PURGE_, &CVQCountry::OnPurge},
    {_CVQEVT_DISSENT_, &CVQCountry::OnDissent},
    {_CVQEVT_NUKEDISSENT_, &CVQCountry::OnNukeDissent},
    {_CVQEVT_REGIME_FALLS_, &CVQCountry::OnRegimeFalls},
    {_CVQEVT_SET_LEADER_SKILL_, &CVQCountry::OnSetLeaderSkill},
    {_CVQEVT_ADD_LEADER_SKILL_, &CVQCountry::OnAddLeaderSkill},
    {_CVQEVT_ADD_LEADER_TRAIT_, &CVQCountry::OnAddLeaderTrait},
    {_CVQEVT_REMOVE_LEADER_TRAIT_, &CVQCountry::OnRemoveLeaderTrait},
    {_CVQEVT_SET_TEAM_SKILL_, &CVQCountry::OnSetTeamSkill},
    {_CVQEVT_ADD_TEAM_SKILL_, &CVQCountry::OnAddTeamSkill},
    {_CVQEVT_ADD_TEAM_RESEARCH_TYPE_, &CVQCountry::OnAddTeamResearchType},
    {_CVQEVT_REMOVE_TEAM_RESEARCH_TYPE_, &CVQCountry::OnRemoveTeamResearchType},
    {_CVQEVT_SET_MINISTER_SKILL_, &CVQCountry::OnSetMinisterSkill},
    {_CVQEVT_SET_LEADER_LOYALTY_, &CVQCountry::OnSetLeaderLoyalty},
    {_CVQEVT_SET_MINISTER_LOYALTY_, &CVQCountry::OnSetMinisterLoyalty},
    {_CVQEVT_CIVIL_WAR_, &CVQCountry::OnCivilWar},
    {_CVQEVT_CIVIL_WAR_SPLIT_, &CVQCountry::OnCivilWarSplit},
    {_CVQEVT_TRANSFER_DIVISION_, &CVQCountry::OnTransferDivision},
    {_CVQEVT_HOLD_ELECTION_, &CVQCountry::OnHoldElection},
    {_CVQEVT_STEAL_TECH_, &CVQCountry::OnStealTech},
    {_CVQEVT_GAIN_TECH_, &CVQCountry::OnGainTech},
    {_CVQEVT_RESEARCH_SABOTAGED_, &CVQCountry::OnResearchSabotaged},
    {_CVQEVT_DETECT_UNITS_, &CVQCountry::OnDetectUnits},
    {_CVQEVT_REVEAL_LEADER_LOYALTY_, &CVQCountry::OnRevealLeaderLoyalty},
    {_CVQEVT_REVEAL_MINISTER_LOYALTY_, &CVQCountry::OnRevealMinisterLoyalty},
    {_CVQEVT_ADD_BUILDING_, &CVQCountry::OnAddBuilding},
    {_CVQEVT_SUPPLIES_, &CVQCountry::OnGainResource},
    {_CVQEVT_OIL_, &CVQCountry::OnGainResource},
    {_CVQEVT_ENERGY_, &CVQCountry::OnGainResource},
    {_CVQEVT_METAL_, &CVQCountry::OnGainResource},
    {_CVQEVT_RARE_MATERIALS_, &CVQCountry::OnGainResource},
    {_CVQEVT_CONVOYPOOL_, &CVQCountry::OnConvoyPool},
    {_CVQEVT_PROVINCE_KEYPOINTS_, &CVQCountry::OnProvinceKeyPoints},
    {_CVQEVT_MONEY_, &CVQCountry::OnGainResource},
    {_CVQEVT_PEACE_, &CVQCountry::OnPeace},
    {_CVQEVT_ACCESS_, &CVQCountry::OnAccess},
    {_CVQEVT_KILL_MINISTER_, &CVQCountry::OnKillMinister},
    {_CVQEVT_HQ_SUPPLY_EFF_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_HQ_COMBAT_EVENT_CHANCE_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_UPDATE_DIVISION_VALUE_, &CVQCountry::OnUpdateDivisionValue},
    {_CVQEVT_UPDATE_EXTRA_VALUE_, &CVQCountry::OnUpdateExtraValue},
    {_CVQEVT_NEW_UNIT_MODEL_, &CVQCountry::OnNewUnitModel},
    {_CVQEVT_ACTIVATE_UNIT_TYPE_, &CVQCountry::OnActivateUnitType},
    {_CVQEVT_ALLOW_DIG_IN_, &CVQCountry::OnAllowDigIn},
    {_CVQEVT_NUCLEAR_CARRIER_, &CVQCountry::OnNuclearCarrier},
    {_CVQEVT_MISSILE_CARRIER_, &CVQCountry::OnMissileCarrier},
    {_CVQEVT_MINISUB_BONUS_, &CVQCountry::OnMiniSubBonus},
    {_CVQEVT_SURPRISE_, &CVQCountry::OnSurprise},
    {_CVQEVT_INTELLIGENCE_, &CVQCountry::OnIntelligence},
    {_CVQEVT_ARMY_DETECTION_, &CVQCountry::OnArmyDetection},
    {_CVQEVT_AA_BATTERIES_, &CVQCountry::OnAaBatteries},
    {_CVQEVT_INDUSTRIAL_MULTIPLIER_, &CVQCountry::OnIndustrialMultiplier},
    {_CVQEVT_INDUSTRIAL_MODIFIER_, &CVQCountry::OnIndustrialModifier},
    {_CVQEVT_CARRIER_LEVEL_, &CVQCountry::OnCarrierLevel},
    {_CVQEVT_DEACTIVATE_TECH_, &CVQCountry::OnDeactivateTech},
    {404, &CVQCountry::OnDeDeactivateTech},
    {_CVQEVT_REMOVE_TECH_, &CVQCountry::OnRemoveTech},
    {_CVQEVT_MERGE_TRADE_, &CVQCountry::OnMergeTrade},
    {_CVQEVT_REFUSE_EXP_FORCES_, &CVQCountry::OnRefuseExpeditionaryForces},
    {_CVQEVT_SET_IMPORT_WEIGHTS_, &CVQCountry::OnSetImportWeights},
    {_CVQEVT_RESET_CAPITAL_, &CVQCountry::OnResetCapital},
    {_CVQEVT_EFFICIENCY_MODIFIER_, &CVQCountry::OnEfficiencyModifier},
    {_CVQEVT_PRIO_DEVELOPMENT_, &CVQCountry::OnPrioDevelopment},
    {_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, &CVQCountry::OnChangeDevelopmentCloseWhenDone},
    {_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, &CVQCountry::OnChangeDevelopmentLength},
    {_CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, &CVQCountry::OnChangeDevelopmentSpeedstep},
    {_CVQEVT_PRIO_PROJECT_, &CVQCountry::OnPrioProject},
    {_CVQEVT_START_PROJECT_, &CVQCountry::OnStartProject},
    {_CVQEVT_CANCEL_PROJECT_, &CVQCountry::OnCancelProject},
    {_CVQEVT_UNIT_MODIFIER_, &CVQCountry::OnUnitModifier},
    {_CVQEVT_DOUBLE_NUKE_PROD_, &CVQCountry::OnDoubleNukeProd},
    {_CVQEVT_PORT_TAKEOVER_, &CVQCountry::OnPortTakeover},
    {_CVQEVT_PAST_ELECTION_, &CVQCountry::OnPastElection},
    {_CVQEVT_END_PUPPET_, &CVQCountry::OnEndPuppet},
    {_CVQEVT_END_MASTERY_, &CVQCountry::OnEndMastery},
    {_CVQEVT_TICK_PROGRESS_, &CVQCountry::OnTickProgress},
    {_CVQEVT_EXTRA_TC_, &CVQCountry::OnExtraTc},
    {_CVQEVT_TC_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_TC_OCCUPIED_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_ATTRITION_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_TRICKLEBACK_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_MAX_AMPHIB_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_SUPPLY_DIST_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_REPAIR_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_RESEARCH_MOD_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_RADAR_EFF_, &CVQCountry::OnCountryModifier},
    {_CVQEVT_TASK_EFFICIENCY_, &CVQCountry::OnTaskEfficiency},
    {_CVQEVT_MAX_POSITIONING_, &CVQCountry::OnMaxPositioning},
    {_CVQEVT_MIN_POSITIONING_, &CVQCountry::OnMinPositioning},
    {_CVQEVT_SCRAP_BRIGADE_MODEL_, &CVQCountry::OnScrapBrigadeModel},
    {_CVQEVT_SCRAP_DIVISION_MODEL_, &CVQCountry::OnScrapDivisionModel},
    {_CVQEVT_ALLOW_BUILDING_, &CVQCountry::OnAllowBuilding},
    {442, &CVQCountry::OnEvent442},
    {443, &CVQCountry::OnEvent443},
    {444, &CVQCountry::OnEvent444},
    {445, &CVQCountry::OnCountryModifier},
    {_CVQEVT_MANPOWER_MOD_, &CVQCountry::OnManpowerMod},
    {_CVQEVT_BUILDING_PROD_MOD_, &CVQCountry::OnBuildingProdMod},
    {_CVQEVT_BUILDING_EFF_MOD_, &CVQCountry::OnBuildingEffMod},
    {_CVQEVT_CONVOY_PROD_MOD_, &CVQCountry::OnConvoyProdMod},
    {_CVQEVT_ACTIVATE_TECH_, &CVQCountry::OnActivateTech},
    {_CVQEVT_GAS_ATTACK_, &CVQCountry::OnGasAttack},
    {_CVQEVT_GAS_PROTECTION_, &CVQCountry::OnGasProtection},
    {_CVQEVT_ADD_PROV_RESOURCE_, &CVQCountry::OnAddProvResource},
    {_CVQEVT_STAND_UNIT_, &CVQCountry::OnStandUnit},
    {_CVQEVT_SCORCH_UNIT_, &CVQCountry::OnScorchUnit},
    {_CVQEVT_PRIO_UNIT_, &CVQCountry::OnPrioUnit},
    {_CVQEVT_PRIO_PROVINCE_, &CVQCountry::OnPrioProvince},
    {_CVQEVT_CAN_REINFORCE_UNIT_, &CVQCountry::OnCanReinforceUnit},
    {_CVQEVT_CAN_UPGRADE_UNIT_, &CVQCountry::OnCanUpgradeUnit},
    {_CVQEVT_CAN_UPGRADE_UNIT_TYPE_, &CVQCountry::OnCanUpgradeUnitType},
    {_CVQEVT_CAN_UPGRADE_BRIGADE_TYPE_, &CVQCountry::OnCanUpgradeBrigadeType},
    {_CVQEVT_BELLIGERENCE_, &CVQCountry::OnBelligerence},
    {_CVQEVT_START_OFFENSIVE_, &CVQCountry::OnStartOffensive},
    {_CVQEVT_MAX_REACTOR_SIZE_, &CVQCountry::OnMaxReactorSize},
    {_CVQEVT_NUKE_DAMAGE_, &CVQCountry::OnNukeDamage},
    {_CVQEVT_ABOMB_ALLOWED_, &CVQCountry::OnABombAllowed},
    {_CVQEVT_SLEEP_TEAM_, &CVQCountry::OnSleepTeam},
    {_CVQEVT_WAKE_TEAM_, &CVQCountry::OnWakeTeam},
    {_CVQEVT_GIVE_TEAM_, &CVQCountry::OnGiveTeam},
    {478, &CVQCountry::OnChangeSpyPriority},
    {479, &CVQCountry::OnChangeSpyMission},
    {480, &CVQCountry::OnSpyGatherIntelligence},
    {481, &CVQCountry::OnSpySmearCampaign},
    {482, &CVQCountry::OnSpySabotageIndustry},
    {483, &CVQCountry::OnSpyFoundPartisans},
    {484, &CVQCountry::OnSpyMassMedia},
    {485, &CVQCountry::OnSpyCounterEspionage},
    {486, &CVQCountry::OnSpyStealTech},
    {488, &CVQCountry::OnSpyNuclearSabotage},
    {489, &CVQCountry::OnSpyChangeMode},
    {490, &CVQCountry::OnSpyReport},
    {491, &CVQCountry::OnSpyCoup},
    {492, &CVQCountry::OnSpyAssassinateMinister},
    {493, &CVQCountry::OnSpyCost493},
    {495, &CVQCountry::OnUpgradeDevelopment},
};

// The lowest code with a place in the table, which sits at index 0. A row with a smaller code
// would give an index outside the array and stop the build, because the table is computed at
// compile time.
constexpr int kFirstHandledCode = 24;
// The highest code with a place in the table. A row for a higher code needs this constant raised
// as well; until then the compile-time build of the table fails instead of writing past its end.
constexpr int kLastHandledCode = _CVQEVT_RESET_CAPITAL_;
// Both ends count, hence the added one. Code 24 takes index 0 and code 495 takes index 471.
constexpr size_t kTableSize = kLastHandledCode - kFirstHandledCode + 1;

// Turns the list of rows into an array indexed by code, so that finding a handler costs one range
// check and one read, however many rows there are. The order of the rows does not matter.
constexpr std::array<Handler, kTableSize> BuildHandlerTable() {
    // The braces set every entry to null first. Codes between the two limits that have no row stay
    // null, and HandleEvent sends those down the default path.
    std::array<Handler, kTableSize> table{};
    for (const SHandlerRow& row : kHandlerRows) table[row.code - kFirstHandledCode] = row.handler;
    return table;
}

// Being constexpr, the table is ready before any code runs, so an event can be dispatched at any
// time without a setup call.
constexpr std::array<Handler, kTableSize> kHandlers = BuildHandlerTable();

// The off-map production selectors -4 .. 5 index the country's ten values from 0.
constexpr int kFirstOffMapSelector = -4;
// Together with the first selector this spans ten values, one for each entry of the country's
// off-map production. Widening the range means enlarging that array too.
constexpr int kLastOffMapSelector = 5;

// The song list file name of code 65: 255 characters and the terminator at most.
constexpr size_t kMaxSongListName = 255;

// A file name with no folder part: the list must lie in the music folder itself.
bool IsPlainFileName(const std::string& name) {
    // Rejects any separator of a path or drive, and the two names that stand for folders.
    // "battle.txt" passes; "music/battle.txt", "c:battle.txt" and ".." do not. An empty name is
    // refused as well.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

// Null has one meaning for the caller, whether the code lies outside the table or in a gap inside
// it: there is no handler here. The range test must come before the subtraction, because a code
// below 24 would turn into a huge index once cast to size_t.
Handler CountryHandlerOf(int code) {
    if (code < kFirstHandledCode || code > kLastHandledCode) return nullptr;
    return kHandlers[static_cast<size_t>(code - kFirstHandledCode)];
}

// A send-date record's date, stored toward its target.
int StoreDateToward(CGameDate (&dates)[kCountryCount], const CVQEvent& event) {
    // The array is taken by reference with its length in the type, so only an array with exactly
    // one date for each country id can be passed.
    const CVQSetAllowedToSendDateEventData record = DecodeEvent<CVQSetAllowedToSendDateEventData>(event);
    // The target arrives from the network: only a country id names a slot.
    if (record.target >= 0 && record.target < kCountryCount) dates[record.target] = CGameDate::FromStamp(record.date);
    // The event counts as consumed even when its target names no slot and nothing was stored.
    return kEventConsumed;
}

}  // namespace

// Entry point for the events sent to this country. Codes fall into three groups: some are finished
// in the switch, some are acted on here and then also passed to the units and the diplomatic
// record, and the rest go to the table or, without a row there, down the default path. The
// returned value tells the caller whether the event was consumed.
int CVQCountry::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const int code = event->GetType();
    switch (code) {
        case _CVQEVT_KILL_LEADER_:
            return OnKillLeader(event, 0);
        case 153:
            return OnKillLeader(event, 1);
        // Both god mode codes end in one function. It answers that the event was not handled, yet
        // the event is not forwarded to the units either.
        case _CVQEVT_ENABLE_GODMODE_:
            return OnSetGodMode(true);
        case _CVQEVT_DISABLE_GODMODE_:
            return OnSetGodMode(false);
        // The country does its own part first and then lets the event travel on. Since others may
        // still want it, the answer is "not handled", whatever the units or the diplomatic record
        // made of it.
        case _CVQEVT_CHANGE_SONGS_:
            ChangeSongsFromEvent(*event);
            ForwardUnhandledEvent(event);
            return kEventNotHandled;
        case _CVQEVT_CHANGE_OFFMAP_PRODUCTION_:
            AddOffMapProduction(*event);
            ForwardUnhandledEvent(event);
            return kEventNotHandled;
        // Unlike the song and off-map codes, this one stops here: it is neither forwarded nor
        // reported as open. The same goes for the team picture below.
        case _CVQEVT_ADD_VP_:
            AddVictoryPointsFromEvent(*event);
            return kEventConsumed;
        case CVQEVT_CHANGE_TEAM_PICTURE:
            ChangeTeamPictureFromEvent(*event);
            return kEventConsumed;
        // This code has no row in the table, where 486 is followed by 488. Adding one would have
        // no effect, since the switch takes the code first. The handler's own answer is dropped,
        // and the event goes on to the units.
        case 487:
            OnSpyDisruptTechTeam(event);
            ForwardUnhandledEvent(event);
            return kEventNotHandled;
        default:
            break;
    }
    // Reached by all codes the switch did not return for. A null handler means the country itself
    // has nothing to do with the event.
    const Handler handler = CountryHandlerOf(code);
    if (!handler) {
        ForwardUnhandledEvent(event);
        return kEventNotHandled;
    }
    // The handler's answer goes straight back to the caller. An event with a row therefore does
    // not reach the units or the diplomatic record from here; a handler that wants that has to
    // forward it itself.
    return (this->*handler)(event);
}

// The path for events the country does not finish on its own: first the units in list order, then
// the diplomatic record. Nothing is returned, so the callers in HandleEvent answer "not handled"
// themselves.
void CVQCountry::ForwardUnhandledEvent(CVQEvent* event) {
    if (!event) return;
    switch (event->GetType()) {
        // These codes have rows in the table, so HandleEvent does not bring them here directly.
        // When they do arrive, they skip the units and go to the diplomatic record alone.
        case _CVQEVT_TIMER_MONTH_:
        case _CVQEVT_TIMER_YEAR_:
        case _CVQEVT_GAME_STARTED_:
            HandDiplomaticRecord(event);
            return;
        // Dropped altogether: neither the units nor the diplomatic record see it.
        case _CVQEVT_REFRESHWINDOWS_:
            return;
        default:
            break;
    }
    // A unit may leave the list while it handles the event: the locked list only marks it, so
    // the walk never reaches it again and never follows a freed node.
    const bool wasLocked = m_units.IsLocked();
    m_units.Lock();
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        // A node marked as removed stays in the chain while the list is locked, so it has to be
        // passed over here and not handed the event.
        if (node->removed || !node->value) continue;
        // The first unit that gives any answer other than "not handled" ends the walk, and units
        // further down the list do not see the event.
        if (node->value->HandleEvent(event) != kEventNotHandled) break;
    }
    // Unlocks only if this call did the locking. Releasing an outer walk's lock would let nodes be
    // dropped while that walk still stands on one.
    if (!wasLocked) m_units.Unlock();
    // Happens even if a unit has taken the event, and its answer is ignored.
    HandDiplomaticRecord(event);
}

// Without an event or a diplomatic record the answer is "not handled", so callers need not check
// for either.
int CVQCountry::HandDiplomaticRecord(CVQEvent* event) {
    return event && m_diplomacy ? m_diplomacy->HandleEvent(event) : kEventNotHandled;
}

// ---- The codes handled in the dispatch itself ------------------------------------------------------

void CVQCountry::ChangeSongsFromEvent(const CVQEvent& event) {
    // The index is checked before it is used on the flag table. A country that is not flagged as
    // human-played leaves the songs alone, so the event has no effect there.
    if (GetIndex() < 0 || GetIndex() >= kCountryCount || g_humanPlayerFlags[GetIndex()] != 1) return;
    // Reads one character more than is allowed, so a name that is too long shows itself instead of
    // being cut to a different valid name. A name of 300 characters arrives as 256 and is turned
    // down in the next line.
    const std::string name = FieldText(event, Rec::kRenameText, kMaxSongListName + 1);
    // Both tests come before the name is used at all. A refused name leaves the present songs
    // playing, with no message.
    if (name.size() > kMaxSongListName || !IsPlainFileName(name)) return;
    ChangeScenarioSongs(name);
}

void CVQCountry::AddOffMapProduction(const CVQEvent& event) {
    // The selector and the amount sit at fixed byte offsets in the event. An event that changes
    // its layout has to change these numbers with it.
    const int selector = FieldI32(event, 26);
    const float amount = FieldF32(event, 34);
    // The finite test matters because the amount is added to a running total: a single NaN would
    // turn that total into NaN for good, and no later event could bring it back.
    if (selector < kFirstOffMapSelector || selector > kLastOffMapSelector || !std::isfinite(amount)) return;
    // Subtracting the first selector moves the range to start at 0: -4 becomes 0, 2 becomes 6 and
    // 5 becomes 9. The amount is added to what is there, so a negative one lowers the production.
    offMapProduction[selector - kFirstOffMapSelector] += amount;
}

void CVQCountry::AddVictoryPointsFromEvent(const CVQEvent& event) {
    const float amount = FieldF32(event, 26);
    // As with the off-map production, a NaN or infinite amount is ignored before it can enter a
    // sum. HandleEvent reports the event as consumed all the same.
    if (!std::isfinite(amount)) return;
    vp.Add(FieldI32(event, 30), amount);
}

void CVQCountry::ChangeTeamPictureFromEvent(const CVQEvent& event) {
    // The id comes from the event and may belong to nothing, or to an object of another kind. The
    // cast gives null in both cases, and the event then changes nothing.
    auto* team = dynamic_cast<CTechnologyTeam*>(LookupDynamicObject(FieldID(event, 26)));
    if (!team) return;
    // A name of 64 characters or more would not fit the team's picture field.
    constexpr size_t kPictureField = 64;
    // Reads up to 65 characters, one more than the field holds, so an overlong name is seen as
    // such. The longest name accepted has 63 characters, which leaves room for the terminator.
    const std::string name = FieldText(event, 34, kPictureField + 1);
    if (name.size() >= kPictureField) return;
    team->SetPicture(name.c_str());
    // Set after the picture is in place and only when one was accepted; a refused name leaves the
    // mark as it was.
    team->m_changed = true;
}

// ---- Handlers whose base body is the dispatch's ------------------------------------------------------

int CVQCountry::OnOfferMilitaryAccess(CVQEvent*) { return kEventConsumed; }
// These handlers have nothing to do, but their rows in the table still matter. Without them the
// codes would take the default path and reach the units and the diplomatic record; answering
// "consumed" ends them here.
int CVQCountry::OnProvSiegeWon(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnProvBattleLost(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnProvSiegeLost(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnCheckEcoData(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnDetectUnits(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnSetMinisterSkill(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnRevealLeaderLoyalty(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnRevealMinisterLoyalty(CVQEvent*) { return kEventConsumed; }
int CVQCountry::OnHoldElection(CVQEvent*) { return kEventConsumed; }
// The one empty handler here that answers "not handled". As it has a row, the event is still not
// forwarded from the dispatch; only the caller learns that it remains open.
int CVQCountry::OnExecuteEvent(CVQEvent*) { return kEventNotHandled; }

// Shared by the enabling and the disabling code. Setting the flag to the value it already has does
// no harm, so repeated events need no check.
int CVQCountry::OnSetGodMode(bool enable) {
    godMode = enable;
    return kEventNotHandled;
}

// The peers learn of a leader the host made only through this event, so they make it here.
int CVQCountry::OnCreateLeader(CVQEvent* event) {
    // The id was given out by the host and comes with the event. It is looked up first because the
    // host receives this event too and must not end up with a second leader under the same id.
    const CVQID id = FieldID(*event, Rec::kLeaderID);
    if (LookupIdentity(id)) return kEventConsumed;  // the host made it already
    auto* leader = new CVQLeader();
    // The leader takes the id from the event and not a fresh one, so later events that name him
    // find the same leader on each machine.
    leader->SetID(id);
    leader->m_rank = FieldI32(*event, Rec::kLeaderRank);
    leader->m_kind = FieldI32(*event, Rec::kLeaderKind);
    // The read is limited to the length of the name field in the event, so a longer text does not
    // run on into what follows it.
    leader->m_name = FieldText(*event, Rec::kLeaderName, Rec::kLeaderNameField);
    // The country is stored twice, as an id and as a pointer. Code that moves a leader to another
    // country has to change both, as OnSwitchAllegiance does.
    leader->m_countryId = GetIndex();
    leader->m_country = this;
    leader->m_changed = true;
    // Entered in the global list last, once all his fields are filled in. This function does not
    // put him in the country's own leader lists.
    g_leaders.emplace_back(leader);
    return kEventConsumed;
}

// The dates are kept by target country in this country's own array, so a date set toward one
// country leaves those toward the others unchanged.
int CVQCountry::OnSetSendDate(CVQEvent* event) { return StoreDateToward(diplomaticdates, *event); }

