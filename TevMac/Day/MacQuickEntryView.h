#pragma once

#include "TevMac/Day/MacDatePopover.h"

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QVariantAnimation;

namespace tev {

class MacGhostAddTile;
class MacInkButton;
class MacQuickEntryModel;

// The mark before the Quick Entry field: a filled tile with a plus when Return would make
// something, a ghost tile otherwise; the two cross-fade in 0.15 s (also under Reduce Motion).
class MacQuickEntryMark final : public QWidget {
    Q_OBJECT
public:
    explicit MacQuickEntryMark(QWidget* parent = nullptr);
    void setReady(bool ready);
    bool isReady() const { return m_ready; }
    // How much of the ready tile shows (0 ghost ... 1 ready).
    double readyOpacity() const { return m_readyOpacity; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_ready = false;
    double m_readyOpacity = 0;
    MacGhostAddTile* m_ghost;
    QVariantAnimation* m_fade;
};

// The content of the Quick Entry panel: the mark, the entry field and the day word that opens
// the date popover. It shows and edits the model and runs its closures; it makes nothing.
class MacQuickEntryView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 64;

    explicit MacQuickEntryView(MacQuickEntryModel& model, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    MacInkButton* dayButton() const { return m_dayButton; }
    MacQuickEntryMark* mark() const { return m_mark; }
    // The date popover while it is up.
    QWidget* popoverWindow() const { return m_popoverWindow; }
    MacDatePopover* popover() const { return m_popover; }

    static QString prompt();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followText();
    void refreshDay();
    void followPopover(bool showing);
    void openPopover();

    MacQuickEntryModel& m_model;
    MacQuickEntryMark* m_mark;
    QLineEdit* m_field;
    MacInkButton* m_dayButton;
    QPointer<QWidget> m_popoverWindow;
    QPointer<MacDatePopover> m_popover;
};

} // namespace tev
