// What the trade minister remembers between its rounds, as a share of a computer-run country's
// "aistate" block:
//   trader = { wants = yes  refused = { country = 12 rounds = 3 } }
// "wants": it still seeks an agreement (until one is made or its round finds no need);
// "refused": a partner that turned an offer down, passed over for as many more rounds.
// Without them a load would offer again at once to a partner that had just refused.
#pragma once

#include <utility>
#include <vector>

class CAIKing;
class CLSList;
class CScriptReader;

struct STraderSaved {
    bool given = false;
    bool wantsTrade = false;
    std::vector<std::pair<int, int>> refused;  // partner, rounds passed over so far
};

class CTraderSavedState {
public:
    static void Write(CAIKing& king, CLSList& block);
    // Reads the "trader" block (its "{" read); a damaged one is the reader's error at its line.
    static void Read(CScriptReader& reader, STraderSaved& saved);
    // A save without the block: the minister wants no trade and remembers no refusal.
    static void Resume(CAIKing& king, const STraderSaved& saved);
};
