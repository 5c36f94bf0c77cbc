// The automatic production sliders: the country's IC split into its six shares (consumer goods,
// production, supplies, reinforcement, upgrade, infrastructure) by what each use needs, handed
// out in a fixed order from what is left and sent to the production server as one request.
#include "country/Country.h"

#include "country/politics/DomesticPolicy.h"
#include "country/economy/ProductionCosts.h"
#include "military/Unit.h"
#include "screens/ProductionWindow.h"
#include "shell/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

enum EShare { kConsumer = 0, kProduction, kSupplies, kReinforcement, kUpgrade, kInfrastructure, kShareCount };

bool SettingOn(int offset) {
    return g_settings && g_settings->GetRecordInt(offset) != 0;
}

// A need that is not a number counts as none, so one bad figure cannot spoil every share.
float Finite(float x) {
    return std::isfinite(x) ? x : 0.0f;
}

// The six shares and what is left of the whole. Every share is taken from what is left, so the
// shares and the rest always add up to 1.
class CShareSplit {
public:
    explicit CShareSplit(bool advanced) : m_advanced(advanced) {}

    // Share = min(x, left); a negative need takes nothing.
    void Take(int share, float x) {
        const float taken = std::min(std::max(0.0f, Finite(x)), m_left);
        m_shares[share] = taken;
        m_left -= taken;
    }
    void Retake(int share, float x) {
        m_left += m_shares[share];
        m_shares[share] = 0.0f;
        Take(share, x);
    }
    // The player's bounds hold only with the advanced sliders on.
    float Cap(float x, float bound) const { return m_advanced ? std::min(x, bound) : x; }
    float operator[](int share) const { return m_shares[share]; }
    float Left() const { return m_left; }
    void GiveRestTo(int share) {
        m_shares[share] += m_left;
        m_left = 0.0f;
    }
    const float (&Shares() const)[kShareCount] { return m_shares; }

private:
    bool m_advanced;
    float m_shares[kShareCount] = {};
    float m_left = 1.0f;
};

}  // namespace

void CVQCountry::DistributeIC() {
    const bool advanced = SettingOn(kSettingsAutoAdvancedSliders);
    const float* minimum = autoslider_advanced_min;
    const float* maximum = autoslider_advanced_max;
    CShareSplit split(advanced);
    const float n = static_cast<float>(std::max(1, ic));

    // Consumer goods, first estimate: enough to pay the day's money, more while money runs low.
    const float freeIc = GetFreeIc();
    float x = freeIc + 0.0002f;
    float m2 = 0.0f;
    if (money < 200.0f) {
        const float m1 = GetMoneyIncome(1.0f);
        m2 = GetMoneyIncome(freeIc);
        // Without any money from the whole IC the ratio means nothing: the estimate stands.
        if (m1 > 0.0f) x = std::max(x, m2 / m1);
    }
    x = advanced ? std::max(minimum[kConsumer], std::min(x, maximum[kConsumer])) : std::max(0.0f, x);
    split.Take(kConsumer, x);

    // Supplies: what the divisions and the stock need, as a share of what the whole IC makes.
    float unitNeed = 0.0f, stockCapacity = 0.0f;
    for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
        const CVQUnit* unit = node->value;
        if (node->removed || !unit) continue;
        for (const auto& division : unit->m_divisions) {
            if (!division) continue;
            unitNeed += 0.5f * division->GetDailySupplyNeed();
            stockCapacity += division->m_maxSupplyStock;
        }
    }
    float s = std::max(unitNeed, dailySupplyUse);
    if (7.0f * s > supplies) s *= 1.1f;
    if (2.0f * s > supplies) s *= 2.0f;
    float wish = stockCapacity > supplies && dissent < 0.2f ? s * 1.2f : s;
    // Supplies that arrive every day without the IC making them.
    const float received = resTradeIn[kResourceSupplies] + resPuppet[kResourceSupplies] +
                           resOffshore[kResourceSupplies];
    s -= received;
    wish -= received;
    if (stockCapacity < supplies && supplies > 14.0f * s) s = std::max(0.0f, s - supplies + stockCapacity);
    const float scale = GetSupplyOutput(1.0f);
    x = scale > 0.0f ? s / scale : 0.0f;
    wish = scale > 0.0f ? wish / scale : 0.0f;
    if (advanced) x = std::min(std::max(x, minimum[kSupplies]), maximum[kSupplies]);
    split.Take(kSupplies, std::max(0.0f, x));

    const float infrastructure = repairNeed / n;
    split.Take(kInfrastructure, std::min(infrastructure, advanced ? minimum[kInfrastructure] : 0.025f));
    const float production = SumProductionItemCost() / n + 0.0001f;
    split.Take(kProduction, split.Cap(production, minimum[kProduction]));
    const float reinforce = reinforcementNeed / n;
    split.Take(kReinforcement, split.Cap(reinforce, minimum[kReinforcement]));
    const float upgrade = upgradeNeed / n;
    split.Take(kUpgrade, split.Cap(upgrade, minimum[kUpgrade]));

    if (SettingOn(kSettingsAutoPriorityProduction)) split.Retake(kProduction, split.Cap(production, maximum[kProduction]));

    // Consumer goods, second estimate, from the money of the whole IC.
    const float wholeMoney = GetMoneyIncome(1.0f);
    float y = money < 150.0f ? m2 + 0.05f * wholeMoney : m2;
    if (money < 5.0f) y += wholeMoney;
    // Without any money from the whole IC consumer goods keep what they have.
    y = wholeMoney > 0.0f ? std::max(y / wholeMoney, split[kConsumer]) : split[kConsumer];
    split.Retake(kConsumer, std::max(0.0f, split.Cap(y, maximum[kConsumer])));

    if (SettingOn(kSettingsAutoPriorityReinforce))
        split.Retake(kReinforcement, split.Cap(reinforce, maximum[kReinforcement]));
    if (SettingOn(kSettingsAutoPriorityUpgrade)) split.Retake(kUpgrade, split.Cap(upgrade, maximum[kUpgrade]));
    if (wish > split[kSupplies]) split.Retake(kSupplies, split.Cap(wish, maximum[kSupplies]));
    split.Retake(kProduction, split.Cap(production, maximum[kProduction]));
    split.Retake(kInfrastructure, split.Cap(infrastructure, maximum[kInfrastructure]));
    split.Retake(kReinforcement, split.Cap(reinforce, maximum[kReinforcement]));
    split.Retake(kUpgrade, split.Cap(upgrade, maximum[kUpgrade]));
    split.Retake(kSupplies, split.Cap(split[kSupplies] + split.Left(), maximum[kSupplies]));
    split.GiveRestTo(kConsumer);

    // The local player's open production window shows the new split at once; the country's
    // shares change only with the server's answer.
    if (g_productionWindow && g_productionWindow->GetCountry() == this) g_productionWindow->ShowShares(split.Shares());
    RequestInvestmentChange(split.Shares());
}
