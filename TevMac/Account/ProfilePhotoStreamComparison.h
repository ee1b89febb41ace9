#pragma once

#include <QByteArray>

namespace tev {

// Compares a downloaded photo with the local bytes as they arrive. With an announced length
// equal to the local one, the first 16 KiB decide; a different announced length decides at
// once; without one, only the end of the body can.
struct ProfilePhotoStreamComparison {
    enum class Verdict { undecided, unchanged, changed };
    static constexpr qsizetype decidingPrefix = 16384;

    const QByteArray local;
    const qint64 expectedLength; // -1: none announced
    QByteArray received;
    Verdict verdict = Verdict::undecided;

    ProfilePhotoStreamComparison(QByteArray localBytes, qint64 announcedLength);
    void consume(char byte);
    // The end of the body: an undecided comparison is settled by the whole bytes.
    void finish();
    // Feeds a chunk, stopping once the verdict is `unchanged`; false when it stopped early.
    bool consumeAll(QByteArrayView chunk);
};

} // namespace tev
