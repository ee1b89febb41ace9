#include "TevMac/Journal/MacJournalQuestionRow.h"

#include "TevMac/Day/MacScrollEdges.h"
#include "TevMac/Journal/MacJournalForm.h"
#include "TevMac/Journal/MacJournalFormModel.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacProfilePhotoImage.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <cmath>

namespace tev {

namespace {

QString rowText(const char* source)
{
    return QCoreApplication::translate("MacJournalForm", source);
}

} // namespace

// ---- Tile

MacJournalTile::MacJournalTile(std::optional<int> number, bool done, double size, double cornerRadius, QWidget* parent)
    : QWidget(parent), m_number(number), m_done(done), m_size(size), m_cornerRadius(cornerRadius)
{
    MacGhostTile::Options ghost;
    ghost.emphasized = false;
    ghost.size = size;
    ghost.cornerRadius = cornerRadius;
    ghost.ground = 0;
    m_ghost = new MacGhostTile(ghost, this);
    m_ghost->setGeometry(0, 0, int(size), int(size));
    m_ghost->setVisible(showsGhost());
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MacJournalTile::setState(std::optional<int> number, bool done)
{
    if (number == m_number && done == m_done)
        return;
    m_number = number;
    m_done = done;
    m_ghost->setVisible(showsGhost());
    update();
}

QSize MacJournalTile::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void MacJournalTile::paintEvent(QPaintEvent*)
{
    if (showsGhost())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QRectF tile(0, 0, m_size, m_size);
    p.fillPath(macRoundedRect(tile, m_cornerRadius), macColor(ThemeTileStyle {0, m_done}.resolve(env)));
    const QColor on = macColor(ThemeOnTileStyle {}.resolve(env));
    if (m_done) {
        const double mark = 12;
        macPaintSymbol(p, QStringLiteral("checkmark"), QRectF(tile.center() - QPointF(mark / 2, mark / 2), QSizeF(mark, mark)),
                       on);
        return;
    }
    if (m_number) {
        p.setFont(TevFontMemo::serif(14, TevFontMemo::Weight::medium));
        p.setPen(on);
        p.drawText(tile, Qt::AlignCenter, QLocale().toString(*m_number));
    }
}

// ---- Face

MacJournalQuestionFace::MacJournalQuestionFace(std::optional<int> number, const QString& question, bool done,
                                               QWidget* parent)
    : QWidget(parent)
{
    m_tile = new MacJournalTile(number, done, 32, 8, this);
    m_question = new MacTextView(question, this);
    m_question->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    m_question->setWraps(true);
    m_question->setMaxLines(2);
    m_question->setLineSpacing(3);
    m_question->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps the wrapping text's height for width: a narrow column gives the question its lines.
    QSizePolicy questionPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    questionPolicy.setHeightForWidth(true);
    m_question->setSizePolicy(questionPolicy);

    // The tile's centre sits on the middle of the question's first line.
    const double firstLineCenter = macRowFirstLineCenterOffset();
    const double tileHalf = m_tile->sizeHint().height() / 2.0;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tileColumn = new QVBoxLayout;
    tileColumn->setContentsMargins(0, int(std::lround(std::max(0.0, firstLineCenter - tileHalf))), 0, 0);
    tileColumn->addWidget(m_tile);
    tileColumn->addStretch();
    auto* textColumn = new QVBoxLayout;
    textColumn->setContentsMargins(0, int(std::lround(std::max(0.0, tileHalf - firstLineCenter))), 0, 0);
    textColumn->addWidget(m_question);
    textColumn->addStretch();
    row->addLayout(tileColumn);
    row->addLayout(textColumn, 1);
}

void MacJournalQuestionFace::setState(bool done, Ink ink)
{
    m_tile->setState(m_tile->number(), done);
    switch (ink) {
    case Ink::struck:
        m_question->setInk([](const ThemeEnvironmentValues& env) { return MacStruckInkStyle {}.resolve(env); });
        break;
    case Ink::full: m_question->setInk(macInk()); break;
    case Ink::read: m_question->setInk(macReadInk()); break;
    }
}

// ---- Row

MacJournalQuestionRow::MacJournalQuestionRow(MacJournalField& field, MacJournalFormModel& model, Hooks hooks,
                                             QWidget* parent)
    : QAbstractButton(parent), m_field(&field), m_model(&model), m_hooks(std::move(hooks)), m_kind(field.kind())
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("tev.journal.question.") + m_kind);
    m_face = new MacJournalQuestionFace(field.number(), field.question(), false);
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_surface = new MacRowSurface(m_face, 7, this);
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A button's height is fixed at its hint by default; a wrapped question needs its lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_hooks.onOpen)
            m_hooks.onOpen();
    });
    for (auto signal : {&MacJournalField::textChanged, &MacJournalField::entryIdChanged, &MacJournalField::completedAtChanged})
        connect(&field, signal, this, &MacJournalQuestionRow::refresh);
    connect(&model, &MacJournalFormModel::focusedKindChanged, this, &MacJournalQuestionRow::refresh);
    refresh();
}

bool MacJournalQuestionRow::showsDone(const MacJournalField& field, const MacJournalFormModel& model)
{
    if (!field.hasWords())
        return false;
    if (isTonightKind(field.kind()))
        return field.isDone();
    return model.focusedKind() != field.kind();
}

bool MacJournalQuestionRow::showsDone() const
{
    return m_field && m_model && showsDone(*m_field, *m_model);
}

QString MacJournalQuestionRow::hint(const MacJournalField& field)
{
    return field.hasWords() ? rowText("Read or keep writing") : rowText("Write your answer");
}

void MacJournalQuestionRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    refresh();
}

void MacJournalQuestionRow::setKeyFocused(bool focused)
{
    if (focused == m_keyFocused)
        return;
    m_keyFocused = focused;
    refresh();
}

void MacJournalQuestionRow::refresh()
{
    if (!m_field)
        return;
    const bool done = showsDone();
    m_face->setState(done, done ? MacJournalQuestionFace::Ink::struck
                                : (m_selected ? MacJournalQuestionFace::Ink::full : MacJournalQuestionFace::Ink::read));
    MacRowState state;
    state.hovering = m_hovering;
    state.isSelected = m_selected;
    state.isKeyFocused = m_keyFocused;
    state.windowIsKey = !window() || window()->isActiveWindow();
    m_surface->setState(state);
    setToolTip(hint(*m_field));
    setAccessibleName(journalQuestionRowLabel(m_field->number(), m_field->question()));
    MacAccessibleDescription description = MacAccessibleDescription::of(QAccessible::Button, done ? rowText("Done")
                                                                                                   : rowText("Not done"));
    description.selected = m_selected;
    macSetAccessible(this, description);
    // Screen readers that read no value hear the state as the row's description.
    setAccessibleDescription(description.value);
}

void MacJournalQuestionRow::paintEvent(QPaintEvent*)
{
    // The surface and the face paint the row.
}

bool MacJournalQuestionRow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        m_hovering = event->type() == QEvent::HoverEnter;
        refresh();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: refresh(); break;
    default: break;
    }
    return QAbstractButton::event(event);
}

void MacJournalQuestionRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_field || !m_model)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions(journalAnswerMenuItems(*m_field, *m_model, m_hooks.announce, m_hooks.onDeleteAnswer, menu));
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(event->globalPos());
}

} // namespace tev
