// The "key = value" entry every block writer adds to its list, and the small values they share.
#pragma once

#include "core/Identity.h"
#include "core/Keywords.h"
#include "core/List.h"
#include "core/ScriptTree.h"

inline CLSymbol* Pair(const char* key, CLScript* value) { return new CLSymbol(new CLIdentifier(key), value); }

inline CLIdentifier* YesNo(bool value) { return new CLIdentifier(value ? kKeywordYes : kKeywordNo); }

// A list of identities written by their numbers alone; the reader knows their type.
template <class Ids>
CLSList* IdNumbers(const Ids& ids) {
    auto* list = new CLSList;
    for (const CVQID& id : ids) list->Add(new CLInteger(id.id));
    return list;
}

inline CLSList* IdNumbers(const CList<CVQID>& ids) {
    auto* list = new CLSList;
    for (auto it = ids.Begin(); it.IsValid();) list->Add(new CLInteger(it.Next().Get().id));
    return list;
}
