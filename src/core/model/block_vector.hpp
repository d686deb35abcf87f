// A list with the value semantics of std::vector whose copies share their elements in blocks.
//
// A chain's rows are copied on every edit (the store keeps the value before the edit for undo). Held
// in one vector, that copy and the later release of the old value cost the whole chain on every
// keystroke. Here the elements sit in blocks of BLOCK behind shared pointers: a copy copies the
// block pointers, and a change copies only the block it touches (copy on write), so an edit of one
// row of a long chain costs one block, and the history's values share every untouched block.
//
// Reading is as from a vector (size, [], at, front, back, const iteration). Nothing changes an
// element through the reading calls: a change goes through edit(i), which detaches i's block only,
// or the calls that insert, erase and move elements, which rebuild the blocks from the first one
// they touch. Every block but the last holds exactly BLOCK elements, so [] is a shift and a mask.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zelkora {

template <class T, std::size_t BLOCK = 32>
class BlockVector {
    static_assert(BLOCK > 0 && (BLOCK & (BLOCK - 1)) == 0, "a block holds a power of two elements");
    using Block = std::vector<T>;

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using const_reference = const T&;
    using reference = const T&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return (*list_)[i_]; }
        pointer operator->() const { return &(*list_)[i_]; }
        reference operator[](difference_type n) const { return (*list_)[i_ + static_cast<size_type>(n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return const_iterator(list_, i_++); }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { return const_iterator(list_, i_--); }
        const_iterator& operator+=(difference_type n) { return i_ += static_cast<size_type>(n), *this; }
        const_iterator& operator-=(difference_type n) { return i_ -= static_cast<size_type>(n), *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }
        // The position in the list.
        size_type index() const { return i_; }

    private:
        friend class BlockVector;
        const_iterator(const BlockVector* list, size_type i) : list_(list), i_(i) {}
        const BlockVector* list_ = nullptr;
        size_type i_ = 0;
    };
    using iterator = const_iterator;

    BlockVector() = default;
    BlockVector(std::vector<T> items) { appendAll(std::move(items)); }  // NOLINT: a vector reads as a list
    BlockVector(std::initializer_list<T> items) { appendAll(std::vector<T>(items)); }
    template <std::input_iterator It>
    BlockVector(It first, It last) {
        appendAll(std::vector<T>(first, last));
    }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_type i) const { return (*blocks_[i / BLOCK])[i % BLOCK]; }
    const T& at(size_type i) const {
        if (i >= size_) throw std::out_of_range("BlockVector::at");
        return (*this)[i];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    // Whether element i is the very object of other's element i (the two share its block): equal
    // without comparing.
    bool sharesElement(const BlockVector& other, size_type i) const {
        return i < size_ && i < other.size_ && blocks_[i / BLOCK] == other.blocks_[i / BLOCK];
    }

    // Element i to change; only its block is copied, and only if another list shares it.
    T& edit(size_type i) { return (*own(i / BLOCK))[i % BLOCK]; }

    void reserve(size_type n) { blocks_.reserve((n + BLOCK - 1) / BLOCK); }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }
    void push_back(T item) {
        if (size_ % BLOCK == 0) {
            blocks_.push_back(std::make_shared<Block>());
            blocks_.back()->reserve(BLOCK);
        }
        own(blocks_.size() - 1)->push_back(std::move(item));
        ++size_;
    }
    void pop_back() {
        own(blocks_.size() - 1)->pop_back();
        if (--size_ % BLOCK == 0) blocks_.pop_back();
    }
    void resize(size_type n) {
        if (n >= size_) {
            while (size_ < n) push_back(T{});
            return;
        }
        blocks_.resize((n + BLOCK - 1) / BLOCK);
        size_ = n;
        if (n % BLOCK != 0) own(blocks_.size() - 1)->resize(n % BLOCK);
    }

    // The items go in before position at (at most size()).
    void insert(size_type at, std::vector<T> items) {
        if (items.empty()) return;
        items.reserve(items.size() + (size_ - at));
        for (size_type i = at; i < size_; ++i) items.push_back((*this)[i]);
        replaceTail(at, std::move(items));
    }
    void insert(size_type at, T item) {
        std::vector<T> one;
        one.push_back(std::move(item));
        insert(at, std::move(one));
    }
    void erase(size_type at) {
        std::vector<T> rest;
        rest.reserve(size_ - at - 1);
        for (size_type i = at + 1; i < size_; ++i) rest.push_back((*this)[i]);
        replaceTail(at, std::move(rest));
    }
    // Removes every element pred holds for; returns how many.
    template <class Pred>
    size_type eraseIf(Pred pred) {
        const size_type first = static_cast<size_type>(std::find_if(begin(), end(), pred) - begin());
        if (first == size_) return 0;
        const size_type before = size_;
        std::vector<T> rest;
        for (size_type i = first + 1; i < before; ++i)
            if (!pred((*this)[i])) rest.push_back((*this)[i]);
        replaceTail(first, std::move(rest));
        return before - size_;
    }
    // The element at from goes to position to; the ones between shift by one. Only the blocks from
    // the lower of the two to the higher change.
    void move(size_type from, size_type to) {
        if (from == to) return;
        T moved = (*this)[from];
        if (from < to) {
            for (size_type i = from; i < to; ++i) edit(i) = (*this)[i + 1];
        } else {
            for (size_type i = from; i > to; --i) edit(i) = (*this)[i - 1];
        }
        edit(to) = std::move(moved);
    }
    // Calls change(element) on every element (every block is detached).
    template <class F>
    void editEach(F change) {
        for (size_type b = 0; b < blocks_.size(); ++b)
            for (T& item : *own(b)) change(item);
    }

    friend bool operator==(const BlockVector& a, const BlockVector& b) {
        if (a.size_ != b.size_) return false;
        for (size_type k = 0; k < a.blocks_.size(); ++k)
            if (a.blocks_[k] != b.blocks_[k] && !(*a.blocks_[k] == *b.blocks_[k])) return false;
        return true;
    }
    friend bool operator==(const BlockVector& a, const std::vector<T>& b) {
        return a.size_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // Block b, for this list alone.
    Block* own(size_type b) {
        std::shared_ptr<Block>& block = blocks_[b];
        if (block.use_count() == 1) {
            // The other owners' reads happened before they let go of the block.
            std::atomic_thread_fence(std::memory_order_acquire);
        } else {
            auto copy = std::make_shared<Block>();
            copy->reserve(BLOCK);
            copy->insert(copy->end(), block->begin(), block->end());
            block = std::move(copy);
        }
        return block.get();
    }
    // The elements from position from on become tail; the blocks are made again from from's block.
    void replaceTail(size_type from, std::vector<T> tail) {
        const size_type start = from / BLOCK * BLOCK;
        std::vector<T> rebuilt;
        rebuilt.reserve(from - start + tail.size());
        for (size_type i = start; i < from; ++i) rebuilt.push_back((*this)[i]);
        std::move(tail.begin(), tail.end(), std::back_inserter(rebuilt));
        blocks_.resize(start / BLOCK);
        size_ = start;
        appendAll(std::move(rebuilt));
    }
    void appendAll(std::vector<T> items) {
        for (T& item : items) push_back(std::move(item));
    }

    std::vector<std::shared_ptr<Block>> blocks_;
    size_type size_ = 0;
};

}  // namespace zelkora
