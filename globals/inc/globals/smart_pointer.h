#pragma once

#include <utility>

namespace globals::memory {

// Shared ownership of one object with a separately allocated, plain (non-atomic)
// owner count: every smart_pointer, a null one included, owns a share of a counter.
// One thread only. The last owner deletes the object through its virtual destructor.
template <typename T>
class smart_pointer {
public:
    explicit smart_pointer(T* pointer = nullptr) : m_pointer(pointer), m_count(nullptr) {
        try {
            m_count = new int(1);
        } catch (...) {
            delete pointer;  // ownership was handed over: nobody else would free it
            throw;
        }
    }

    smart_pointer(smart_pointer const& other) : m_pointer(other.m_pointer), m_count(other.m_count) {
        ++*m_count;
    }

    smart_pointer& operator=(smart_pointer const& other) {
        if (this != &other) {
            // Through a copy: releasing our object may destroy `other` itself.
            smart_pointer shared(other);
            std::swap(m_pointer, shared.m_pointer);
            std::swap(m_count, shared.m_count);
        }
        return *this;
    }

    ~smart_pointer() { release(); }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    int use_count() const { return *m_count; }

private:
    void release() {
        if (--*m_count == 0) {
            delete m_pointer;
            delete m_count;
        }
    }

    T* m_pointer;
    int* m_count;
};

}  // namespace globals::memory
