#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

namespace tev {

class MacInkButton;
class MacPaperPanel;
class MacSentenceText;
class MacTextView;

// One button of a foot notice. Its title is its identity: acts of one notice differ in title.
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

// The notice at a page's foot: a paper card with a serif title, an optional sentence, and a
// row of a link and act buttons. With no link and one act the button stands beside the words
// when everything fits on one line; else the action row goes under the words, on one line
// when at least 288 points are free, otherwise stacked (link left, acts right, side by side
// or one under the other). It announces itself when shown and whenever `arrival` changes, the
// words cross-fading to the new ones.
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

    enum class Arrangement { compactRow, oneRow, stacked };

    explicit MacFootNotice(Content content, QWidget* parent = nullptr);

    // Replaces what the notice shows; announces again when shown and `arrival` changed.
    void setContent(Content content);
    const Content& content() const { return m_content; }

    // This notice's own Reduce Motion (unset, the system's applies).
    void setReduceMotion(bool on);
    bool reduceMotion() const;

    // The title, then ". " and the sentence when there is a non-empty one.
    static QString announcement(const QString& title, const std::optional<QString>& sentence);
    QString announcement() const { return announcement(m_content.title, m_content.sentence); }

    MacInkButton* actButton(int index) const;
    MacInkButton* linkButton() const { return m_link; }
    MacTextView* titleView() const { return m_title; }
    MacSentenceText* sentenceView() const { return m_sentence; }
    MacPaperPanel* panel() const { return m_panel; }

    // What the card shows at its current width, and whether the acts stand one under another.
    Arrangement arrangement() const { return m_arrangement; }
    bool actsStacked() const { return m_actsStacked; }
    bool isCrossFading() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Placement;
    // Where everything goes at a width; the last one is kept until the content changes.
    const Placement& place(double width) const;
    void rebuild();
    void relayout();
    void crossFade();
    void announce();

    Content m_content;
    MacPaperPanel* m_panel = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_words = nullptr;
    MacTextView* m_title = nullptr;
    MacSentenceText* m_sentence = nullptr;
    MacInkButton* m_link = nullptr;
    std::vector<MacInkButton*> m_actButtons;
    QLabel* m_oldWords = nullptr;
    QGraphicsOpacityEffect* m_wordsFade = nullptr;
    QGraphicsOpacityEffect* m_oldFade = nullptr;
    QVariantAnimation* m_swap = nullptr;
    mutable std::shared_ptr<Placement> m_placed;
    mutable double m_placedFor = -1;
    Arrangement m_arrangement = Arrangement::stacked;
    bool m_actsStacked = false;
};

} // namespace tev
