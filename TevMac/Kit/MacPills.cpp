#include "TevMac/Kit/MacPills.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>

namespace tev {

namespace {

double pillLerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

QRectF pillLerpRect(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(pillLerp(a.x(), b.x(), t), pillLerp(a.y(), b.y(), t), pillLerp(a.width(), b.width(), t),
        pillLerp(a.height(), b.height(), t));
}

} // namespace

MacPillWord::MacPillWord(const QString& title, Options options, QWidget* parent)
    : MacPlainButton(parent), m_options(std::move(options)), m_wash(this, 0)
{
    setText(title);
    if (!m_options.help.isEmpty())
        setToolTip(m_options.help);
    setSizePolicy(QSizePolicy::Fixed, m_options.wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    describe();
}

MacPillLayer MacPillWord::layer() const
{
    return MacEnvironment::read<MacEnv::PillLayer>(this);
}

void MacPillWord::setOn(bool on)
{
    if (on == m_options.isOn)
        return;
    m_options.isOn = on;
    describe();
    updateGeometry();
    update();
}

void MacPillWord::setDropTarget(bool target)
{
    if (target == m_options.isDropTarget)
        return;
    m_options.isDropTarget = target;
    stateChanged();
}

void MacPillWord::describe()
{
    MacAccessibleDescription d;
    if (layer() == MacPillLayer::inGroup) {
        d.role = QAccessible::RadioButton;
        d.checkable = true;
        d.checked = m_options.isOn;
    } else if (m_options.isToggle) {
        d.role = QAccessible::CheckBox;
        d.checkable = true;
        d.checked = m_options.isOn;
        d.value = m_options.isOn ? tr("On", "value.on") : tr("Off", "value.off");
    } else {
        d.role = QAccessible::Button;
        d.selected = m_options.isOn;
    }
    macSetAccessible(this, d);
}

MacPillWord::InkMode MacPillWord::inkMode(MacPillLayer l) const
{
    const bool live = isEnabled();
    if (l == MacPillLayer::onThumb)
        return InkMode::plain;
    if (m_options.isOn && l == MacPillLayer::alone)
        return m_options.isToggle ? InkMode::invert : InkMode::plain;
    if (m_options.isOn && !live)
        return InkMode::plain;
    return InkMode::inherit;
}

double MacPillWord::textOpacity(MacPillLayer l) const
{
    if (inkMode(l) != InkMode::inherit)
        return 1;
    return isHot() ? 1 : 0.8;
}

QFont MacPillWord::faceFont(MacPillLayer l) const
{
    const bool bold = l != MacPillLayer::alone || m_options.isOn;
    return TevFontMemo::system(m_options.size, bold ? TevFontMemo::Weight::semibold : TevFontMemo::Weight::medium);
}

QPainterPath MacPillWord::shapePath(const QRectF& r) const
{
    return m_options.wraps ? macRoundedRect(r, 8) : macCapsule(r);
}

QPainterPath MacPillWord::hitShape() const
{
    return shapePath(QRectF(rect()));
}

QSize MacPillWord::sizeHint() const
{
    const QFont widest = TevFontMemo::system(m_options.size,
        m_options.reservesChosenWeight || m_options.isOn || layer() != MacPillLayer::alone
            ? TevFontMemo::Weight::semibold
            : TevFontMemo::Weight::medium);
    const double textWidth = std::ceil(QFontMetricsF(widest).horizontalAdvance(text()));
    return QSize(int(textWidth + 2 * m_options.horizontalPadding), int(m_options.height));
}

int MacPillWord::heightForWidth(int width) const
{
    if (!m_options.wraps)
        return int(m_options.height);
    const QFontMetricsF fm(faceFont(layer()));
    const double textWidth = std::max(1.0, width - 2 * m_options.horizontalPadding);
    const QRectF bound = fm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::TextWordWrap, text());
    const double lines = std::min(3.0, std::ceil(bound.height() / fm.lineSpacing()));
    return int(std::max(m_options.height, lines * fm.lineSpacing() + 10));
}

void MacPillWord::stateChanged()
{
    const double target = m_options.isOn ? 0 : (m_options.isDropTarget ? 0.28 : (isHot() ? 0.2 : 0));
    m_wash.animateTo(target, MacMotion::orReduced(this, MacMotion::hover()));
    describe();
}

void MacPillWord::paintWord(QPainter& p, MacPillLayer l, const QRectF& r) const
{
    ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const InkMode mode = inkMode(l);
    if (l != MacPillLayer::onThumb) {
        const QPainterPath shape = shapePath(r);
        if (m_options.isOn) {
            if (m_options.isToggle && l == MacPillLayer::alone)
                p.fillPath(shape, macColor(ThemeBrandStyle {}.resolve(env)));
            else if (!(l == MacPillLayer::inGroup && isEnabled()))
                macPaintChosenPaper(p, this, r, m_options.wraps ? std::optional(8.0) : std::nullopt);
        } else {
            p.fillPath(shape, macColor(MacWashStyle { m_wash.value() }.resolve(env)));
        }
    }
    if (mode == InkMode::plain)
        env.tevOnInk = false;
    else if (mode == InkMode::invert)
        env.tevOnInk = !env.tevOnInk;
    p.setFont(faceFont(l));
    p.setPen(macColor(ThemeInkStyle {}.resolve(env).withOpacity(textOpacity(l))));
    const QRectF textRect = r.adjusted(m_options.horizontalPadding, m_options.wraps ? 5 : 0, -m_options.horizontalPadding,
        m_options.wraps ? -5 : 0);
    const int flags = Qt::AlignCenter | (m_options.wraps ? Qt::TextWordWrap : Qt::TextSingleLine);
    p.drawText(textRect, flags, text());
}

void MacPillWord::paintFace(QPainter& p)
{
    paintWord(p, layer(), QRectF(rect()));
}

std::optional<QRectF> macGlidePaperRect(const QList<MacPillGroupWord>& words, const std::optional<MacPillGlideStill>& still)
{
    const qsizetype n = words.size();
    if (still && still->from >= 0 && still->from < n && still->to >= 0 && still->to < n)
        return pillLerpRect(words[still->from].bounds, words[still->to].bounds, still->progress);
    for (const MacPillGroupWord& w : words)
        if (w.isOn && w.isEnabled)
            return w.bounds;
    return std::nullopt;
}

// The thumb and the words drawn on it; takes no clicks.
class MacPillGlidePaper : public QWidget {
public:
    explicit MacPillGlidePaper(MacPillGroup* group) : QWidget(group), m_group(group)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        macSetAccessible(this, MacAccessibleDescription::hidden());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const std::optional<QRectF> thumb = m_group->thumbRect();
        if (!thumb)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        macPaintChosenPaper(p, this, *thumb, std::nullopt);
        p.setClipPath(macCapsule(*thumb));
        for (MacPillWord* word : m_group->m_words)
            word->paintWord(p, MacPillLayer::onThumb, QRectF(word->geometry()));
    }

private:
    MacPillGroup* m_group;
};

