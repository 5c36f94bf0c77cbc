// The names of the leader traits for the effect lines: the text of each trait's key by its bit
// number; traits 31 and above (and negative numbers) have no name.
#include "scripted/EffectDescriptions.h"

#include "core/Text.h"

#include <iterator>

std::string GetTraitName(int trait) {
    static constexpr const char* kKeys[] = {
        "TRAIT_LOGWIZ", "TRAIT_DEFDOC", "TRAIT_OFFDOC", "TRAIT_WINSPE", "TRAIT_TRICKS", "TRAIT_ENGINE",
        "TRAIT_FORBUS", "TRAIT_PNZLED", "TRAIT_COMMAN", "TRAIT_OLDGRD", "TRAIT_SEAWOL", "TRAIT_BLKRUN",
        "TRAIT_SUPTAC", "TRAIT_SPOTTE", "TRAIT_TNKBUS", "TRAIT_CRPBOM", "TRAIT_NGHTFL", "TRAIT_FLTDES",
        "TRAIT_DSRFOX", "TRAIT_JUNGLE", "TRAIT_URBAN",  "TRAIT_FOREST", "TRAIT_MOUNTAIN", "TRAIT_HILLS",
        "TRAIT_COUNTER", "TRAIT_ASSAULT", "TRAIT_ENCIRCL", "TRAIT_AMBUSH", "TRAIT_DELAY", "TRAIT_TATICAL",
        "TRAIT_BREAK"};
    if (trait < 0 || trait >= static_cast<int>(std::size(kKeys))) return {};
    return g_text.Lookup(kKeys[trait]);
}
