#pragma once

#include <QElapsedTimer>
#include <QString>
#include <optional>

namespace tev {

// One visit to create an item, for analytics: begun by the view that offers the creation,
// counting what was made, and finished when the view goes.
class NoteCreateVisit {
public:
    explicit NoteCreateVisit(QString kind) : m_kind(std::move(kind)) { m_since.start(); }

    void begin() { m_hasBegun = true; }
    bool hasBegun() const { return m_hasBegun; }
    bool hasEnded() const { return m_hasEnded; }
    int made() const { return m_made; }

    // Seconds since the stopwatch started (tenths), restarting it; none before the visit began.
    std::optional<double> recordMade();
    // Records a cancelled creation when nothing was made (never under unit tests).
    void finish(bool typedWords);

private:
    QString m_kind;
    bool m_hasBegun = false;
    bool m_hasEnded = false;
    int m_made = 0;
    QElapsedTimer m_since;
};

} // namespace tev
