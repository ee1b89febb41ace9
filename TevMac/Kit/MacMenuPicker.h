#pragma once

#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Kit/MacTextView.h"

#include <QList>
#include <QVariant>

class QActionGroup;
class QMenu;

namespace tev {

// The kit's pop-up choice: the chosen option's title and a small downward chevron, washed on
// hover, opening a menu of all options with a check at the chosen one.
class MacMenuPicker : public MacPlainButton {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString title;
    };

    MacMenuPicker(const QString& title, QList<Option> options, QVariant selection, QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& value);
    // The title of the first option whose value is the selection; empty when none is.
    QString selectedTitle() const;
    QMenu* menu() const { return m_menu; }
    bool inPageRegister() const;
    double washOpacity() const { return m_wash.value(); }

    QSize sizeHint() const override;

signals:
    void selectionChanged(const QVariant& value);

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    void rebuildMenu();
    QFont titleFont() const;

    QList<Option> m_options;
    QVariant m_selection;
    QMenu* m_menu;
    QActionGroup* m_group;
    MacAnimatedValue m_wash;
};

// A one-line title followed by the downward chevron, in the colour of its container.
class MacDayDoorLabel : public QWidget {
    Q_OBJECT
public:
    MacDayDoorLabel(const QString& text, double size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_size;
    QColor m_color;
};

// The value text of a settings or door row, in the row register's size and ink.
class MacFactValue : public MacTextView {
    Q_OBJECT
public:
    enum class Fit { whole, wraps, oneLine, oneLineMiddle };
    MacFactValue(const QString& text, Fit fit, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();
    Fit m_fit;
};

// The chevron: "›" turned a quarter to point down, drawn centred in `rect`.
void macPaintChevron(QPainter& painter, const QRectF& rect, const QColor& color);

} // namespace tev
