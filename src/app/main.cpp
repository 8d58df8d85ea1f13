#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // Past a file-size limit a write must fail and be handled (the store keeps its last file),
    // not end the game with the signal.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opt = app::parseOptions(args, error);
    if (!opt) {
        std::fprintf(stderr, "pinfold: %s\n%s", error.c_str(), app::usage().c_str());
        return 2;
    }
    if (opt->help) {
        std::printf("%s", app::usage().c_str());
        return 0;
    }
    return app::runApp(*opt);
}
