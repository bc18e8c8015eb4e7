// The readings of a data set in memory: an append-only sequence held in fixed-size blocks.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

// Asks the system to back the pages that lie wholly in [data, data + bytes) with memory now, in one
// call instead of a page fault per page; where it can't, they are backed when first written as usual.
void PrefaultMemory(void* data, std::size_t bytes);

// Indexed in constant time, grown without moving what it holds, and freed a block at a time. A block
// holds a power of two of elements, about 128 to 256 KiB, so that a large data set costs few
// allocations; the last block grows as a vector does up to that size, so a small one stays small.
// Each further block is backed with memory when it is made, at most one block ahead of its use.
template <class T>
class coReadingList {
public:
    static constexpr std::size_t kBlockSize = std::bit_floor(std::max<std::size_t>(256 * 1024 / sizeof(T), 1));

    template <bool Const>
    class Iterator {
    public:
        using List = std::conditional_t<Const, const coReadingList, coReadingList>;
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;

        Iterator() = default;
        Iterator(List* list, std::size_t index) : list_(list), index_(index) {}
        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        List* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    void push_back(const T& value)
    {
        if (blocks_.empty() || blocks_.back().size() == kBlockSize) {
            blocks_.emplace_back();
            if (blocks_.size() > 1) {
                // A list that has filled a block will most likely fill the next one too.
                blocks_.back().reserve(kBlockSize);
                PrefaultMemory(blocks_.back().data(), kBlockSize * sizeof(T));
            }
        }
        std::vector<T>& block = blocks_.back();
        if (block.size() == block.capacity())
            block.reserve(std::min(std::max<std::size_t>(2 * block.capacity(), 16), kBlockSize));
        block.push_back(value);
        ++size_;
    }

    // Makes room in the first block for count elements (as far as a block holds), so that a list
    // whose length is known beforehand never grows that block piece by piece. Only an empty list.
    void reserve(std::size_t count)
    {
        if (size_ != 0)
            return;
        if (blocks_.empty())
            blocks_.emplace_back();
        blocks_.back().reserve(std::min(count, kBlockSize));
    }

    // Moves the elements of tail to the end of this list and leaves tail empty. When this list holds
    // whole blocks only, the blocks themselves move; otherwise the elements are copied.
    void splice(coReadingList&& tail)
    {
        if (tail.size_ == 0)
            return;
        if (size_ % kBlockSize != 0) {
            for (const T& value : tail)
                push_back(value);
            tail.clear();
            return;
        }
        if (size_ == 0)
            blocks_.clear();
        for (std::vector<T>& block : tail.blocks_)
            if (!block.empty())
                blocks_.push_back(std::move(block));
        size_ += tail.size_;
        tail.clear();
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear()
    {
        blocks_.clear();
        size_ = 0;
    }

    T& operator[](std::size_t k) { return blocks_[k / kBlockSize][k % kBlockSize]; }
    const T& operator[](std::size_t k) const { return blocks_[k / kBlockSize][k % kBlockSize]; }
    T& front() { return blocks_.front().front(); }
    const T& front() const { return blocks_.front().front(); }
    T& back() { return blocks_.back().back(); }
    const T& back() const { return blocks_.back().back(); }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};
