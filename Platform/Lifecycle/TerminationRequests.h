#pragma once

#include <QObject>

class QSocketNotifier;

namespace tev {

// SIGTERM, SIGINT and SIGHUP (log-out, another process asking the program to quit) as a
// signal on the main loop, so the quit can go through the program's own guard instead of
// ending the process mid-write. One instance per process.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

signals:
    void requested(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tev
