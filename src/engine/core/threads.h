#pragma once

namespace eng {

// False in a build that cannot start threads (the browser's, without shared memory): work that
// would go to a thread runs on the caller's thread instead.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace eng
