// A research team, as the pools, the production server and the network checks see it; the
// research rules complete it.
#pragma once

#include "core/Identity.h"
#include "core/VQObj.h"

#include <array>
#include <string>

constexpr uint16_t kIdTypeTechTeam = 10;

// A research team: the country it works for, and whether it is busy. The name is the object's.
class CTechnologyTeam : public CVQObj, public CVQDynamicObject {
public:
    static constexpr size_t kMaxPictureLength = 63;

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    int m_country = 0;
    int m_currentProject = 0;
    bool IsBusy() const { return m_currentProject != 0; }

    // Longer names are cut to the field's 63 characters.
    void SetPicture(const char* picture) {
        m_picture = picture ? picture : "";
        if (m_picture.size() > kMaxPictureLength) m_picture.resize(kMaxPictureLength);
        m_changed = true;
    }
    const std::string& GetPicture() const { return m_picture; }

    float m_skill = 0.0f;                    // 1 to 10
    std::array<bool, 34> m_researchTypes{};  // by research type 0 to 33
    int m_origin = 0;                        // the country it came from
    int m_endYear = 99999;
    int m_startYear = 0;
    // It carries changes that only a saved game keeps.
    bool m_changed = false;

private:
    std::string m_picture;
};
