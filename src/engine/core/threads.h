#pragma once

namespace eng {

// False in a build that cannot start threads (the browser's, without shared memory): work that
// would go to a thread runs on the caller's thread instead. PINFOLD_NO_THREADS makes a native
// build behave the same, to measure and profile the browser's paths where the tools are.
#if (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)) || defined(PINFOLD_NO_THREADS)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace eng
