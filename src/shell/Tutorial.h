// CVQTutorial: the local human's country when the scenario is a tutorial.
#pragma once

#include "shell/Player.h"

class CVQTutorial : public CVQPlayer {
public:
    explicit CVQTutorial(int countryId) : CVQPlayer(countryId) {}
    // The tutorial setting of the scenario header the parts come from.
    void LoadParts(int setting) { m_setting = setting; }
    int GetSetting() const { return m_setting; }

private:
    int m_setting = 0;
};
