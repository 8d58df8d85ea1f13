#include "materials/DestroyObject.h"

void DestroyObject::OffGameOject() { gameObject().setActive(false); }

void DestroyObject::onEnable() {
    // Delayed calls outlive a deactivation: a pooled burst handed out again early must not
    // be switched off by the call its previous use scheduled.
    cancelInvoke("OffGameOject");
    invoke("OffGameOject", timeOff);
}
