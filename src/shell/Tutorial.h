// CVQTutorial: the local human's country when the scenario is a tutorial.
#pragma once

#include "shell/Player.h"

class CVQTutorial : public CVQPlayer {
public:
    explicit CVQTutorial(int countryId) : CVQPlayer(countryId) {}
    // The tutorial setting of the scenario header the parts come from.
    void LoadParts(int setting) { m_setting = setting; }
    int GetSetting() const { return m_setting; }
    // The parts started so far, which a saved game keeps; a loaded count resumes there.
    int GetStartedParts() const { return m_startedParts; }
    void RestoreStartedParts(int count) { m_startedParts = count; }
    // While set, the computer players' fronts and garrisons stand still.
    bool IsAIPassive() const { return m_passiveAI; }
    void SetAIPassive(bool passive) { m_passiveAI = passive; }

private:
    int m_setting = 0;
    int m_startedParts = 0;
    bool m_passiveAI = false;
};
