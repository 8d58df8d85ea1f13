#pragma once
#include <string>

// The settings shipped with the build (content/settings.json): the service keys and the
// store page. A missing file or entry leaves that value empty, with a log line.
struct GameSettings {
    std::string adAppKey;                  // 8 hexadecimal characters
    std::string demandOnlyInterstitialId;  // 38 characters: prefix, publisher number, '/', unit number
    std::string demandOnlyRewardedId;
    std::string attributionApiKey;  // 32 capital letters and digits
    std::string storePageUrl;

    // Reads them from the running engine's content (the file itself is cached by the engine).
    static GameSettings read();
};
