#include "shell/EndBox.h"

void CEndBox::Fill() {}
