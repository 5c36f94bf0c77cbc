// The scripted-event tests' world: the trigger tests' countries, clock and console, a work folder
// for event files, recorded message boxes, an empty scheduler, and helpers that read an event
// block and list the checks waiting in the scheduler.
#pragma once

#include "TriggerWorld.h"
#include "../core/WorkFolder.h"

#include "core/Random.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "platform/MessageBox.h"
#include "scripted/GameEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One type 179 check waiting in the scheduler.
struct SPendingCheck {
    CVQID addressee;
    int event = 0;
    int country = 0;
    int32_t hours = 0;
    bool delayed = false;
};

// The choices (type 138) waiting in the scheduler, with their flags.
struct SQueuedChoice {
    CVQGameEventEventData record;
    bool send = false, runLocally = false;
};
inline std::vector<SQueuedChoice> QueuedChoices() {
    std::vector<SQueuedChoice> choices;
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event->GetType() != _CVQEVT_SET_EVENTSELECTION_) return;
        SQueuedChoice choice;
        DecodeRecord(event->GetData(), choice.record);
        choice.send = event->IsSend();
        choice.runLocally = event->IsRunLocally();
        choices.push_back(choice);
    });
    return choices;
}

class CGameEventTest : public ::testing::Test {
protected:
    CGameEventTest() { g_scheduler.RemoveAll(); }
    ~CGameEventTest() override { g_scheduler.RemoveAll(); }

    // An event read from a block body (the closing brace is added).
    static std::unique_ptr<CVQGameEvent> ReadEvent(const std::string& body) {
        auto event = std::make_unique<CVQGameEvent>();
        CScriptReader reader;
        reader.OpenText(body + " }", "events.txt");
        event->Read(reader, "db\\events\\test.txt");
        return event;
    }

    // An event read from a block body and handed to the test world's database.
    CVQGameEvent& Add(const std::string& body) {
        m_world.Events().AddEvent(ReadEvent(body));
        return *m_world.Events().GetEvents().back();
    }

    // Every type 179 in the scheduler, in no set order.
    static std::vector<SPendingCheck> PendingChecks() {
        std::vector<SPendingCheck> checks;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event->GetType() != _CVQEVT_EXECUTE_EVENT_) return;
            CVQGameEventEventData record;
            DecodeRecord(event->GetData(), record);
            checks.push_back({event->GetAddressee(), record.scriptedEvent.id, record.country.id,
                              event->GetScheduledHours(), event->IsDelayed()});
        });
        return checks;
    }

    // The texts of the critical-error boxes shown so far.
    std::vector<std::string> Reports() const {
        std::vector<std::string> texts;
        for (const SMessageBox& box : m_boxes.GetShown()) texts.push_back(box.text);
        return texts;
    }

    int32_t Now() const { return GetCurrentDate().GetTotalHours(); }

    CTriggerWorld m_world;
    CWorkFolder m_folder;
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_guard{&m_boxes};
};
