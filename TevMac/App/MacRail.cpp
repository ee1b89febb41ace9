#include "TevMac/App/MacRail.h"

#include "TevMac/App/AppCoordinator.h"
#include "TevMac/Kit/MacKeyEquivalents.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacRailUpdateChip.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacPortraitDisc.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacWordmark.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QPainter>
#include <QVBoxLayout>

namespace tev {

namespace {

QString railSymbol(MacRailItem item)
{
    switch (item) {
    case MacRailItem::calendar: return QStringLiteral("sun.max.fill");
    case MacRailItem::habits: return QStringLiteral("leaf.fill");
    case MacRailItem::goals: return QStringLiteral("mountain.2.fill");
    case MacRailItem::notes: return QStringLiteral("cloud.fill");
    case MacRailItem::journal: return QStringLiteral("moon.fill");
    }
    return {};
}

QFont railTitleFont(bool active)
{
    QFont font;
    font.setPixelSize(14);
    font.setWeight(active ? QFont::DemiBold : QFont::Medium);
    return font;
}

} // namespace

MacRailPill::MacRailPill(QString symbol, double glyphSize, QString title, QWidget* parent)
    : MacPlainButton(parent), m_symbol(std::move(symbol)), m_glyphSize(glyphSize), m_title(std::move(title))
{
    // The rail's places are in the Tab order, before the page, wearing the kit's halo there.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MacRailPill::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    setCheckable(true);
    setChecked(active);
    // Assistive technology reads the place in front as the selected item of the rail.
    MacAccessibleDescription a = macAccessible(this);
    if (a.role == QAccessible::NoRole)
        a.role = QAccessible::Button;
    a.selected = active;
    a.checkable = true;
    a.checked = active;
    macSetAccessible(this, a);
    update();
}

void MacRailPill::setIconsOnly(bool iconsOnly)
{
    m_iconsOnly = iconsOnly;
    placeLeading();
    update();
}

void MacRailPill::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void MacRailPill::setLeading(QWidget* leading)
{
    m_leading = leading;
    leading->setParent(this);
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeLeading();
}

QSize MacRailPill::sizeHint() const
{
    return {m_iconsOnly ? 54 : 196, 32};
}

void MacRailPill::resizeEvent(QResizeEvent* event)
{
    MacPlainButton::resizeEvent(event);
    placeLeading();
}

void MacRailPill::placeLeading()
{
    if (!m_leading)
        return;
    const QSize size = m_leading->sizeHint();
    const int glyphX = m_iconsOnly ? (width() - 20) / 2 : 10;
    m_leading->setGeometry(glyphX + (20 - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
}

void MacRailPill::paintFace(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect());
    if (m_active)
        macPaintChosenPaper(painter, this, face, 9.0);
    else if (isHot())
        painter.fillPath(macRoundedRect(face, 9), macResolve(this, MacWashStyle {0.28}));
    const QColor ink = macResolve(this, ThemeInkStyle {});
    const QColor glyphInk = m_active ? ink : macResolve(this, ThemeInkMetaStyle {});
    const double glyphX = m_iconsOnly ? (width() - 20) / 2.0 : 10;
    if (!m_leading && !m_symbol.isEmpty()) {
        const double side = macSymbolSide(m_glyphSize);
        macPaintSymbol(painter, m_symbol, QRectF(glyphX + (20 - side) / 2, (height() - side) / 2, side, side), glyphInk);
    }
    if (m_iconsOnly)
        return;
    double right = width() - 10;
    if (!m_trailing.isEmpty()) {
        const double side = macSymbolSide(12);
        macPaintSymbol(painter, m_trailing, QRectF(right - side, (height() - side) / 2, side, side), glyphInk);
        right -= side + 4;
    }
    const QFont font = railTitleFont(m_active);
    painter.setFont(font);
    painter.setPen(m_active ? ink : macResolve(this, ThemeInkReadStyle {}));
    const QRectF textRect(glyphX + 20 + 9, 0, std::max(0.0, right - glyphX - 29), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(font).elidedText(m_title, Qt::ElideRight, int(textRect.width())));
}

MacRail::MacRail(MacNavModel& model, AppCoordinator& coordinator, bool iconsOnly, std::function<void()> onPick,
                 Hooks hooks, QWidget* parent)
    : QWidget(parent), m_model(model), m_coordinator(coordinator), m_iconsOnly(iconsOnly), m_onPick(std::move(onPick)),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("rail"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(12, 30, 12, 14);
    m_wordmark = new MacLetterhead(this);
    layout->addWidget(m_wordmark);
    layout->addSpacing(20);

    auto* places = new QWidget(this);
    places->setAccessibleName(tr("Sections", "VoiceOver label for the Mac rail"));
    auto* placesLayout = new QVBoxLayout(places);
    placesLayout->setContentsMargins(0, 0, 0, 0);
    placesLayout->setSpacing(2);
    for (MacRailItem item : MacRailItems::all()) {
        auto* row = new MacRailPill(railSymbol(item), item == MacRailItem::goals ? 11 : 14, MacRailItems::title(item), places);
        row->setToolTip(tr("%1 (%2)", "Tooltip on a Mac sidebar place: its name and its shortcut. %1 is the place, %2 its key caps (Ctrl+1 to Ctrl+5)")
                            .arg(MacRailItems::title(item), MacKeyEquivalents::shortcutText(MacKeyEquivalents::railItem(item))));
        connect(row, &QAbstractButton::clicked, this, [this, item] { pick(item); });
        placesLayout->addWidget(row);
        m_rows.append(row);
    }
    layout->addWidget(places);
    layout->addStretch(1);
    layout->addSpacing(24);
    if (m_hooks.makeUpdateChip) {
        m_chip = m_hooks.makeUpdateChip(this);
        if (auto* chip = qobject_cast<MacRailUpdateChip*>(m_chip))
            chip->setIconsOnly(iconsOnly);
        layout->addWidget(m_chip);
    }
    layout->addSpacing(12);
    m_foot = new MacRailPill({}, 14, {}, this);
    m_foot->setObjectName(QStringLiteral("railFoot"));
    m_portrait = new MacPortraitDisc(24, m_hooks.photos, m_foot);
    m_foot->setLeading(m_portrait);
    m_foot->setTrailingSymbol(QStringLiteral("gearshape.fill"));
    m_foot->setToolTip(tr("Settings (%1)", "Tooltip on the Mac rail's Settings link. %1 is its key caps (Ctrl+,)")
                           .arg(MacKeyEquivalents::shortcutText(MacKeyEquivalents::settings())));
    connect(m_foot, &QAbstractButton::clicked, this, &MacRail::openSettings);
    layout->addWidget(m_foot);

    connect(&m_model, &MacNavModel::changed, this, [this](MacNavModel::Field field) {
        if (field == MacNavModel::Field::place)
            refresh();
    });
    connect(&m_coordinator, &AppCoordinator::profileRevisionChanged, this, &MacRail::refresh);
    setIconsOnly(iconsOnly);
    refresh();
}

void MacRail::setIconsOnly(bool iconsOnly)
{
    m_iconsOnly = iconsOnly;
    setFixedWidth(widthFor(iconsOnly));
    for (MacRailPill* row : m_rows)
        row->setIconsOnly(iconsOnly);
    m_foot->setIconsOnly(iconsOnly);
    if (auto* chip = qobject_cast<MacRailUpdateChip*>(m_chip))
        chip->setIconsOnly(iconsOnly);
    m_foot->setTrailingSymbol(iconsOnly ? QString() : QStringLiteral("gearshape.fill"));
    layout()->setContentsMargins(12, 30, 12, 14);
    static_cast<QVBoxLayout*>(layout())->setAlignment(m_wordmark, iconsOnly ? Qt::AlignHCenter : Qt::AlignLeft);
    m_wordmark->setContentsMargins(iconsOnly ? 0 : 10, 0, 0, 0);
}

QString MacRail::footNameFor(const std::optional<QString>& firstName)
{
    const QString trimmed = firstName.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? tr("Your planner", "Mac rail footer, shown before the user has given a first name") : trimmed;
}

QString MacRail::footName() const
{
    const auto& profile = m_coordinator.cdUserProfile();
    return footNameFor(profile ? profile->firstName() : std::nullopt);
}

void MacRail::refresh()
{
    const MacPlace place = m_model.place();
    const bool locked = m_hooks.isLocked && m_hooks.isLocked();
    for (MacRailItem item : MacRailItems::all()) {
        MacRailPill* pill = row(item);
        pill->setActive(MacPlaces::railItem(place) == item);
        pill->setEnabled(!locked);
    }
    m_foot->setActive(place == MacPlace::settings);
    m_foot->setEnabled(!locked);
    const QString name = footName();
    m_foot->setTitle(name);
    m_foot->setAccessibleName(tr("%1, Settings", "VoiceOver label for the Mac sidebar's foot, which opens Settings. %1 is the name the foot shows: the person's first name, or 'Your planner'").arg(name));
    const auto& profile = m_coordinator.cdUserProfile();
    m_portrait->setProfile(m_hooks.photos && profile ? profile->profilePhotoData() : std::nullopt, profile ? profile->firstName() : std::nullopt);
}

void MacRail::pick(MacRailItem item)
{
    if (m_onPick)
        m_onPick();
    m_model.goToRailItem(item, m_hooks.dayNavigation ? m_hooks.dayNavigation() : std::function<void()> {});
}

void MacRail::openSettings()
{
    if (m_onPick)
        m_onPick();
    if (m_model.shellCommandsAreLive() && !(m_model.mainWindowHoldsSheet && m_model.mainWindowHoldsSheet()))
        m_model.go(MacPlace::settings);
}

void MacRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), macResolve(this, MacWashStyle {0.42}));
}

} // namespace tev
