#pragma once

#include <QLayout>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacSentenceText;
class MacSymbolView;

// Where a mark and its words go: the words centred in the width unless that brings them
// under the mark, the mark `spacing` before the words, both on one first baseline.
struct MacHangingMarkGeometry {
    double totalWidth = 0;
    double totalHeight = 0;
    QPointF words;
    double wordsWidth = 0;
    QPointF mark;

    struct Child {
        QSizeF size;
        double baseline = 0;
    };
    // `markIdeal` is the mark at its own size; `wordsAt` sizes the words for a width (none:
    // their ideal size). With `centres` false the words start right after the mark.
    static MacHangingMarkGeometry measure(std::optional<double> width, double spacing, const Child& markIdeal,
                                          const std::function<Child(std::optional<double>)>& wordsAt,
                                          bool centres = true);
};

// A layout for exactly two items, the mark first and the words second; with any other
// number it is empty and zero-sized.
class MacHangingMarkLayout : public QLayout {
    Q_OBJECT
public:
    explicit MacHangingMarkLayout(double spacing, QWidget* parent = nullptr);
    ~MacHangingMarkLayout() override;

    void setCentres(bool centres);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    std::optional<MacHangingMarkGeometry> geometryFor(std::optional<double> width) const;

private:
    QList<QLayoutItem*> m_items;
    double m_spacing;
    bool m_centres = true;
};

// The line under a form that states what went wrong: a warning mark and the message in one or
// two well-shaped lines, announced when shown and whenever it changes.
class MacErrorLine : public QWidget {
    Q_OBJECT
public:
    MacErrorLine(const QString& text, Qt::Alignment alignment, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    MacSentenceText* message() const { return m_message; }
    MacSymbolView* mark() const { return m_mark; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MacSymbolView* m_mark;
    MacSentenceText* m_message;
};

} // namespace tev
