// The country's receiver: every code from 23 to the last reaches its handler with its argument and
// answers what the handler answers; the inline codes; the default path through the units (in
// order, stopping at the first that takes the event, never revisiting one that left) to the
// diplomatic record.
#include "country/Country.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Identity.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "rules/TechnologyTeam.h"

namespace {

// The slot in g_countries where the fixtures place their own country, and the owner given to the
// test units. Both uses must agree, because a unit that leaves finds its country through this
// number.
constexpr int kDispatchCountry = 17;
// What every recorded handler answers: neither 0 nor 3, so the dispatch's answer shows it came
// from the handler.
constexpr int kHandlerAnswer = 7;

// One log shared by the recording country and the answering units, so their entries stand in the
// order of the calls. It is built on first use and lives until the program ends, which means that
// entries of one test stay for the next unless somebody clears them.
std::vector<std::string>& CountryDispatchLog() {
    static std::vector<std::string> log;
    return log;
}

// A country whose every handler writes its name (and argument) and answers kHandlerAnswer; the
// diplomatic record writes "record".
class CHandlerRecordingCountry : public CVQCountry {
public:
    // HandleEvent and the walk through the units are not overridden, so the tests run the real
    // dispatch and only what it calls is replaced. The identity carries the same number as the
    // g_countries slot, and Send addresses its events to it.
    CHandlerRecordingCountry() { SetID(CVQID(kIdTypeCountry, kDispatchCountry)); }
    // Writing and answering sit in one place, so a handler's override cannot log its name and then
    // answer something else. A test that finds the name in the log can therefore also demand
    // kHandlerAnswer from the dispatch.
    int Note(const std::string& what) {
        CountryDispatchLog().push_back(what);
        return kHandlerAnswer;
    }
    // The record stands at the end of the default path and answers kEventNotHandled instead of
    // kHandlerAnswer. A test can thus tell by the answer alone whether an event ended in a handler
    // or ran through to the record.
    int HandDiplomaticRecord(CVQEvent*) override {
        CountryDispatchLog().push_back("record");
        return kEventNotHandled;
    }
    // The overrides from here on ignore the event and log their own name. The text must match the
    // name in the dispatch table letter for letter, since the test compares the strings. A new
    // handler of the base class needs its override here as well, or the real body would run and
    // nothing would be logged for its code.
    int OnTickProgress(CVQEvent*) override { return Note("OnTickProgress"); }
    // The flag becomes a number in the text, so true gives OnSetGodMode:1 and false gives
    // OnSetGodMode:0. Two codes share this handler, 189 to enable and 190 to disable, and the
    // suffix is what shows a swap between them.
    int OnSetGodMode(bool enable) override { return Note("OnSetGodMode:" + std::to_string(enable)); }
    int OnCountryBroken(CVQEvent*) override { return Note("OnCountryBroken"); }
    int OnScorchUnit(CVQEvent*) override { return Note("OnScorchUnit"); }
    int OnStandUnit(CVQEvent*) override { return Note("OnStandUnit"); }
    int OnPrioUnit(CVQEvent*) override { return Note("OnPrioUnit"); }
    int OnPrioProvince(CVQEvent*) override { return Note("OnPrioProvince"); }
    int OnCanReinforceUnit(CVQEvent*) override { return Note("OnCanReinforceUnit"); }
    int OnCanUpgradeUnit(CVQEvent*) override { return Note("OnCanUpgradeUnit"); }
    int OnCanUpgradeUnitType(CVQEvent*) override { return Note("OnCanUpgradeUnitType"); }
    int OnCanUpgradeBrigadeType(CVQEvent*) override { return Note("OnCanUpgradeBrigadeType"); }
    int OnStartDevelopment(CVQEvent*) override { return Note("OnStartDevelopment"); }
    int OnDeployDevelopment(CVQEvent*) override { return Note("OnDeployDevelopment"); }
    int OnDeployToPool(CVQEvent*) override { return Note("OnDeployToPool"); }
    // Sending and deploying to convoys are separate codes with similar names: 247 comes here, 333
    // goes to OnDeployToConvoys, and its neighbour 334 to OnDeployToPool.
    int OnSendToConvoys(CVQEvent*) override { return Note("OnSendToConvoys"); }
    int OnConvoyCancel(CVQEvent*) override { return Note("OnConvoyCancel"); }
    int OnDeployToConvoys(CVQEvent*) override { return Note("OnDeployToConvoys"); }
    int OnRedeployUnit(CVQEvent*) override { return Note("OnRedeployUnit"); }
    // Not to be confused with OnGainTech: code 342 comes here and code 365 goes there.
    int OnGetTech(CVQEvent*) override { return Note("OnGetTech"); }
    int OnBreakGuarantee(CVQEvent*) override { return Note("OnBreakGuarantee"); }
    int OnDiplomaticEvent(CVQEvent*) override { return Note("OnDiplomaticEvent"); }
    int OnChangeTag(CVQEvent*) override { return Note("OnChangeTag"); }
    int OnEndPuppet(CVQEvent*) override { return Note("OnEndPuppet"); }
    int OnEndMastery(CVQEvent*) override { return Note("OnEndMastery"); }
    int OnExecuteEvent(CVQEvent*) override { return Note("OnExecuteEvent"); }
    int OnGameStarted(CVQEvent*) override { return Note("OnGameStarted"); }
    int OnExecChangePolicy(CVQEvent*) override { return Note("OnExecChangePolicy"); }
    int OnCreateConvoy(CVQEvent*) override { return Note("OnCreateConvoy"); }
    int OnCreateTradeConvoy(CVQEvent*) override { return Note("OnCreateTradeConvoy"); }
    int OnInitMinister(CVQEvent*) override { return Note("OnInitMinister"); }
    int OnChangeMinister(CVQEvent*) override { return Note("OnChangeMinister"); }
    int OnChangeIdea(CVQEvent*) override { return Note("OnChangeIdea"); }
    int OnAddMinister(CVQEvent*) override { return Note("OnAddMinister"); }
    int OnShadowMinister(CVQEvent*) override { return Note("OnShadowMinister"); }
    int OnOfferMilitaryAccess(CVQEvent*) override { return Note("OnOfferMilitaryAccess"); }
    int OnExecAcceptMilitaryAccess(CVQEvent*) override { return Note("OnExecAcceptMilitaryAccess"); }
    int OnExecDeclineMilitaryAccess(CVQEvent*) override { return Note("OnExecDeclineMilitaryAccess"); }
    int OnExecCancelMilitaryAccess(CVQEvent*) override { return Note("OnExecCancelMilitaryAccess"); }
    int OnExecRevokeMilitaryAccess(CVQEvent*) override { return Note("OnExecRevokeMilitaryAccess"); }
    int OnExecGuarantee(CVQEvent*) override { return Note("OnExecGuarantee"); }
    int OnOfferAnnexation(CVQEvent*) override { return Note("OnOfferAnnexation"); }
    int OnExecSetAnnexation(CVQEvent*) override { return Note("OnExecSetAnnexation"); }
    int OnExecDeclineAnnexation(CVQEvent*) override { return Note("OnExecDeclineAnnexation"); }
    int OnOfferPeace(CVQEvent*) override { return Note("OnOfferPeace"); }
    int OnExecAcceptPeace(CVQEvent*) override { return Note("OnExecAcceptPeace"); }
    int OnExecDeclinePeace(CVQEvent*) override { return Note("OnExecDeclinePeace"); }
    int OnExecCreatePeaceOffer(CVQEvent*) override { return Note("OnExecCreatePeaceOffer"); }
    int OnExecDestroyAlliance(CVQEvent*) override { return Note("OnExecDestroyAlliance"); }
    int OnExecJoinAlliance(CVQEvent*) override { return Note("OnExecJoinAlliance"); }
    int OnExecLeaveAlliance(CVQEvent*) override { return Note("OnExecLeaveAlliance"); }
    int OnExecInviteAlliance(CVQEvent*) override { return Note("OnExecInviteAlliance"); }
    int OnExecAskJoinAlliance(CVQEvent*) override { return Note("OnExecAskJoinAlliance"); }
    // Two refusals lie close together: 236 declines an offer and comes here, 237 declines a join
    // and goes to OnExecDeclineAllianceJoin. Code 235, just before them, is the ban.
    int OnExecDeclineAllianceOffer(CVQEvent*) override { return Note("OnExecDeclineAllianceOffer"); }
    int OnExecBannedFromAlliance(CVQEvent*) override { return Note("OnExecBannedFromAlliance"); }
    int OnExecDeclineAllianceJoin(CVQEvent*) override { return Note("OnExecDeclineAllianceJoin"); }
    int OnAllianceAddOffer(CVQEvent*) override { return Note("OnAllianceAddOffer"); }
    int OnAllianceSubOffer(CVQEvent*) override { return Note("OnAllianceSubOffer"); }
    int OnCreateAlliance(CVQEvent*) override { return Note("OnCreateAlliance"); }
    int OnExecSetupWar(CVQEvent*) override { return Note("OnExecSetupWar"); }
    int OnWeDeclareWar(CVQEvent*) override { return Note("OnWeDeclareWar"); }
    int OnTheyDeclareWar(CVQEvent*) override { return Note("OnTheyDeclareWar"); }
    int OnJoinWar(CVQEvent*) override { return Note("OnJoinWar"); }
    int OnSplitWar(CVQEvent*) override { return Note("OnSplitWar"); }
    int OnLeaveWar(CVQEvent*) override { return Note("OnLeaveWar"); }
    int OnWhitePeace(CVQEvent*) override { return Note("OnWhitePeace"); }
    int OnUpgradeDevelopment(CVQEvent*) override { return Note("OnUpgradeDevelopment"); }
    int OnProvChangeControl(CVQEvent*) override { return Note("OnProvChangeControl"); }
    int OnProvChangeOwner(CVQEvent*) override { return Note("OnProvChangeOwner"); }
    int OnProvGiven(CVQEvent*) override { return Note("OnProvGiven"); }
    int OnProvBattleWon(CVQEvent*) override { return Note("OnProvBattleWon"); }
    int OnProvSiegeWon(CVQEvent*) override { return Note("OnProvSiegeWon"); }
    int OnProvBattleLost(CVQEvent*) override { return Note("OnProvBattleLost"); }
    int OnProvSiegeLost(CVQEvent*) override { return Note("OnProvSiegeLost"); }
    int OnInvestmentChange(CVQEvent*) override { return Note("OnInvestmentChange"); }
    int OnExpenseChange(CVQEvent*) override { return Note("OnExpenseChange"); }
    int OnAutoMinChange(CVQEvent*) override { return Note("OnAutoMinChange"); }
    int OnAutoMaxChange(CVQEvent*) override { return Note("OnAutoMaxChange"); }
    // The codes run the other way round from these two lines: 164 is the export block and 166 the
    // import block. Since both overrides look alike, the logged name is what would show the two
    // being exchanged.
    int OnResourceImportBlockChange(CVQEvent*) override { return Note("OnResourceImportBlockChange"); }
    int OnResourceExportBlockChange(CVQEvent*) override { return Note("OnResourceExportBlockChange"); }
    int OnPromoteLeader(CVQEvent*) override { return Note("OnPromoteLeader"); }
    int OnUnitDelete(CVQEvent*) override { return Note("OnUnitDelete"); }
    int OnDisbandUnit(CVQEvent*) override { return Note("OnDisbandUnit"); }
    // Codes 152 and 153 both end here and differ in the flag alone, which the dispatch supplies:
    // 152 passes 0 and 153 passes 1. Logging the flag keeps the two apart in the table, as
    // OnKillLeader:0 and OnKillLeader:1.
    int OnKillLeader(CVQEvent*, int flag) override { return Note("OnKillLeader:" + std::to_string(flag)); }
    int OnGiveLeader(CVQEvent*) override { return Note("OnGiveLeader"); }
    int OnKillMinister(CVQEvent*) override { return Note("OnKillMinister"); }
    int OnSleepTeam(CVQEvent*) override { return Note("OnSleepTeam"); }
    int OnWakeTeam(CVQEvent*) override { return Note("OnWakeTeam"); }
    int OnGiveTeam(CVQEvent*) override { return Note("OnGiveTeam"); }
    int OnRenameObject(CVQEvent*) override { return Note("OnRenameObject"); }
    int OnChangeModifier(CVQEvent*) override { return Note("OnChangeModifier"); }
    int OnActivateLeader(CVQEvent*) override { return Note("OnActivateLeader"); }
    int OnTransferAllArmies(CVQEvent*) override { return Note("OnTransferAllArmies"); }
    int OnTransferAllLeaders(CVQEvent*) override { return Note("OnTransferAllLeaders"); }
    int OnTransferOneLeader(CVQEvent*) override { return Note("OnTransferOneLeader"); }
    int OnTimerTickLoop(CVQEvent*) override { return Note("OnTimerTickLoop"); }
    int OnTimerYear(CVQEvent*) override { return Note("OnTimerYear"); }
    int OnTimerMonth(CVQEvent*) override { return Note("OnTimerMonth"); }
    int OnTimerDay(CVQEvent*) override { return Note("OnTimerDay"); }
    int OnTimerHour(CVQEvent*) override { return Note("OnTimerHour"); }
    int OnCreateLeader(CVQEvent*) override { return Note("OnCreateLeader"); }
    int OnReplaceLeader(CVQEvent*) override { return Note("OnReplaceLeader"); }
    int OnActivateTeam(CVQEvent*) override { return Note("OnActivateTeam"); }
    int OnCreateArmy(CVQEvent*) override { return Note("OnCreateArmy"); }
    int OnCreateAir(CVQEvent*) override { return Note("OnCreateAir"); }
    int OnCreateFleet(CVQEvent*) override { return Note("OnCreateFleet"); }
    int OnCreateArmyOnFleet(CVQEvent*) override { return Note("OnCreateArmyOnFleet"); }
    int OnCreateDivision(CVQEvent*) override { return Note("OnCreateDivision"); }
    int OnAddDivision(CVQEvent*) override { return Note("OnAddDivision"); }
    // Killing and removing have neighbouring codes in the opposite order from these lines: 114 is
    // the kill, 115 the removal.
    int OnRemoveDivision(CVQEvent*) override { return Note("OnRemoveDivision"); }
    int OnKillDivision(CVQEvent*) override { return Note("OnKillDivision"); }
    int OnAddBrigade(CVQEvent*) override { return Note("OnAddBrigade"); }
    int OnRemoveBrigade(CVQEvent*) override { return Note("OnRemoveBrigade"); }
    int OnStartProject(CVQEvent*) override { return Note("OnStartProject"); }
    int OnPrioProject(CVQEvent*) override { return Note("OnPrioProject"); }
    int OnPrioDevelopment(CVQEvent*) override { return Note("OnPrioDevelopment"); }
    int OnChangeDevelopmentLength(CVQEvent*) override { return Note("OnChangeDevelopmentLength"); }
    int OnChangeDevelopmentCloseWhenDone(CVQEvent*) override { return Note("OnChangeDevelopmentCloseWhenDone"); }
    int OnChangeDevelopmentSpeedstep(CVQEvent*) override { return Note("OnChangeDevelopmentSpeedstep"); }
    int OnCancelDevelopment(CVQEvent*) override { return Note("OnCancelDevelopment"); }
    int OnCancelProject(CVQEvent*) override { return Note("OnCancelProject"); }
    int OnCreateCountry(CVQEvent*) override { return Note("OnCreateCountry"); }
    int OnSetSendDate(CVQEvent*) override { return Note("OnSetSendDate"); }
    int OnSwitchAllegiance(CVQEvent*) override { return Note("OnSwitchAllegiance"); }
    int OnCancelConstruction(CVQEvent*) override { return Note("OnCancelConstruction"); }
    int OnAddCore(CVQEvent*) override { return Note("OnAddCore"); }
    int OnRemoveCore(CVQEvent*) override { return Note("OnRemoveCore"); }
    int OnCheckEcoData(CVQEvent*) override { return Note("OnCheckEcoData"); }
    int OnExecRelation(CVQEvent*) override { return Note("OnExecRelation"); }
    int OnGainManpower(CVQEvent*) override { return Note("OnGainManpower"); }
    int OnPastElection(CVQEvent*) override { return Note("OnPastElection"); }
    int OnUpdateDivisionValue(CVQEvent*) override { return Note("OnUpdateDivisionValue"); }
    int OnUpdateExtraValue(CVQEvent*) override { return Note("OnUpdateExtraValue"); }
    int OnNewUnitModel(CVQEvent*) override { return Note("OnNewUnitModel"); }
    int OnActivateUnitType(CVQEvent*) override { return Note("OnActivateUnitType"); }
    int OnEnableTask(CVQEvent*) override { return Note("OnEnableTask"); }
    int OnAllowDigIn(CVQEvent*) override { return Note("OnAllowDigIn"); }
    int OnNuclearCarrier(CVQEvent*) override { return Note("OnNuclearCarrier"); }
    int OnMissileCarrier(CVQEvent*) override { return Note("OnMissileCarrier"); }
    int OnMaxReactorSize(CVQEvent*) override { return Note("OnMaxReactorSize"); }
    int OnNukeDamage(CVQEvent*) override { return Note("OnNukeDamage"); }
    int OnABombAllowed(CVQEvent*) override { return Note("OnABombAllowed"); }
    int OnMiniSubBonus(CVQEvent*) override { return Note("OnMiniSubBonus"); }
    int OnSurprise(CVQEvent*) override { return Note("OnSurprise"); }
    int OnArmyDetection(CVQEvent*) override { return Note("OnArmyDetection"); }
    int OnIntelligence(CVQEvent*) override { return Note("OnIntelligence"); }
    int OnAaBatteries(CVQEvent*) override { return Note("OnAaBatteries"); }
    int OnIndustrialMultiplier(CVQEvent*) override { return Note("OnIndustrialMultiplier"); }
    int OnIndustrialModifier(CVQEvent*) override { return Note("OnIndustrialModifier"); }
    int OnUnitModifier(CVQEvent*) override { return Note("OnUnitModifier"); }
    int OnEfficiencyModifier(CVQEvent*) override { return Note("OnEfficiencyModifier"); }
    int OnDeactivateTech(CVQEvent*) override { return Note("OnDeactivateTech"); }
    int OnDeDeactivateTech(CVQEvent*) override { return Note("OnDeDeactivateTech"); }
    int OnCarrierLevel(CVQEvent*) override { return Note("OnCarrierLevel"); }
    int OnResearchSabotaged(CVQEvent*) override { return Note("OnResearchSabotaged"); }
    // Code 486 comes here, while 364 goes to OnStealTech below. The names differ by the prefix
    // alone, so a wrong row in the table is easy to write.
    int OnSpyStealTech(CVQEvent*) override { return Note("OnSpyStealTech"); }
    int OnStealTech(CVQEvent*) override { return Note("OnStealTech"); }
    int OnRemoveTech(CVQEvent*) override { return Note("OnRemoveTech"); }
    int OnMergeTrade(CVQEvent*) override { return Note("OnMergeTrade"); }
    int OnRefuseExpeditionaryForces(CVQEvent*) override { return Note("OnRefuseExpeditionaryForces"); }
    int OnSetImportWeights(CVQEvent*) override { return Note("OnSetImportWeights"); }
    int OnResetCapital(CVQEvent*) override { return Note("OnResetCapital"); }
    int OnGainTech(CVQEvent*) override { return Note("OnGainTech"); }
    int OnDetectUnits(CVQEvent*) override { return Note("OnDetectUnits"); }
    int OnPurge(CVQEvent*) override { return Note("OnPurge"); }
    int OnRegimeFalls(CVQEvent*) override { return Note("OnRegimeFalls"); }
    int OnSetLeaderSkill(CVQEvent*) override { return Note("OnSetLeaderSkill"); }
    int OnAddLeaderSkill(CVQEvent*) override { return Note("OnAddLeaderSkill"); }
    int OnAddLeaderTrait(CVQEvent*) override { return Note("OnAddLeaderTrait"); }
    int OnRemoveLeaderTrait(CVQEvent*) override { return Note("OnRemoveLeaderTrait"); }
    int OnSetTeamSkill(CVQEvent*) override { return Note("OnSetTeamSkill"); }
    int OnAddTeamSkill(CVQEvent*) override { return Note("OnAddTeamSkill"); }
    int OnAddTeamResearchType(CVQEvent*) override { return Note("OnAddTeamResearchType"); }
    int OnRemoveTeamResearchType(CVQEvent*) override { return Note("OnRemoveTeamResearchType"); }
    int OnSetMinisterSkill(CVQEvent*) override { return Note("OnSetMinisterSkill"); }
    int OnSetLeaderLoyalty(CVQEvent*) override { return Note("OnSetLeaderLoyalty"); }
    int OnSetMinisterLoyalty(CVQEvent*) override { return Note("OnSetMinisterLoyalty"); }
    int OnDissent(CVQEvent*) override { return Note("OnDissent"); }
    int OnNukeDissent(CVQEvent*) override { return Note("OnNukeDissent"); }
    int OnRevealLeaderLoyalty(CVQEvent*) override { return Note("OnRevealLeaderLoyalty"); }
    int OnRevealMinisterLoyalty(CVQEvent*) override { return Note("OnRevealMinisterLoyalty"); }
    int OnHoldElection(CVQEvent*) override { return Note("OnHoldElection"); }
    int OnCivilWar(CVQEvent*) override { return Note("OnCivilWar"); }
    int OnCivilWarSplit(CVQEvent*) override { return Note("OnCivilWarSplit"); }
    int OnDoubleNukeProd(CVQEvent*) override { return Note("OnDoubleNukeProd"); }
    int OnTransferDivision(CVQEvent*) override { return Note("OnTransferDivision"); }
    int OnPortTakeover(CVQEvent*) override { return Note("OnPortTakeover"); }
    int OnAddBuilding(CVQEvent*) override { return Note("OnAddBuilding"); }
    // Six codes share this handler, 371 to 375 and 378. The gap belongs to others: 376 goes to
    // OnConvoyPool and 377 to OnProvinceKeyPoints. The log does not tell the six apart, since the
    // handler gets the event itself and no extra argument.
    int OnGainResource(CVQEvent*) override { return Note("OnGainResource"); }
    int OnProvinceKeyPoints(CVQEvent*) override { return Note("OnProvinceKeyPoints"); }
    int OnPeace(CVQEvent*) override { return Note("OnPeace"); }
    int OnAccess(CVQEvent*) override { return Note("OnAccess"); }
    int OnConvoyPool(CVQEvent*) override { return Note("OnConvoyPool"); }
    // Takes the seven codes from 120 to 126. Code 127, next in line, is already OnEnableTask.
    int OnCombatEventChance(CVQEvent*) override { return Note("OnCombatEventChance"); }
    int OnExtraTc(CVQEvent*) override { return Note("OnExtraTc"); }
    int OnEvent443(CVQEvent*) override { return Note("OnEvent443"); }
    int OnEvent444(CVQEvent*) override { return Note("OnEvent444"); }
    int OnEvent442(CVQEvent*) override { return Note("OnEvent442"); }
    // The most shared handler of the table, with twelve codes: 382, 383, the run from 427 to 435,
    // and 445. Code 426 just before the run goes to OnExtraTc, and 436 just after it to
    // OnTaskEfficiency.
    int OnCountryModifier(CVQEvent*) override { return Note("OnCountryModifier"); }
    int OnBelligerence(CVQEvent*) override { return Note("OnBelligerence"); }
    int OnTaskEfficiency(CVQEvent*) override { return Note("OnTaskEfficiency"); }
    int OnMaxPositioning(CVQEvent*) override { return Note("OnMaxPositioning"); }
    int OnMinPositioning(CVQEvent*) override { return Note("OnMinPositioning"); }
    int OnScrapBrigadeModel(CVQEvent*) override { return Note("OnScrapBrigadeModel"); }
    int OnScrapDivisionModel(CVQEvent*) override { return Note("OnScrapDivisionModel"); }
    int OnAllowBuilding(CVQEvent*) override { return Note("OnAllowBuilding"); }
    int OnBuildingEffMod(CVQEvent*) override { return Note("OnBuildingEffMod"); }
    int OnBuildingProdMod(CVQEvent*) override { return Note("OnBuildingProdMod"); }
    int OnConvoyProdMod(CVQEvent*) override { return Note("OnConvoyProdMod"); }
    int OnManpowerMod(CVQEvent*) override { return Note("OnManpowerMod"); }
    int OnActivateTech(CVQEvent*) override { return Note("OnActivateTech"); }
    int OnGasAttack(CVQEvent*) override { return Note("OnGasAttack"); }
    int OnGasProtection(CVQEvent*) override { return Note("OnGasProtection"); }
    int OnAddProvResource(CVQEvent*) override { return Note("OnAddProvResource"); }
    int OnStartOffensive(CVQEvent*) override { return Note("OnStartOffensive"); }
    int OnSpyGatherIntelligence(CVQEvent*) override { return Note("OnSpyGatherIntelligence"); }
    int OnChangeSpyPriority(CVQEvent*) override { return Note("OnChangeSpyPriority"); }
    int OnChangeSpyMission(CVQEvent*) override { return Note("OnChangeSpyMission"); }
    int OnSpySmearCampaign(CVQEvent*) override { return Note("OnSpySmearCampaign"); }
    int OnSpySabotageIndustry(CVQEvent*) override { return Note("OnSpySabotageIndustry"); }
    int OnSpyMassMedia(CVQEvent*) override { return Note("OnSpyMassMedia"); }
    // The one handler whose answer the dispatch drops. Code 487 calls it and then goes on through
    // the units to the record, so the caller gets kEventNotHandled and not kHandlerAnswer. That is
    // why 487 has no row in the table and is checked by a branch of its own.
    int OnSpyDisruptTechTeam(CVQEvent*) override { return Note("OnSpyDisruptTechTeam"); }
    int OnSpyFoundPartisans(CVQEvent*) override { return Note("OnSpyFoundPartisans"); }
    int OnSpyCost493(CVQEvent*) override { return Note("OnSpyCost493"); }
    int OnSpyNuclearSabotage(CVQEvent*) override { return Note("OnSpyNuclearSabotage"); }
    int OnSpyCounterEspionage(CVQEvent*) override { return Note("OnSpyCounterEspionage"); }
    int OnSpyChangeMode(CVQEvent*) override { return Note("OnSpyChangeMode"); }
    int OnSpyReport(CVQEvent*) override { return Note("OnSpyReport"); }
    int OnSpyCoup(CVQEvent*) override { return Note("OnSpyCoup"); }
    int OnSpyAssassinateMinister(CVQEvent*) override { return Note("OnSpyAssassinateMinister"); }
};

// A unit that writes its name when it is offered an event and answers as told; it may leave
// its country's unit list (deleted) while it handles the event.
class CAnsweringUnit : public CVQLandUnit {
public:
    // The base class gets the country number that HandleEvent later looks up through m_owner. By
    // default the unit stays in the list, and the given answer decides whether the walk goes on
    // after it.
    CAnsweringUnit(std::string name, int answer, bool leaves = false)
        : CVQLandUnit(kDispatchCountry), m_name(std::move(name)), m_answer(answer), m_leaves(leaves) {}
    int HandleEvent(CVQEvent*) override {
        // The name is logged before anything else, because it is a member and DeleteUnit may
        // destroy this object.
        CountryDispatchLog().push_back(m_name);
        if (m_leaves) {
            // After this call no member may be touched, not even m_answer, so a leaving unit
            // returns a constant and the answer given to its constructor has no effect. The lookup
            // needs the fixture's entry in g_countries; without it the unit would stay in the
            // list.
            if (CVQCountry* owner = GetCountry(m_owner)) owner->DeleteUnit(this);
            return kEventNotHandled;  // this object is gone
        }
        return m_answer;
    }

private:
    std::string m_name;
    int m_answer;
    bool m_leaves;
};

// Pairs an event code with the exact text the handler logs, including a colon and the argument
// where there is one. Several codes may name the same handler, but a code should have one row: the
// test copies the rows into a map, where a later row replaces an earlier one without notice. The
// order of the rows has no meaning, as 498 to 500 standing before 407 shows.
struct SDispatchRow {
    int code;
    const char* handler;
};

// The code -> handler table (152/153 and 189/190 with their argument).
const SDispatchRow kDispatchRows[] = {
    {24, "OnTimerHour"},
    {25, "OnTimerDay"},
    {26, "OnTimerMonth"},
    {27, "OnTimerYear"},
    {28, "OnTimerTickLoop"},
    {59, "OnUnitDelete"},
    {60, "OnRedeployUnit"},
    {64, "OnRenameObject"},
    {71, "OnDisbandUnit"},
    {83, "OnGameStarted"},
    {91, "OnTransferAllArmies"},
    {92, "OnTransferAllLeaders"},
    {94, "OnTransferOneLeader"},
    {104, "OnExecChangePolicy"},
    {105, "OnGainManpower"},
    {108, "OnCreateArmy"},
    {109, "OnCreateAir"},
    {110, "OnCreateArmyOnFleet"},
    {111, "OnCreateFleet"},
    {112, "OnCreateDivision"},
    {113, "OnAddDivision"},
    {114, "OnKillDivision"},
    {115, "OnRemoveDivision"},
    {118, "OnAddBrigade"},
    {119, "OnRemoveBrigade"},
    {120, "OnCombatEventChance"},
    {121, "OnCombatEventChance"},
    {122, "OnCombatEventChance"},
    {123, "OnCombatEventChance"},
    {124, "OnCombatEventChance"},
    {125, "OnCombatEventChance"},
    {126, "OnCombatEventChance"},
    {127, "OnEnableTask"},
    {130, "OnProvChangeControl"},
    {131, "OnProvChangeOwner"},
    {132, "OnProvGiven"},
    {133, "OnProvBattleWon"},
    {134, "OnProvBattleLost"},
    {135, "OnProvSiegeWon"},
    {136, "OnProvSiegeLost"},
    {141, "OnCreateConvoy"},
    {142, "OnCreateTradeConvoy"},
    {144, "OnDiplomaticEvent"},
    {147, "OnChangeModifier"},
    {148, "OnCreateLeader"},
    {149, "OnActivateLeader"},
    {152, "OnKillLeader:0"},
    {153, "OnKillLeader:1"},
    {154, "OnGiveLeader"},
    {164, "OnResourceExportBlockChange"},
    {166, "OnResourceImportBlockChange"},
    {168, "OnInvestmentChange"},
    {170, "OnExpenseChange"},
    {172, "OnAutoMinChange"},
    {174, "OnAutoMaxChange"},
    {179, "OnExecuteEvent"},
    {180, "OnCreateCountry"},
    {186, "OnSetSendDate"},
    {187, "OnSwitchAllegiance"},
    {189, "OnSetGodMode:1"},
    {190, "OnSetGodMode:0"},
    {201, "OnCreateAlliance"},
    {202, "OnAllianceAddOffer"},
    {203, "OnAllianceSubOffer"},
    {205, "OnSplitWar"},
    {206, "OnLeaveWar"},
    {207, "OnWeDeclareWar"},
    {208, "OnTheyDeclareWar"},
    {209, "OnJoinWar"},
    {210, "OnOfferPeace"},
    {227, "OnOfferAnnexation"},
    {228, "OnExecSetAnnexation"},
    {229, "OnExecDeclineAnnexation"},
    {230, "OnExecDestroyAlliance"},
    {231, "OnExecJoinAlliance"},
    {232, "OnExecLeaveAlliance"},
    {233, "OnExecInviteAlliance"},
    {234, "OnExecAskJoinAlliance"},
    {235, "OnExecBannedFromAlliance"},
    {236, "OnExecDeclineAllianceOffer"},
    {237, "OnExecDeclineAllianceJoin"},
    {238, "OnExecAcceptPeace"},
    {239, "OnExecDeclinePeace"},
    {240, "OnExecCreatePeaceOffer"},
    {241, "OnExecSetupWar"},
    {242, "OnExecGuarantee"},
    {243, "OnBreakGuarantee"},
    {245, "OnCountryBroken"},
    {247, "OnSendToConvoys"},
    {262, "OnActivateTeam"},
    {275, "OnOfferMilitaryAccess"},
    {276, "OnExecAcceptMilitaryAccess"},
    {277, "OnExecDeclineMilitaryAccess"},
    {278, "OnExecCancelMilitaryAccess"},
    {279, "OnExecRevokeMilitaryAccess"},
    {282, "OnChangeTag"},
    {283, "OnReplaceLeader"},
    {286, "OnCancelConstruction"},
    {298, "OnAddCore"},
    {299, "OnRemoveCore"},
    {305, "OnExecRelation"},
    {306, "OnShadowMinister"},
    {307, "OnChangeMinister"},
    {308, "OnChangeIdea"},
    {309, "OnInitMinister"},
    {310, "OnAddMinister"},
    {314, "OnWhitePeace"},
    {325, "OnCheckEcoData"},
    {328, "OnStartDevelopment"},
    {329, "OnDeployDevelopment"},
    {330, "OnCancelDevelopment"},
    {333, "OnDeployToConvoys"},
    {334, "OnDeployToPool"},
    {335, "OnPromoteLeader"},
    {341, "OnConvoyCancel"},
    {342, "OnGetTech"},
    {343, "OnPurge"},
    {344, "OnDissent"},
    {345, "OnNukeDissent"},
    {346, "OnRegimeFalls"},
    {347, "OnSetLeaderSkill"},
    {348, "OnAddLeaderSkill"},
    {349, "OnAddLeaderTrait"},
    {350, "OnRemoveLeaderTrait"},
    {352, "OnSetTeamSkill"},
    {353, "OnAddTeamSkill"},
    {354, "OnAddTeamResearchType"},
    {355, "OnRemoveTeamResearchType"},
    {356, "OnSetMinisterSkill"},
    {357, "OnSetLeaderLoyalty"},
    {358, "OnSetMinisterLoyalty"},
    {360, "OnCivilWar"},
    {361, "OnCivilWarSplit"},
    {362, "OnTransferDivision"},
    {363, "OnHoldElection"},
    {364, "OnStealTech"},
    {365, "OnGainTech"},
    {366, "OnResearchSabotaged"},
    {367, "OnDetectUnits"},
    {368, "OnRevealLeaderLoyalty"},
    {369, "OnRevealMinisterLoyalty"},
    {370, "OnAddBuilding"},
    {371, "OnGainResource"},
    {372, "OnGainResource"},
    {373, "OnGainResource"},
    {374, "OnGainResource"},
    {375, "OnGainResource"},
    {376, "OnConvoyPool"},
    {377, "OnProvinceKeyPoints"},
    {378, "OnGainResource"},
    {379, "OnPeace"},
    {380, "OnAccess"},
    {381, "OnKillMinister"},
    {382, "OnCountryModifier"},
    {383, "OnCountryModifier"},
    {384, "OnUpdateDivisionValue"},
    {385, "OnUpdateExtraValue"},
    {386, "OnNewUnitModel"},
    {387, "OnActivateUnitType"},
    {388, "OnAllowDigIn"},
    {389, "OnNuclearCarrier"},
    {390, "OnMissileCarrier"},
    {391, "OnMiniSubBonus"},
    {392, "OnSurprise"},
    {393, "OnIntelligence"},
    {394, "OnArmyDetection"},
    {395, "OnAaBatteries"},
    {400, "OnIndustrialMultiplier"},
    {401, "OnIndustrialModifier"},
    {402, "OnCarrierLevel"},
    {403, "OnDeactivateTech"},
    {404, "OnDeDeactivateTech"},
    {405, "OnRemoveTech"},
    {406, "OnMergeTrade"},
    {498, "OnRefuseExpeditionaryForces"},
    {499, "OnSetImportWeights"},
    {500, "OnResetCapital"},
    {407, "OnEfficiencyModifier"},
    {408, "OnPrioDevelopment"},
    {409, "OnChangeDevelopmentCloseWhenDone"},
    {410, "OnChangeDevelopmentLength"},
    {411, "OnChangeDevelopmentSpeedstep"},
    {413, "OnPrioProject"},
    {414, "OnStartProject"},
    {415, "OnCancelProject"},
    {416, "OnUnitModifier"},
    {417, "OnDoubleNukeProd"},
    {418, "OnPortTakeover"},
    {419, "OnPastElection"},
    {420, "OnEndPuppet"},
    {421, "OnEndMastery"},
    {424, "OnTickProgress"},
    {426, "OnExtraTc"},
    {427, "OnCountryModifier"},
    {428, "OnCountryModifier"},
    {429, "OnCountryModifier"},
    {430, "OnCountryModifier"},
    {431, "OnCountryModifier"},
    {432, "OnCountryModifier"},
    {433, "OnCountryModifier"},
    {434, "OnCountryModifier"},
    {435, "OnCountryModifier"},
    {436, "OnTaskEfficiency"},
    {437, "OnMaxPositioning"},
    {438, "OnMinPositioning"},
    {439, "OnScrapBrigadeModel"},
    {440, "OnScrapDivisionModel"},
    {441, "OnAllowBuilding"},
    {442, "OnEvent442"},
    {443, "OnEvent443"},
    {444, "OnEvent444"},
    {445, "OnCountryModifier"},
    {446, "OnManpowerMod"},
    {447, "OnBuildingProdMod"},
    {448, "OnBuildingEffMod"},
    {449, "OnConvoyProdMod"},
    {450, "OnActivateTech"},
    {451, "OnGasAttack"},
    {452, "OnGasProtection"},
    {453, "OnAddProvResource"},
    {454, "OnStandUnit"},
    {455, "OnScorchUnit"},
    {456, "OnPrioUnit"},
    {457, "OnPrioProvince"},
    {458, "OnCanReinforceUnit"},
    {459, "OnCanUpgradeUnit"},
    {460, "OnCanUpgradeUnitType"},
    {461, "OnCanUpgradeBrigadeType"},
    {468, "OnBelligerence"},
    {469, "OnStartOffensive"},
    {470, "OnMaxReactorSize"},
    {471, "OnNukeDamage"},
    {472, "OnABombAllowed"},
    {473, "OnSleepTeam"},
    {474, "OnWakeTeam"},
    {475, "OnGiveTeam"},
    {478, "OnChangeSpyPriority"},
    {479, "OnChangeSpyMission"},
    {480, "OnSpyGatherIntelligence"},
    {481, "OnSpySmearCampaign"},
    {482, "OnSpySabotageIndustry"},
    {483, "OnSpyFoundPartisans"},
    {484, "OnSpyMassMedia"},
    {485, "OnSpyCounterEspionage"},
    {486, "OnSpyStealTech"},
    {488, "OnSpyNuclearSabotage"},
    {489, "OnSpyChangeMode"},
    {490, "OnSpyReport"},
    {491, "OnSpyCoup"},
    {492, "OnSpyAssassinateMinister"},
    {493, "OnSpyCost493"},
    {495, "OnUpgradeDevelopment"},
};

class CountryDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountryDispatchLog().clear();
        // The global table gets a plain pointer to a member of the fixture, so that code which
        // looks the country up by number finds the recording one. The table does not own it.
        g_countries[kDispatchCountry] = &m_country;
    }
    // Runs before the fixture's members are destroyed, so the slot is emptied while m_country
    // still exists. Left in place, the pointer would dangle as soon as the fixture is gone. The
    // human flag is global as well and goes back to 0.
    void TearDown() override {
        g_countries[kDispatchCountry] = nullptr;
        g_humanPlayerFlags[kDispatchCountry] = 0;
        CountryDispatchLog().clear();
    }
    // The country takes ownership of the unit, and the list offers events in the order in which
    // units were added here. The cast back is sound because the object handed over is a
    // CAnsweringUnit. For a unit that leaves, the returned pointer is good only until its first
    // event.
    CAnsweringUnit* AddUnit(const std::string& name, int answer, bool leaves = false) {
        return static_cast<CAnsweringUnit*>(
            m_country.AdoptUnit(std::make_unique<CAnsweringUnit>(name, answer, leaves)));
    }
    // Clears the log first, so it holds the trace of this one event, even when a test sends
    // several in a row. The event gets a code and an addressee but no argument fields, which is
    // enough because the recording handlers do not read it.
    int Send(int code) {
        CountryDispatchLog().clear();
        CVQRecordEvent event(static_cast<uint16_t>(code), m_country.GetID());
        return m_country.HandleEvent(&event);
    }

    CHandlerRecordingCountry m_country;
};

