// The three walks over a command list for one country: ExecuteCommands (an event's chosen action,
// a technology gained) and ExecuteCountryCommands (a technology lost, modifier amounts negated)
// replicate their effects as events from the host; every machine runs them where the host does,
// and a network client applies only the effects that change the world without an event (flags,
// experience, retooling time, control, partisan activity, a sleeping event).
// ApplyCommandsLocally applies the lasting effects of a scenario's starting technologies on the
// machine that reads it and sends nothing.
#pragma once

#include <memory>

class CGameDate;
class CVQCommand;
class CVQCommandList;
class CVQCountry;
class CVQEvent;
class CVQGameEvent;

// How a walk hands an effect event over (each maps to one posting operation of CVQEvent).
enum class ECommandPosting {
    kQueued,         // PostBroadcast
    kAtOnce,         // ProcessBroadcastNow
    kLocalAtOnce,    // ProcessNow
    kRequest,        // PostRequest
    kRequestAtOnce,  // ProcessRequestNow
    kDated,          // PostAt
    kDatedLocal,     // PostLocalAt
};

// Where the walks' events go. The default hands them to CVQEvent's posting operations; tests
// record them instead.
class CCommandPoster {
public:
    virtual ~CCommandPoster() = default;
    virtual void Post(ECommandPosting how, std::unique_ptr<CVQEvent> event, const CGameDate* date);
};

// Replaces the poster; null restores the default. Answers the previous one (null for the default).
CCommandPoster* SetCommandPoster(CCommandPoster* poster);

void ExecuteCommands(const CVQCommandList& list, CVQCountry* country, CVQGameEvent* event,
                     CVQCountry* provinceController);
void ExecuteCountryCommands(const CVQCommandList& list, CVQCountry* country);
void ApplyCommandsLocally(const CVQCommandList& list, CVQCountry* country);

// The statistic index of a unit statistic command type (109 to 142); -1 for any other type.
int DivisionStatisticIndex(int type);
// One update event per division type the command names (a brigade type, every division type of
// a kind, or one division type), to the country.
void PostDivisionValueUpdate(CVQCountry* country, const CVQCommand& command, int statistic);
void PostDivisionValueUpdateReversed(CVQCountry* country, const CVQCommand& command, int statistic);
void ApplyDivisionValueUpdateLocally(const CVQCommand& command, int statistic, CVQCountry* country);

// Half to even in the default rounding mode, as the effects round values.
int RoundCommandValue(float value);
