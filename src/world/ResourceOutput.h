// A daily amount of a resource (0 oil, 1 energy, 2 metal, 3 rare materials) through one country's
// factors: its output factor, its resource modifiers, the peace-time factor while it is at peace,
// and its difficulty. The day's economy counts a province for its controller; the year's report
// shows the player's provinces through their owner.
#pragma once

class CVQCountry;

float CountryResourceOutput(const CVQCountry* country, int resource, float amount);
