// The next identity this machine gives out, past any that a loaded game holds already.
#pragma once

#include "core/Identity.h"

// Moves this machine's counter on to the next identity of its type that names no object: a game
// file's own objects (the sample scenario's treaties, wars and alliances sit at 9001 and up) keep
// theirs, and a new object never takes one over.
CVQID TakeNewIdentity();
