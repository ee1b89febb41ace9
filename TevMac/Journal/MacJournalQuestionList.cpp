#include "TevMac/Journal/MacJournalQuestionList.h"

#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalFormModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tev {

namespace {

// One question: its number, the question and, when done, a check.
class QuestionRow : public QLabel {
public:
    QuestionRow(const QString& kind, std::function<void(const QString&)> onOpen, QWidget* parent)
        : QLabel(parent), m_kind(kind), m_onOpen(std::move(onOpen))
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setMargin(8);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
            m_onOpen(m_kind);
    }

private:
    QString m_kind;
    std::function<void(const QString&)> m_onOpen;
};

} // namespace

QString macJournalClosingLine()
{
    return QCoreApplication::translate("MacJournalForm", "Tonight’s page is written.");
}

MacJournalQuestionList::MacJournalQuestionList(MacJournalFormModel& model, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_model(&model), m_hooks(std::move(hooks))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate("MacJournalForm", "Questions"));
    auto* column = new QVBoxLayout(this);
    m_rows = new QVBoxLayout();
    column->addLayout(m_rows);
    m_progress = new QLabel(this);
    column->addWidget(m_progress);
    column->addStretch();
    connect(&model, &MacJournalFormModel::orderChanged, this, &MacJournalQuestionList::rebuild);
    connect(&model, &MacJournalFormModel::fieldsChanged, this, &MacJournalQuestionList::rebuild);
    rebuild();
}

void MacJournalQuestionList::setSelected(const std::optional<QString>& kind)
{
    if (m_selected == kind)
        return;
    m_selected = kind;
    rebuild();
}

QString MacJournalQuestionList::progressText() const
{
    if (!m_model)
        return {};
    int asked = 0;
    int done = 0;
    for (MacJournalField* field : m_model->orderedFields()) {
        if (!isTonightKind(field->kind()))
            continue;
        ++asked;
        if (field->isDone() && field->hasWords())
            ++done;
    }
    if (asked > 0 && done == asked)
        return macJournalClosingLine();
    if (done == 0)
        return {};
    return journalDoneCountLine(done, asked);
}

void MacJournalQuestionList::rebuild()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!m_model)
        return;
    for (MacJournalField* field : m_model->orderedFields()) {
        auto* row = new QuestionRow(field->kind(), m_hooks.onOpen, this);
        const QString number = field->number() ? QString::number(*field->number()) + QStringLiteral("  ") : QString();
        const QString check = field->isDone() ? QStringLiteral("  ✓") : QString();
        row->setText(number + field->question() + check);
        row->setAccessibleName(journalQuestionRowLabel(field->number(), field->question()));
        row->setAccessibleDescription(field->isDone() ? QCoreApplication::translate("MacJournalForm", "Done")
                                                      : QCoreApplication::translate("MacJournalForm", "Not done"));
        if (m_selected == field->kind())
            row->setStyleSheet(QStringLiteral("background: palette(highlight); border-radius: 6px;"));
        m_rows->addWidget(row);
        connect(field, &MacJournalField::completedAtChanged, this, &MacJournalQuestionList::rebuild,
                Qt::UniqueConnection);
        connect(field, &MacJournalField::entryIdChanged, this, &MacJournalQuestionList::rebuild, Qt::UniqueConnection);
    }
    m_progress->setText(progressText());
}

void MacJournalQuestionList::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_hooks.onStep)
            m_hooks.onStep(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->isAutoRepeat())
            return;
        if (command && m_hooks.onComplete && m_hooks.onComplete())
            return;
        if (m_hooks.onOpenSelection)
            m_hooks.onOpenSelection();
        return;
    case Qt::Key_Escape:
        if (m_hooks.onEscape)
            m_hooks.onEscape();
        return;
    default:
        break;
    }
    // Digits pick by number, read as ASCII base 10; another script's digits travel on.
    const QString text = event->text();
    bool ascii = !text.isEmpty() && !event->isAutoRepeat();
    for (QChar c : text)
        ascii = ascii && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (ascii) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        if (ok) {
            if (m_hooks.onNumber)
                m_hooks.onNumber(number);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace tev
