#pragma once
#include "engine/core/object.h"

// An empty component that some content carries; it has no fields and does nothing.
class LoadCSVGameplay : public eng::Component {};
