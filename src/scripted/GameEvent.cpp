/*
 * Carries a scripted event from its file block through firing to the chosen action. Read fills the
 * record; an execute event then binds the country, resolves the command targets and marks the
 * event active, after which a window or the computer answers. The answer comes back as a selection
 * event, and HandleEvent passes its index to ExecuteAction, which ends the wait and runs the
 * commands. WaitingToScript and ReadWaitingEvent carry an active event across a saved game with
 * the targets it already drew. The country and active fields tie these steps together, so firing
 * must come before the choice.
 */
#include "scripted/GameEvent.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ModFolder.h"
#include "core/Random.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "persistence/Game.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "platform/DataPath.h"
#include "scripted/CommandExecution.h"
#include "scripted/EventWindow.h"
#include "shell/Console.h"
#include "shell/GameLog.h"
#include "shell/GameMessages.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Province.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keys of the event block, in a fixed order for the switch below.
enum class EEventKey { kId, kRandom, kCountry, kTrigger, kName, kDesc, kStyle, kPicture, kDate, kOffset,
                       kDeathDate, kPersistent, kInvention, kProvince, kActionA, kActionB, kActionC, kActionD,
                       kUnknown };

// The index in the key list is cast straight to EEventKey, so both must keep the same order and a
// new key has to be added at the same place in each. Letter case is ignored, and a key not in the
// list gives kUnknown.
EEventKey EventKeyOf(const char* key) {
    static constexpr const char* kKeys[] = {"id", "random", "country", "trigger", "name", "desc",
                                            "style", "picture", "date", "offset", "deathdate", "persistent",
                                            "invention", "province", "action_a", "action_b", "action_c",
                                            "action_d"};
    for (size_t i = 0; i < std::size(kKeys); ++i)
        if (EqualNoCase(key, kKeys[i])) return static_cast<EEventKey>(i);
    return EEventKey::kUnknown;
}

bool IsYesToken(const CToken& value) { return EqualNoCase(value.GetText(), "yes"); }

// The text table's text for the value when it has one, else the value, cut to the capacity.
std::string TextOrValue(const char* value, size_t capacity) {
    std::string text = g_text.IsMissing(value) ? value : g_text.Lookup(value);
    if (text.size() > capacity) text.resize(capacity);
    return text;
}

// A null value gives an empty text. The capacity counts bytes.
std::string Cut(const char* value, size_t capacity) {
    std::string text = value ? value : "";
    if (text.size() > capacity) text.resize(capacity);
    return text;
}

// The format must hold one %d for the event's number: "EVENTNAME%d" with 12 looks up EVENTNAME12.
std::string KeyText(const char* format, int id) {
    return g_text.Lookup(FormatText(format, id).c_str());
}

// The picture is looked for as the window will load it; only reported when missing.
void CheckPicture(const CVQGameEvent& event) {
    const char* path = event.filePath.c_str();
    // An event whose picture is still "default" is reported without looking for a file.
    if (EqualNoCase(event.picture.c_str(), "default")) {
        ShowCriticalError("Missing event picture for %s(%d) in %s\n", event.name.c_str(), event.GetEventID(), path);
        return;
    }
    const std::string file = "gfx\\events_pics\\" + event.picture + ".bmp";
    // The file is opened only to learn that it exists and is closed at once. The path is made from
    // the bare name, so a picture called "x" is looked for as gfx\events_pics\x.bmp.
    if (std::FILE* found = OpenDataFileModFirst(g_modFolder, file, "rb")) {
        std::fclose(found);
        return;
    }
    ShowCriticalError("Wrong name for event picture for %s(%d) in %s\n", event.name.c_str(), event.GetEventID(),
                      path);
}

// One record serves both event types. The last value means different things: for a selection it is
// the action's index, for an execution the seed of the random draws. HandleEvent reads both from
// the field called seed.
std::unique_ptr<CVQEvent> MakeEventEvent(uint16_t type, const CVQID& addressee, const CVQID& scripted,
                                         int countryId, int32_t value) {
    return std::make_unique<CVQGameEventEvent>(type, addressee, scripted, CVQID(kIdTypeCountry, countryId), value);
}

