#pragma once
// Per-thread state that the platform's libraries keep for threads they did not start (SDL's
// error text, for one). A thread of ours that has called into them frees it before it ends;
// nothing else would.
namespace platform {

// Call last on a thread of ours, after its final call into the platform.
void ReleaseThreadState();

}  // namespace platform
