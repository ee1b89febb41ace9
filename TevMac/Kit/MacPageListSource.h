#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <limits>
#include <optional>

namespace tev {

// What a page tells the notices at its foot about its list: the list's measure (its column's
// width, none while the page gives none) and, while it reports one, the list's frame, so that a
// notice lines up with the list. A page layout serves one for its list column; a page with
// columns of its own serves one over the column its list stands in. The shell's notices find it
// among the page's children.
class MacPageListSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<double> listMeasure() const = 0;
    // The list's frame in `space`'s coordinates (the notice column, which spans the page
    // column), none while the page reports none.
    virtual std::optional<QRectF> listFrame(const QWidget* space) const = 0;
    // The widget whose moves and resizes move the frame.
    virtual QWidget* listWidget() const = 0;

signals:
    // The measure or the frame changed other than by the list widget's own moves and resizes.
    void listChanged();
};

// The list frame of `listColumn` in `space`'s coordinates: its leading `maxWidth` (all of it by
// default), inset by 36 points on its leading and trailing sides; none unless `reports`.
std::optional<QRectF> macPageListFrame(const QWidget* listColumn, const QWidget* space, bool reports,
                                       double maxWidth = std::numeric_limits<double>::infinity());

// The source of a page whose list stands in one column beside others (a rewind page's day
// column): the column's width is the measure, none before the column is first laid out, and an
// invisible strip at the column's leading edge, at most `stripWidth` wide, is the frame.
class MacColumnListSource : public MacPageListSource {
    Q_OBJECT
public:
    MacColumnListSource(QWidget* column, double stripWidth);

    std::optional<double> listMeasure() const override { return m_measure; }
    std::optional<QRectF> listFrame(const QWidget* space) const override;
    QWidget* listWidget() const override { return m_column; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_column;
    double m_stripWidth;
    std::optional<double> m_measure;
};

} // namespace tev