constexpr int kEventOtherMessage = 1;   // "EVENTOTHER"
constexpr int kEventOthersMessage = 2;  // "EVENTOTHERS"

bool IsHuman(const CVQCountry* country) { return country && g_player && country->GetIndex() == g_player->GetIndex(); }

std::string EventCountryNameOf(const CVQCountry* country) { return country ? country->GetName() : std::string(); }

enum class EChooser { kNobodyHere, kWindow, kComputer };

// Who answers a fired event on this machine: the player of its country in the window, the
// window for an event of nobody's, else the computer.
EChooser ChooserOf(const CVQGameEvent& event) {
    // When the event belongs to the player's country but that country is not played on this
    // machine, nobody here answers and the event waits for a selection.
    if (IsHuman(event.country)) return event.country->IsLocalHuman() ? EChooser::kWindow : EChooser::kNobodyHere;
    // The window takes an event without a country only if it is neither random nor an invention.
    // Those two fall to the computer, which posts nothing without a country.
    if (!event.country && event.ownerCountry == 0 && !event.random && !event.invention) return EChooser::kWindow;
    return EChooser::kComputer;
}

void OfferInWindow(CVQGameEvent& event) {
    // An event whose actions all lack commands opens no window, as there would be nothing to
    // choose.
    bool any = false;
    for (int i = 0; i < CVQGameEvent::kActionCount; ++i) any = any || event.HasCommands(i);
    if (!any) return;
    // Texts missing from the file are filled in from the text table just before they are shown,
    // and stay in the record afterwards. Event 12 without a name gets the text of EVENTNAME12.
    if (event.name.empty()) event.name = Cut(KeyText("EVENTNAME%d", event.GetEventID()).c_str(), CVQGameEvent::kMaxName);
    if (event.description.empty())
        event.description = Cut(ReplaceMasterCall(KeyText("EVENTDESC%d", event.GetEventID())).c_str(),
                                CVQGameEvent::kMaxDescription);
    OpenEventWindow(event);
}

// One offered command of a saved waiting event.
struct SOfferedCommand {
    // Starts at -1, so a command whose block names no action is picked up by none of the four and
    // is reported at the end of ReadWaitingEvent.
    int action = -1;
    int position = -1;
    int32_t which = 0, when = 0, where = 0;
    float value = 0.0f;
};

SOfferedCommand ReadOfferedCommand(CScriptReader& reader) {
    SOfferedCommand offered;
    while (reader.NextPair("A waiting event's command is cut off by the end of the file")) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        // A nested block is skipped whole, so that its closing brace is not taken for the end of
        // this command.
        if (value.Is(kTokenOpenBrace)) reader.SkipBlock();
        if (!value.Is(kTokenNumber)) {
            ReportParsingErrorAt("A waiting event's command holds no number at", key, reader.GetStream());
            continue;
        }
        if (EqualNoCase(key, "action"))
            offered.action = ParseScriptInt(value.GetText());
        else if (EqualNoCase(key, "position"))
            offered.position = ParseScriptInt(value.GetText());
        else if (EqualNoCase(key, "which"))
            offered.which = ParseScriptInt(value.GetText());
        else if (EqualNoCase(key, "when"))
            offered.when = ParseScriptInt(value.GetText());
        else if (EqualNoCase(key, "where"))
            offered.where = ParseScriptInt(value.GetText());
        else if (EqualNoCase(key, "value"))
            offered.value = ParseScriptFloat(value.GetText());
        else
            ReportParsingErrorAt("Unknown key in a waiting event's command:", key, reader.GetStream());
    }
    return offered;
}

}  // namespace

int32_t g_lastRandomTarget = 0;

// ---------------------------------------------------------------------------------------------
// The record and its file block

// A window still open for the event must not answer it once it is gone.
CVQGameEvent::~CVQGameEvent() { ForgetEventWindows(*this); }

