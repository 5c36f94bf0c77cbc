// The convoy ships one division gives when the player turns it into the convoy pools: the
// transport division's transports (event 443) and the destroyer's escorts (event 444), rules
// values read from the economy block of "db\misc.txt" and cut to whole ships. The confirmation
// that sends the events and the host that checks a client's count both read them here.
#pragma once

constexpr int kConvoyTransportsEvent = 443;
constexpr int kConvoyEscortsEvent = 444;

// The count event 443 or 444 carries; 0 for any other type or without rules.
int ConvoyShipsPerDivision(int eventType);