MacPillGroup::MacPillGroup(Options options, QList<Choice> choices, QVariant selection, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_choices(std::move(choices))
    , m_selection(std::move(selection))
    , m_layout(new QHBoxLayout(this))
    , m_progress(this, 1)
{
    MacEnvironment::set<MacEnv::PillLayer>(this, MacPillLayer::inGroup);
    const int pad = m_options.track ? 3 : 0;
    m_layout->setContentsMargins(pad, pad, pad, pad);
    m_layout->setSpacing(int(std::round(m_options.spacing)));
    for (const Choice& choice : m_choices) {
        auto* word = new MacPillWord(choice.title, {}, this);
        const QVariant value = choice.value;
        connect(word, &QAbstractButton::clicked, this, [this, value] {
            if (value == m_selection)
                return;
            setSelection(value);
            emit selectionChanged(value);
        });
        m_layout->addWidget(word);
        m_words.push_back(word);
    }
    if (m_options.track)
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_paper = new MacPillGlidePaper(this);
    m_progress.onChange = [this](double) { m_paper->update(); };
    if (!m_options.speechTitle.isEmpty()) {
        setAccessibleName(m_options.speechTitle);
        macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Grouping));
    }
    syncWords();
}

int MacPillGroup::indexOf(const QVariant& value) const
{
    for (int i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].value == value)
            return i;
    return -1;
}

void MacPillGroup::syncWords()
{
    for (int i = 0; i < m_words.size(); ++i)
        m_words[i]->setOn(m_choices[i].value == m_selection);
    m_paper->update();
}

QList<MacPillGroupWord> MacPillGroup::placedWords() const
{
    QList<MacPillGroupWord> placed;
    for (const MacPillWord* w : m_words)
        placed.push_back({ w->isOn(), w->isEnabled(), QRectF(w->geometry()) });
    return placed;
}

std::optional<QRectF> MacPillGroup::thumbRect() const
{
    const QList<MacPillGroupWord> placed = placedWords();
    if (m_options.still)
        return macGlidePaperRect(placed, m_options.still);
    const std::optional<QRectF> chosen = macGlidePaperRect(placed, std::nullopt);
    if (chosen && m_glideFrom && m_progress.value() < 1)
        return pillLerpRect(*m_glideFrom, *chosen, m_progress.value());
    return chosen;
}

bool MacPillGroup::isGliding() const
{
    return m_progress.isAnimating();
}

void MacPillGroup::glideFromCurrent(std::optional<QRectF> from)
{
    if (!from || macReduceMotion(this)) {
        m_glideFrom.reset();
        m_progress.jumpTo(1);
        return;
    }
    m_glideFrom = from;
    m_progress.jumpTo(0);
    m_progress.animateTo(1, MacMotion::glide());
}

void MacPillGroup::setSelection(const QVariant& value)
{
    if (value == m_selection)
        return;
    const std::optional<QRectF> from = thumbRect();
    m_selection = value;
    syncWords();
    glideFromCurrent(from);
}

void MacPillGroup::setStill(std::optional<MacPillGlideStill> still)
{
    m_options.still = still;
    m_paper->update();
}

void MacPillGroup::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    m_paper->setGeometry(rect());
    m_paper->raise();
    if (m_arrived)
        return;
    m_arrived = true;
    const std::optional<QVariant>& from = m_options.arrivingFrom;
    if (m_options.still || !from || *from == m_selection || macReduceMotion(this))
        return;
    const int fromIndex = indexOf(*from);
    if (fromIndex < 0 || indexOf(m_selection) < 0)
        return;
    layout()->activate();
    glideFromCurrent(QRectF(m_words[fromIndex]->geometry()));
}

bool MacPillGroup::event(QEvent* e)
{
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) {
        const bool handled = QWidget::event(e);
        m_paper->setGeometry(rect());
        m_paper->raise();
        return handled;
    }
    if (e->type() == QEvent::EnabledChange)
        m_paper->update();
    return QWidget::event(e);
}

void MacPillGroup::paintEvent(QPaintEvent*)
{
    if (!m_options.track)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.fillPath(macCapsule(r), macResolve(this, MacWashStyle { m_options.trackOpacity }));
    macPaintContrastEdge(p, this, r, MacShape {});
}

} // namespace tev
