#include "TevMac/Kit/MacOneDim.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace tev {

MacOneDim::MacOneDim(QWidget* widget, bool keepsInkWhileDisabled)
    : QObject(widget), m_widget(widget), m_keepsInk(keepsInkWhileDisabled)
{
    setObjectName(QStringLiteral("macOneDim"));
    widget->installEventFilter(this);
    connect(&ThemeEnvironment::shared(), &ThemeEnvironment::increasedContrastChanged, this, [this] { refresh(); });
    refreshTree();
}

void MacOneDim::setKeepsInkWhileDisabled(bool keeps)
{
    if (keeps == m_keepsInk)
        return;
    m_keepsInk = keeps;
    refreshTree();
}

double MacOneDim::opacity() const
{
    return m_dims ? dimOpacity(ThemeEnvironment::shared().increasedContrast()) : 1.0;
}

bool MacOneDim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && (event->type() == QEvent::EnabledChange || event->type() == QEvent::ParentChange))
        refreshTree();
    return QObject::eventFilter(watched, event);
}

void MacOneDim::refreshTree()
{
    // Qt tells children of a change before their parent, so decide from the outermost kit
    // widget down, where every enabled state is already final.
    QWidget* top = m_widget;
    for (QWidget* w = m_widget->parentWidget(); w; w = w->parentWidget())
        if (w->findChild<MacOneDim*>(QStringLiteral("macOneDim"), Qt::FindDirectChildrenOnly))
            top = w;
    if (auto* own = top->findChild<MacOneDim*>(QStringLiteral("macOneDim"), Qt::FindDirectChildrenOnly))
        own->refresh();
    for (MacOneDim* dim : top->findChildren<MacOneDim*>(QStringLiteral("macOneDim")))
        if (dim->m_widget != top)
            dim->refresh();
}

void MacOneDim::refresh()
{
    const QWidget* parent = m_widget->parentWidget();
    const bool appliedAbove = parent && MacEnvironment::read<MacEnv::DimApplied>(parent);
    m_dims = !(m_keepsInk || m_widget->isEnabled() || appliedAbove);
    if (m_dims)
        MacEnvironment::set<MacEnv::DimApplied>(m_widget, true);
    else
        MacEnvironment::clear<MacEnv::DimApplied>(m_widget);

    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_widget->graphicsEffect());
    if (effect && effect->objectName() != QLatin1String("macOneDimEffect"))
        effect = nullptr; // someone else's effect: leave it
    if (m_dims) {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_widget);
            effect->setObjectName(QStringLiteral("macOneDimEffect"));
            m_widget->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity());
    } else if (effect && effect->objectName() == QLatin1String("macOneDimEffect")) {
        m_widget->setGraphicsEffect(nullptr);
    }
    m_widget->update();
}

} // namespace tev
