#include "TevCore/TodoRepeatSeries.h"

#include <QCryptographicHash>

namespace tev::TodoRepeatSeries {

Uuid occurrenceId(const Uuid& series, const TodoRepeatDay& day, std::int64_t setAt)
{
    const QString text = QStringLiteral("tev.todo.repeat|") + series.lowercaseString() + QLatin1Char('|')
                         + day.text() + QLatin1Char('|') + QString::number(setAt);
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    Uuid::Bytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(digest[qsizetype(i)]);
    bytes[6] = static_cast<std::uint8_t>(0x50 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<std::uint8_t>(0x80 | (bytes[8] & 0x3F));
    return Uuid(bytes);
}

} // namespace tev::TodoRepeatSeries