using DispatchLogLines = std::vector<std::string>;

TEST_F(CountryDispatchTest, EveryCodeReachesItsHandlerOrTheDefaultPath) {
    // One unit that declines makes the default path visible: it logs its name and lets the event
    // go on to the record. A handled code must show neither of the two.
    AddUnit("unit", kEventNotHandled);
    std::map<int, std::string> handlers;
    for (const SDispatchRow& row : kDispatchRows) handlers[row.code] = row.handler;
    // Runs up to the end of the catalogue, so a code added there is tested without any change
    // here. It then needs a row in the table if it has a handler; without one it is expected to
    // take the default path. Codes below 23 are left out.
    for (int code = 23; code < kEventTypeCount; ++code) {
        SCOPED_TRACE(code);
        const int answer = Send(code);
        if (auto it = handlers.find(code); it != handlers.end()) {
            // The log must hold this single entry. That also proves that the event stopped at its
            // handler, because going on would have added the unit and the record.
            EXPECT_EQ(CountryDispatchLog(), DispatchLogLines{it->second});
            EXPECT_EQ(answer, kHandlerAnswer);
        } else if (code == _CVQEVT_ADD_VP_ || code == CVQEVT_CHANGE_TEAM_PICTURE) {
            // These two codes are dealt with inside the dispatch, so nothing is logged, yet they
            // count as consumed. Even with the argument fields unset they must answer so.
            EXPECT_EQ(CountryDispatchLog(), DispatchLogLines{});
            EXPECT_EQ(answer, kEventConsumed);
        } else if (code == 487) {
            // The full path in its order: the handler first, then the unit, then the record. The
            // answer is the one from the end of the path.
            EXPECT_EQ(CountryDispatchLog(), (DispatchLogLines{"OnSpyDisruptTechTeam", "unit", "record"}));
            EXPECT_EQ(answer, kEventNotHandled);
        } else if (code == _CVQEVT_REFRESHWINDOWS_) {
            // Stops like a handled code, reaching neither unit nor record, but answers as if
            // nobody had taken it. An empty log and kEventNotHandled together tell it from both
            // groups above.
            EXPECT_EQ(CountryDispatchLog(), DispatchLogLines{});
            EXPECT_EQ(answer, kEventNotHandled);
        } else {
            // 65 and 293 do their part and go on as every code without a handler does.
            EXPECT_EQ(CountryDispatchLog(), (DispatchLogLines{"unit", "record"}));
            EXPECT_EQ(answer, kEventNotHandled);
        }
    }
}

