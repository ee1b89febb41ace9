#pragma once

#include "TevMac/Models/MacPlace.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <QWidget>
#include <functional>

namespace tev {

class AppCoordinator;
class MacNavModel;
class MacPortraitDisc;
class MacProfilePhotoImages;

// One pill of the rail: the chosen paper behind the active one, a faint wash on hover.
class MacRailPill : public MacPlainButton {
    Q_OBJECT
public:
    MacRailPill(QString symbol, double glyphSize, QString title, QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setIconsOnly(bool iconsOnly);
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // The foot's extra: a leading portrait disc in place of the glyph and a trailing gear.
    void setLeading(QWidget* leading);
    void setTrailingSymbol(const QString& symbol) { m_trailing = symbol; update(); }

    QSize sizeHint() const override;

protected:
    void paintFace(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLeading();
    QString m_symbol;
    double m_glyphSize;
    QString m_title;
    QString m_trailing;
    QWidget* m_leading = nullptr;
    bool m_active = false;
    bool m_iconsOnly = false;
};

// What the rail reads of areas it cannot reach.
struct MacRailHooks {
    std::function<bool()> isLocked;
    // The focused pane's go-to-today, if a pane publishes one.
    std::function<std::function<void()>()> dayNavigation;
    // The update chip; none draws nothing.
    std::function<QWidget*(QWidget* parent)> makeUpdateChip;
    // The chip standing alone while the rail is away; placed by its maker.
    std::function<QWidget*(QWidget* parent)> makeAwayUpdateMark;
    MacProfilePhotoImages* photos = nullptr;
};

// The left column of the main window: the wordmark, the five places, the update chip and the
// Settings foot. Owns no navigation state: it reads the place from the model and asks it to
// move. 78 points wide with icons only, else 220.
class MacRail : public QWidget {
    Q_OBJECT
public:
    using Hooks = MacRailHooks;

    MacRail(MacNavModel& model, AppCoordinator& coordinator, bool iconsOnly, std::function<void()> onPick,
            Hooks hooks = {}, QWidget* parent = nullptr);

    static constexpr int fullWidth = 220;
    static constexpr int iconsWidth = 78;
    static int widthFor(bool iconsOnly) { return iconsOnly ? iconsWidth : fullWidth; }

    void setIconsOnly(bool iconsOnly);
    bool iconsOnly() const { return m_iconsOnly; }
    MacRailPill* row(MacRailItem item) const { return m_rows.value(MacRailItems::index(item)); }
    MacRailPill* foot() const { return m_foot; }
    QWidget* updateChip() const { return m_chip; }
    // The trimmed first name, or "Your planner".
    QString footName() const;
    static QString footNameFor(const std::optional<QString>& firstName);

    void pick(MacRailItem item);
    void openSettings();
    // Re-reads the place, the lock and the profile.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MacNavModel& m_model;
    AppCoordinator& m_coordinator;
    bool m_iconsOnly;
    std::function<void()> m_onPick;
    Hooks m_hooks;
    QList<MacRailPill*> m_rows;
    MacRailPill* m_foot = nullptr;
    MacPortraitDisc* m_portrait = nullptr;
    QWidget* m_chip = nullptr;
    QWidget* m_wordmark = nullptr;
};

} // namespace tev
