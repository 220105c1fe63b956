/*
 * Collects a tournament game's events as code and value pairs, in the order of the Add calls, and
 * writes them out as one text. A level's start has to be logged before its pauses, because it sets
 * the offset that pause and resume times are measured from.
 */
#include "game/GameLog.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "platform/sys/LocalTime.h"

CGameLog::CGameLog(int32_t startTime) : startTime_(startTime) {}

CGameLog::~CGameLog()
{
    for (int32_t i = 0; i < entries_.Count(); ++i) delete entries_.At(i);
}

int32_t CGameLog::Resolve(int32_t now)
{
    return now != 0 ? now : static_cast<int32_t>(platform::LocalNow());
}

// a - b with 32-bit wrap-around, as the stored form expects.
int32_t CGameLog::Minus(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void CGameLog::Add(int32_t code, int32_t value) { entries_.Append(new Entry{code, value}); }

void CGameLog::AddLevelStart(int32_t now)
{
    levelOffset_ = Minus(Resolve(now), startTime_);
    Add(kLevelStart, levelOffset_);
}

void CGameLog::AddPause(int32_t now)
{
    // With a start time of 1000 and a level started at 1100, the offset is 100, so a pause at 1130
    // is stored as 1130 - 100 - 1000 = 30.
    Add(kPause, Minus(Minus(Resolve(now), levelOffset_), startTime_));
}

void CGameLog::AddResume(int32_t now)
{
    Add(kResume, Minus(Minus(Resolve(now), levelOffset_), startTime_));
}

void CGameLog::AddLevelEnd(int32_t now) { Add(kLevelEnd, Minus(Resolve(now), startTime_)); }

void CGameLog::AddSeed(int32_t value) { Add(kSeed, value); }

void CGameLog::AddDrop(const rules::Drop& drop) { Add(kDrop, rules::PackDrop(drop)); }

CWString CGameLog::ToText() const
{
    std::string text;
    char item[32];
    for (int32_t i = 0; i < entries_.Count(); ++i) {
        const Entry* e = entries_.At(i);
        // The longest item is eight hex digits, eight more, the slash and the terminator: 18
        // bytes, so the buffer holds it.
        std::snprintf(item, sizeof item, "%X%X/", static_cast<unsigned>(e->code),
                      static_cast<unsigned>(e->value));
        text += item;
    }
    return CWString(text.c_str());
}

int32_t CGameLog::Count() const { return entries_.Count(); }

const CGameLog::Entry& CGameLog::At(int32_t index) const
{
    assert(index >= 0 && index < entries_.Count() && "log entry index out of range");
    return *entries_.At(index);
}
