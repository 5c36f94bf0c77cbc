/*
 * Answers whether the unit sprite definitions hold a picture for a colour and row. Both queries
 * walk one run of g_unitSpriteDefs and stop at the first match, so definitions of the same row and
 * colour must stand together in its key order.
 */
#include "military/CounterPicture.h"

#include "engine/draw/UnitSprite.h"

#include <climits>

namespace {

// Calls f on every definition of the colour and row until it answers true.
template <class F>
bool AnyDefinition(int colour, int row, F f) {
    if (!g_unitSpriteDefs) return false;
    const SUnitSpriteKey from{row, colour, INT_MIN, INT_MIN, INT_MIN};
    for (auto it = g_unitSpriteDefs->lower_bound(from); it != g_unitSpriteDefs->end(); ++it) {
        if (it->first.type != row || it->first.country != colour) break;
        if (f(it->first)) return true;
    }
    return false;
}

}  // namespace

bool HasCounterRow(int colour, int row) {
    return AnyDefinition(colour, row, [](const SUnitSpriteKey&) { return true; });
}

bool HasCounterPicture(int colour, int row, int level) {
    return AnyDefinition(colour, row, [level](const SUnitSpriteKey& key) { return key.level == level; });
}
