#pragma once

#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;
class QVBoxLayout;

namespace tev {

class MacActionButton;
class MacFootFadeMask;
class MacSentenceText;
class MacSpinner;
class MacTextView;

// A sheet's outer width, padding included: 440 points, or a reading width of the caller's.
struct MacSheetWidth {
    std::optional<double> reading;

    static MacSheetWidth standard() { return {}; }
    static MacSheetWidth readingWidth(double width) { return { width }; }
    double points() const { return reading.value_or(440); }
    bool operator==(const MacSheetWidth&) const = default;
};

// A sheet's serif title (a level-1 heading) and an optional subtitle set by its sentences,
// clauses on two lines when balanced.
class MacSheetTitle : public QWidget {
    Q_OBJECT
public:
    MacSheetTitle(const QString& title, const std::optional<QString>& subtitle, QWidget* parent = nullptr);
    MacTextView* titleView() const { return m_title; }
    MacSentenceText* subtitleView() const { return m_subtitle; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MacTextView* m_title;
    MacSentenceText* m_subtitle = nullptr;
};

// The row of a sheet's buttons at its trailing edge: a quiet cancel that answers Escape and a
// primary confirm that answers Return unless it is destructive. While busy a spinner stands
// before them and the confirm button is disabled and reads "In progress".
class MacSheetButtons : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString cancelTitle;
        bool cancelEnabled = true;
        std::function<void()> onCancel;
        QString confirmTitle;
        bool isBusy = false;
        bool confirmEnabled = true;
        bool confirmIsDestructive = false;
        std::function<void()> onConfirm;
    };

    explicit MacSheetButtons(Options options, QWidget* parent = nullptr);

    void setBusy(bool busy);
    void setConfirmEnabled(bool enabled);
    void setCancelEnabled(bool enabled);
    const Options& options() const { return m_options; }

    MacActionButton* cancelButton() const { return m_cancel; }
    MacActionButton* confirmButton() const { return m_confirm; }
    MacSpinner* spinner() const { return m_spinner; }

    // Return and Escape as the sheet hears them; true when a button answered.
    bool handleKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    Options m_options;
    MacSpinner* m_spinner;
    MacActionButton* m_cancel;
    MacActionButton* m_confirm;
};

// The scrolling body of a sheet: as tall as its content while the sheet fits under its cap,
// else the height that remains, scrolling. Overflowing content gets 24 points of room at its
// foot and a fade above the body's bottom edge.
class MacSheetBody : public QScrollArea {
    Q_OBJECT
public:
    explicit MacSheetBody(QWidget* content, QWidget* parent = nullptr);

    // Content counts as overflowing only when it is more than half a point taller.
    static bool overflows(double contentHeight, double visibleHeight) { return contentHeight - visibleHeight > 0.5; }
    bool contentOverflows() const { return m_overflows; }
    QWidget* content() const { return m_content; }
    MacFootFadeMask* fadeMask() const { return m_fade; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void contentOverflowsChanged(bool overflows);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double naturalHeight(int width) const;
    void checkOverflow();

    QWidget* m_content;
    QWidget* m_holder;
    QVBoxLayout* m_holderLayout;
    MacFootFadeMask* m_fade;
    bool m_overflows = false;
};

// The card of a modal sheet: a fixed width, a title, a body that grows with its content and
// scrolls once the host leaves no more room (host height − 60), and a button row, on the
// theme's paper. Return and Escape reach the button row.
class MacSheet : public QWidget {
    Q_OBJECT
public:
    MacSheet(MacSheetWidth width, const QString& title, const std::optional<QString>& subtitle, QWidget* content,
             QWidget* buttons, QWidget* parent = nullptr);

    // The tallest the sheet may be in a host of `hostHeight`; none: no cap.
    static std::optional<double> heightCap(std::optional<double> hostHeight);

    MacSheetTitle* title() const { return m_title; }
    MacSheetBody* body() const { return m_body; }
    QWidget* buttons() const { return m_buttons; }
    std::optional<double> cap() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyCap();
    double m_width;
    MacSheetTitle* m_title;
    MacSheetBody* m_body;
    QWidget* m_buttons;
};

// The property that marks a widget as a sheet layer of its window (or a window that is itself a
// sheet); the main window's sheet probe looks for it.
inline constexpr char macSheetOverlayProperty[] = "macSheetOverlay";

// Shows a sheet inside a host widget: a scrim over the host that takes the clicks beside the
// card, and the card centred above it, holding focus. Knows nothing of what the card says.
class MacSheetOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers `host` and shows `sheet` (taking it over) until dismissed.
    static MacSheetOverlay* present(QWidget* host, MacSheet* sheet);
    void dismiss();
    MacSheet* sheet() const { return m_sheet; }

signals:
    void scrimClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MacSheetOverlay(QWidget* host, MacSheet* sheet);
    void fit();

    QWidget* m_host;
    MacSheet* m_sheet;
};

} // namespace tev
