// What the garrison minister's next pass reads from its last one, as a share of a computer-run
// country's "aistate" block:
//   capitalempty = yes
// written only when the last pass found no garrison division in the capital's area, so that the
// next pass counts the capital as lost and leaves the rear areas empty. A load without it would
// start the minister on a held capital and its first pass would send armies elsewhere.
#pragma once

class CAIKing;
class CLSList;
class CScriptReader;

struct SGarrisonSaved {
    bool capitalEmpty = false;
};

class CGarrisonSavedState {
public:
    static void Write(CAIKing& king, CLSList& block);
    // Reads the "capitalempty" value (yes or no); anything else is the reader's error at its line.
    static void ReadCapitalEmpty(CScriptReader& reader, SGarrisonSaved& saved);
    static void Resume(CAIKing& king, const SGarrisonSaved& saved);
};
