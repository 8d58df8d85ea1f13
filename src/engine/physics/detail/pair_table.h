#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::physics_detail {

// Touching-pair lookup by a 64-bit key, open addressing with linear probing. Unlike a node
// map it allocates only when it grows, so a scene whose contacts come and go at a steady
// level stops allocating once the table has reached its size.
class PairTable {
public:
    // -1 when absent.
    int find(std::uint64_t key) const {
        if (slots_.empty()) return -1;
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value < 0) return -1;
            if (s.key == key) return s.value;
        }
    }
    void insert(std::uint64_t key, int value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (size_t i = home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value < 0 || s.key == key) {
                if (s.value < 0) ++count_;
                s.key = key;
                s.value = value;
                return;
            }
        }
    }
    void erase(std::uint64_t key) {
        if (slots_.empty()) return;
        size_t i = home(key);
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].value < 0) return;
            if (slots_[i].key == key) break;
        }
        // Backward-shift deletion keeps every probe chain unbroken without tombstones.
        size_t hole = i;
        for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            Slot& s = slots_[j];
            if (s.value < 0) break;
            size_t h = home(s.key);
            bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
            if (movable) {
                slots_[hole] = s;
                hole = j;
            }
        }
        slots_[hole].value = -1;
        --count_;
    }
    size_t size() const { return count_; }
    void clear() {
        for (auto& s : slots_) s.value = -1;
        count_ = 0;
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        int value = -1;  // -1: empty
    };
    size_t home(std::uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<size_t>(key) & mask_;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& s : old)
            if (s.value >= 0) insert(s.key, s.value);
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
};

}  // namespace eng::physics_detail
