// The data-compatibility record: the build number, the checksum of the version text and of the
// rule data files, and the version text, computed once at start-up and compared by joining
// players. Scenarios and saved games complete it.
#pragma once

void ComputeDataVersion();
