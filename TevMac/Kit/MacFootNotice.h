#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

namespace tev {

// One button of a foot notice.
struct MacFootNoticeAct {
    enum class Role { dismiss, secondary };
    QString title;
    Role role = Role::secondary;
    std::function<void()> action;
};

struct MacFootNoticeLink {
    QString title;
    std::function<void()> action;
};

// The notice at a page's foot: a title, an optional sentence and link, and act buttons.
// It announces itself to assistive technology when shown and again whenever `arrival`
// changes, so a notice replaced by a newer one of the same look is heard again.
class MacFootNotice : public QFrame {
    Q_OBJECT
public:
    struct Content {
        QString title;
        std::optional<QString> sentence;
        std::optional<MacFootNoticeLink> link;
        std::vector<MacFootNoticeAct> acts;
        std::optional<int> arrival;
    };

    explicit MacFootNotice(Content content, QWidget* parent = nullptr);

    // Replaces what the notice shows; announces again when shown and `arrival` changed.
    void setContent(Content content);
    const Content& content() const { return m_content; }

    // Reduce Motion: the notice appears without fading in.
    void setReduceMotion(bool on) { m_reduceMotion = on; }
    bool reduceMotion() const { return m_reduceMotion; }

    // The title, then ". " and the sentence when there is a non-empty one.
    static QString announcement(const QString& title, const std::optional<QString>& sentence);
    QString announcement() const { return announcement(m_content.title, m_content.sentence); }

    QPushButton* actButton(int index) const;
    QPushButton* linkButton() const { return m_link; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void announce();

    Content m_content;
    bool m_reduceMotion = false;
    QLabel* m_title = nullptr;
    QLabel* m_sentence = nullptr;
    QPushButton* m_link = nullptr;
    std::vector<QPushButton*> m_actButtons;
    QWidget* m_actRow = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QPropertyAnimation* m_fadeIn = nullptr;
};

} // namespace tev
