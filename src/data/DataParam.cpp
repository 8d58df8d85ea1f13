#include "data/DataParam.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

bool DataParam::clampLoaded() {
    const std::int32_t level = std::clamp<std::int32_t>(currentlevel, 0, kLastLevelIndex);
    const std::int32_t process = std::clamp<std::int32_t>(currenProcess, 0, kProcessSteps - 1);
    if (level == currentlevel && process == currenProcess) return false;
    eng::log::warn("player record out of range: currentlevel " + std::to_string(currentlevel) + " -> " +
                   std::to_string(level) + ", processingame " + std::to_string(currenProcess) + " -> " +
                   std::to_string(process));
    currentlevel = level;
    currenProcess = process;
    return true;
}

void DataParam::advanceLevel() {
    if (currentlevel < kLastLevelIndex) currentlevel += 1;
    if (currenProcess < kProcessSteps - 1)
        currenProcess += 1;
    else
        currenProcess = 0;
}
