// CEndBox, the box shown when a game ends without a winner.
#pragma once

#include "core/VQObj.h"

class CEndBox : public CVQObj {
public:
    CEndBox(int countryId, int value) : m_countryId(countryId), m_value(value) {}

    void Fill();

    int GetCountryId() const { return m_countryId; }
    int GetValue() const { return m_value; }

private:
    int m_countryId;
    int m_value;
};
