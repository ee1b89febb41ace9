#include "TevMac/Day/MacEditorSheet.h"

#include "TevMac/Day/MacEditorElements.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <cmath>

namespace tev {

namespace {
constexpr int editorSheetPadding = 28;
constexpr int editorSheetGap = 20;
constexpr int editorSheetFootLift = 4;

// The foot with 4 points of room above it.
QWidget* editorSheetFootHolder(QWidget* foot)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, editorSheetFootLift, 0, 0);
    layout->setSpacing(0);
    if (foot)
        layout->addWidget(foot);
    return holder;
}
} // namespace

MacEditorSheet::MacEditorSheet(double width, QWidget* content, QWidget* foot, QWidget* parent)
    : MacSheet(MacSheetWidth::readingWidth(width), QString(), std::nullopt, content, editorSheetFootHolder(foot), parent),
      m_foot(foot)
{
    title()->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->setContentsMargins(editorSheetPadding, editorSheetPadding, editorSheetPadding, editorSheetPadding);
        box->setSpacing(editorSheetGap);
    }
    body()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool MacEditorSheet::contentOverflows(double contentHeight, double containerHeight)
{
    return MacSheetBody::overflows(contentHeight, containerHeight);
}

bool MacEditorSheet::contentOverflows() const
{
    return body()->contentOverflows();
}

void MacEditorSheet::setKeptAcrossLock(std::optional<MacKeptCardWords> kept)
{
    m_kept = std::move(kept);
}

std::optional<MacKeptCardWords> MacEditorSheet::keptWords() const
{
    return holdsUnsavedWords() ? m_kept : std::nullopt;
}

QSize MacEditorSheet::sizeHint() const
{
    const int inner = maximumWidth() - 2 * editorSheetPadding;
    const QWidget* content = body()->content();
    int h = 2 * editorSheetPadding;
    if (content)
        h += std::max({ content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height(),
                        content->minimumSizeHint().height(), content->minimumHeight() });
    if (buttons())
        h += editorSheetGap + buttons()->sizeHint().height();
    if (const std::optional<double> c = cap())
        h = std::min(h, int(std::floor(*c)));
    return QSize(maximumWidth(), h);
}

bool MacEditorSheet::answerKey(QKeyEvent* event)
{
    if (auto* foot = qobject_cast<MacEditorFoot*>(m_foot); foot && foot->handleKey(event))
        return true;
    return MacSheet::answerKey(event);
}

} // namespace tev
