// CAITraderMinister: the minister that runs a computer country's raw-material trade. Every two
// to five days it works out what the country lacks or can spare, may cancel one agreement it no
// longer wants, offers the best partner an agreement made from its needs, and gives alliance
// members raw materials from a large surplus. Everything leaves as ordinary diplomatic actions.
#pragma once

#include "ai/AIAgent.h"
#include "ai/Preferences.h"

#include <vector>

class CLandReach;
class CTradeDeal;

class CAITraderMinister : public CAIMinister {
public:
    static constexpr int kResources = 6;  // oil, energy, metal, rare materials, money, supplies
    // Rounds a refused partner is passed over before it is asked again.
    static constexpr int kRefusalRounds = 10;

    explicit CAITraderMinister(CAIKing* king);
    ~CAITraderMinister() override;
    const char* TypeName() const override { return "TraderMinister"; }

    // Clears the country's trade blocks, then blocks the exports its preferences name.
    void Start() override;
    void NotifyTick(int argument) override;
    // Also forgets every refused partner.
    void Stop() override;

    void ComputeNeeds();
    void CancelTrade();
    void SeekTrade();
    void SupplyAllies();

    // The partner turned down an offer: it is passed over for the next rounds.
    void RecordRefusal(int partner);

    // Steps of the partner search: whether the partner may be asked at all; a refused partner's
    // round (true while it is still passed over); its score before the sea route is weighed, -1
    // when passed over, with the goods volume and the price factor.
    bool IsPartnerOpen(int partner) const;
    bool PassOverRefused(int partner);
    // A partner that could not score above `beat` whatever its amounts is not read further: the
    // answer is then that highest score it could reach (no more than `beat`) with no volume.
    float RatePartner(int partner, float& volume, float& rate, float beat = -1.0f) const;
    // Makes up the agreement with the chosen partner from both sides' positions and offers it
    // when it carries goods; the needs take what it settles.
    void ComposeDeal(int partner, float rate);

    float needs[kResources] = {};
    bool wantsTrade = false;
    bool bigSurplus = false;
    std::vector<QAVCountryValue> refusedPartners;

private:
    // The score after the sea route is weighed: 0 without ports or ships enough.
    float WeighRoute(int partner, float score, float volume, CLandReach& reach) const;
};
