// Weak doubles of the menu's item panel, action row and page panels that
// the pages call while their own modules are not built: each draws and does
// nothing. A real definition that links in takes their place.
#include "frontend/menu.h"


__attribute__((weak)) void CMenu::DrawLogoStrip() {}


