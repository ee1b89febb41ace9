#pragma once

#include "BackendClient/BackendError.h"

#include <utility>
#include <variant>

namespace tev {

// The value of a session operation, or what it failed with: a backend error, or an error of
// the encryption core or token reader (as AnyError's other origin).
template <class T>
class [[nodiscard]] SessionResult {
public:
    SessionResult(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    SessionResult(AnyError error) : m_state(std::in_place_index<1>, std::move(error)) { }
    SessionResult(const BackendError& error) : SessionResult(AnyError::backend(error)) { }
    SessionResult(Error error) : SessionResult(AnyError::other(std::move(error))) { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T* operator->() const { return &value(); }
    const AnyError& error() const { return std::get<1>(m_state); }
    const BackendError* backendError() const { return ok() ? nullptr : error().backendError(); }

private:
    std::variant<T, AnyError> m_state;
};

template <>
class [[nodiscard]] SessionResult<void> {
public:
    SessionResult() = default;
    SessionResult(AnyError error) : m_error(std::move(error)) { }
    SessionResult(const BackendError& error) : SessionResult(AnyError::backend(error)) { }
    SessionResult(Error error) : SessionResult(AnyError::other(std::move(error))) { }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    const AnyError& error() const { return *m_error; }
    const BackendError* backendError() const { return ok() ? nullptr : m_error->backendError(); }

private:
    std::optional<AnyError> m_error;
};

} // namespace tev
