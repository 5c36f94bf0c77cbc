// The "map" block of a saved game: which provinces take part in the scenario and the limits of
// the view's scrolling.
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "world/GameMap.h"
#include "world/Province.h"

namespace {

constexpr int32_t kKeywordAll = 621;
constexpr int32_t kKeywordTop = 622;
constexpr int32_t kKeywordBottom = 623;

}  // namespace

CLSList* WriteMapBlock() {
    auto* list = new CLSList;
    int unenterable = 0;
    for (int id = 0; id < g_provinceCount; ++id) unenterable += g_provinces[id].unenterable != 0;
    // The shorter list: the provinces left in when most are out, else those left out.
    if (unenterable > g_provinceCount / 2) {
        list->Add(new CLSymbol(kKeywordNo, new CLIdentifier(kKeywordAll)));
        for (int id = 0; id < g_provinceCount; ++id)
            if (!g_provinces[id].unenterable) list->Add(new CLSymbol(kKeywordYes, new CLInteger(id)));
    } else {
        for (int id = 0; id < g_provinceCount; ++id)
            if (g_provinces[id].unenterable) list->Add(new CLSymbol(kKeywordNo, new CLInteger(id)));
    }
    if (g_scrollLimits.left != -1) {
        list->Add(new CLSymbol(kKeywordTop, CPoint(g_scrollLimits.left, g_scrollLimits.top).ToScript()));
        list->Add(new CLSymbol(kKeywordBottom, CPoint(g_scrollLimits.right, g_scrollLimits.bottom).ToScript()));
    }
    return list;
}
