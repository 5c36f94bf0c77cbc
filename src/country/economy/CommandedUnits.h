// A pass that asks many countries for their reinforcement manpower (the trader rating every
// partner's money to spare) would walk every unit of every country once per country asked, for
// the land units each commands abroad. While a CCommandedUnitsPass is open, those units are
// found in an index made by one walk on the first question, listed in the walk's order so that
// every sum adds the same values in the same order.
//
// The opener promises that no unit joins or leaves a country's list, and no land unit changes its
// commander, until the pass closes; the units' strengths may change (they are read when asked).
// Passes nest: the outermost one owns the index.
#pragma once

class CCommandedUnitsPass {
public:
    CCommandedUnitsPass();
    ~CCommandedUnitsPass() { Close(); }
    // Ends the pass before the scope does (before the opener changes units); a second call does nothing.
    void Close();
    CCommandedUnitsPass(const CCommandedUnitsPass&) = delete;
    CCommandedUnitsPass& operator=(const CCommandedUnitsPass&) = delete;

private:
    bool m_open = true;
};
