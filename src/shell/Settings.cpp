#include "shell/Settings.h"

#include <strings.h>

CSettings* g_settings = nullptr;

uint8_t CSettings::GetOptionStatus(const char* name) const {
    for (const CParseOption& option : m_parseOptions)
        if (strcasecmp(option.tag.c_str(), name) == 0) return option.status;
    return 0;
}
