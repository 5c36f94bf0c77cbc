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

class CVQTreaty : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    static constexpr int kTrade = 0;
    static constexpr int kNonAggression = 1;
    static constexpr int kOther = 2;  // saved as "peace"

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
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

private:
    int m_countriesRead = 0;
};
