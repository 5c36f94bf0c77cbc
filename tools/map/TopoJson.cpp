/*
 * Turns TopoJSON text into named shapes whose rings are plain lists of coordinates. The whole arc
 * table is decoded once, and each ring is then stitched together from the arcs its indices point
 * to, so neighbouring shapes can share one decoded border. Library exceptions leave as
 * std::runtime_error with a "TopoJSON: " prefix, so callers have one error type to handle.
 */
#include "TopoJson.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace maptool {

namespace {

using nlohmann::json;

// Arcs decoded to longitude and latitude: quantised arcs are delta-coded and scaled by the
// transform, unquantised ones are taken as they stand.
std::vector<CRing> DecodeArcs(const json& doc) {
    const bool quantised = doc.contains("transform");
    double scale[2] = {1, 1}, translate[2] = {0, 0};
    if (quantised) {
        const json& t = doc.at("transform");
        for (int i = 0; i < 2; ++i) {
            scale[i] = t.at("scale").at(static_cast<size_t>(i)).get<double>();
            translate[i] = t.at("translate").at(static_cast<size_t>(i)).get<double>();
        }
    }
    std::vector<CRing> arcs;
    for (const json& arc : doc.at("arcs")) {
        CRing points;
        // The running sum restarts for each arc, since the first point of an arc is absolute and
        // the later ones are steps from the point before. With scale 0.5 and translate -180, x
        // values 10 and 5 become 10 and 15, then -175 and -172.5.
        long long qx = 0, qy = 0;
        for (const json& p : arc) {
            if (!p.is_array() || p.size() < 2) throw std::runtime_error("TopoJSON: bad arc point");
            if (quantised) {
                qx += p[0].get<long long>();
                qy += p[1].get<long long>();
                points.push_back({static_cast<double>(qx) * scale[0] + translate[0],
                                  static_cast<double>(qy) * scale[1] + translate[1]});
            } else {
                points.push_back({p[0].get<double>(), p[1].get<double>()});
            }
        }
        arcs.push_back(std::move(points));
    }
    return arcs;
}

// Appends the arcs in ring order, dropping the first point of each arc after the first so that
// joints are not doubled. The closing point stays, equal to the opening one when the arcs close.
CRing JoinRing(const json& ring, const std::vector<CRing>& arcs) {
    CRing out;
    for (const json& a : ring) {
        const long long index = a.get<long long>();
        const bool reversed = index < 0;
        // A negative index means the arc is walked backwards, and its complement is the real
        // position: -1 is arc 0 reversed, -3 is arc 2 reversed.
        const size_t i = static_cast<size_t>(reversed ? ~index : index);
        if (i >= arcs.size()) throw std::runtime_error("TopoJSON: arc index out of range");
        const CRing& arc = arcs[i];
        for (size_t k = 0; k < arc.size(); ++k) {
            if (k == 0 && !out.empty()) continue;  // shared with the previous arc's last point
            out.push_back(reversed ? arc[arc.size() - 1 - k] : arc[k]);
        }
    }
    return out;
}

}  // namespace

std::vector<SCountryShape> ReadTopoJson(const std::string& text, const std::string& objectName) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("TopoJSON: ") + e.what());
    }
    try {
        const std::vector<CRing> arcs = DecodeArcs(doc);
        std::vector<SCountryShape> shapes;
        for (const json& g : doc.at("objects").at(objectName).at("geometries")) {
            SCountryShape shape;
            // The name is read before the type is looked at, so even a geometry that is skipped
            // below must have one.
            shape.name = g.at("properties").at("name").get<std::string>();
            const std::string type = g.at("type").get<std::string>();
            if (type == "Polygon") {
                for (const json& ring : g.at("arcs")) shape.rings.push_back(JoinRing(ring, arcs));
            } else if (type == "MultiPolygon") {
                for (const json& polygon : g.at("arcs"))
                    for (const json& ring : polygon) shape.rings.push_back(JoinRing(ring, arcs));
            } else {
                continue;  // points and lines carry no area
            }
            shapes.push_back(std::move(shape));
        }
        return shapes;
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("TopoJSON: ") + e.what());
    }
}

}  // namespace maptool
