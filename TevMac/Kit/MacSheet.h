#pragma once

#include <QStringList>

#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QUuid>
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

    // Whether the sheet holds words that were typed and not saved; the presenter hands it to
    // the quit guard.
    void setHoldsUnsavedWords(bool holds);
    bool holdsUnsavedWords() const { return m_holdsUnsavedWords; }

    // Return and Escape as the sheet answers them (Escape runs the cancel act); true when a
    // button answered. Keys the focused widget leaves reach it, wherever the focus is inside.
    virtual bool answerKey(QKeyEvent* event);

    QSize sizeHint() const override;

signals:
    void holdsUnsavedWordsChanged(bool holds);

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
    bool m_holdsUnsavedWords = false;
};

// The property that marks a widget as a sheet layer of its window (or a window that is itself a
// sheet); the main window's sheet probe looks for it.
inline constexpr char macSheetOverlayProperty[] = "macSheetOverlay";
// Whether the window of `widget`, or one of up to 15 parent windows above it, is a sheet or
// shows one (a visible widget marked with `macSheetOverlayProperty`). Commands refuse to act
// while it holds.
bool windowHoldsSheet(const QWidget* widget);
// The property (a QUuid) that marks a presented sheet's overlay with its registration id.
inline constexpr char macSheetIdProperty[] = "macQuitSheetID";

// The quit guard as the kit's presenter sees it: the application registers the sheets it shows
// (how to close each, whether a click beside it closes it, whether it holds unsaved words).
// The application sets its guard once; without one (unit tests of a single view) sheets are
// shown unregistered and a click beside a sheet that allows it closes it at once.
class MacSheetGuard {
public:
    virtual ~MacSheetGuard() = default;
    virtual QUuid registerSheet(QWidget* overlay, std::function<void()> dismiss, bool clickAwayCloses) = 0;
    virtual void setUnsaved(const QUuid& id, bool holds) = 0;
    virtual void forget(const QUuid& id) = 0;
    // The sheet went, however it went.
    virtual void sheetWentAway(const QUuid& id) { (void)id; }

    static MacSheetGuard* shared();
    static void setShared(MacSheetGuard* guard);
};

// Shows a card inside a host widget: a scrim over the host that takes the clicks beside the
// card, and the card centred above it. The card takes the first focus on its sheet (the
// `MacSheet` it is or holds) unless it moves it to a field itself; keys its focused widget
// leaves (Escape, Return) reach that sheet; on dismissal the focus goes back to the widget
// that had it before, else to `focusAfter`. Knows nothing of what the card says.
class MacSheetOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers `host` and shows `card` (taking it over) until dismissed.
    static MacSheetOverlay* present(QWidget* host, QWidget* card);
    void dismiss();
    // The sheet of the card: the card itself or the first sheet inside it.
    MacSheet* sheet() const;
    QWidget* card() const { return m_card; }
    QWidget* returnsFocusTo() const { return m_returnFocus; }
    // Where the focus goes on dismissal when the widget that had it is gone or hidden.
    std::function<void()> focusAfter;

signals:
    void scrimClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MacSheetOverlay(QWidget* host, QWidget* card);
    void fit();
    void grow();

    QWidget* m_host;
    QWidget* m_card;
    QPointer<QWidget> m_returnFocus;
    bool m_dismissed = false;
};

// The quit guard's rule for an editor's words.
namespace MacQuitRule {
// An existing item holds unsaved words when the editor says it changed; a new one when any
// of its texts is more than whitespace.
bool holdsUnsavedWords(bool isNew, const QStringList& texts, bool changed);
} // namespace MacQuitRule

// How a sheet is presented through the guard.
struct MacSheetPresentation {
    bool clickAwayCloses = false;
    // Runs after the clean-up, however the sheet went.
    std::function<void()> onDismiss;
    // How the guard closes the sheet (at quit, on a click beside it): the card's own close act,
    // which must end in the overlay's dismissal; none: the overlay is dismissed directly.
    std::function<void()> close;
    // Where the focus goes on dismissal when the widget that had it is gone.
    std::function<void()> focusAfter;
};

// Presents `card` over `host` through the guard: registered while it shows, told apart by its
// id (`macSheetID`), its sheets' unsaved words followed, cleaned up (then `onDismiss`)
// however it goes. Returns the overlay; its id is `macSheetID(overlay)`.
MacSheetOverlay* macPresentSheet(QWidget* host, QWidget* card, MacSheetPresentation presentation);
// The registration id of the sheet `widget` sits in; null outside a registered sheet.
QUuid macSheetID(const QWidget* widget);

} // namespace tev
