#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Kit/MacTextView.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tev {

class MacSymbolView;

// The small heading above a group of rows: 13-point semibold ink in the page register,
// 12.5-point medium secondary ink elsewhere; a heading for assistive technology.
class MacCaption : public MacTextView {
    Q_OBJECT
public:
    explicit MacCaption(const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();
};

// One italic sentence standing where a list or column has nothing to show, set balanced
// within 540 points.
class MacEmptyLine : public MacTextView {
    Q_OBJECT
public:
    enum class Size { page, column };
    MacEmptyLine(const QString& text, Size size, QWidget* parent = nullptr);
};

// A small capsule button with a faint ink wash behind its title.
class MacWashPill : public MacPlainButton {
    Q_OBJECT
public:
    explicit MacWashPill(const QString& title, QWidget* parent = nullptr);
    double washOpacity() const { return m_wash.value(); }
    QSize sizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    MacAnimatedValue m_wash;
};

// The pill that brings a page back to the open day.
// It comes and goes in place: scaling from `enteringScale` about its trailing edge as it fades
// in, and back as it fades out (hidden once gone).
class MacGoToTodayPill : public MacWashPill {
    Q_OBJECT
public:
    // The scale the pill grows from as it comes in.
    static constexpr double enteringScale = 0.8;

    explicit MacGoToTodayPill(QWidget* parent = nullptr);

    // Shows or hides the pill, with the kit's quick fade when `animated` (never under reduce
    // motion, nor while the pill is off screen). A leaving pill takes no clicks or keyboard.
    void setPresent(bool present, bool animated);
    bool isPresent() const { return m_present; }
    // How far the pill has come in: 0 gone, 1 all there.
    double presenceValue() const { return m_presence.value(); }
    // The face's scale at that presence: `enteringScale` when gone, 1 when all there.
    double faceScale() const;

protected:
    Entrance entrance() const override;

private:
    bool m_present = true;
    MacAnimatedValue m_presence;
};

// The glyph, title and optional subtitle of a page with no content at all.
class MacEmptyState : public QWidget {
    Q_OBJECT
public:
    MacEmptyState(const QString& glyph, const QString& title, const std::optional<QString>& subtitle,
                  QWidget* parent = nullptr);
    MacTextView* title() const { return m_title; }
    MacTextView* subtitle() const { return m_subtitle; }

private:
    MacTextView* m_title;
    MacTextView* m_subtitle = nullptr;
};

// The small × of a card on ink: a 26-point circle washed under the pointer, the mark at 0.55
// ink at rest and full ink when hovered.
class MacInkDismissButton : public MacPlainButton {
    Q_OBJECT
public:
    MacInkDismissButton(const QString& label, QWidget* parent = nullptr);
    QPainterPath hitShape() const override;
    double inkOpacity() const { return m_ink.value(); }

protected:
    void stateChanged() override;
    void paintFace(QPainter& painter) override;

private:
    MacAnimatedValue m_wash;
    MacAnimatedValue m_ink;
};

// A dismissible first-run tip drawn as an ink card.
class MacTipCard : public QWidget {
    Q_OBJECT
public:
    MacTipCard(const QString& text, double outset, double contentInset, double verticalInset,
               std::function<void()> onDismiss, QWidget* parent = nullptr);
    MacTextView* tip() const { return m_tip; }
    QAbstractButton* dismissButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MacTextView* m_tip;
    QAbstractButton* m_dismiss;
    double m_outset;
};

// A big number with a caption under it; read as the caption with the number as its value.
class MacFigure : public QWidget {
    Q_OBJECT
public:
    MacFigure(int value, const QString& caption, QWidget* parent = nullptr);
    void setValue(int value);
    int value() const { return m_value; }
    MacTextView* number() const { return m_number; }
    MacTextView* caption() const { return m_caption; }

    static bool captionIsOneWord(const QString& caption);
    static QString formatted(int value);

private:
    int m_value;
    MacTextView* m_number;
    MacTextView* m_caption;
};

// Whether a first-run tip card is hidden: dismissed, or (every tip but rapid entry) the person
// came in through the tour rather than straight to a page.
enum class MacTipKind { today = 0, goals = 1, countdowns = 2, habits = 3, notes = 4, journal = 5, rapidEntry = 6 };
bool macTipIsHidden(bool dismissed, MacTipKind tip, const QString& frontDoor);

// Posts `text` as an announcement each time `widget` is shown.
void macAnnouncesOnAppear(QWidget* widget, const QString& text);

} // namespace tev
