#pragma once

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <QList>
#include <QRectF>
#include <QVariant>
#include <optional>

class QHBoxLayout;

namespace tev {

// A short word drawn as a clickable capsule in the theme's ink: alone (a button or an on/off
// toggle) or one word of a pill group.
class MacPillWord : public MacPlainButton {
    Q_OBJECT
public:
    struct Options {
        QString help;
        bool isOn = false;
        bool isDropTarget = false;
        double size = 13;
        double height = 26;
        double horizontalPadding = 12;
        bool wraps = false;
        bool reservesChosenWeight = true;
        bool isToggle = false;
    };
    enum class InkMode { invert, plain, inherit };

    MacPillWord(const QString& title, Options options, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_options.isOn; }
    void setDropTarget(bool target);
    const Options& options() const { return m_options; }
    MacPillLayer layer() const;

    InkMode inkMode(MacPillLayer layer) const;
    // The text's opacity and whether it is set on ink, for a layer.
    double textOpacity(MacPillLayer layer) const;
    QFont faceFont(MacPillLayer layer) const;
    // Paints the word as it looks on `layer` into `rect` (the glide paper draws the words on
    // the thumb with it).
    void paintWord(QPainter& painter, MacPillLayer layer, const QRectF& rect) const;
    double washOpacity() const { return m_wash.value(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return m_options.wraps; }
    int heightForWidth(int width) const override;
    QPainterPath hitShape() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;

private:
    void describe();
    QPainterPath shapePath(const QRectF& rect) const;

    Options m_options;
    MacAnimatedValue m_wash;
};

// A point of a glide and the words it runs over: the rectangle of the paper under the chosen
// word, or between two words while it glides. None: no paper.
struct MacPillGroupWord {
    bool isOn = false;
    bool isEnabled = true;
    QRectF bounds;
};
std::optional<QRectF> macGlidePaperRect(const QList<MacPillGroupWord>& words, const std::optional<MacPillGlideStill>& still);

// A row of words of which one is chosen, shown by a paper thumb that glides from word to
// word; words on the thumb are drawn a second time, cut to the thumb.
class MacPillGroup : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QVariant value;
        QString title;
    };
    struct Options {
        double spacing = 4;
        bool track = false;
        double trackOpacity = 0.2;
        QString speechTitle; // empty: no radio-group reading
        std::optional<QVariant> arrivingFrom;
        std::optional<MacPillGlideStill> still;
    };

    MacPillGroup(Options options, QList<Choice> choices, QVariant selection, QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& value);
    void setStill(std::optional<MacPillGlideStill> still);
    MacPillWord* word(int index) const { return m_words.value(index); }
    int count() const { return int(m_words.size()); }
    // The thumb's rectangle now, in the group's coordinates; none: no thumb.
    std::optional<QRectF> thumbRect() const;
    bool isGliding() const;

signals:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class MacPillGlidePaper;
    QList<MacPillGroupWord> placedWords() const;
    int indexOf(const QVariant& value) const;
    void glideFromCurrent(std::optional<QRectF> from);
    void syncWords();

    Options m_options;
    QList<Choice> m_choices;
    QVariant m_selection;
    QList<MacPillWord*> m_words;
    QHBoxLayout* m_layout;
    QWidget* m_paper;
    MacAnimatedValue m_progress;
    std::optional<QRectF> m_glideFrom;
    bool m_arrived = false;
};

} // namespace tev
