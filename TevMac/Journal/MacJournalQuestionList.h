#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tev {

class MacJournalFormModel;

// The sentence under a page whose questions are all done.
QString macJournalClosingLine();

// Tonight's questions as numbered rows with a progress line under them. The list is one focus
// stop: arrows step the selection, a digit picks a question by its number, Return opens the
// selection, Ctrl+Return completes it (or opens it when there is nothing to complete) and
// Escape goes back. It decides nothing itself: it reports, and the page acts.
class MacJournalQuestionList : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString& kind)> onOpen;
        std::function<void(int step)> onStep;
        std::function<void(int number)> onNumber;
        std::function<void()> onOpenSelection;
        std::function<bool()> onComplete;
        std::function<void()> onEscape;
    };

    MacJournalQuestionList(MacJournalFormModel& model, Hooks hooks, QWidget* parent = nullptr);

    void setSelected(const std::optional<QString>& kind);
    const std::optional<QString>& selected() const { return m_selected; }
    // The progress line as shown: "2 of 5 done", the closing line, or nothing.
    QString progressText() const;
    // Rebuilds the rows from the model's fields.
    void rebuild();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<MacJournalFormModel> m_model;
    Hooks m_hooks;
    std::optional<QString> m_selected;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_progress = nullptr;
};

} // namespace tev