int CVQGameEvent::Read(CScriptReader& reader, const std::string& path) {
    // Kept from the start because the picture check at the end names the file in its report.
    filePath = path;
    for (;;) {
        const int result = reader.ReadAssignment();
        // Only 1 stands for a complete pair. After -2 the reading simply goes on; after any other
        // result the loop ends if the reader stands at the end of the block, and otherwise tries
        // again.
        if (result != 1) {
            if (result == -2) continue;
            if (reader.EndsBlock()) break;
            continue;
        }
        const CToken& value = reader.GetValue();
        const EEventKey key = EventKeyOf(reader.GetKey().GetText());
        switch (key) {
            case EEventKey::kId: SetEventID(ParseScriptInt(value.GetText())); break;
            case EEventKey::kRandom: random = IsYesToken(value); break;
            case EEventKey::kCountry: {
                const int id = CountryIdFromTag(value.GetText());
                // A tag that gives no positive id leaves the event without an owner, which
                // ChooserOf and the messages in ExecuteAction treat as 0.
                ownerCountry = id > 0 ? id : 0;
                break;
            }
            case EEventKey::kTrigger:
                if (!value.Is(kTokenOpenBrace)) reader.Fail("unknown lhs in game-event");
                trigger.Parse(reader);
                break;
            case EEventKey::kName:
                // The raw token is tested, before the text table can replace it with other words.
                if (EqualNoCase(value.GetText(), "AI_EVENT")) aiEvent = true;
                name = TextOrValue(value.GetText(), kMaxName);
                break;
            case EEventKey::kDesc: description = TextOrValue(value.GetText(), kMaxDescription); break;
            case EEventKey::kStyle: style = ParseScriptInt(value.GetText()); break;
            case EEventKey::kPicture: picture = Cut(value.GetText(), kMaxPicture); break;
            case EEventKey::kDate:
            case EEventKey::kDeathDate: {
                if (!value.Is(kTokenOpenBrace)) reader.Fail("unknown lhs in game-event");
                CGameDate read;
                read.Read(reader);
                if (key == EEventKey::kDate) {
                    date = read;
                    statedDate = read;
                } else {
                    deathDate = read;
                }
                break;
            }
            case EEventKey::kOffset: offset = ParseScriptInt(value.GetText()); break;
            case EEventKey::kPersistent: persistent = IsYesToken(value); break;
            case EEventKey::kInvention: invention = IsYesToken(value); break;
            case EEventKey::kProvince: province = ParseScriptInt(value.GetText()); break;
            case EEventKey::kActionA:
            case EEventKey::kActionB:
            case EEventKey::kActionC:
            case EEventKey::kActionD:
                if (!value.Is(kTokenOpenBrace)) reader.Fail("unknown lhs in game-event");
                // The four action keys are consecutive in the enum, so the distance from kActionA
                // is the index: action_c gives 2.
                actions[static_cast<size_t>(key) - static_cast<size_t>(EEventKey::kActionA)].Parse(reader);
                break;
            case EEventKey::kUnknown: reader.Fail("unknown lhs in game-event");
        }
    }
    // This waits until the block is complete, because the keys may come in any order and the
    // report needs the name, number and picture.
    CheckPicture(*this);
    return 0;
}

std::string CVQGameEvent::GetActionName(int index) const {
    // An index outside the four actions gives an empty name instead of reaching past the array.
    if (index < 0 || index >= kActionCount) return {};
    const std::string& caption = actions[static_cast<size_t>(index)].caption;
    if (!caption.empty()) return caption;
    // An action without a caption is named by the text table: the second action of event 12 uses
    // EVENTACT12B.
    static constexpr const char* kKeys[] = {"EVENTACT%dA", "EVENTACT%dB", "EVENTACT%dC", "EVENTACT%dD"};
    return KeyText(kKeys[index], GetEventID());
}

CGameDate CVQGameEvent::GetDeadline() const {
    // The death date counts only when it lies after the start date; otherwise the deadline is the
    // start date plus the offset in days. A start on day 1 with an offset of 10 ends on day 11.
    if (deathDate.GetTotalHours() > date.GetTotalHours()) return deathDate;
    CGameDate deadline = date;
    deadline.AddHours(static_cast<int64_t>(offset) * CGameDate::kHoursPerDay);
    return deadline;
}

