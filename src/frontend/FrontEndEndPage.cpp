/*
 * Defines the front end's shared end text, empty until something sets it.
 */
#include "frontend/FrontEndEndPage.h"

std::string g_frontEndEndText;
