#pragma once

#include "TevMac/Kit/MacTextView.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace tev {

// A rounded ink-coloured ground with an optional soft floor shadow. Its children stand on
// ink (TevOnInkKey), so the ink styles resolve to the colour that stands on ink.
class MacInkGroup : public QWidget {
    Q_OBJECT
public:
    // The ink reaches `horizontalBleed` beyond the content on both sides.
    MacInkGroup(double cornerRadius, double horizontalBleed, double verticalPadding, bool showsShadow,
                QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }
    double cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    bool m_showsShadow;
    QVBoxLayout* m_layout;
};

// A washed rounded card behind its content.
class MacCardBackground : public QWidget {
    Q_OBJECT
public:
    MacCardBackground(double cornerRadius, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    double m_radius;
    double m_opacity;
};

// A card that repeats the page's own paper under its wash: the window's gradient where it
// lies behind the card (when the window size is known), else the theme painted for the card.
class MacOpaqueCardBackground : public MacCardBackground {
    Q_OBJECT
public:
    // Repaints as it or an ancestor moves, so the gradient stays fixed to the window.
    MacOpaqueCardBackground(double cornerRadius, double opacity, QWidget* parent = nullptr);
    // Whether the paper is the window's gradient, aligned with the window.
    bool alignsWithWindow() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A section title over records: 14-point semibold ink, a heading.
class MacRecordsSectionTitle : public MacTextView {
    Q_OBJECT
public:
    explicit MacRecordsSectionTitle(const QString& text, QWidget* parent = nullptr);
};

// The ink strip naming a record.
class MacFilledRecordStrip : public QWidget {
    Q_OBJECT
public:
    explicit MacFilledRecordStrip(const QString& label, QWidget* parent = nullptr);
    MacTextView* label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MacTextView* m_label;
};

// A written record with an optional strip naming it above; without a label 28 points of room
// stand above the words.
class MacFilledRecord : public QWidget {
    Q_OBJECT
public:
    MacFilledRecord(const std::optional<QString>& label, QWidget* words, QWidget* parent = nullptr);
    MacFilledRecordStrip* strip() const { return m_strip; }

private:
    MacFilledRecordStrip* m_strip = nullptr;
};

} // namespace tev
