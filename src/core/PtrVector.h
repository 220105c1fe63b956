#pragma once
// PtrVector: the program's one container, a contiguous array of small trivially copyable entries
// (pointers, or small records stored inline).
//
// Contract:
// - Starts with capacity 20 and grows by 20 (20, 40, 60, ...); storage never shrinks. New
//   storage is zero-filled.
// - Entries 0 .. Count() - 1 are valid and kept in order; inserting and removing move the
//   entries around them.
// - Never owns what a pointer entry points to: the list's owner releases or deletes the objects.
//   The storage itself belongs to the container.
// - Indices are the caller's promise (0 <= index < Count(), or <= Count() for InsertAt); debug
//   builds assert them.
// - Searches are linear from index 0 and stop at the first match; pointer entries compare by
//   identity.
// - Not copyable (a copy would silently share the pointees); movable, leaving the source empty.
#include <cassert>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Entry of the resource caches: the resource's id, its type (a borrowed wide name) and the
// cached object (owned by the cache, not by the vector).
struct ResourceRecord {
    int32_t id;
    const char16_t* type;
    void* object;
};

template <typename T>
class PtrVector {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved with memmove");
    static_assert(std::is_default_constructible_v<T>, "storage is value-initialised");

public:
    static constexpr int32_t kStep = 20;

    PtrVector() : data_(Allocate(kStep)) {}
    ~PtrVector() { delete[] data_; }
    PtrVector(const PtrVector&) = delete;
    PtrVector& operator=(const PtrVector&) = delete;
    PtrVector(PtrVector&& other) noexcept { TakeFrom(other); }
    PtrVector& operator=(PtrVector&& other) noexcept
    {
        if (this != &other) {
            delete[] data_;
            TakeFrom(other);
        }
        return *this;
    }

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }

    T& At(int32_t index)
    {
        assert(index >= 0 && index < count_ && "PtrVector index out of range");
        return data_[index];
    }
    const T& At(int32_t index) const
    {
        assert(index >= 0 && index < count_ && "PtrVector index out of range");
        return data_[index];
    }

    void Append(const T& entry) { InsertAt(count_, entry); }

    void InsertAt(int32_t index, const T& entry)
    {
        assert(index >= 0 && index <= count_ && "PtrVector insert index out of range");
        const T copy = entry;  // entry may live in our own storage, which Grow frees
        if (count_ == capacity_) Grow();
        std::memmove(static_cast<void*>(data_ + index + 1), data_ + index,
                     sizeof(T) * static_cast<size_t>(count_ - index));
        data_[index] = copy;
        ++count_;
    }

    void RemoveAt(int32_t index)
    {
        assert(index >= 0 && index < count_ && "PtrVector remove index out of range");
        std::memmove(static_cast<void*>(data_ + index), data_ + index + 1,
                     sizeof(T) * static_cast<size_t>(count_ - index - 1));
        --count_;
    }

    void RemoveFirst() { RemoveAt(0); }

    // Removes the first entry equal to `entry`; false when there is none.
    bool Remove(const T& entry)
        requires std::equality_comparable<T>
    {
        for (int32_t i = 0; i < count_; ++i) {
            if (data_[i] == entry) {
                RemoveAt(i);
                return true;
            }
        }
        return false;
    }

    // Record vectors: the object of the first record with `id`, or null.
    void* Find(int32_t id) const
        requires std::same_as<T, ResourceRecord>
    {
        for (int32_t i = 0; i < count_; ++i) {
            if (data_[i].id == id) return data_[i].object;
        }
        return nullptr;
    }

    // Range-for over the valid entries; the list must not change during the walk.
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

private:
    static T* Allocate(int32_t capacity) { return new T[static_cast<size_t>(capacity)](); }

    void Grow()
    {
        T* bigger = Allocate(capacity_ + step_);
        std::memcpy(static_cast<void*>(bigger), data_, sizeof(T) * static_cast<size_t>(count_));
        delete[] data_;
        data_ = bigger;
        capacity_ += step_;
    }

    void TakeFrom(PtrVector& other)
    {
        data_ = std::exchange(other.data_, Allocate(kStep));
        capacity_ = std::exchange(other.capacity_, kStep);
        count_ = std::exchange(other.count_, 0);
    }

    int32_t step_ = kStep;
    T* data_;
    int32_t capacity_ = kStep;
    int32_t count_ = 0;
};
