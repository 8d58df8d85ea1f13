// One libFuzzer target: PINFOLD_FUZZ_TARGET names the reader (see readers.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Looked up once, on the first input; a name without a reader aborts the run.
    static const fuzz::Target* target = [] {
        const fuzz::Target* t = fuzz::findTarget(PINFOLD_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no reader named %s\n", PINFOLD_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    // The outcome is dropped because a refused input is no failure here.
    target->read(data, size);
    return 0;
}
