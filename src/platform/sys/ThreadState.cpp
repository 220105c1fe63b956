/*
 * Frees the calling thread's SDL thread-local storage, and only that thread's.
 */
#include "platform/sys/ThreadState.h"

#include <SDL.h>

namespace platform {

void ReleaseThreadState() { SDL_TLSCleanup(); }

}  // namespace platform