CVQCountry* CVQGameEvent::GetProvinceController() const {
    // A province number outside the map, or no map at all, gives null, and ExecuteAction passes
    // that on to the commands.
    if (province < 0 || province >= g_provinceCount || !g_provinces) return nullptr;
    return g_provinces[province].controller;
}

bool CVQGameEvent::HasEndGameCommand() const {
    for (const CVQCommandList& action : actions)
        for (const auto& command : action.commands)
            if (command->type == 33) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Firing and the choice

int ChooseComputerAction(const std::array<CVQCommandList, 4>& actions, bool historical, int draw) {
    // With historical events the first action is taken whatever the draw, and its chance is not
    // looked at.
    if (historical) return 0;
    // The remainder of a negative number is negative and would fall below every limit, so the sign
    // is dropped first.
    if (draw < 0) draw = -draw;
    // A negative chance on the first action selects fixed weights of 85, 5, 5 and 5. The modulus
    // stops at the last filled action, so the draw cannot land beyond it. With only the first two
    // filled it is 90: a draw of 177 leaves 87 and picks the second, while 187 leaves 7 and picks
    // the first.
    if (actions[0].aiChance < 0) {
        const int m = !actions[3].commands.empty()   ? 100
                      : !actions[2].commands.empty() ? 95
                      : !actions[1].commands.empty() ? 90
                                                     : 85;
        const int r = draw % m;
        return r <= 84 ? 0 : r <= 89 ? 1 : r <= 94 ? 2 : 3;
    }
    // Each chance is taken off the draw until one covers what remains. With 50, 30 and 20, a draw
    // of 265 leaves 65; the first action does not cover it, 15 remain, and the second is chosen.
    // The last action takes whatever is left, so its own chance is never read.
    int d = draw % 100;
    for (int i = 0; i < 3; ++i) {
        if (d < actions[static_cast<size_t>(i)].aiChance) return i;
        d -= actions[static_cast<size_t>(i)].aiChance;
    }
    return 3;
}

void CVQGameEvent::PostChoice(int index) {
    // The event addresses itself, so the choice is carried out when this record reaches
    // HandleEvent and not here. It is marked both to run locally and to be sent, which lets the
    // other machines follow the same path.
    auto event = MakeEventEvent(_CVQEVT_SET_EVENTSELECTION_, GetID(), GetID(), country ? country->GetIndex() : 0,
                                index);
    event->SetRunLocally(true);
    event->SetSend(true);
    g_scheduler.Push(std::move(event), true);
}

int CVQGameEvent::HandleEvent(CVQEvent* event) {
    // Nothing changes for a null event, another type or a record that cannot be decoded; the
    // answer is the same as after a handled one.
    if (!event) return kEventConsumed;
    const uint16_t type = event->GetType();
    if (type != _CVQEVT_EXECUTE_EVENT_ && type != _CVQEVT_SET_EVENTSELECTION_) return kEventConsumed;
    CVQGameEventEventData record;
    if (!DecodeRecord(event->GetData(), record)) return kEventConsumed;
    // The record's country replaces the earlier one for both event types. The chooser, the
    // messages and the commands below all work from this field.
    country = GetCountry(record.country.id);

    if (type == _CVQEVT_SET_EVENTSELECTION_) {
        // Only the host's word counts: a peer's choice for an event that is not waiting for one
        // would run an action nobody was offered.
        if (!event->IsLocal() && IsAuthoritative() && !active) return kEventConsumed;
        ExecuteAction(record.seed);
        // A persistent event is checked again after each choice: with an offset of 7 in seven
        // days, with 0 on the next day. This happens even if ExecuteAction returned early.
        if (persistent && GetDeadline().GetYear() > 0) {
            CGameDate when = GetCurrentDate();
            // A re-check in the same hour would fire the event again without end.
            when.AddDays(offset > 0 ? offset : 1);
            // The re-check is addressed to the server identity, not to this event, and carries a
            // fresh number for the next seed.
            auto check = MakeEventEvent(_CVQEVT_EXECUTE_EVENT_, CVQID(kIdTypeServer, 6), GetID(),
                                        country ? country->GetIndex() : record.country.id, VQRand());
            check->SetDelayed(true);
            CVQEvent::PostLocalAt(std::move(check), when);
        }
        return kEventConsumed;
    }

    held = false;
    // Seeding from the record must come before the targets are resolved: machines that receive the
    // same record then start their draws from the same point.
    VQSrand(static_cast<uint32_t>(record.seed));
    ResolveAllCommandTargets();
    if (!CheckActionsValid()) return kEventConsumed;
    // Set before anyone is asked, because the authoritative machine drops a remote choice for an
    // event that is not active.
    active = true;

    switch (ChooserOf(*this)) {
        case EChooser::kNobodyHere:
            break;
        case EChooser::kWindow:
            OfferInWindow(*this);
            break;
        case EChooser::kComputer:
            // Only the authoritative machine chooses for the computer, so that a choice is drawn
            // once and then shared. A country that is missing or not run by the AI gets no choice
            // here, and the event stays active.
            if (!IsAuthoritative() || !country || !country->IsAI()) break;
            PostChoice(ChooseComputerAction(actions, g_settings && g_settings->GetHistoricalEventsOption() > 0, VQRand()));
            break;
    }
    return kEventConsumed;
}

// Writes the block that ReadWaitingEvent reads back. Each command is identified by its action and
// position and saved with its resolved targets, since they came from random draws that loading
// does not repeat. A missing country is simply left out.
CLSList* CVQGameEvent::WaitingToScript() const {
    auto* list = new CLSList;
    list->Add(Pair("id", new CLInteger(GetEventID())));
    if (country) list->Add(Pair("country", new CLInteger(country->GetIndex())));
    for (int action = 0; action < kActionCount; ++action)
        for (const auto& command : GetAction(action).commands) {
            auto* block = new CLSList;
            block->Add(Pair("action", new CLInteger(action)));
            block->Add(Pair("position", new CLInteger(command->position)));
            block->Add(Pair("which", new CLInteger(command->which)));
            block->Add(Pair("when", new CLInteger(command->when)));
            block->Add(Pair("where", new CLInteger(command->where)));
            block->Add(Pair("value", new CLFloat(command->value)));
            list->Add(Pair("command", block));
        }
    return list;
}

int ReadWaitingEvent(CScriptReader& reader) {
    // The whole block is gathered before anything is applied, because the event's number may come
    // after its commands. A number or country left at -1 was not given.
    int id = -1;
    int countryId = -1;
    std::vector<SOfferedCommand> offered;
    while (reader.NextPair("A waiting event is cut off by the end of the file")) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        if (EqualNoCase(key, "command") && value.Is(kTokenOpenBrace)) {
            offered.push_back(ReadOfferedCommand(reader));
            continue;
        }
        if (value.Is(kTokenOpenBrace)) reader.SkipBlock();
        if ((EqualNoCase(key, "id") || EqualNoCase(key, "country")) && value.Is(kTokenNumber))
            (EqualNoCase(key, "id") ? id : countryId) = ParseScriptInt(value.GetText());
        else
            ReportParsingErrorAt("Unknown or malformed key in a waiting event:", key, reader.GetStream());
    }
    // A number that finds no event is reported and the answer is still 0.
    CVQGameEvent* event = id >= 0 ? FindGameEvent(id) : nullptr;
    if (!event) {
        ReportParsingErrorAt("A waiting event that no event file holds:", std::to_string(id).c_str(), reader.GetStream());
        return 0;
    }
    event->country = countryId >= 0 && countryId < kCountryCount ? GetCountry(countryId) : nullptr;
    // The event offers what it offered when saved: the commands it kept, with their targets.
    for (int action = 0; action < CVQGameEvent::kActionCount; ++action) {
        // The action is rebuilt from its saved commands, in their saved order; those not saved are
        // dropped when the list is replaced. If the file gives positions 0, 1 and 2 and the game
        // saved 0 and 2, only those two remain.
        auto& commands = event->GetAction(action).commands;
        std::vector<std::unique_ptr<CVQCommand>> kept;
        for (const SOfferedCommand& saved : offered) {
            if (saved.action != action) continue;
            // A command already moved out leaves a null behind, so the pointer is tested before
            // its position. A position saved twice is therefore found once and reported the second
            // time.
            const auto found = std::find_if(commands.begin(), commands.end(), [&](const auto& command) {
                return command && command->position == saved.position;
            });
            if (found == commands.end()) {
                ReportParsingErrorAt("A waiting event's command that its action does not hold:",
                                     std::to_string(saved.position).c_str(), reader.GetStream());
                continue;
            }
            (*found)->which = saved.which;
            (*found)->when = saved.when;
            (*found)->where = saved.where;
            (*found)->value = saved.value;
            kept.push_back(std::move(*found));
        }
        commands = std::move(kept);
    }
    for (const SOfferedCommand& saved : offered)
        if (saved.action < 0 || saved.action >= CVQGameEvent::kActionCount)
            ReportParsingErrorAt("A waiting event's command names no action:", std::to_string(saved.action).c_str(),
                                 reader.GetStream());
    // The event is made active directly instead of being fired again, which would draw new targets
    // over the restored ones. Only the window is opened anew; no computer choice is posted from
    // here.
    event->active = true;
    if (ChooserOf(*event) == EChooser::kWindow) OfferInWindow(*event);
    return 0;
}

