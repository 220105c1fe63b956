#pragma once
// CInputLock: the one process-wide lock over every screen's stylus queue, held for the scope of
// the object and only while a queue is read or changed. An atomic test-and-set; a thread that
// finds it taken backs off for 10 ms of real time and tries again. The back-off deliberately
// bypasses the game clock: under the virtual clock a sleep could block in lockstep while the
// other thread waits for this one.
class CInputLock {
public:
    CInputLock();
    ~CInputLock();
    CInputLock(const CInputLock&) = delete;
    CInputLock& operator=(const CInputLock&) = delete;
};
