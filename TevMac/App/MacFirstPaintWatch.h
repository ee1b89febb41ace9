#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace tev {

// Start-up work the first paint does not need: it runs one turn after a window first paints
// (at once once it has), or after a bound when no window paints (a launch that shows none).
class MacFirstPaintWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultBoundMs = 3000;
    explicit MacFirstPaintWatch(int boundMs = defaultBoundMs, QObject* parent = nullptr);
    ~MacFirstPaintWatch() override;

    // The window whose first paint releases the work.
    void watch(QWidget* window);
    void later(std::function<void()> work);
    bool hasPainted() const { return m_released; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QPointer<QWidget> m_window;
    std::vector<std::function<void()>> m_work;
    int m_boundMs;
    bool m_released = false;
    bool m_filtering = false;
    bool m_boundStarted = false;
    bool m_releasePosted = false;
};

} // namespace tev
