// The handlers the country kinds replace. The computer opponent's and the rebels' own rules come
// with the AI; until then each kind does what every country does.
#include "country/CountryKinds.h"

#include "ai/AIKing.h"

// The king works between these two; what it does while active comes with the AI. It takes its
// identity when it first starts.
void CVQAI::StartAI() {
    const CVQID& id = king->GetID();
    if (id.IsNull() || id.type == kIdTypeCleared) king->SetOwner(nullptr);
    king->Start();
}
void CVQAI::StopAI() { king->Stop(); }

int CVQAI::OnDiplomaticEvent(CVQEvent* event) { return CVQCountry::OnDiplomaticEvent(event); }
int CVQAI::OnOfferMilitaryAccess(CVQEvent* event) { return CVQCountry::OnOfferMilitaryAccess(event); }
int CVQAI::OnOfferPeace(CVQEvent* event) { return CVQCountry::OnOfferPeace(event); }
int CVQAI::OnExecInviteAlliance(CVQEvent* event) { return CVQCountry::OnExecInviteAlliance(event); }
int CVQAI::OnExecAskJoinAlliance(CVQEvent* event) { return CVQCountry::OnExecAskJoinAlliance(event); }
int CVQAI::OnTimerMonth(CVQEvent* event) { return CVQCountry::OnTimerMonth(event); }
int CVQAI::OnAddDivision(CVQEvent* event) { return CVQCountry::OnAddDivision(event); }
int CVQAI::OnSwitchAllegiance(CVQEvent* event) { return CVQCountry::OnSwitchAllegiance(event); }

int CVQAliens::OnOfferPeace(CVQEvent* event) { return CVQCountry::OnOfferPeace(event); }
int CVQAliens::OnTimerDay(CVQEvent* event) { return CVQCountry::OnTimerDay(event); }

int CVQRebels::OnProvChangeControl(CVQEvent* event) { return CVQCountry::OnProvChangeControl(event); }
int CVQRebels::OnTimerMonth(CVQEvent* event) { return CVQCountry::OnTimerMonth(event); }
