/*
 * Saves and restores the trade minister's wish to trade and its list of partners that refused.
 * Write adds a "trader" block only when there is something to remember, Read fills an STraderSaved
 * from it, and Resume overwrites the minister's state with that record. Writing and resuming both
 * go through LiveTrader, so a king without a live, active trade minister is skipped.
 */
#include "ai/TraderSavedState.h"

#include "ai/AIKing.h"
#include "ai/AgentSavedParts.h"
#include "ai/ministers/AITraderMinister.h"
#include "country/CountryTagTable.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"

namespace {

CAITraderMinister* LiveTrader(CAIKing& king) {
    CAITraderMinister* trader = king.GetTraderMinister();
    return trader && CAIAgent::IsLiveAgent(trader) && trader->IsActive() ? trader : nullptr;
}

void ReadRefusal(CScriptReader& reader, STraderSaved& saved) {
    // The caller has read only the brace of the surrounding "trader" block, so this nested block
    // checks its own.
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail("No left curly");
    int country = 0;
    int rounds = 0;
    while (reader.NextPairInBlock("refused")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "country"))
            reader.ReadNumberInRange(country, 1, kCountryCount - 1);
        else if (EqualNoCase(key, "rounds"))
            reader.ReadNumberInRange(rounds, 0, CAITraderMinister::kRefusalRounds);
        else
            reader.Fail("Computer player refusal : Unexpected field");
    }
    // Country starts at 0, below the accepted range, so a refusal that names no country is
    // dropped. Missing rounds count as 0.
    if (country > 0) saved.refused.emplace_back(country, rounds);
}

}  // namespace

void CTraderSavedState::Write(CAIKing& king, CLSList& block) {
    CAITraderMinister* trader = LiveTrader(king);
    // Nothing is lost by leaving the block out: a default STraderSaved holds no wish and no
    // refusals, and Resume restores just that.
    if (!trader || (!trader->wantsTrade && trader->refusedPartners.empty())) return;
    auto* list = new CLSList;
    list->Add(Pair("wants", YesNo(trader->wantsTrade)));
    for (const QAVCountryValue& refusal : trader->refusedPartners) {
        auto* entry = new CLSList;
        entry->Add(Pair("country", new CLInteger(refusal.country)));
        entry->Add(Pair("rounds", new CLInteger(refusal.value)));
        list->Add(Pair("refused", entry));
    }
    block.Add(Pair("trader", list));
}

void CTraderSavedState::Read(CScriptReader& reader, STraderSaved& saved) {
    saved.given = true;
    // "refused" may occur repeatedly and each one appends an entry, while a second "wants"
    // replaces the first.
    while (reader.NextPairInBlock("trader")) {
        const char* key = reader.GetKey().GetText();
        if (EqualNoCase(key, "wants"))
            saved.wantsTrade = ReadSavedYesNo(reader);
        else if (EqualNoCase(key, "refused"))
            ReadRefusal(reader, saved);
        else
            reader.Fail("Computer player trader : Unexpected field");
    }
}

void CTraderSavedState::Resume(CAIKing& king, const STraderSaved& saved) {
    CAITraderMinister* trader = LiveTrader(king);
    if (!trader) return;
    // Without the block the minister remembered nothing: what its start left is cleared alike.
    trader->wantsTrade = saved.wantsTrade;
    // Cleared before the saved entries go in, so none left by the start mix with them. "country =
    // 12 rounds = 3" comes back as {12, 3}, in saved order.
    trader->refusedPartners.clear();
    for (const auto& [country, rounds] : saved.refused) trader->refusedPartners.push_back({country, rounds});
}
