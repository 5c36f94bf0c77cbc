// The numbers of division and brigade types: 0..30 and 0..50, with 31 and 51 meaning none.
#pragma once

constexpr int kDivisionTypeCount = 31;
constexpr int kNoDivisionType = 31;
constexpr int kBrigadeTypeCount = 51;
constexpr int kNoBrigadeType = 51;
