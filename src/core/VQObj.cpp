/*
 * Supplies the default answers of receivers and drawables, and the dispatch that offers an event
 * from a list's tail to its head. A receiver's answer can have it deleted or moved to the tail;
 * each such answer ends the walk.
 */
#include "core/VQObj.h"

int CVQObj::HandleEvent(CVQEvent*) { return kEventNotHandled; }

int CVQObj::Read(CScriptReader*) { return -2; }

int CDrawable::HandleEvent(CVQEvent*) { return kEventNotHandled; }

int CDrawable::Draw(int) { return 0; }

int CVQObjectList::DispatchEvent(CVQEvent* event) {
    for (Node* node = GetTailNode(); node;) {
        Node* previous = node->previous;  // read first: the receiver may leave the list
        CVQObj* receiver = node->value;
        if (node->removed || !receiver) {
            node = previous;
            continue;
        }
        const int answer = receiver->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            if (IsLocked()) node->value = nullptr;  // the marked node stays until Unlock
            RemoveAt(node);
            delete receiver;
            return kEventConsumed;
        }
        if (answer == kEventHandledMoveToEnd) {
            RemoveAt(node);
            AddTail(receiver);
            return kEventConsumed;
        }
        // Other non-zero answers, 3 or an unlisted one, reach the caller as 3.
        if (answer != kEventNotHandled) return kEventConsumed;
        node = previous;
    }
    return kEventNotHandled;
}
