#include "TevMac/Account/ProfilePhotoStreamComparison.h"

namespace tev {

ProfilePhotoStreamComparison::ProfilePhotoStreamComparison(QByteArray localBytes, qint64 announcedLength)
    : local(std::move(localBytes)), expectedLength(announcedLength)
{
    if (expectedLength >= 0 && expectedLength != local.size())
        verdict = Verdict::changed;
}

void ProfilePhotoStreamComparison::consume(char byte)
{
    received.append(byte);
    if (verdict != Verdict::undecided)
        return;
    const qsizetype n = received.size();
    if (n > local.size() || byte != local[n - 1]) {
        verdict = Verdict::changed;
        return;
    }
    if (expectedLength < 0)
        return;
    if (n >= qMin(local.size(), decidingPrefix))
        verdict = Verdict::unchanged;
}

void ProfilePhotoStreamComparison::finish()
{
    if (verdict == Verdict::undecided)
        verdict = received == local ? Verdict::unchanged : Verdict::changed;
}

bool ProfilePhotoStreamComparison::consumeAll(QByteArrayView chunk)
{
    for (char byte : chunk) {
        consume(byte);
        if (verdict == Verdict::unchanged)
            return false;
    }
    return true;
}

} // namespace tev
