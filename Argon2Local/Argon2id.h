#pragma once

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

namespace tev {

// The argon2 library's failure: its non-zero result code and its text for that code.
struct Argon2Error {
    qint64 code = 0;
    QString message;

    static inline const QString errorCodePrefix = QStringLiteral("argon2_derivation_failed_");

    // As a tev::Error the code is carried in the error's code text ("argon2_derivation_failed_6"
    // for result -6) so that it survives the layers that pass it on unchanged.
    Error toError() const;
    static std::optional<Argon2Error> from(const Error& error);
};

// Raw Argon2id (version 0x13) hash, with no secret and no associated data.
namespace Argon2id {

// Note the order: memory before passes, as callers think of the cost; the library takes
// the time cost first. Every limit is the library's own and comes back as its error.
Result<QByteArray> hash(QByteArrayView password, QByteArrayView salt, std::uint32_t memoryKiB,
                        std::uint32_t iterations, std::uint32_t parallelism, qsizetype length);

// Only for checking the binding against published vectors that use a secret and
// associated data; the product never calls it.
Result<QByteArray> hashWithContext(QByteArrayView password, QByteArrayView salt, QByteArrayView secret,
                                   QByteArrayView associatedData, std::uint32_t memoryKiB,
                                   std::uint32_t iterations, std::uint32_t parallelism, qsizetype length);

// The text of a library result code; "unknown error" when the library gives none.
QString messageForCode(int code);

} // namespace Argon2id

} // namespace tev
