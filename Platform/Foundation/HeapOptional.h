#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tev {

// An optional value kept on the heap: the size of one pointer while empty, for large members
// that are rarely set (a value type held by the ten thousand stays small). It copies its value
// as std::optional does and reads like one; it converts to and from std::optional<T>.
template <class T>
class HeapOptional {
public:
    using value_type = T;

    HeapOptional() noexcept = default;
    HeapOptional(std::nullopt_t) noexcept {}
    HeapOptional(const T& value) : m_value(std::make_unique<T>(value)) {}
    HeapOptional(T&& value) : m_value(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const std::optional<T>& value) : m_value(value ? std::make_unique<T>(*value) : nullptr) {}
    HeapOptional(std::optional<T>&& value) : m_value(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
    HeapOptional(const HeapOptional& other) : m_value(other.m_value ? std::make_unique<T>(*other.m_value) : nullptr) {}
    HeapOptional(HeapOptional&& other) noexcept = default;
    ~HeapOptional() = default;

    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other)
            assign(other.m_value.get());
        return *this;
    }
    HeapOptional& operator=(HeapOptional&& other) noexcept = default;
    HeapOptional& operator=(std::nullopt_t) noexcept
    {
        m_value.reset();
        return *this;
    }
    HeapOptional& operator=(const std::optional<T>& value)
    {
        assign(value ? &*value : nullptr);
        return *this;
    }
    HeapOptional& operator=(std::optional<T>&& value)
    {
        if (!value)
            m_value.reset();
        else
            *this = std::move(*value);
        return *this;
    }
    // A plain value: also what `= {}` and `= T{...}` pick.
    HeapOptional& operator=(const T& value)
    {
        assign(&value);
        return *this;
    }
    HeapOptional& operator=(T&& value)
    {
        if (m_value)
            *m_value = std::move(value);
        else
            m_value = std::make_unique<T>(std::move(value));
        return *this;
    }

    template <class... Args>
    T& emplace(Args&&... args)
    {
        m_value = std::make_unique<T>(std::forward<Args>(args)...);
        return *m_value;
    }
    void reset() noexcept { m_value.reset(); }

    bool has_value() const noexcept { return m_value != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }
    T& value() &
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    const T& value() const&
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return m_value ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }
    operator std::optional<T>() const { return toOptional(); }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }
    friend bool operator==(const HeapOptional& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend bool operator==(const HeapOptional& a, const T& b) { return a.has_value() && *a == b; }

private:
    void assign(const T* value)
    {
        if (!value)
            m_value.reset();
        else if (m_value)
            *m_value = *value;
        else
            m_value = std::make_unique<T>(*value);
    }

    std::unique_ptr<T> m_value;
};

} // namespace tev
