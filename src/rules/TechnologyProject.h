// A technology under research by a country; the research rules complete it.
#pragma once

class CTechnologyProject {
public:
    virtual ~CTechnologyProject() = default;
};
