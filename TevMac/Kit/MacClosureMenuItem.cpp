#include "TevMac/Kit/MacClosureMenuItem.h"

namespace tev {

MacClosureMenuItem::MacClosureMenuItem(const QString& title, const QKeySequence& key, std::function<void()> handler,
                                       QObject* parent)
    : QAction(parent), m_handler(std::move(handler)), m_key(key)
{
    setText(key.isEmpty() ? title : title + QLatin1Char('\t') + key.toString(QKeySequence::NativeText));
    connect(this, &QAction::triggered, this, &MacClosureMenuItem::fire);
}

void MacClosureMenuItem::fire()
{
    if (m_handler)
        m_handler();
}

} // namespace tev
