// The display list: everything drawn over the screen each frame, ordered by depth. The main
// loop draws it from the lowest depth up; the animation tick is offered from the highest depth
// down. CSpriteList and CWindowList group drawables under one registration.
#pragma once

#include "core/List.h"
#include "core/VQObj.h"

class CVQEvent;

struct CDrawEntry {
    CDrawable* drawable = nullptr;  // not owned by the entry
    int layer = 0;                  // passed to Draw; only layer 0 receives events
    int depth = 0;                  // drawing order, low first
};

// Owns its entries, not their drawables (until a drawable asks to be deleted).
class CDisplayList : public CList<CDrawEntry*> {
public:
    CDisplayList() = default;
    ~CDisplayList() override;

    // Inserts before the first entry whose depth is at least the new depth, so an entry at an
    // existing depth is drawn under the older ones.
    CDrawEntry* Add(CDrawable* drawable, int depth, int layer);
    void RemoveDrawable(CDrawable* drawable);
    bool RemoveEntry(CDrawable* drawable, int layer);
    int DrawAll();
    // Offers the event to the layer-0 entries from the tail. A drawable answering 1 loses every
    // entry it has, is deleted, and the walk ends with 3; otherwise 0.
    int DispatchEvent(CVQEvent* event);
    // Dispatch with a handler in place of HandleEvent (the animation tick's own entry point).
    template <class F>
    int DispatchTo(F&& handle);
};

extern CDisplayList* g_displayList;

// Owns its members; drawn from the head, events offered from the head.
class CSpriteList : public CList<CDrawable*>, public CDrawable {
public:
    CSpriteList() = default;
    ~CSpriteList() override;

    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    virtual int DrawAll(int layer);
    // The answer rules of HandleEvent for a given handler.
    template <class F>
    int OfferTo(F&& handle);
};

// The open dialog windows, the last one on top: events are offered from the top down and the
// first window to answer ends the walk (1 deletes it, 2 raises it to the top); drawn bottom up.
class CWindowList : public CVQObjectList {
public:
    // 3 when a window answered, 0 when none did.
    int HandleEvent(CVQEvent* event);
    void Draw(int layer);
};

// Walks hold the list's lock (taken only when free) so that handlers may remove entries:
// removed nodes are only marked until the walk ends.
class CListWalkLock {
public:
    template <class T>
    explicit CListWalkLock(CList<T>& list) : m_unlock(!list.IsLocked()) {
        if (m_unlock) {
            list.Lock();
            m_release = [](void* l) { static_cast<CList<T>*>(l)->Unlock(); };
            m_list = &list;
        }
    }
    ~CListWalkLock() {
        if (m_unlock) m_release(m_list);
    }
    CListWalkLock(const CListWalkLock&) = delete;
    CListWalkLock& operator=(const CListWalkLock&) = delete;

private:
    bool m_unlock;
    void* m_list = nullptr;
    void (*m_release)(void*) = nullptr;
};

template <class F>
int CDisplayList::DispatchTo(F&& handle) {
    CListWalkLock lock(*this);
    for (Node* node = GetTailNode(); node;) {
        Node* previous = node->previous;
        CDrawEntry* entry = node->value;
        if (node->removed || !entry || entry->layer != 0 || !entry->drawable) {
            node = previous;
            continue;
        }
        CDrawable* drawable = entry->drawable;
        if (handle(drawable) == kEventHandledDelete) {
            // Every registration goes, not just this one: no entry may point at a deleted object.
            RemoveDrawable(drawable);
            delete drawable;
            return kEventConsumed;
        }
        node = previous;
    }
    return kEventNotHandled;
}

template <class F>
int CSpriteList::OfferTo(F&& handle) {
    CListWalkLock lock(*this);
    for (Node* node = GetHeadNode(); node;) {
        Node* next = node->next;
        CDrawable* member = node->value;
        if (node->removed || !member) {
            node = next;
            continue;
        }
        const int answer = handle(member);
        if (answer == kEventNotHandled) {
            node = next;
            continue;
        }
        if (answer == kEventHandledDelete) {
            if (IsLocked()) node->value = nullptr;
            RemoveAt(node);
            delete member;
        } else if (answer == kEventHandledMoveToEnd) {
            RemoveAt(node);
            AddTail(member);
        }
        return kEventConsumed;
    }
    return kEventNotHandled;
}
