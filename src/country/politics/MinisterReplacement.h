// A minister waiting to return to a government post of a country.
#pragma once

#include "core/Identity.h"

class CMinisterReplacement {
public:
    CMinisterReplacement() = default;
    CMinisterReplacement(const CVQID& who, int post) : minister(who), position(post) {}
    virtual ~CMinisterReplacement() = default;

    CVQID minister;
    int position = 0;
};
