// The record of a division's supply and oil losses (332, 34 bytes, to the division): the
// amounts lost, applied on every peer.
#pragma once

#include "core/Identity.h"

#include <memory>

class CVQEvent;

struct SStockLosses {
    float supplies = 0.0f;
    float oil = 0.0f;
};

std::unique_ptr<CVQEvent> MakeStockLossesEvent(const CVQID& division, float supplies, float oil);
// False for a record shorter than its fields or carrying a value that is not a finite amount.
bool DecodeStockLosses(const CVQEvent& event, SStockLosses& losses);
