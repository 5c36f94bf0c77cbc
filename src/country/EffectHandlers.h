// Pieces of the effect handlers that other code and the tests use on their own: the value changes
// of one statistic on a division or a template, and the conversions the handlers make.
#pragma once

#include <cstdint>
#include <vector>

class CDivision;
class CDivisionTemplate;

// A float truncated toward zero to an int; values beyond the int range stop at its ends, and a
// value that is not a number gives 0.
int TruncateToInt(float value);
// Truncated toward zero, then held within -32768 .. 32767.
int16_t SaturateToInt16(double value);
// Inserts the model before the first smaller entry, so the list stays in descending order; a
// model already there is not added again.
void InsertModelDescending(std::vector<short>& models, short model);
// One statistic (0..34) of the type's update, on a division by its kind and on a template by its
// kind. `brigadeEvent`: the update names a brigade type (the speed caps and bombardment are the
// division types' only). `base`: the type's first model, the base of a percent change.
void ApplyDivisionStat(CDivision& division, int stat, float value, bool brigadeEvent);
void ApplyTemplateStat(CDivisionTemplate& record, int stat, float value, bool percent, const CDivisionTemplate* base,
                       bool brigadeEvent);
