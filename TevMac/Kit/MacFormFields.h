#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacTextView.h"

#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

// The rounded wash behind a field: firm at 0.28 while focused, 0.16 otherwise; the editor sits
// inside on no frame and no background of its own.
class MacFieldSurface : public QWidget {
    Q_OBJECT
public:
    enum class Words { tool, persons };

    struct Options {
        Words words = Words::tool;
        bool firmsUnderFocus = true;
        double cornerRadius = 12;
        double verticalPadding = 11;
        double horizontalPadding = 14;
    };

    MacFieldSurface(QWidget* editor, Options options, QWidget* parent = nullptr);

    QWidget* editor() const { return m_editor; }
    bool isFocused() const { return m_focused; }
    double washOpacity() const { return m_wash.value(); }
    bool washIsFirm() const { return m_focused && m_options.firmsUnderFocus; }
    static QFont wordsFont(Words words);

protected:
    MacFieldSurface(QWidget* editor, Options options, QFont font, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void applyInk();

    QWidget* m_editor;
    Options m_options;
    bool m_focused = false;
    MacAnimatedValue m_wash;
};

// The surface of a form's text field, in three kinds: ordinary (serif 15), token (monospaced
// 15 medium) and page answer (serif 22, close to 52 points tall).
class MacFormFieldSurface : public MacFieldSurface {
    Q_OBJECT
public:
    MacFormFieldSurface(QLineEdit* field, bool isToken, bool isPageAnswer, QWidget* parent = nullptr);

    static QFont fieldFont(bool isToken, bool isPageAnswer);
    static double lineHeight(bool isToken, bool isPageAnswer);
    static Options optionsFor(bool isPageAnswer);
    QLineEdit* field() const { return static_cast<QLineEdit*>(editor()); }
};

// A multi-line editor that grows with its words: one line (or the minimum height) when empty,
// one more line as soon as a line break is typed.
class MacGrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    MacGrowingTextEdit(const QFont& font, double lineSpacing, double lineFragmentPadding, double minHeight,
                       QWidget* parent = nullptr);

    // The text laid out to size the editor: " " for an empty text, a trailing space after a
    // final line break.
    static QString measuringText(const QString& text);
    double heightFor(double width) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void grow();
    double m_lineSpacing;
    double m_padding;
    double m_minHeight;
};

// The label above a field: quiet (12.5 medium, secondary ink) or a question (14 semibold,
// read ink).
class MacFieldLabel : public MacTextView {
    Q_OBJECT
public:
    enum class Emphasis { quiet, question };
    MacFieldLabel(const QString& text, Emphasis emphasis, QWidget* parent = nullptr);
};

// A label and a field stacked as one group; an empty label shows nothing.
class MacFormField : public QWidget {
    Q_OBJECT
public:
    MacFormField(const std::optional<QString>& label, QWidget* field, QWidget* parent = nullptr);
    MacFieldLabel* label() const { return m_label; }

private:
    MacFieldLabel* m_label = nullptr;
};

// The e-mail field of the sign-in and account forms: whitespace never stays in the address,
// whether typed or pasted; Return submits.
class MacEmailField : public MacFormFieldSurface {
    Q_OBJECT
public:
    MacEmailField(const QString& placeholder, std::function<void()> onSubmit, QWidget* parent = nullptr);

    // The address without any whitespace character.
    static QString strippedAddress(const QString& text);

private:
    void strip();
};

} // namespace tev
