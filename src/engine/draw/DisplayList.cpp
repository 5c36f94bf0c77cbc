/*
 * Keeps drawables in depth order, draws them and passes events on to them. Walks that call into
 * drawables hold the list's lock, so a removal during the call only marks the node, and the loops
 * skip marked nodes.
 */
#include "engine/draw/DisplayList.h"

CDisplayList* g_displayList = nullptr;

CDisplayList::~CDisplayList() {
    DeleteAll();
}

CDrawEntry* CDisplayList::Add(CDrawable* drawable, int depth, int layer) {
    CDrawEntry* entry = new CDrawEntry{drawable, layer, depth};
    for (Node* node = GetHeadNode(); node; node = node->next) {
        // Marked nodes are passed over, as their value may already be null.
        if (!node->removed && node->value && node->value->depth >= depth) {
            InsertBefore(entry, node);
            return entry;
        }
    }
    AddTail(entry);
    return entry;
}

void CDisplayList::RemoveDrawable(CDrawable* drawable) {
    for (Node* node = GetHeadNode(); node;) {
        // Taken before the removal, which may free this node.
        Node* next = node->next;
        CDrawEntry* entry = node->value;
        if (!node->removed && entry && entry->drawable == drawable) {
            if (IsLocked()) node->value = nullptr;  // the marked node stays until Unlock
            RemoveAt(node);
            delete entry;
        }
        node = next;
    }
}

bool CDisplayList::RemoveEntry(CDrawable* drawable, int layer) {
    for (Node* node = GetHeadNode(); node; node = node->next) {
        CDrawEntry* entry = node->value;
        if (!node->removed && entry && entry->drawable == drawable && entry->layer == layer) {
            if (IsLocked()) node->value = nullptr;
            RemoveAt(node);
            delete entry;
            // Only the first match goes; a second entry of the same drawable and layer stays.
            return true;
        }
    }
    return false;
}

int CDisplayList::DrawAll() {
    CListWalkLock lock(*this);
    for (Node* node = GetHeadNode(); node; node = node->next) {
        CDrawEntry* entry = node->value;
        if (!node->removed && entry && entry->drawable) entry->drawable->Draw(entry->layer);
    }
    return 0;
}

int CDisplayList::DispatchEvent(CVQEvent* event) {
    return DispatchTo([event](CDrawable* drawable) { return drawable->HandleEvent(event); });
}

CSpriteList::~CSpriteList() {
    DeleteAll();
}

int CSpriteList::HandleEvent(CVQEvent* event) {
    // A member's request to be deleted is settled inside OfferTo, which answers only consumed or
    // not handled, so the display list does not delete the whole group for it.
    return OfferTo([event](CDrawable* member) { return member->HandleEvent(event); });
}

int CSpriteList::Draw(int layer) {
    return DrawAll(layer);
}

int CSpriteList::DrawAll(int layer) {
    CListWalkLock lock(*this);
    for (Node* node = GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) node->value->Draw(layer);
    return 0;
}

int CWindowList::HandleEvent(CVQEvent* event) {
    // A window may close another while it handles the event: nodes are only marked meanwhile.
    CListWalkLock lock(*this);
    return DispatchEvent(event);
}

void CWindowList::Draw(int layer) {
    CListWalkLock lock(*this);
    // A dynamic_cast of null gives null, so one test skips removed nodes, empty nodes and objects
    // that are not drawable.
    for (Node* node = GetHeadNode(); node; node = node->next)
        if (auto* window = dynamic_cast<CDrawable*>(node->removed ? nullptr : node->value)) window->Draw(layer);
}
