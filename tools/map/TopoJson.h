// Reads the country outlines of a TopoJSON file (quantised arcs, GeometryCollection of Polygon and
// MultiPolygon geometries with a "name" property) into rings of longitude and latitude.
#pragma once

#include <string>
#include <vector>

namespace maptool {

struct SLonLat {
    double lon;
    double lat;
};
using CRing = std::vector<SLonLat>;

// One named geometry: all its rings (outer rings and holes alike, filled even-odd).
struct SCountryShape {
    std::string name;
    std::vector<CRing> rings;
};

// Throws std::runtime_error with a clear message on any malformed input.
std::vector<SCountryShape> ReadTopoJson(const std::string& text, const std::string& objectName);

}  // namespace maptool