TEST_F(CountryDispatchTest, MonthYearAndGameStartGoOnToTheDiplomaticRecordOnly) {
    AddUnit("unit", kEventNotHandled);
    for (int code : {_CVQEVT_TIMER_MONTH_, _CVQEVT_TIMER_YEAR_, _CVQEVT_GAME_STARTED_}) {
        SCOPED_TRACE(code);
        CountryDispatchLog().clear();
        CVQRecordEvent event(static_cast<uint16_t>(code), m_country.GetID());
        // The forwarding is called directly, because through HandleEvent these three codes would
        // end in the recording handlers, which do not forward. The unit is there to show that the
        // walk is skipped: its name must be missing from the log although it would have declined.
        m_country.ForwardUnhandledEvent(&event);
        EXPECT_EQ(CountryDispatchLog(), DispatchLogLines{"record"});
    }
}

TEST_F(CountryDispatchTest, TheFirstUnitThatTakesTheEventEndsTheWalkButNotTheRecord) {
    AddUnit("first", kEventNotHandled);
    AddUnit("second", kEventConsumed);
    AddUnit("third", kEventNotHandled);
    // Code 29 has no handler, so it takes the default path. The second unit consumes the event and
    // the third is not asked, but the record still hears of it. The answer is the record's
    // kEventNotHandled, so a caller cannot learn from it that a unit took the event.
    EXPECT_EQ(Send(29), kEventNotHandled);
    EXPECT_EQ(CountryDispatchLog(), (DispatchLogLines{"first", "second", "record"}));
}

