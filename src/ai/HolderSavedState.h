// The armies the king and its garrison minister hold, each in its list's order, as a share of a
// computer-run country's "aistate" block:
//   kingarmy = { type = 4712 id = 55 }
//   garrisonarmy = { type = 4712 id = 56 }
// Without them a load guesses the holder from the army's orders (on duty or marching: the
// garrison minister's), and the minister walks its armies in another order.
#pragma once

#include "core/VQID.h"

#include <vector>

class CAIKing;
class CLSList;
class CScriptReader;

struct SHolderSaved {
    bool given = false;
    std::vector<CVQID> king, garrison;
};

class CHolderSavedState {
public:
    static void Write(CAIKing& king, CLSList& block);
    // Reads one "kingarmy" or "garrisonarmy" entry (its "{" read); a damaged one is the reader's
    // error at its line.
    static void ReadKingArmy(CScriptReader& reader, SHolderSaved& saved);
    static void ReadGarrisonArmy(CScriptReader& reader, SHolderSaved& saved);
    // Each saved army goes back to its holder, in the saved order; nothing for a save without
    // the entries.
    static void Resume(CAIKing& king, const SHolderSaved& saved);
};
