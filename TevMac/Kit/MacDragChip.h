#pragma once

#include "TevMac/Theme/AppTheme.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <optional>

namespace tev {

// The chip a drag of planner rows carries: the title on a patch of the theme's paper (or on a
// tile, for rows on ink), with a count badge when more than one item travels. Used as the
// drag's pixmap.
class MacDragChip : public QWidget {
    Q_OBJECT
public:
    static constexpr double wordsCap = 420;

    struct Options {
        int count = 1;
        QFont font;
        double horizontalPadding = 12;
        double verticalPadding = 6;
        double cornerRadius = 10;
        bool onInk = false;
    };

    MacDragChip(const QString& title, const AppTheme& theme, Options options, QWidget* parent = nullptr);

    // The width the title may take for a proposal: the proposal, or 420 when there is none,
    // never more than 420.
    static double wordsWidth(std::optional<double> proposed);
    // The count as the current locale writes it, none below 2.
    static std::optional<QString> badgeText(int count);

    // The title as drawn: one line, cut to fit.
    QString shownTitle() const;
    QRectF wordsRect() const;
    QRectF badgeRect() const;
    // The chip drawn on a transparent ground, for QDrag::setPixmap.
    QPixmap pixmap() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF badgeSize() const;
    QString m_title;
    Options m_options;
};

} // namespace tev