TEST_F(CountryDispatchTest, AUnitThatLeavesDuringTheWalkIsNeverOfferedTheEventAgain) {
    // The unit deletes itself while the country is walking the list it stands in. The walk must
    // still find its way to the next unit without touching the deleted one.
    AddUnit("leaving", kEventNotHandled, true);
    AddUnit("staying", kEventNotHandled);
    Send(29);
    EXPECT_EQ(CountryDispatchLog(), (DispatchLogLines{"leaving", "staying", "record"}));
    // The list must come out of the walk unlocked and with one unit left. A lock that stayed, or
    // an entry still counted for the deleted unit, would show here, and the second Send proves
    // that the next walk begins with the unit that stayed.
    EXPECT_FALSE(m_country.GetUnitList().IsLocked());
    EXPECT_EQ(m_country.GetUnitList().GetCount(), 1);
    Send(29);
    EXPECT_EQ(CountryDispatchLog(), (DispatchLogLines{"staying", "record"}));
}

// The real country's own bodies for the codes the dispatch handles itself.
class CountryInlineCodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_country.SetID(CVQID(kIdTypeCountry, kDispatchCountry));
        g_countries[kDispatchCountry] = &m_country;
    }
    // This fixture leaves the shared log alone, both here and in SetUp. A test in it that reads
    // the log has to clear it first.
    void TearDown() override { g_countries[kDispatchCountry] = nullptr; }
    CVQCountry m_country;
};

