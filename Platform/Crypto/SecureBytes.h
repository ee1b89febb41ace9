#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tev {

// Overwrites memory in a way the optimiser may not drop.
void secureZero(void* data, std::size_t size);

// Constant-time comparison of two byte ranges of equal length; false when the lengths differ.
bool constantTimeEqual(QByteArrayView a, QByteArrayView b);

namespace detail {
void releaseZeroed(void* data, std::size_t size);
} // namespace detail

// Lets a test see the storage of a secret at the moment it is handed back to the heap.
using SecureReleaseObserver = void (*)(const void* data, std::size_t size);
void setSecureReleaseObserverForTesting(SecureReleaseObserver observer);

// Allocator that wipes every block before freeing it, so that a growing or dying buffer
// leaves no copy of its secret behind in freed memory.
template <class T>
struct ZeroingAllocator {
    using value_type = T;
    ZeroingAllocator() noexcept = default;
    template <class U>
    ZeroingAllocator(const ZeroingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { detail::releaseZeroed(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ZeroingAllocator<U>&) const noexcept { return true; }
};

// Owned bytes of a secret (a key, a password, the MEK). Copies are deep; every block the
// buffer ever used is wiped when it is released.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size) : m_bytes(size, 0) {}
    SecureBytes(QByteArrayView bytes)
        : m_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                  reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size())
    {
    }
    SecureBytes(const void* data, std::size_t size)
        : m_bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size)
    {
    }

    // Adopts the bytes of a QByteArray and wipes the array, which must not be shared.
    static SecureBytes takeFrom(QByteArray& bytes);

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.empty(); }
    QByteArrayView view() const { return QByteArrayView(m_bytes.data(), qsizetype(m_bytes.size())); }
    operator QByteArrayView() const { return view(); }
    // A plain copy for an API that needs one (a request body); the caller owns its life.
    QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), qsizetype(m_bytes.size())); }

    std::uint8_t operator[](std::size_t i) const { return m_bytes[i]; }
    bool operator==(const SecureBytes& other) const { return constantTimeEqual(view(), other.view()); }

private:
    std::vector<std::uint8_t, ZeroingAllocator<std::uint8_t>> m_bytes;
};

} // namespace tev
