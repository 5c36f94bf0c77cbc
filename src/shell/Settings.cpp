#include "shell/Settings.h"

#include "core/Utilities.h"

CSettings* g_settings = nullptr;

bool CSettings::Load() { return false; }

bool CSettings::Save() { return false; }

uint8_t CSettings::GetOptionStatus(const char* name) const {
    for (const CParseOption& option : m_parseOptions)
        if (EqualNoCase(option.tag.c_str(), name)) return option.status;
    return 0;
}
