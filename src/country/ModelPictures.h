// A country's pictures of its models, which the production orders show.
#pragma once

#include <cstddef>

class CSprite;
class CVQCountry;

// The country's picture of a model (index: division type × 35 + model), loaded when first asked
// for; null for an index past the last.
CSprite* ModelPicture(CVQCountry& country, size_t index);
