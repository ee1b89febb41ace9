#include "TevMac/Kit/TevFontMemo.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QScreen>

namespace tev {

namespace {

QFont::Weight qtWeight(TevFontMemo::Weight weight)
{
    switch (weight) {
    case TevFontMemo::Weight::regular: return QFont::Normal;
    case TevFontMemo::Weight::medium: return QFont::Medium;
    case TevFontMemo::Weight::semibold: return QFont::DemiBold;
    case TevFontMemo::Weight::bold: return QFont::Bold;
    }
    return QFont::Normal;
}

double pointsPerKitPoint()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return 72.0 / (dpi > 0 ? dpi : 96.0);
}

} // namespace

QFont TevFontMemo::font(Design design, double size, Weight weight, bool italic)
{
    // Text renderers ask from worker threads too: look up and store under the lock, build
    // outside it (two threads missing one key both build; the later store wins).
    static QMutex lock;
    static QHash<QString, QFont> memo;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(design)).arg(size).arg(int(weight)).arg(italic);
    {
        const QMutexLocker locked(&lock);
        const auto it = memo.constFind(key);
        if (it != memo.constEnd())
            return it.value();
    }

    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    switch (design) {
    case Design::system: break;
    case Design::serif:
        f.setFamilies({ QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif"), QStringLiteral("serif") });
        f.setStyleHint(QFont::Serif);
        break;
    case Design::monospaced:
        f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        break;
    case Design::monospacedDigits:
        // The system faces here already set digits on equal advances.
        break;
    }
    f.setPointSizeF(size * pointsPerKitPoint());
    f.setWeight(qtWeight(weight));
    f.setItalic(italic);
    const QMutexLocker locked(&lock);
    memo.insert(key, f);
    return f;
}

double TevFontMemo::lineHeight(const QFont& font)
{
    return QFontMetricsF(font).lineSpacing();
}

double TevFontMemo::ascender(const QFont& font)
{
    return QFontMetricsF(font).ascent();
}

double TevFontMemo::descender(const QFont& font)
{
    return -QFontMetricsF(font).descent();
}

double TevFontMemo::capHeight(const QFont& font)
{
    return QFontMetricsF(font).capHeight();
}

QFont TevFontMemo::shrunkToFit(QFont font, const QString& text, double width, double minimumScale)
{
    const double size = font.pointSizeF();
    for (double scale = 1.0; scale > minimumScale - 0.001; scale -= 0.02) {
        font.setPointSizeF(size * scale);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return font;
    }
    font.setPointSizeF(size * minimumScale);
    return font;
}

} // namespace tev
