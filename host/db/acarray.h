// The host's growable array, as the plug-in uses it for ids, points and
// pointers: index-based access, append, insert, remove and search.
#pragma once

#include <algorithm>
#include <vector>

// Wraps a std::vector behind int indexes and an int length. Every method works on the one vector
// m_items; most of the changing ones return the array itself so that calls can be chained, while
// appending a value returns its index and remove tells whether it found anything. Both contains
// and the bool find rest on the int find, which compares with ==. Growing or shortening the array
// can invalidate pointers from asArrayPtr, references and iterators, as with a plain vector.
template <typename T>
class AcArray {
public:
    AcArray() = default;
    // Sets capacity only: the length stays 0, and a negative count reserves nothing.
    explicit AcArray(int reserve) { m_items.reserve(reserve > 0 ? reserve : 0); }
    // Braces choose this constructor where T accepts an int: AcArray<int>{5} holds the element 5,
    // AcArray<int>(5) is empty.
    AcArray(std::initializer_list<T> items) : m_items(items) {}

    int length() const { return static_cast<int>(m_items.size()); }
    int logicalLength() const { return length(); }
    bool isEmpty() const { return m_items.empty(); }

    // No range check: the index must lie in 0 to length() - 1, where at() throws std::out_of_range
    // instead.
    T& operator[](int i) { return m_items[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
    T& at(int i) { return m_items.at(static_cast<size_t>(i)); }
    const T& at(int i) const { return m_items.at(static_cast<size_t>(i)); }
    T& first() { return m_items.front(); }
    const T& first() const { return m_items.front(); }
    T& last() { return m_items.back(); }
    const T& last() const { return m_items.back(); }

    // Returns the index of the appended element.
    int append(const T& value) { m_items.push_back(value); return length() - 1; }
    AcArray& append(const AcArray& other) {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return *this;
    }
    AcArray& insertAt(int index, const T& value) {
        m_items.insert(m_items.begin() + index, value);
        return *this;
    }
    AcArray& removeAt(int index) { m_items.erase(m_items.begin() + index); return *this; }
    AcArray& removeFirst() { return removeAt(0); }
    AcArray& removeLast() { m_items.pop_back(); return *this; }
    // Removes the first element equal to value; false when there is none.
    bool remove(const T& value) {
        const auto it = std::find(m_items.begin(), m_items.end(), value);
        if (it == m_items.end()) return false;
        m_items.erase(it);
        return true;
    }
    AcArray& removeAll() { m_items.clear(); return *this; }
    // Growing adds value-initialized elements; shrinking drops them from the end.
    AcArray& setLogicalLength(int n) { m_items.resize(static_cast<size_t>(n)); return *this; }
    AcArray& setAt(int index, const T& value) { m_items[static_cast<size_t>(index)] = value; return *this; }
    AcArray& reverse() { std::reverse(m_items.begin(), m_items.end()); return *this; }
    AcArray& swap(int i, int j) { std::swap(m_items[i], m_items[j]); return *this; }

    bool contains(const T& value, int start = 0) const { return find(value, static_cast<int>(start)) >= 0; }
    // Index of the first element equal to value at or after start, or -1.
    int find(const T& value, int start = 0) const {
        // A negative start searches from the front, and one past the end finds nothing.
        for (int i = std::max(start, 0); i < length(); ++i)
            if (m_items[static_cast<size_t>(i)] == value) return i;
        return -1;
    }
    bool find(const T& value, int& index, int start = 0) const {
        // Written on failure too: index becomes -1 when the value is absent.
        index = find(value, start);
        return index >= 0;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    T* asArrayPtr() { return m_items.data(); }
    const T* asArrayPtr() const { return m_items.data(); }

    bool operator==(const AcArray& other) const { return m_items == other.m_items; }

private:
    std::vector<T> m_items;
};