void CVQGameEvent::ExecuteAction(int index) {
    // Cleared before the tests below, so the wait ends even when no action is run.
    active = false;
    // An event already marked as done stops here, so a second selection for it does not run its
    // commands again.
    if (g_gameEventServer && g_gameEventServer->HasHappened(GetEventID())) return;
    // An invention is remembered in its country's list instead of with the server. Persistent and
    // random events are not marked as done, which leaves them free to happen again.
    if (invention) {
        if (country) country->inventions.push_back(GetID());
    } else if (!persistent && !random && g_gameEventServer) {
        g_gameEventServer->MarkEventDone(*this);
    }
    // The marking above comes first, so an event whose actions are no longer valid, or whose index
    // is out of range, still counts as having happened.
    if (!CheckActionsValid()) return;
    if (index < 0 || index > 3) return;
    const std::string caption = GetActionName(index);
    // The chosen caption is mentioned only when the first two actions both have commands, that is,
    // when there was something to choose between.
    const bool twoActions = HasCommands(0) && HasCommands(1);
    const int countryId = country ? country->GetIndex() : 0;
    if (!IsHuman(country)) {
        // Other countries' events are announced only if the file names an owner and the event is
        // neither random nor marked as an AI event.
        if (ownerCountry != 0 && !random && !aiEvent) {
            if (twoActions)
                PostMessageWithEmptySubjectAnd3Args(kEventOthersMessage, countryId, "", EventCountryNameOf(country), caption,
                                                    name);
            else
                PostMessageWithSubjectAnd2Args(kEventOtherMessage, countryId, "", EventCountryNameOf(country), name);
        }
    } else {
        // The player's own choice goes to the game log with its date instead of being announced as
        // a message.
        char dateText[128] = {};
        FormatDate(dateText, GetCurrentDate(), sizeof dateText);
        const std::string line = twoActions ? FormatText(g_text.Lookup("EVENT_SELECTION"), dateText, caption, name)
                                            : FormatText(g_text.Lookup("EVENT_SIMPLE"), dateText, name);
        AddGameLogEntry(line, -1);
    }
    // Without a country no commands run, though the event has been marked and announced by then.
    if (country)
        ExecuteCommands(actions[static_cast<size_t>(index)], country, this, GetProvinceController());
}

CVQGameEvent* FindGameEvent(int eventId) {
    // The cast gives null both for a number that is not registered and for an identity that is not
    // a scripted event, so callers must test the result.
    return dynamic_cast<CVQGameEvent*>(LookupIdentity(CVQID(kIdTypeScriptedEvent, eventId)));
}
