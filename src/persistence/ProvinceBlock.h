// Which provinces a saved game writes as "province" objects.
#pragma once

class CProvince;

// An enterable province with an area that differs from its table row (or every such province in
// a fantasy scenario).
bool IsProvinceWritten(const CProvince& province);
