// The records a unit builds: its step dates (53), the dated step for the unit server (66) and a
// float value for an addressee (468 the belligerence change). Each runs where it is made too.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"

#include <cstdint>
#include <memory>

class CVQEvent;

std::unique_ptr<CVQEvent> MakeUnitMoveDateEvent(uint16_t code, const CVQID& unit, const CGameDate& start,
                                                const CGameDate& arrival);
std::unique_ptr<CVQEvent> MakeServerMoveUpdateEvent(const CVQID& unit, int nextProvince);
std::unique_ptr<CVQEvent> MakeFloatEvent(uint16_t code, const CVQID& addressee, float value);
// The unit-delete order (59) of the unit, from the country.
std::unique_ptr<CVQEvent> MakeUnitDeleteEvent(const CVQID& unit, int fromCountry);
// The detection (494) of a unit or convoy by the country, dated now.
std::unique_ptr<CVQEvent> MakeDetectionEvent(const CVQID& detected, int detecting);
