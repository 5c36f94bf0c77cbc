// The kinds of country object that the factory makes by who controls the country on this
// machine, and the factory itself.
#pragma once

#include "ai/AIKing.h"
#include "country/Country.h"

#include <memory>

// A computer-run country on the host or in single play. It owns its king, which is inactive
// until StartAI; the overrides give the king its work and answer proposals by the dice.
// While set, no computer player's king starts: the world runs without the computer players'
// agents. Their agents are never saved, so a comparison of a game played straight against one
// saved and loaded holds them.
extern bool g_computerPlayersHeld;

class CVQAI : public CVQCountry {
public:
    CVQAI();
    ~CVQAI() override;
    bool IsAI() const override { return true; }
    void StartAI() override;
    // Cancels the king (deleted by its own deferred kill) and leaves the units without agents.
    void StopAI() override;
    // Deletes the whole agent tree at once at the end of a session; answers 0.
    int ShutdownAI() override;
    // The rise also reaches an active king's manpower pool.
    void AddManpower(float amount) override;
    int RemoveUnit(const CVQID& id) override;
    int AddLandArea(CVQLandArea* area) override;
    void RemoveLandArea(CVQLandArea* area) override;

    int OnDiplomaticEvent(CVQEvent* event) override;
    int OnOfferMilitaryAccess(CVQEvent* event) override;
    int OnOfferPeace(CVQEvent* event) override;
    int OnExecInviteAlliance(CVQEvent* event) override;
    int OnExecAskJoinAlliance(CVQEvent* event) override;
    int OnTimerMonth(CVQEvent* event) override;
    int OnAddDivision(CVQEvent* event) override;
    int OnSwitchAllegiance(CVQEvent* event) override;

    float ScoreAirSuperiorityTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) override;
    float ScoreInterdictionTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) override;
    float ScoreLogisticalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) override;
    float ScoreNavalStrikeTarget(const CUnitStrength& own, CUnitStrength& target, const CProvince& p) override;

    bool HasKing() const { return king != nullptr; }
    bool IsShuttingDown() const override { return m_shuttingDown; }
    void GiveMoneyToKing(float amount, bool flag);
    // The deferred kill of a released king has come: it is deleted now.
    void DeleteReleasedKing(CAIKing* released);

    // The country's AI commander, made with the country; null once released or shut down.
    std::unique_ptr<CAIKing> king;

protected:
    bool HasActiveKing() const;

private:
    // A released king waits here for its deferred kill, or the session's end.
    std::unique_ptr<CAIKing> m_releasedKing;
    bool m_shuttingDown = false;
    // Answers an alliance invitation (true) or a join request, then the country's bookkeeping.
    int AnswerAlliance(CVQEvent* event, bool invitation);
};

// The aliens (163): fed without limit, they spawn units daily and attack everybody.
class CVQAliens : public CVQAI {
public:
    void StartAI() override;
    int OnOfferPeace(CVQEvent* event) override;
    int OnTimerDay(CVQEvent* event) override;
    void SpawnUnits(int count);
};

// The rebels (443), at war with everybody; they merge and move their units once a month.
class CVQRebels : public CVQCountry {
public:
    int OnProvChangeControl(CVQEvent* event) override;
    int OnTimerMonth(CVQEvent* event) override;
    void MoveRebelUnits() override;
    // The province a lone rebel unit in the province marches to; 0 when none.
    int ChooseRebelDestination(const CProvince& province) const;
};

// Makes the object of the country id by its controller kind, enters it in g_countries (and at
// the head of g_countryObjects, which then owns it) and gives it its tag, name, identity and
// pictures. Answers the country; null, with a log line, for an id outside 0..443 or one that
// is already made.
CVQCountry* CreateSpecialCountry(int countryId);

// Forgets which picture files were found; the next probes look again.
void ResetCountryPictureProbes();
