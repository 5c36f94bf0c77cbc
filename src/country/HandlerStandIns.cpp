// Stand-ins for the country handlers whose own bodies come with their subsystems: each does
// nothing and answers as the finished handler will.
#include "country/Country.h"

int CVQCountry::OnTickProgress(CVQEvent*) {
    return kEventNotHandled;
}

void CVQCountry::DailyEspionage(float) {}

int CVQCountry::OnCountryBroken(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnScorchUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnStandUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPrioUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPrioProvince(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCanReinforceUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCanUpgradeUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeployDevelopment(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeployToPool(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSendToConvoys(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnConvoyCancel(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeployToConvoys(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRedeployUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecChangePolicy(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateConvoy(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateTradeConvoy(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnInitMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeIdea(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnShadowMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnWhitePeace(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnUpgradeDevelopment(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnInvestmentChange(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExpenseChange(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAutoMinChange(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAutoMaxChange(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnResourceImportBlockChange(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnResourceExportBlockChange(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPromoteLeader(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGiveLeader(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnKillMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSleepTeam(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnWakeTeam(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGiveTeam(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnReplaceLeader(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnActivateTeam(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateDivision(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddBrigade(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRemoveBrigade(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnStartProject(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddCore(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRemoveCore(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecRelation(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGainManpower(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPastElection(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnUpdateDivisionValue(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnUpdateExtraValue(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnNewUnitModel(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnActivateUnitType(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEnableTask(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAllowDigIn(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnNuclearCarrier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnMissileCarrier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnMaxReactorSize(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnNukeDamage(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnABombAllowed(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnMiniSubBonus(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSurprise(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnArmyDetection(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnIntelligence(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAaBatteries(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnIndustrialMultiplier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnIndustrialModifier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnUnitModifier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEfficiencyModifier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeactivateTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeDeactivateTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCarrierLevel(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnResearchSabotaged(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyStealTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnStealTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRemoveTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnMergeTrade(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGainTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPurge(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRegimeFalls(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSetLeaderSkill(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddLeaderSkill(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddLeaderTrait(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRemoveLeaderTrait(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSetTeamSkill(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddTeamSkill(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddTeamResearchType(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRemoveTeamResearchType(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSetLeaderLoyalty(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSetMinisterLoyalty(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDissent(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnNukeDissent(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCivilWar(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCivilWarSplit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDoubleNukeProd(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnTransferDivision(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPortTakeover(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddBuilding(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGainResource(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnProvinceKeyPoints(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPeace(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnConvoyPool(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCombatEventChance(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExtraTc(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEvent443(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEvent444(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEvent442(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCountryModifier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnBelligerence(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnTaskEfficiency(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnMaxPositioning(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnMinPositioning(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnScrapBrigadeModel(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnScrapDivisionModel(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAllowBuilding(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnBuildingEffMod(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnBuildingProdMod(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnConvoyProdMod(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnManpowerMod(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnActivateTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGasAttack(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGasProtection(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddProvResource(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnStartOffensive(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyGatherIntelligence(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeSpyPriority(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeSpyMission(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpySmearCampaign(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpySabotageIndustry(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyMassMedia(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyDisruptTechTeam(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyFoundPartisans(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyCost493(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyNuclearSabotage(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyCounterEspionage(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyChangeMode(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyCoup(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSpyAssassinateMinister(CVQEvent*) { return kEventConsumed; }
