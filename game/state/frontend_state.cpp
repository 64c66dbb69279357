/*
 * Defines the shared front-end record, which starts with nothing shown.
 */
#include "game/state/frontend_state.h"

FrontEndState g_FrontEnd;
