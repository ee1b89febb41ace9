#pragma once

#include "Platform/Foundation/Uuid.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacPlainButton.h"
#include "TevMac/Kit/MacTextView.h"

#include <QPixmap>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

class QScrollArea;

namespace tev {

class MacActionButton;
class MacJournalField;
class MacJournalFormModel;
class MacJournalTextView;
using MacJournalAnnouncer = std::function<void(const QString&)>;

// A question as the card's heading: serif 19 semibold, read as a heading with "Done" once done.
class MacJournalQuestionText : public MacTextView {
    Q_OBJECT
public:
    MacJournalQuestionText(const QString& text, bool isDone, QWidget* parent = nullptr);
    void setDone(bool isDone);
};

// The card's title line for one answer: a click moves typing there, a right click shows the
// answer's menu.
class MacJournalCardPrompt : public QWidget {
    Q_OBJECT
public:
    MacJournalCardPrompt(MacJournalField& field, MacJournalFormModel& model, MacJournalAnnouncer announce,
                         std::function<void(const Uuid&)> onDeleteAnswer, QWidget* parent = nullptr);
    MacJournalQuestionText* text() const { return m_text; }
    void refresh();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<MacJournalField> m_field;
    QPointer<MacJournalFormModel> m_model;
    MacJournalAnnouncer m_announce;
    std::function<void(const Uuid&)> m_onDeleteAnswer;
    MacJournalQuestionText* m_text;
};

// The Done capsule: "✓ Done" and the advancing chord, its wash showing under the pointer. The
// press that ends a double click is ignored, so it never completes the question the card turns to.
class MacJournalDoneButton : public MacPlainButton {
    Q_OBJECT
public:
    MacJournalDoneButton(const QString& kind, const QString& question, std::function<void()> onComplete,
                         QWidget* parent = nullptr);
    static QString chordText();
    // The answer the capsule stands under.
    void setQuestion(const QString& kind, const QString& question);
    double washOpacity() const { return m_wash.value(); }
    QSize sizeHint() const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_kind;
    std::function<void()> m_onComplete;
    MacAnimatedValue m_wash;
    qint64 m_lastPressAt = -1;
    bool m_ignoringPress = false;
};

// "✓ Done" in place of the capsule once the answer is done; quiet, silent to assistive technology.
class MacJournalDoneMark : public QWidget {
    Q_OBJECT
public:
    explicit MacJournalDoneMark(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The card's foot: "Close", then the Done capsule while the answer may be completed or the done
// mark once it is done.
class MacJournalCardFoot : public QWidget {
    Q_OBJECT
public:
    MacJournalCardFoot(MacJournalFormModel& model, std::function<void()> onClose, MacJournalAnnouncer announce,
                       QWidget* parent = nullptr);
    // The answer the foot stands under (none: no Done).
    void setField(MacJournalField* field);
    MacActionButton* closeButton() const { return m_close; }
    MacJournalDoneButton* doneButton() const { return m_done; }
    MacJournalDoneMark* doneMark() const { return m_mark; }
    void refresh();

private:
    QPointer<MacJournalFormModel> m_model;
    QPointer<MacJournalField> m_field;
    MacJournalAnnouncer m_announce;
    MacActionButton* m_close;
    MacJournalDoneButton* m_done;
    MacJournalDoneMark* m_mark;
    QMetaObject::Connection m_watch[3];
};

// One answer on the card: its text view with the question's placeholder over it until the first
// letter. Off stage it is hidden: it keeps its words, caret and undo, takes no focus or clicks
// and is absent from the accessibility tree.
class MacJournalAnswer : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onEscape;
        std::function<void()> onNowhereToGo;
        std::function<void(const Uuid&)> onDeleteAnswer;
        MacJournalAnnouncer announce;
        // The scroll area the caret is kept visible in.
        std::function<QScrollArea*()> scrollArea;
    };

    MacJournalAnswer(MacJournalField& field, MacJournalFormModel& model, Hooks hooks, QWidget* parent = nullptr);

    MacJournalTextView* textView() const { return m_view; }
    MacTextView* placeholder() const { return m_placeholder; }
    QString kind() const { return m_kind; }
    void setOnStage(bool onStage);
    bool isOnStage() const { return m_onStage; }
    // The model's words and focus request, taken in.
    void refresh();
    // The placeholder's room above its line, so it sits where the first typed line does.
    static double placeholderTopInset();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePlaceholder();
    void keepCaretVisible();
    bool tab(bool forward);

    QPointer<MacJournalField> m_field;
    QPointer<MacJournalFormModel> m_model;
    Hooks m_hooks;
    QString m_kind;
    bool m_onStage = false;
    MacJournalTextView* m_view;
    MacTextView* m_placeholder;
};

// The answer card: every question's prompt and answer at once, only the one on stage visible,
// over a foot with Close and Done. Moving between questions turns the card without rebuilding
// it, so each answer keeps its caret and undo; the outgoing answer fades over the incoming one.
// The card follows the form's focus: a pending focus request, else the focused question, else
// the question it was opened on.
class MacJournalAnswerEditor : public MacEditorSheet {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onClose;
        // Unset: the menus offer no delete.
        std::function<void(const Uuid&)> onDeleteAnswer;
        MacJournalAnnouncer announce;
    };

    static constexpr double cardWidth = 616;

    MacJournalAnswerEditor(MacJournalFormModel& model, const QString& kind, Hooks hooks, QWidget* parent = nullptr);

    // The question on stage (none when the form holds no field of it).
    std::optional<QString> stageKind() const;
    QString openedKind() const { return m_kind; }
    MacJournalAnswer* answer(const QString& kind) const;
    MacJournalCardPrompt* prompt(const QString& kind) const;
    MacJournalCardFoot* foot() const { return m_foot; }
    bool isTurning() const { return m_fade.isAnimating(); }
    // Follows the model: the kind on stage, the answers' words and focus, the foot.
    void refresh();
    // What the answers' "Delete Entry…" items ask: the card's delete hook.
    void requestDelete(const Uuid& id);

    bool answerKey(QKeyEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void stage(const std::optional<QString>& kind);

    QPointer<MacJournalFormModel> m_model;
    QString m_kind;
    Hooks m_hooks;
    QWidget* m_prompts = nullptr;
    QWidget* m_answers = nullptr;
    MacJournalCardFoot* m_foot = nullptr;
    std::map<QString, MacJournalCardPrompt*> m_promptWidgets;
    std::map<QString, MacJournalAnswer*> m_answerWidgets;
    std::optional<QString> m_staged;
    QPixmap m_outgoing;
    QWidget* m_fadeCover = nullptr;
    MacAnimatedValue m_fade;
};

} // namespace tev
