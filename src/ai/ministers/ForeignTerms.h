// The country figures the foreign minister's planners and scorers read, in the forms they use
// them: relations clamped, government distances, preference values (0 without a record) and the
// strength sum. Shared by the diplomatic step and the action scores.
#pragma once

#include "ai/Preferences.h"
#include "country/Country.h"

#include <cstdlib>

namespace foreign_terms {

// The relation of `from` toward the other country, clamped to -200..200.
inline float Relation(const CVQCountry& from, int other) { return from.GetRelation(other).GetRelation(); }

inline int GovernmentDistance(const CVQCountry& a, const CVQCountry& b) {
    return std::abs(a.GetGovernmentType() - b.GetGovernmentType());
}

inline float Neutrality(const CVQCountry& country) { return country.ai ? country.ai->neutrality : 0.0f; }
inline float Befriend(const CVQCountry& country, int other) {
    return country.ai ? static_cast<float>(country.ai->GetBefriendValue(other)) : 0.0f;
}
inline float Protect(const CVQCountry& country, int other) {
    return country.ai ? static_cast<float>(country.ai->GetProtectValue(other)) : 0.0f;
}
inline float Combat(const CVQCountry& country, int other) {
    return country.ai ? static_cast<float>(country.ai->GetCombatValue(other)) : 0.0f;
}

// The sum of the three military strength figures.
inline float Strength(const CVQCountry& country) {
    return country.landStrength + country.navalStrength + country.airStrength;
}

inline int Interventionism(const CVQCountry& country) { return country.policy ? country.policy->interventionism : 0; }

inline bool Borders(const CVQCountry& country, int other) {
    return other >= 0 && other < kCountryCount && country.neighbours[other];
}

inline bool IsFreeGovernment(int type) { return type >= 3 && type <= 6; }

}  // namespace foreign_terms