TEST_F(CountryInlineCodesTest, OffMapProductionTakesSelectorsMinusFourToFive) {
    struct Case {
        int selector;
        float amount;
        int index;  // -1: nothing changes
    };
    // The index is the selector plus 4, so -4 gives 0, 0 gives 4 and 5 gives 9. The selectors -5
    // and 6 would give -1 and 10, just outside the ten entries, and must change nothing. The last
    // two have selectors in range but amounts that are not finite, and are refused for that.
    const Case cases[] = {{-4, 2.0f, 0}, {-3, 1.5f, 1}, {-1, 3.0f, 3}, {0, 4.0f, 4}, {5, -1.0f, 9},
                          {-5, 9.0f, -1}, {6, 9.0f, -1}, {2, std::nanf(""), -1}, {3, INFINITY, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        // The country lives through the whole loop, so the amounts of the previous case are wiped
        // before the next one.
        std::fill(std::begin(m_country.offMapProduction), std::end(m_country.offMapProduction), 0.0f);
        CVQRecordEvent event(_CVQEVT_CHANGE_OFFMAP_PRODUCTION_, m_country.GetID());
        // The selector stands at offset 26 and the amount at 34. The 99 at offset 30 lies between
        // them and must have no effect: if it were read as the selector, it would be out of range
        // and the valid cases would fail.
        event.SetI32(26, c.selector).SetI32(30, 99).SetF32(34, c.amount);
        EXPECT_EQ(m_country.HandleEvent(&event), kEventNotHandled);
        // All ten entries are compared, not just the chosen one, so an amount that lands beside
        // its place is noticed too. For the refused cases the index is -1, which matches no entry,
        // so zeros are expected throughout.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(m_country.offMapProduction[i], i == c.index ? c.amount : 0.0f) << i;
    }
}

TEST_F(CountryInlineCodesTest, VictoryPointsAddToTheirEntryAndTheTotalWhenFinite) {
    CVQRecordEvent add(_CVQEVT_ADD_VP_, m_country.GetID());
    // The amount comes first, at offset 26, and the number of the entry follows at 30. One event
    // must raise both the entry and the total, here from 0 to 2.5.
    add.SetF32(26, 2.5f).SetI32(30, 1);
    EXPECT_EQ(m_country.HandleEvent(&add), kEventConsumed);
    EXPECT_EQ(m_country.vp.values[1], 2.5f);
    EXPECT_EQ(m_country.victoryPoints, 2.5f);
    CVQRecordEvent bad(_CVQEVT_ADD_VP_, m_country.GetID());
    // A sum with NaN is NaN, so a single bad amount let through would spoil the entry and the
    // total for good. The event still counts as consumed, and both figures must stay at 2.5.
    bad.SetF32(26, std::nanf("")).SetI32(30, 1);
    EXPECT_EQ(m_country.HandleEvent(&bad), kEventConsumed);
    EXPECT_EQ(m_country.vp.values[1], 2.5f);
    EXPECT_EQ(m_country.victoryPoints, 2.5f);
}

TEST_F(CountryInlineCodesTest, ATeamPictureChangesOnlyATechTeamAndOnlyWithAShortName) {
    CTechnologyTeam team;
    team.AssignNewID();
    team.SetPicture("old");
    CVQLandUnit unit(kDispatchCountry);
    unit.AssignNewID();
    struct Case {
        CVQID object;
        size_t nameLength;
        bool changes;
    };
    // 63 characters is the longest name accepted and 64 the shortest refused. The third case names
    // an object that exists but is a unit and not a team, and the fourth an identity that no
    // object made here carries. In both the name is short enough, so the refusal comes from the
    // object.
    const Case cases[] = {{team.GetID(), 63, true}, {team.GetID(), 64, false}, {unit.GetID(), 10, false},
                          {CVQID(4712, 999999), 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameLength);
        // The first case leaves 63 letters and a raised flag behind, so both are put back before
        // each case. Otherwise the refused cases would see that leftover and not the old picture.
        team.SetPicture("old");
        team.m_changed = false;
        // A block long enough for any name, as a local sender may make it.
        EventBlock block(34 + 200, 0);
        SEventHeader header;
        header.type = CVQEVT_CHANGE_TEAM_PICTURE;
        header.addressee = m_country.GetID();
        WriteEventHeader(block, header);
        WriteIdentity(block, 26, c.object);
        // The identity takes the bytes from 26 to 33 and the name starts at 34. The block was
        // filled with zeros, so the byte after the last letter ends the name: with 63 letters that
        // is byte 97.
        std::fill_n(block.begin() + 34, c.nameLength, static_cast<uint8_t>('p'));
        CVQEvent event(std::move(block));
        // A refused picture is consumed like an accepted one. The difference shows in the team
        // alone, in its picture and its m_changed flag.
        EXPECT_EQ(m_country.HandleEvent(&event), kEventConsumed);
        EXPECT_EQ(team.GetPicture(), c.changes ? std::string(c.nameLength, 'p') : "old");
        EXPECT_EQ(team.m_changed, c.changes);
    }
}

TEST_F(CountryInlineCodesTest, GodModeFollowsItsTwoCodesAndAnswersZero) {
    CVQRecordEvent on(_CVQEVT_ENABLE_GODMODE_, m_country.GetID());
    // The real handler answers kEventNotHandled although it has done its work, unlike the
    // recording one, so the answer says nothing about success. Switching on comes first, so that
    // the false at the end is a change and not just the starting value.
    EXPECT_EQ(m_country.HandleEvent(&on), kEventNotHandled);
    EXPECT_TRUE(m_country.godMode);
    CVQRecordEvent off(_CVQEVT_DISABLE_GODMODE_, m_country.GetID());
    EXPECT_EQ(m_country.HandleEvent(&off), kEventNotHandled);
    EXPECT_FALSE(m_country.godMode);
}

TEST_F(CountryInlineCodesTest, AScriptedExecutionAnswersZeroAndGoesNoFurther) {
    // The log may still hold entries of an earlier test, as this fixture does not clear it.
    CountryDispatchLog().clear();
    // The unit is the witness: this country is a plain one whose diplomatic record writes nothing
    // to the log, so an event that went on past its handler would show by the unit's name. An
    // empty log means that the walk did not begin.
    m_country.AdoptUnit(std::make_unique<CAnsweringUnit>("unit", kEventNotHandled));
    CVQRecordEvent event(_CVQEVT_EXECUTE_EVENT_, m_country.GetID());
    EXPECT_EQ(m_country.HandleEvent(&event), kEventNotHandled);
    EXPECT_TRUE(CountryDispatchLog().empty());
}

}  // namespace
