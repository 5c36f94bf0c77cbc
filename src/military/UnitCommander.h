// CUnitCommander: the country commanding a unit, read and written as a plain country id. Every
// holder alive counts toward its country's tally, so a walk over every unit of every country for
// the units one country commands can be skipped when that country commands none. Every write goes
// through the assignment, so the tally cannot miss one; it is derived state, never saved.
#pragma once

#include <array>

class CUnitCommander {
public:
    static constexpr int kCountries = 444;

    explicit CUnitCommander(int country) : m_country(country) { Count(1); }
    CUnitCommander(const CUnitCommander& other) : m_country(other.m_country) { Count(1); }
    ~CUnitCommander() { Count(-1); }
    CUnitCommander& operator=(const CUnitCommander& other) { return *this = other.m_country; }
    CUnitCommander& operator=(int country) {
        Count(-1);
        m_country = country;
        Count(1);
        return *this;
    }
    operator int() const { return m_country; }

    // How many holders alive name the country; 0 means no unit anywhere is under its command.
    static int CountHolders(int country) {
        return country >= 0 && country < kCountries ? s_tally[static_cast<size_t>(country)] : 0;
    }

private:
    void Count(int step) const {
        if (m_country >= 0 && m_country < kCountries) s_tally[static_cast<size_t>(m_country)] += step;
    }

    int m_country;
    inline static std::array<int, kCountries> s_tally{};
};
