// CAIForeignMinister: a computer country's foreign policy. Every few days it runs the country's
// espionage, scores every other country for each diplomatic action it knows, performs the best
// one when it is worth its price, declares the wars the king has prepared, offers or answers
// peace and frees the countries it may. It never changes diplomatic state itself: everything
// leaves through the country's request operations, as a player's orders do.
#pragma once

#include "ai/AIAgent.h"
#include "core/List.h"
#include "core/VQID.h"

#include <memory>
#include <vector>

class CTradeDeal;
class CVQAlliance;
class CVQWar;
class CVQPeaceOffer;
struct CVQSpyPrefsData;

// One province a peace offer may move, with its score for the offer.
struct CAITransferedProvince {
    int province = 0;
    float score = 0.0f;
};

class CAIForeignMinister : public CAIMinister {
public:
    explicit CAIForeignMinister(CAIKing* king);
    ~CAIForeignMinister() override;
    const char* TypeName() const override { return "ForeignMinister"; }

    void Start() override;
    void Stop() override;
    // The espionage step, then the diplomatic step.
    void NotifyTick(int argument) override;

    // ---- Diplomatic step (ForeignMinister.cpp)
    void RunDiplomaticStep();
    // Keeps the action when it beats the best of this tick.
    void ConsiderAction(int type, int target, float score);
    void PlanPeaceTime();
    void PlanWarTime();
    void LiberateAndRelease();

    // ---- Action scores (ForeignScores.cpp); -1 when the action is out of question.
    float RateAlliance(int target);
    float RateInfluence(int target);
    float RateGuarantee(int target);
    float RateMilitaryAccess(int target);
    float RateTechDeal(int target);
    float RateWarTarget(int target);
    void CollectAccessCandidates(CList<int>& list);

    // ---- Peace (ForeignPeace.cpp)
    // Whether to accept the peace offer the country sent.
    bool AnswerPeaceOffer(int sender, const CVQID& offer);
    // True when an offer was sent to the enemy.
    bool ConsiderPeace(int enemy);
    bool OfferPeaceTerms(int enemy, bool plain);
    bool OfferConcessions(int enemy);
    // Candidates in descending order of score, equal scores in arrival order; owned by the caller.
    CList<CAITransferedProvince*>* CollectTransferCandidates(int side, const CList<int>& provinces,
                                                             const CList<int>& taken, bool gain, bool secondPass);

    // ---- Espionage (ForeignEspionage.cpp)
    void RunEspionageStep();
    void DoSpyMission(int mission, int target, int sender);
    void SendSpy(const CVQSpyPrefsData& entry);

    // The answer the country's peace-offer handler takes.
    bool DecidePeaceOffer(int offeringCountry, const CVQID& offer) { return AnswerPeaceOffer(offeringCountry, offer); }

    // ---- Fields, in the record's order
    int bestActionType = 0;
    int bestActionParameter = 0;
    int bestActionTarget = 0;
    float bestActionScore = 0.0f;
    float bestActionCost = 0.0f;
    int lastTarget = 0;
    int lastType = 0;
    int warCandidate = 0;
    float warCandidateRating = 0.0f;
    CList<int> claimedProvinceOwners;
    std::unique_ptr<CTradeDeal> preparedTradeDeal;
    CList<int> accessCandidates;
    float lastOwnPeaceValue = 0.0f;
    int lastOwnPeaceTarget = 0;
    bool lastOwnPeaceDemanding = false;
    float lastReceivedPeaceValue = 0.0f;
    int lastReceivedPeaceSender = 0;
    bool lastReceivedPeaceDemanding = false;
    int lastClaimCheck = 0;
    float spyBudget = 0.0f;
    float spyMoneySpent = 0.0f;

    // ---- Helpers of the diplomatic step and scores
    // The target may be approached now: its waiting period is over (for a human player 45 days
    // over).
    bool IsEligibleTarget(int target) const;
    // Sends the best action of the tick when it scores above 50 and the money covers its cost.
    void PerformBestAction();
    // While a planner walks its targets (no war changes meanwhile): the side each country fights
    // against in each of its wars, in the war list's order, read on the first need. The alliance
    // score reads it for every target instead of walking every war.
    struct SEnemySides {
        bool read = false;
        std::vector<std::vector<const CVQAlliance*>> of;
        std::vector<const CVQWar*> lastWar;
    };
    SEnemySides* walkEnemySides = nullptr;

    // ---- Helpers of peace and espionage
    // Values the offer, remembers it as the country's last own offer and sends it.
    void SendOwnOffer(CVQPeaceOffer& offer, int enemy, bool demanding);
    // The candidates for a war side as FindWarSideOf fills it (the public form takes the side's
    // country and its whole side in the war that holds it and this country).
    CList<CAITransferedProvince*>* CollectTransferCandidates(const struct SWarSideRecord& side,
                                                             const CList<int>& provinces, const CList<int>& taken,
                                                             bool gain, bool secondPass);
};
