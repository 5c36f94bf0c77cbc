// The kinds of country object that the factory makes by who controls the country on this
// machine, and the factory itself.
#pragma once

#include "ai/AIKing.h"
#include "country/Country.h"

#include <memory>

// A computer-run country on the host or in single play.
class CVQAI : public CVQCountry {
public:
    bool IsAI() const override { return true; }
    void StartAI() override;
    void StopAI() override;

    // The computer opponent's answers and monthly work; each runs the country's own handler.
    int OnDiplomaticEvent(CVQEvent* event) override;
    int OnOfferMilitaryAccess(CVQEvent* event) override;
    int OnOfferPeace(CVQEvent* event) override;
    int OnExecInviteAlliance(CVQEvent* event) override;
    int OnExecAskJoinAlliance(CVQEvent* event) override;
    int OnTimerMonth(CVQEvent* event) override;
    int OnAddDivision(CVQEvent* event) override;
    int OnSwitchAllegiance(CVQEvent* event) override;

    // The country's AI commander, made with the country.
    std::unique_ptr<CAIKing> king = std::make_unique<CAIKing>(this);
};

// The aliens (163), a computer-run country of their own.
class CVQAliens : public CVQAI {
public:
    int OnOfferPeace(CVQEvent* event) override;
    int OnTimerDay(CVQEvent* event) override;
};

// The rebels (443), at war with everybody.
class CVQRebels : public CVQCountry {
public:
    int OnProvChangeControl(CVQEvent* event) override;
    int OnTimerMonth(CVQEvent* event) override;
};

// Makes the object of the country id by its controller kind, enters it in g_countries (and at
// the head of g_countryObjects, which then owns it) and gives it its tag, name, identity and
// pictures. Answers the country; null, with a log line, for an id outside 0..443 or one that
// is already made.
CVQCountry* CreateSpecialCountry(int countryId);

// Forgets which picture files were found; the next probes look again.
void ResetCountryPictureProbes();
