#pragma once

#include "Platform/Crypto/SecureBytes.h"

#include <cstddef>

namespace tev::SecureRandom {

// Fills from the system's cryptographic generator; false when the generator fails.
[[nodiscard]] bool fill(void* out, std::size_t size);

// Fills or stops the program with `fatalMessage`: a key or salt must never come from a
// weaker source.
void fillOrDie(void* out, std::size_t size, const char* fatalMessage);
SecureBytes bytesOrDie(std::size_t size, const char* fatalMessage);

} // namespace tev::SecureRandom
