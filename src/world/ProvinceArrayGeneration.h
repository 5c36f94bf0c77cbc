// A number that changes whenever the province array is made anew, so that a record of province
// indices can tell its own array from a new one at the same address.
#pragma once

int GetProvinceArrayGeneration();
