#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"

#include <QLayout>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace tev {

// Fades the bottom 24 points of a widget out toward its bottom edge while `fades` is on, through
// an opacity mask on the widget; off, the widget draws as it is (no effect installed).
class MacFootFadeMask : public QObject {
    Q_OBJECT
public:
    static constexpr double fadeHeight = 24;

    explicit MacFootFadeMask(QWidget* masked);
    void setFades(bool fades);
    bool fades() const { return m_fades; }
    // The mask's opacity at `y` of a widget `height` tall.
    static double opacityAt(double y, double height, bool fades);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    QWidget* m_masked;
    QGraphicsOpacityEffect* m_effect = nullptr;
    bool m_fades = false;
};

// A page tells the foot-notice bands around it that its list runs on under the notice (it keeps
// its full height and keeps MacEnv::FootNoticeReserve free at its foot instead). Any widget of
// the page may publish; the bands read the logical or.
namespace MacFootNoticeUnderList {
void publish(QWidget* widget, bool underList);
bool gather(const QWidget* page);
} // namespace MacFootNoticeUnderList

// Shares a height between a page (first item) and a band at its foot (second item): with
// `pageTakesRoom` the page ends above the band, else it fills the whole height under it. With
// other than two items the layout is empty. `presence` (0...1) scales the band's room while it
// enters or leaves.
class MacFootNoticeBandLayout : public QLayout {
    Q_OBJECT
public:
    explicit MacFootNoticeBandLayout(QWidget* parent = nullptr);
    ~MacFootNoticeBandLayout() override;

    void setPageTakesRoom(bool takes);
    bool pageTakesRoom() const { return m_pageTakesRoom; }
    void setPresence(double presence, bool slides);

    // The band's height at `width`, and the room the page gives up for it.
    double bandHeight(int width) const;
    double room(int width) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> m_items;
    bool m_pageTakesRoom = true;
    double m_presence = 0;
    bool m_slides = true;
};

// Shows a notice in a band at a page's foot. While presented the page either is shortened by
// the padded card (its foot fading out above it) or, when it publishes that its list runs under
// the notice, keeps its height and sees MacEnv::FootNoticeReserve grow by the padded card.
// Bands nest: each lifts its card above the room the enclosing bands reserve.
class MacFootNoticeBand : public QWidget {
    Q_OBJECT
public:
    MacFootNoticeBand(QWidget* page, QWidget* notice, QWidget* parent = nullptr);

    void setPresented(bool presented);
    bool isPresented() const { return m_presented; }

    QWidget* page() const { return m_page; }
    QWidget* notice() const { return m_notice; }
    MacFootNoticeBandLayout* bandLayout() const { return m_layout; }
    MacFootFadeMask* fadeMask() const { return m_mask; }
    // The last measured height of the padded card (12 above, 20 below); kept when hidden.
    double bandHeight() const { return m_bandHeight; }
    bool underList() const { return m_underList; }
    double presence() const { return m_presence.value(); }

    void refreshUnderList();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void measure();
    bool slides() const;

    QWidget* m_page;
    QWidget* m_notice;
    QWidget* m_box;
    QGraphicsOpacityEffect* m_boxFade;
    MacFootNoticeBandLayout* m_layout;
    MacFootFadeMask* m_mask;
    MacAnimatedValue m_presence;
    bool m_presented = false;
    bool m_underList = false;
    double m_bandHeight = 0;
};

} // namespace tev
