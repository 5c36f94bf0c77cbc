// CVQTreaty: a treaty between two countries (trade, non-aggression, peace), held in the rules
// database's treaty list, with its saved "treaty" block. The daily upkeep and the trade
// settlement read and set it; the diplomacy rules complete it.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQID.h"
#include "core/VQObj.h"

class CScriptReader;
class CTradeDeal;
class CConvoy;

class CVQTreaty : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    static constexpr int kTrade = 0;
    static constexpr int kNonAggression = 1;
    static constexpr int kOther = 2;  // saved as "peace"

    CVQTreaty() = default;
    // A treaty made in play: the identity chosen by its sender, then Setup.
    CVQTreaty(int type, const CVQID& id);

    // Type, dates (now; expiry after 100 years, 2 years, or a year and a half for peace), no
    // amounts, efficiency 1, no convoy.
    void Setup(int type);
    // On the tick: an expired treaty leaves the treaty list and is deleted (answer
    // kEventHandledDelete is not used: the treaty removes itself).
    int HandleEvent(CVQEvent* event) override;
    // The deal of the treaty's six amounts, its agreement mark set.
    CTradeDeal* MakeTradeDeal(CTradeDeal* deal) const;
    // After a game is read: the convoy pointer from its identity (see Treaty.cpp for what is
    // left to the convoy code).
    void RelinkTradeConvoy();
    // Reads the block after its "{" up to and including its "}" (or the end of the file);
    // answers 0. A treaty read without an identity takes a new one.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    int m_type = kTrade;
    int m_country1 = 0;
    int m_country2 = 0;
    CGameDate m_startDate;
    CGameDate m_expiryDate;
    // Daily amounts by resource index: negative ones go from the first country to the second,
    // positive ones the other way.
    float m_amounts[6] = {};
    float m_efficiency = 1.0f;
    bool m_active = false;  // the last settlement was carried out
    bool m_isOversea = false;
    bool m_cancel = false;
    // The convoy that carries an overseas agreement, found by identity.
    CVQID m_tradeConvoyId;
    CConvoy* m_tradeConvoy = nullptr;

private:
    int m_countriesRead = 0;
};
