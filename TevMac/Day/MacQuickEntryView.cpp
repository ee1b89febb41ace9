#include "TevMac/Day/MacQuickEntryView.h"
#include "TevMac/Kit/MacThemedStyle.h"

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/EntryLines.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacQuickEntryModel.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacProfilePhotoImage.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tev {

MacQuickEntryMark::MacQuickEntryMark(QWidget* parent)
    : QWidget(parent)
    , m_ghost(new MacGhostAddTile({true, 32, std::nullopt, 8, 0}, 12, this))
    , m_fade(new QVariantAnimation(this))
{
    setFixedSize(32, 32);
    m_ghost->setGeometry(rect());
    MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15).apply(*m_fade);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = MacAnimation::ease(MacAnimation::Kind::easeOut, 0.15).progressAt(value.toDouble());
        m_readyOpacity = m_ready ? t : 1 - t;
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_readyOpacity = m_ready ? 1 : 0;
        m_ghost->setVisible(!m_ready);
        update();
    });
}

void MacQuickEntryMark::setReady(bool ready)
{
    if (m_ready == ready)
        return;
    m_ready = ready;
    m_ghost->setVisible(true);
    m_fade->stop();
    m_fade->start();
}

void MacQuickEntryMark::paintEvent(QPaintEvent*)
{
    if (m_readyOpacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_readyOpacity);
    const QRectF tile(0, 0, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(macResolve(this, ThemeTileStyle{}));
    p.drawRoundedRect(tile, 8, 8);
    QPen plus(macResolve(this, ThemeOnTileStyle{}), 1.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(plus);
    const QPointF c = tile.center();
    p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
}

QString MacQuickEntryView::prompt() { return ModelText::localized(QStringLiteral("What do you need to do?")); }

MacQuickEntryView::MacQuickEntryView(MacQuickEntryModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_mark(new MacQuickEntryMark(this))
    , m_field(new QLineEdit(this))
    , m_dayButton(new MacInkButton(QString(), {0.66, false, MacInkButton::HoverStyle::ramp, false}, this))
{
    setFixedWidth(width);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(m_dayButton, 0, Qt::AlignVCenter);

    m_mark->setAccessibleName(QString());
    m_field->setFrame(false);
    m_field->setFixedHeight(28);
    m_field->setFont(TevFontMemo::serif(19, TevFontMemo::Weight::medium));
    m_field->setPlaceholderText(prompt());
    m_field->setAccessibleName(prompt());
    // Clear ground, the theme's ink and prompt ink, followed through appearance changes.
    macFollowThemeInk(m_field);
    m_field->setText(model.text());
    m_field->installEventFilter(this);

    m_dayButton->setToolTip(ModelText::localized(QStringLiteral("Change the day")));
    m_dayButton->setFocusPolicy(Qt::NoFocus);
    connect(m_dayButton, &QAbstractButton::clicked, this, [this] { m_model.setShowingDatePopover(true); });

    // The field writes the model; a paste of several entries goes to onLines and leaves the
    // text to the controller.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.setText(text);
        entryLineChange(
            text, [this](const QString& one) { m_model.setText(one); },
            [this](const QStringList& lines) { m_model.onLines(lines); });
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_model.onCommit(); });
    connect(&model, &MacQuickEntryModel::textChanged, this, [this](const QString& text) {
        if (m_field->text() != text)
            m_field->setText(text);
        followText();
    });
    connect(&model, &MacQuickEntryModel::dayChanged, this, &MacQuickEntryView::refreshDay);
    connect(&model, &MacQuickEntryModel::openDayChanged, this, &MacQuickEntryView::refreshDay);
    connect(&model, &MacQuickEntryModel::showingDatePopoverChanged, this, &MacQuickEntryView::followPopover);
    followText();
}

void MacQuickEntryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

bool MacQuickEntryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && key->modifiers().testFlag(Qt::ControlModifier)) {
            m_model.onCommit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_model.onCancel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MacQuickEntryView::followText()
{
    // A QLineEdit may hold pasted line breaks; the mark reads the text as trimmed.
    m_mark->setReady(!m_model.text().trimmed().isEmpty());
    refreshDay();
}

void MacQuickEntryView::refreshDay()
{
    m_dayButton->setText(m_model.dayWord());
    m_dayButton->setActive(m_model.reading().day.has_value());
    m_dayButton->updateGeometry();
}

void MacQuickEntryView::openPopover()
{
    MacDatePopover::Inputs inputs;
    inputs.selected = m_model.reading().day.value_or(m_model.day());
    inputs.surface = MacDatePopover::Surface::ink;
    inputs.today = m_model.openDay();
    inputs.returnPicksSelection = false;
    inputs.onPick = [this](Date day) { m_model.chooseDay(day); };
    inputs.onEscape = [this] {
        m_model.popoverClosingFromInside = true;
        m_model.setShowingDatePopover(false);
    };
    m_popover = new MacDatePopover(std::move(inputs));
    auto* window = new MacPopupPicker(m_popover, [this] {
        // Closed by the popup itself (a click elsewhere): the flag follows.
        m_popoverWindow = nullptr;
        m_model.setShowingDatePopover(false);
    }, m_dayButton, 0);
    m_popoverWindow = window;
    window->adjustSize();
    // Arrow on the bottom edge: the popover stands above the day word.
    const QPoint anchor = m_dayButton->mapToGlobal(QPoint(m_dayButton->width() / 2, 0));
    window->move(anchor.x() - window->width() / 2, anchor.y() - window->height());
    window->show();
}

void MacQuickEntryView::followPopover(bool showing)
{
    if (showing) {
        if (!m_popoverWindow)
            openPopover();
        return;
    }
    if (m_popoverWindow)
        m_popoverWindow->close();
    const bool fromInside = std::exchange(m_model.popoverClosingFromInside, false);
    m_model.onDatePopoverClosed(fromInside);
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tev
