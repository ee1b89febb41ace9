// Waits until a window shows on the X display, saves a screenshot and checks that it holds
// the program's window: a window-sized area drawn over the black root with more than flat
// colour in it. Exit status 0 when it does.

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <screenshot.png> [seconds]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const qsizetype windowArea = 700 * 540; // the main window's minimum size
    QDeadlineTimer deadline(seconds * 1000);
    QImage shot;
    qsizetype drawn = 0;
    int colours = 0;
    while (!deadline.hasExpired()) {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        drawn = 0;
        QSet<QRgb> seen;
        for (int y = 0; y < shot.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); ++x) {
                if (qGray(line[x]) > 8) {
                    ++drawn;
                    if (seen.size() < 64)
                        seen.insert(line[x]);
                }
            }
        }
        colours = int(seen.size());
        if (drawn >= windowArea && colours > 2)
            break;
        QThread::msleep(500);
    }
    shot.save(QString::fromLocal8Bit(argv[1]));
    std::printf("drawn pixels %lld, colours %d\n", static_cast<long long>(drawn), colours);
    return drawn >= windowArea && colours > 2 ? 0 : 1;
}
