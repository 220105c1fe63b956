/*
 * Takes and clears one flag shared by all CInputLock objects.
 */
#include "scene/InputLock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic_flag taken = ATOMIC_FLAG_INIT;
}

CInputLock::CInputLock()
{
    // Not recursive: a thread that already holds the lock would wait here for ever.
    while (taken.test_and_set(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

CInputLock::~CInputLock() { taken.clear(std::memory_order_release); }
