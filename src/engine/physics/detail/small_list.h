#pragma once
// Inside the physics module only: a list that holds its first few items in place.
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace eng::physics_detail {

// Nearly every collider makes one fixture and nearly every body carries one collider; a list
// of that one item costs an allocation per record in a vector, paid in the frame a map's water
// joins the world. This keeps up to N items in the record and moves to the heap past that.
template <class T, std::size_t N>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as plain values");

public:
    SmallList() = default;
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;

    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }

    void push_back(T v) {
        if (!spilled_ && size_ < N) {
            inline_[size_++] = v;
            return;
        }
        if (!spilled_) {
            heap_.assign(inline_, inline_ + size_);
            spilled_ = true;
        }
        heap_.push_back(v);
        ++size_;
    }
    /// Removes the item at `it`, keeping the order of the rest.
    void erase(T* it) {
        std::copy(it + 1, end(), it);
        --size_;
        if (spilled_) heap_.pop_back();
    }
    void clear() {
        size_ = 0;
        heap_.clear();
        spilled_ = false;
    }

private:
    T* data() { return spilled_ ? heap_.data() : inline_; }
    const T* data() const { return spilled_ ? heap_.data() : inline_; }

    T inline_[N] = {};
    std::size_t size_ = 0;
    bool spilled_ = false;
    std::vector<T> heap_;
};

}  // namespace eng::physics_detail
