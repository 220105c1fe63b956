#pragma once
// CGameLog: the timings of one tournament game (level starts and ends, pauses and resumes, and
// the number that seeded each level's effects), kept so the server can judge a result. It holds
// no pieces or drops.
//
// Times are local seconds since 1970 (platform::LocalNow); a time of 0 given to an Add call
// means "read the clock now". Values are signed 32-bit and computed with 32-bit wrap-around, so
// a clock set back during the game gives negative values. The log owns its entries.
//
// Text form: per entry the code and the value in upper-case hex without leading zeros (the
// value's 32-bit pattern read as unsigned), then "/"; the code is always two digits, which is
// how a reader splits it from the value. An empty log gives the empty text.
#include <cstdint>

#include "core/PtrVector.h"
#include "core/WString.h"

class CGameLog {
public:
    enum Code : int32_t {
        kLevelStart = 0xA1,
        kPause = 0xA3,
        kResume = 0xA4,
        kLevelEnd = 0xA5,
        kSeed = 0xA6,
    };

    struct Entry {
        int32_t code;
        int32_t value;
    };

    // `startTime`: the tournament's start date, the origin of every time in the log.
    explicit CGameLog(int32_t startTime);
    virtual ~CGameLog();
    CGameLog(const CGameLog&) = delete;
    CGameLog& operator=(const CGameLog&) = delete;

    // Seconds since the tournament start; also becomes the level offset.
    void AddLevelStart(int32_t now);
    // Seconds since the current level started.
    void AddPause(int32_t now);
    void AddResume(int32_t now);
    // Seconds since the tournament start.
    void AddLevelEnd(int32_t now);
    // The effects generator's seed for the level, unchanged.
    void AddSeed(int32_t value);

    CWString ToText() const;

    int32_t Count() const;
    const Entry& At(int32_t index) const;

private:
    static int32_t Resolve(int32_t now);
    static int32_t Minus(int32_t a, int32_t b);
    void Add(int32_t code, int32_t value);

    int32_t startTime_;
    int32_t levelOffset_ = 0;
    PtrVector<Entry*> entries_;
};
