#include "TevMac/Kit/MacChordRecorder.h"

#include "TevMac/Kit/MacClickOutsideProbe.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QWindow>

namespace tev {

namespace {

void recorderCollectMenuChords(const QList<QAction*>& actions, QList<MacChordRecorderRule::MenuChord>& out)
{
    for (QAction* action : actions) {
        if (QMenu* submenu = action->menu())
            recorderCollectMenuChords(submenu->actions(), out);
        for (const QKeySequence& sequence : action->shortcuts())
            if (const auto chord = macMenuChord(sequence))
                out.push_back(*chord);
    }
}

} // namespace

MacChordRecorder::MacChordRecorder(std::optional<MacChord> chord, QWidget* parent)
    : MacPlainButton(parent)
    , m_chord(std::move(chord))
    , m_probe(new MacClickOutsideProbe(this, [this] { stopRecording(); }))
    , m_beep([] { QApplication::beep(); })
    , m_wash(this, 0.28)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setText(labelText());
    MacAccessibleDescription d = MacAccessibleDescription::of(QAccessible::Button, labelText());
    d.description = tr("Click, then press the shortcut you want.", "chord.recorder.hint");
    macSetAccessible(this, d);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
}

MacChordRecorder::~MacChordRecorder()
{
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

void MacChordRecorder::setChord(std::optional<MacChord> chord)
{
    if (chord == m_chord)
        return;
    m_chord = std::move(chord);
    stateChanged();
    emit chordChanged(m_chord);
}

void MacChordRecorder::setMenuChordSource(std::function<QList<MacChordRecorderRule::MenuChord>()> source)
{
    m_menuChords = std::move(source);
}

void MacChordRecorder::setBeep(std::function<void()> beep)
{
    m_beep = std::move(beep);
}

QString MacChordRecorder::labelText() const
{
    if (m_recording)
        return tr("Press a shortcut", "chord.recorder.listening");
    if (m_chord)
        return m_chord->displayText();
    return tr("None", "chord.recorder.none");
}

double MacChordRecorder::washOpacity() const
{
    return m_wash.value();
}

void MacChordRecorder::startRecording()
{
    if (m_recording || !isEnabled())
        return;
    m_recording = true;
    emit recordingChanged(true);
    qApp->installEventFilter(this);
    m_monitoring = true;
    m_probe->setWatching(true);
    stateChanged();
}

void MacChordRecorder::stopRecording()
{
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
    m_probe->setWatching(false);
    if (!m_recording)
        return;
    m_recording = false;
    stateChanged();
    emit recordingChanged(false);
}

QList<MacChordRecorderRule::MenuChord> MacChordRecorder::menuChords() const
{
    if (m_menuChords)
        return m_menuChords();
    QList<MacChordRecorderRule::MenuChord> out;
    if (const QMenuBar* bar = window()->findChild<QMenuBar*>())
        recorderCollectMenuChords(bar->actions(), out);
    return out;
}

bool MacChordRecorder::handleKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
        return false; // a modifier on its own is not a press to judge
    default: break;
    }
    const MacPressedKey key = MacPressedKey::from(event);
    using V = MacChordRecorderRule::Verdict;
    switch (MacChordRecorderRule::verdict(key.keyCode, key.modifiers, key.characters)) {
    case V::cancel: stopRecording(); return true;
    case V::clear:
        setChord(std::nullopt);
        stopRecording();
        return true;
    case V::leave: stopRecording(); return false;
    case V::refuse:
        if (m_beep)
            m_beep();
        return true;
    case V::take: {
        const MacChord candidate { key.keyCode, key.modifiers, key.characters.toLower() };
        if (candidate != m_chord && MacChordRecorderRule::clashesWithMenu({ key.characters }, key.modifiers, menuChords())) {
            if (m_beep)
                m_beep();
            return true;
        }
        setChord(candidate);
        stopRecording();
        return true;
    }
    }
    return true;
}

bool MacChordRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recording)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keep menu shortcuts from firing while a chord is recorded; the press itself follows.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (MacPressedKey::from(*key).keyCode != MacKeyCode::tab)
            event->accept();
        return false;
    }
    case QEvent::KeyPress:
        if (!qobject_cast<QWidget*>(watched) && !qobject_cast<QWindow*>(watched))
            return false;
        if (qobject_cast<QWindow*>(watched))
            return false; // the widget that gets the press decides
        return handleKey(*static_cast<QKeyEvent*>(event));
    case QEvent::WindowDeactivate:
        if (watched == window())
            stopRecording();
        return false;
    case QEvent::ApplicationDeactivate: stopRecording(); return false;
    default: return false;
    }
}

void MacChordRecorder::hideEvent(QHideEvent* event)
{
    stopRecording();
    MacPlainButton::hideEvent(event);
}

void MacChordRecorder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stopRecording();
    MacPlainButton::changeEvent(event);
}

void MacChordRecorder::stateChanged()
{
    setText(labelText());
    macSetAccessibleValue(this, labelText());
    m_wash.animateTo(m_recording ? 0.42 : (hovering() ? 0.38 : 0.28), MacMotion::orReduced(this, MacMotion::hover()));
    updateGeometry();
    update();
}

QSize MacChordRecorder::sizeHint() const
{
    const QFontMetricsF fm(TevFontMemo::system(14, TevFontMemo::Weight::medium));
    return QSize(std::max(150, int(std::ceil(fm.horizontalAdvance(labelText()))) + 22), int(std::ceil(fm.height())) + 10);
}

void MacChordRecorder::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    const QRectF r(rect());
    const MacShape shape { 8.0 };
    p.fillPath(shape.path(r), macColor(MacControlWashStyle { m_wash.value(), washIsFirm() }.resolve(env)));
    macPaintContrastEdge(p, this, r, shape);
    const bool strong = m_chord && !m_recording;
    p.setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 14,
        strong ? TevFontMemo::Weight::medium : TevFontMemo::Weight::regular));
    p.setPen(macColor(strong ? ThemeInkStyle {}.resolve(env) : MacFaintInkStyle {}.resolve(env)));
    p.drawText(r.adjusted(11, 5, -11, -5), Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetricsF(p.font()).elidedText(labelText(), Qt::ElideRight, r.width() - 22));
}

} // namespace tev
