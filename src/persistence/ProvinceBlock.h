// Which provinces a saved game writes as "province" objects.
#pragma once

class CProvince;

// An enterable province with an area that differs from its table row (or every such province in
// a fantasy scenario).
bool IsProvinceWritten(const CProvince& province);

// A province's resistance stands from its last day turn, its supply source from the last change
// of hands or weekly search; a saved game holds each where it differs from what the load's start
// works out, and the start puts them back after its own count, once.
void PutBackSavedProvinceFigures();
void ForgetSavedProvinceFigures();
