#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QKeyEvent;

namespace tev {

class MacActionButton;
class MacInkCaret;
class MacSheet;
class MacTextView;

// The building blocks of every pop-up card. Text fields edit text the card owns; the card
// keeps the focus state; every act is a closure of the card.

// Rows on a washed card (radius 14, 0.16), 16 by 6 inside, no spacing between rows.
class MacEditorPanel : public QWidget {
    Q_OBJECT
public:
    explicit MacEditorPanel(QWidget* parent = nullptr);
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_rows;
};

// Rows on the ink surface (radius 14, no shadow), 18 by 14 inside, 12 between rows; its
// contents stand on ink.
class MacEditorInkCard : public QWidget {
    Q_OBJECT
public:
    explicit MacEditorInkCard(QWidget* parent = nullptr);
    void addRow(QWidget* row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_rows;
};

// A label (and an optional detail line under it) with the value at the trailing side; larger
// on the page register.
class MacEditorPanelRow : public QWidget {
    Q_OBJECT
public:
    MacEditorPanelRow(const QString& label, const std::optional<QString>& detail, Qt::Alignment valueAlignment,
                      QWidget* value, QWidget* parent = nullptr);
    MacTextView* label() const { return m_label; }
    MacTextView* detail() const { return m_detail; }

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();
    MacTextView* m_label;
    MacTextView* m_detail = nullptr;
    QBoxLayout* m_layout;
};

// A 13.5 semibold label with the value at the trailing side.
class MacEditorCardRow : public QWidget {
    Q_OBJECT
public:
    MacEditorCardRow(const QString& label, QWidget* value, QWidget* parent = nullptr);
    MacTextView* label() const { return m_label; }

private:
    MacTextView* m_label;
};

// The card's name: serif 22, one to four lines, Return submits. A paste of several entries
// goes to `onLines`, or is joined with single spaces when the card gives none.
class MacEditorTitleField : public MacGrowingTextEdit {
    Q_OBJECT
public:
    MacEditorTitleField(const QString& prompt, const std::optional<QString>& label,
                        std::function<void(const QStringList&)> onLines, std::function<void()> onSubmit,
                        QWidget* parent = nullptr);
    QString text() const { return toPlainText(); }
    // Shows `text` as the card's own value (no typing history is kept for it).
    void setText(const QString& text);
    QString prompt() const { return m_prompt; }

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void textEdited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MacSheet* paperSheet() const;
    void changed();
    int heightCap() const;
    void capHeight();
    QString m_prompt;
    std::function<void(const QStringList&)> m_onLines;
    std::function<void()> m_onSubmit;
    bool m_writing = false;
};

// A washed 84-point time field; it keeps whatever is typed, the card reads it.
class MacEditorTimeField : public QLineEdit {
    Q_OBJECT
public:
    MacEditorTimeField(const QString& label, std::function<void()> onCommit, QWidget* parent = nullptr);
    double washOpacity() const { return hasFocus() ? 0.22 : 0.14; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MacInkCaret* m_caret;
};

// A glyph and a one-line serif 15 field on a control wash, firm while focused.
class MacEditorFactField : public QWidget {
    Q_OBJECT
public:
    MacEditorFactField(const QString& prompt, const QString& glyph, std::function<void()> onSubmit,
                       QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    QString glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QString m_glyph;
};

// A borderless serif 15 pad that grows with its words; its prompt shows while it is empty.
// Tab is a word of the pad; Ctrl+Tab and Ctrl+Shift+Tab move the keyboard on and back.
class MacEditorNotesPad : public MacGrowingTextEdit {
    Q_OBJECT
public:
    explicit MacEditorNotesPad(const QString& prompt, QWidget* parent = nullptr);
    bool showsPrompt() const { return document()->isEmpty(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_prompt;
};

// A small washed button: a title, and for a door (one that opens a popover) a "›" turned to
// point down.
class MacEditorChip : public MacPlainButton {
    Q_OBJECT
public:
    MacEditorChip(const QString& title, bool isDoor, const std::optional<QString>& help, std::function<void()> action,
                  QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    bool isDoor() const { return m_isDoor; }
    double washOpacity() const { return m_wash.value(); }
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    QString m_title;
    bool m_isDoor;
    MacAnimatedValue m_wash;
};

// The card's foot: a quiet leading act, then at the trailing edge a quiet cancel act (Escape)
// and a primary confirm act (Return while it is the default).
class MacEditorFoot : public QWidget {
    Q_OBJECT
public:
    struct Act {
        QString title;
        bool isEnabled = true;
        std::function<void()> action;
    };

    MacEditorFoot(std::optional<Act> leading, std::optional<Act> cancel, std::optional<Act> confirm,
                  bool confirmIsDefault, QWidget* parent = nullptr);

    // Replaces every act (a card's foot changes with its state).
    void setActs(std::optional<Act> leading, std::optional<Act> cancel, std::optional<Act> confirm,
                 bool confirmIsDefault);
    MacActionButton* leadingButton() const { return m_leading; }
    MacActionButton* cancelButton() const { return m_cancel; }
    MacActionButton* confirmButton() const { return m_confirm; }
    bool confirmIsDefault() const { return m_confirmIsDefault; }
    // Escape and Return as the foot answers them; false when the key is not its.
    bool handleKey(QKeyEvent* event);

private:
    MacActionButton* makeButton(const std::optional<Act>& act, bool primary);
    QBoxLayout* m_layout;
    MacActionButton* m_leading = nullptr;
    MacActionButton* m_cancel = nullptr;
    MacActionButton* m_confirm = nullptr;
    enum class Building { leading, cancel, confirm };
    Building m_building = Building::leading;
    std::optional<Act> m_leadingAct;
    std::optional<Act> m_cancelAct;
    std::optional<Act> m_confirmAct;
    bool m_confirmIsDefault = false;
};

} // namespace tev
