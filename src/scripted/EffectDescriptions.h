// The texts of effect commands: DescribeCommand (declared with the commands) gives one line per
// command; these are its parts that other screens use too.
#pragma once

#include <cstddef>
#include <string>

// A line is cut at this many characters.
constexpr size_t kDescriptionCapacity = 1023;

// The text of a category word 0 to 13 (land, naval, air, us, them, ...); empty for others.
std::string WhichWordText(int index);
// The text of a resource 0 to 5 (oil, energy, metal, rare materials, money, supply); empty for
// others.
std::string ResourceWordText(int index);
// Five significant digits: decimal when it fits, else with a three-digit exponent; a whole
// number keeps its point ("2.").
std::string FormatG5(double x);
