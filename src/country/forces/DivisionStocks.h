// The supplies and oil a division carries go back to its country when it leaves the game: a
// disband returns all of them on every machine (the kill handler), a partial refund half of a
// land division's through stock events that the host sends.
#pragma once

#include <memory>
#include <vector>

class CDivision;
class CVQCountry;
class CVQEvent;

// The stock events (supplies, oil) that hand the share back: to the country's stockpiles when
// the capital supplies the division's province, else to the supplying province; none when no
// held province supplies it, the share is 0 or the amounts are 0.
std::vector<std::unique_ptr<CVQEvent>> MakeDivisionStockReturn(const CVQCountry& country, const CDivision& division,
                                                               float share);
