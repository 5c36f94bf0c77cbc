/*
 * Defines the one mod folder string, which starts empty.
 */
#include "core/ModFolder.h"

std::string g_modFolder;
