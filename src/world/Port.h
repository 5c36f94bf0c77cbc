// The harbour picture of a province with a port, and the fleets lying in it.
#pragma once

#include "engine/draw/UnitSprite.h"
#include "military/UnitList.h"

#include <cstdint>

class CVQPort : public CUnitSprite {
public:
    // Frame of the picture while the port is empty and while fleets lie in it.
    static constexpr int kFrameEmpty = 2;
    static constexpr int kFrameOccupied = 1;

    explicit CVQPort(int seaZone);
    ~CVQPort() override;

    // Draws the picture when the port is visible; 0.
    int Draw(int layer = 0) override;

    void AddFleet(CVQUnit* unit);
    // When the last fleet leaves, the picture shows the empty port again.
    void RemoveFleet(CVQUnit* unit);
    CVQUnitList& GetFleets() { return fleets; }
    const CVQUnitList& GetFleets() const { return fleets; }
    int GetFrame() const;
    // Shows the frame that the fleet list calls for.
    void RefreshFrame();

    CVQUnitList fleets;  // not owned
    int seaZone = 0;
    uint8_t redrawRequest = 0;
    uint8_t visibleFlag = 1;
};
