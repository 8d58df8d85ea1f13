#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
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
