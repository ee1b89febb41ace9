#pragma once

#include <QString>
#include <array>

namespace tev {

// Rates a typed password: an entropy estimate from its length and character classes, four
// buckets, and the lowest bucket forced for short, repetitive or common passwords.
namespace PasswordStrength {

enum class Bucket { weak = 0, fair = 1, good = 2, strong = 3 };
inline constexpr std::array<Bucket, 4> allBuckets { Bucket::weak, Bucket::fair, Bucket::good, Bucket::strong };
QString text(Bucket bucket);

inline constexpr int minimumLength = 8;
inline constexpr int recommendedLength = 12;

struct Assessment {
    Bucket bucket = Bucket::weak;
    int estimatedBits = 0;
    // User-perceived characters (grapheme clusters).
    int length = 0;
    bool isBlocklisted = false;

    bool meetsMinimum() const { return length >= minimumLength && !isBlocklisted; }
    bool operator==(const Assessment&) const = default;
};

Assessment assess(const QString& password);
// Three "-"-separated groups of six letters or digits, with at least two of lower-case,
// upper-case and digits: the shape of a generated password.
bool looksSystemGenerated(const QString& password);

// Whether the text is in the built-in common-password set, as stored (no case folding).
bool isCommonPassword(const QString& text);
qsizetype commonPasswordCount();

} // namespace PasswordStrength

} // namespace tev
