#pragma once

#include "TevMac/Kit/MacMenuPicker.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <QString>
#include <optional>

class QHBoxLayout;

namespace tev {

class MacRowDetailText;
class MacSymbolView;
class MacTextView;

// What a door row's trailing mark says a click does.
struct MacDoorMark {
    enum class Kind { verb, disclosure, door, none };
    Kind kind = Kind::door;
    QString verb;
    bool isOpen = false;

    static MacDoorMark verbMark(QString text) { return { Kind::verb, std::move(text), false }; }
    static MacDoorMark disclosure(bool isOpen) { return { Kind::disclosure, {}, isOpen }; }
    static MacDoorMark door() { return { Kind::door, {}, false }; }
    static MacDoorMark none() { return { Kind::none, {}, false }; }

    bool operator==(const MacDoorMark& o) const
    {
        return kind == o.kind && (kind != Kind::verb || verb == o.verb) && (kind != Kind::disclosure || isOpen == o.isOpen);
    }
};

// The spoken value of a row with `mark`: "Expanded" or "Collapsed" for an unfolding row,
// nothing for the others.
QString macDoorRowSpokenValue(const MacDoorMark& mark);

// A whole-row button that leads somewhere: a label, an optional detail and value, and a
// trailing chevron, turning chevron, verb pill or nothing. Hovered and enabled, the row
// washes (10 points beyond its text on each side; the widget holds that room) unless its mark
// is a verb, whose pill brightens instead.
class MacDoorRow : public MacPlainButton {
    Q_OBJECT
public:
    static constexpr int washBleed = 10;

    struct Options {
        std::optional<QString> detail;
        std::optional<QString> value;
        MacFactValue::Fit valueFit = MacFactValue::Fit::oneLine;
        bool isEnabled = true;
        bool marksAlert = false;
        MacDoorMark mark = MacDoorMark::door();
    };

    MacDoorRow(const QString& label, Options options, std::function<void()> action, QWidget* parent = nullptr);

    // The page flips `isOpen` of a disclosure; the row never changes its own mark.
    void setMark(const MacDoorMark& mark);
    const MacDoorMark& mark() const { return m_options.mark; }

    bool isFirm() const { return isHot(); }
    bool isWashed() const { return isFirm() && m_options.mark.kind != MacDoorMark::Kind::verb; }
    double washOpacity() const { return m_wash.value(); }
    double chevronOpacity() const { return isFirm() ? 0.66 : 0.42; }
    double pillOpacity() const { return isFirm() ? 0.38 : 0.28; }
    double chevronTurn() const { return m_turn.value(); } // degrees
    MacFactValue* valueView() const { return m_value; }
    MacTextView* labelView() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;
    bool event(QEvent* event) override;

private:
    void applyRegister();
    void refreshMark();
    QSizeF markSize() const;

    Options m_options;
    MacSymbolView* m_alert = nullptr;
    MacTextView* m_label = nullptr;
    MacRowDetailText* m_detail = nullptr;
    MacFactValue* m_value = nullptr;
    QWidget* m_markBox = nullptr;
    QHBoxLayout* m_row = nullptr;
    MacAnimatedValue m_wash;
    MacAnimatedValue m_turn;
};

} // namespace tev
