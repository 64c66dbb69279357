// A real trigger table made of bare named triggers, for the loaders that look
// trigger names up (tile sets, behaviours, weapons).
#pragma once

#include <initializer_list>

namespace vtxtest {

// Replaces g_Triggers with one command-less trigger per name, in order.
void MakeTriggerTable(std::initializer_list<const char*> names);

} // namespace vtxtest
