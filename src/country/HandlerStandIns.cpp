// Stand-ins for the country handlers whose own bodies come with their subsystems: each does
// nothing and answers as the finished handler will.
#include "country/Country.h"

int CVQCountry::OnTickProgress(CVQEvent*) {
    return kEventNotHandled;
}

int CVQCountry::OnDeployDevelopment(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeployToPool(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnSendToConvoys(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnConvoyCancel(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnDeployToConvoys(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRedeployUnit(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnGetTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnBreakGuarantee(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeTag(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEndPuppet(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEndMastery(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecChangePolicy(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateConvoy(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateTradeConvoy(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnInitMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeIdea(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnShadowMinister(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecAcceptMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecDeclineMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecCancelMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecRevokeMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecGuarantee(CVQEvent*) { return kEventConsumed; }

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

int CVQCountry::OnChangeModifier(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnTransferOneLeader(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnTimerYear(CVQEvent* event) {
    ForwardUnhandledEvent(event);
    return kEventNotHandled;
}

int CVQCountry::OnTimerMonth(CVQEvent* event) {
    ForwardUnhandledEvent(event);
    return kEventNotHandled;
}

int CVQCountry::OnReplaceLeader(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnActivateTeam(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateArmyOnFleet(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateDivision(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnAddBrigade(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnRemoveBrigade(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnStartProject(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateCountry(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCancelConstruction(CVQEvent*) { return kEventConsumed; }

