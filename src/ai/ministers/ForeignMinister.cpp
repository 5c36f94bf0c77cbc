#include "ai/ministers/AIForeignMinister.h"

#include "ai/AIKing.h"
#include "country/diplomacy/TradeDeal.h"

CAIForeignMinister::CAIForeignMinister(CAIKing* king)
    : CAIMinister(king ? king->GetCountry() : nullptr, king), preparedTradeDeal(std::make_unique<CTradeDeal>()) {}

CAIForeignMinister::~CAIForeignMinister() = default;

void CAIForeignMinister::Start() { m_active = true; }

void CAIForeignMinister::Stop() { CAIAgent::Stop(); }

void CAIForeignMinister::NotifyTick(int) {}
