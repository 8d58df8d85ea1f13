/*
 * Ties each material component to the name it is registered under, together with the fields and
 * operations reached through that name. The strings are separate from the C++ identifiers, so
 * renaming a member leaves its registered name as it was.
 */
#include "engine/core/reflect.h"
#include "game_registry.h"
#include "materials/ChestControl.h"
#include "materials/DestroyObject.h"
#include "materials/GasControl.h"
#include "materials/GoldCollison.h"
#include "materials/GroundMap.h"
#include "materials/SteamPuffs.h"
#include "materials/StoneDrop.h"
#include "materials/WaterCollison.h"

// Registers this subsystem's component types with the reflection registry.
void registerMaterialsComponents() {
    auto& r = eng::registry();
    r.component<WaterCollison>("WaterCollison");
    // A stone that begins with isConvert true is never armed by leaving a pin, because
    // onContactEnd returns at once.
    r.component<StoneDrop>("StoneDrop").field("isConvert", &StoneDrop::isConvert);
    r.component<GoldCollison>("GoldCollison");
    r.component<ChestControl>("ChestControl")
        .field("isDie", &ChestControl::isDie)
        .op("InitData", &ChestControl::InitData);
    r.component<GroundMap>("GroundMap");
    r.component<GasControl>("GasControl")
        .field("isGravity", &GasControl::isGravity)
        .field("timeFly", &GasControl::timeFly);
    r.component<DestroyObject>("DestroyObject")
        .field("timeOff", &DestroyObject::timeOff)
        .op("OffGameOject", &DestroyObject::OffGameOject);
    // The lifetime divides a puff's age in place(), so it must stay above 0. The number of puffs
    // is a compile-time constant and has no field here.
    r.component<SteamPuffs>("SteamPuffs")
        .field("lifetime", &SteamPuffs::lifetime)
        .field("startSize", &SteamPuffs::startSize)
        .field("endSize", &SteamPuffs::endSize)
        .field("rise", &SteamPuffs::rise)
        .field("spacing", &SteamPuffs::spacing)
        .field("sortingOrder", &SteamPuffs::sortingOrder);
}
