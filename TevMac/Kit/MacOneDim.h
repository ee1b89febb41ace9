#pragma once

#include <QObject>

class QWidget;

namespace tev {

// Dims a disabled kit widget once: the outermost disabled kit widget of a subtree is drawn
// at 0.45 (0.6 with increased contrast), its disabled kit descendants are not dimmed again.
// A widget that keeps its ink while disabled is drawn at full strength and passes the
// enclosing dim on unchanged.
class MacOneDim : public QObject {
    Q_OBJECT
public:
    MacOneDim(QWidget* widget, bool keepsInkWhileDisabled);

    void setKeepsInkWhileDisabled(bool keeps);
    bool keepsInkWhileDisabled() const { return m_keepsInk; }
    // Whether this widget draws the dim of its subtree now.
    bool dimsHere() const { return m_dims; }
    // The opacity the dim gives this widget's drawing: 0.45, 0.6 or 1.
    double opacity() const;

    static double dimOpacity(bool increasedContrast) { return increasedContrast ? 0.6 : 0.45; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTree();
    void refresh();

    QWidget* m_widget;
    bool m_keepsInk;
    bool m_dims = false;
};

} // namespace tev
