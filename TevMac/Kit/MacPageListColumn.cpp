#include "TevMac/Kit/MacPageListColumn.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacPageLayout.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace tev {

// Lays its one item out at most `maxWidth` wide, centred or at the leading edge, at full height.
class MacPageListColumnLayout : public QLayout {
public:
    explicit MacPageListColumnLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~MacPageListColumnLayout() override { delete m_item; }

    void setCap(double width, bool centred)
    {
        if (m_cap == width && m_centred == centred)
            return;
        m_cap = width;
        m_centred = centred;
        invalidate();
    }

    void addItem(QLayoutItem* item) override
    {
        delete m_item;
        m_item = item;
    }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? m_item : nullptr; }
    QLayoutItem* takeAt(int index) override { return index == 0 ? std::exchange(m_item, nullptr) : nullptr; }
    int count() const override { return m_item ? 1 : 0; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    QSize sizeHint() const override
    {
        if (!m_item)
            return {};
        const QSize hint = m_item->sizeHint();
        return QSize(std::min(hint.width(), int(m_cap)), hint.height());
    }
    QSize minimumSize() const override
    {
        if (!m_item)
            return {};
        return QSize(0, m_item->minimumSize().height());
    }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return m_item ? m_item->heightForWidth(std::min(width, int(m_cap))) : 0;
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        if (!m_item)
            return;
        const int width = std::min(rect.width(), int(m_cap));
        const int x = m_centred ? rect.x() + (rect.width() - width) / 2 : rect.x();
        m_item->setGeometry(QRect(x, rect.y(), width, rect.height()));
    }

private:
    QLayoutItem* m_item = nullptr;
    double m_cap = MacPageListColumn::centredMaxWidth;
    bool m_centred = false;
};

MacPageListColumn::MacPageListColumn(QWidget* content, bool centred, QWidget* parent)
    : QWidget(parent), m_content(content), m_centred(centred)
{
    auto* box = new QWidget;
    m_layout = new MacPageListColumnLayout(box);
    m_layout->addWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MacPageSlotColumn(box, MacPageSlotColumn::Measure::head));
    content->installEventFilter(this);
    readEnvironment();
}

double MacPageListColumn::maxWidth() const
{
    if (m_centred)
        return centredMaxWidth;
    const QWidget* above = parentWidget();
    return above ? MacEnvironment::read<MacEnv::PageListMaxWidth>(above) : MacEnv::PageListMaxWidth::defaultValue();
}

void MacPageListColumn::setCentred(bool centred)
{
    if (m_centred == centred)
        return;
    m_centred = centred;
    readEnvironment();
    emit frameChanged();
}

void MacPageListColumn::readEnvironment()
{
    m_layout->setCap(maxWidth(), m_centred);
}

std::optional<QRectF> MacPageListColumn::frameReport(const QRectF& contentInSpace, bool centred)
{
    if (!centred)
        return std::nullopt;
    return contentInSpace.adjusted(frameInset, 0, -frameInset, 0);
}

std::optional<QRectF> MacPageListColumn::reportedFrame(const QWidget* space) const
{
    if (!m_centred || !space)
        return std::nullopt;
    const QPoint topLeft = m_content->mapTo(space->window(), QPoint(0, 0)) - space->mapTo(space->window(), QPoint(0, 0));
    return frameReport(QRectF(topLeft, QSizeF(m_content->size())), true);
}

bool MacPageListColumn::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange || e->type() == MacEnvironmentChangeEvent::eventType())
        readEnvironment();
    return QWidget::event(e);
}

bool MacPageListColumn::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_content && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        emit frameChanged();
    return QWidget::eventFilter(watched, e);
}

} // namespace tev
