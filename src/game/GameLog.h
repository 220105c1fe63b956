#pragma once
// CGameLog: the timings of one tournament game (level starts and ends, pauses and resumes, and
// the number that seeded each level's effects and pieces) and its drops, kept so the server can
// replay the game and check its result.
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
#include "rules/MoveCode.h"

class CGameLog {
public:
    enum Code : int32_t {
        kLevelStart = rules::kLogLevelStart,
        kPause = rules::kLogPause,
        kResume = rules::kLogResume,
        kLevelEnd = rules::kLogLevelEnd,
        kSeed = rules::kLogSeed,
        kDrop = rules::kLogDrop,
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
    // A successful drop, `drop.ms` on the level clock.
    void AddDrop(const rules::Drop& drop);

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
