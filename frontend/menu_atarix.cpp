/*
 * Both tests answer false while there is no atarix object.
 */
#include "frontend/atarix.h"
#include "frontend/menu.h"

bool CMenu::AtarixRunning() const {
    return atarix && atarix->state != ATARIX_CLOSED;
}

bool CMenu::AtarixManualCrack() const {
    return atarix && atarix->row >= 0;
}
