// The size of the whole map in map units; x positions wrap at its width, so horizontal
// distances are taken the short way round.
#pragma once

constexpr int kMapWidth = 29952;
constexpr int kMapHeight = 11520;
