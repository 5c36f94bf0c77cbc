/*
 * Holds the one shared query table, its pointers null until installed.
 */
#include "core/CoreSettings.h"

SCoreSettingsQueries g_coreSettings;
