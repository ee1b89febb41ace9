#include "Argon2Local/Argon2id.h"

#include <argon2.h>

namespace tev {

Error Argon2Error::toError() const
{
    // Library codes are negative; the code text carries the magnitude ("…_6" for -6), and a
    // positive code, should one appear, keeps a "p" marker so that the sign round-trips.
    const QString number = code < 0 ? QString::number(-code) : QStringLiteral("p") + QString::number(code);
    return { errorCodePrefix + number, message };
}

std::optional<Argon2Error> Argon2Error::from(const Error& error)
{
    if (!error.code.startsWith(errorCodePrefix))
        return std::nullopt;
    QString rest = error.code.mid(errorCodePrefix.size());
    const bool positive = rest.startsWith(QLatin1Char('p'));
    if (positive)
        rest.remove(0, 1);
    bool ok = false;
    const qint64 magnitude = rest.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Argon2Error { positive ? magnitude : -magnitude, error.message };
}

namespace Argon2id {

QString messageForCode(int code)
{
    const char* text = argon2_error_message(code);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

namespace {
Result<QByteArray> finish(int result, QByteArray& output)
{
    if (result == ARGON2_OK)
        return std::move(output);
    output.fill('\0');
    return Argon2Error { qint64(result), messageForCode(result) }.toError();
}
} // namespace

Result<QByteArray> hash(QByteArrayView password, QByteArrayView salt, std::uint32_t memoryKiB,
                        std::uint32_t iterations, std::uint32_t parallelism, qsizetype length)
{
    Q_ASSERT(length >= 0);
    QByteArray output(length < 0 ? 0 : length, '\0');
    const int result = argon2id_hash_raw(iterations, memoryKiB, parallelism, password.data(), std::size_t(password.size()),
                                         salt.data(), std::size_t(salt.size()), output.data(), std::size_t(output.size()));
    return finish(result, output);
}

Result<QByteArray> hashWithContext(QByteArrayView password, QByteArrayView salt, QByteArrayView secret,
                                   QByteArrayView associatedData, std::uint32_t memoryKiB,
                                   std::uint32_t iterations, std::uint32_t parallelism, qsizetype length)
{
    QByteArray output(length < 0 ? 0 : length, '\0');
    // The context API takes mutable pointers but only reads the inputs when no clearing flags are set.
    argon2_context context {};
    context.out = reinterpret_cast<uint8_t*>(output.data());
    context.outlen = uint32_t(output.size());
    context.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(password.data()));
    context.pwdlen = uint32_t(password.size());
    context.salt = reinterpret_cast<uint8_t*>(const_cast<char*>(salt.data()));
    context.saltlen = uint32_t(salt.size());
    context.secret = reinterpret_cast<uint8_t*>(const_cast<char*>(secret.data()));
    context.secretlen = uint32_t(secret.size());
    context.ad = reinterpret_cast<uint8_t*>(const_cast<char*>(associatedData.data()));
    context.adlen = uint32_t(associatedData.size());
    context.t_cost = iterations;
    context.m_cost = memoryKiB;
    context.lanes = parallelism;
    context.threads = parallelism;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    return finish(argon2_ctx(&context, Argon2_id), output);
}

} // namespace Argon2id

} // namespace tev
