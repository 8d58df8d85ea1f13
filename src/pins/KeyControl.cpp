#include "pins/KeyControl.h"

void KeyControl::onStart() {}
void KeyControl::onUpdate() {}
void KeyControl::onLeftView() {}
void KeyControl::CheckKeyPriority() {}
