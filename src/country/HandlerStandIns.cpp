// Stand-ins for the country handlers whose own bodies come with their subsystems: each does
// nothing and answers as the finished handler will.
#include "country/Country.h"

int CVQCountry::OnGetTech(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnBreakGuarantee(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnChangeTag(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEndPuppet(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnEndMastery(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecAcceptMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecDeclineMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecCancelMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecRevokeMilitaryAccess(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecGuarantee(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnPromoteLeader(CVQEvent*) { return kEventConsumed; }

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

int CVQCountry::OnCreateArmyOnFleet(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCreateCountry(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnCancelConstruction(CVQEvent*) { return kEventConsumed; }

