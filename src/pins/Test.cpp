#include "pins/Test.h"

void Test::onStart() { gameObject().tag = "KeyRight"; }
