// Stand-ins for the country handlers whose own bodies come with their subsystems: each does
// nothing and answers as the finished handler will.
#include "country/Country.h"

int CVQCountry::OnPromoteLeader(CVQEvent*) { return kEventConsumed; }

