#pragma once
// CRefObject: root of everything reference-counted (visual elements, actions, sound objects).
// Created with a count of 0; each holder calls AddRef once and Release(true) when done. The
// release that takes the count from 1 to 0 with destroy set deletes the object.
#include <cassert>
#include <cstdint>

class CRefObject {
public:
    CRefObject() = default;
    virtual ~CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;

    void AddRef() { ++refCount_; }
    void Release(bool destroy)
    {
        assert(refCount_ > 0 && "Release without a matching AddRef");
        const int32_t before = refCount_--;
        if (before == 1 && destroy) delete this;
    }
    int32_t RefCount() const { return refCount_; }

private:
    int32_t refCount_ = 0;
};
