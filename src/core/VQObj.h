// The bases of game and interface objects: CVQObj (a named event receiver that can read
// itself from script text), CDrawable (an object that draws) and CVQObjectList (an owning list
// of receivers that offers events from its tail to its head).
#pragma once

#include "core/List.h"

#include <string>

class CVQEvent;
class CScriptReader;

// Answers of HandleEvent.
constexpr int kEventNotHandled = 0;
constexpr int kEventHandledDelete = 1;     // remove the receiver from the offering list and delete it
constexpr int kEventHandledMoveToEnd = 2;  // move the receiver to the end of the offering list
constexpr int kEventConsumed = 3;

class CVQObj {
public:
    CVQObj() = default;
    explicit CVQObj(const char* name) : m_name(name ? name : "") {}
    virtual ~CVQObj() = default;
    CVQObj(const CVQObj&) = default;
    CVQObj& operator=(const CVQObj&) = default;

    virtual int HandleEvent(CVQEvent* event);
    // Reads the object from script text; -2 means the object cannot be read.
    virtual int Read(CScriptReader* reader);

    void SetName(const char* name) { m_name = name ? name : ""; }
    const char* GetName() const { return m_name.c_str(); }

private:
    std::string m_name;
};

class CDrawable : public CVQObj {
public:
    CDrawable() : CVQObj("d") {}
    int HandleEvent(CVQEvent* event) override;
    // Draws the part of the object registered under the layer (the display list passes it).
    virtual int Draw(int layer = 0);
};

// Owns its receivers: the destructor deletes every one of them.
class CVQObjectList : public CList<CVQObj*> {
public:
    CVQObjectList() = default;
    ~CVQObjectList() override { DeleteAll(); }

    // Offers the event from the tail toward the head; stops at the first receiver that
    // handles it (answer 3), 0 when none does.
    int DispatchEvent(CVQEvent* event);
};
