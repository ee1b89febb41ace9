#pragma once

#include "TevMac/Kit/MacChord.h"
#include "TevMac/Kit/MacPlainButton.h"

#include <functional>
#include <optional>

namespace tev {

class MacClickOutsideProbe;

// Records a keyboard shortcut: a click starts recording ("Press a shortcut"); the next key
// press is judged by MacChordRecorderRule and becomes the chord, clears it ("None"), cancels,
// passes on (Tab), or is refused with a beep. Recording also ends on a click outside, when the
// window stops being active, when the control is disabled and when it is hidden. It never
// takes the keyboard focus: while recording it sees every key press of the application first.
class MacChordRecorder : public MacPlainButton {
    Q_OBJECT
public:
    explicit MacChordRecorder(std::optional<MacChord> chord, QWidget* parent = nullptr);
    ~MacChordRecorder() override;

    std::optional<MacChord> chord() const { return m_chord; }
    void setChord(std::optional<MacChord> chord);
    bool isRecording() const { return m_recording; }
    QString labelText() const;
    double washOpacity() const;
    bool washIsFirm() const { return m_recording || hovering(); }

    void startRecording();
    void stopRecording();

    // The key equivalents of the application's menus; by default every action with a
    // shortcut in the window's menu bar.
    void setMenuChordSource(std::function<QList<MacChordRecorderRule::MenuChord>()> source);
    // What a refused press does; the system beep by default.
    void setBeep(std::function<void()> beep);

    QSize sizeHint() const override;

signals:
    void chordChanged(const std::optional<tev::MacChord>& chord);
    void recordingChanged(bool recording);

protected:
    void paintFace(QPainter& painter) override;
    void stateChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // True when the press was consumed.
    bool handleKey(const QKeyEvent& event);
    QList<MacChordRecorderRule::MenuChord> menuChords() const;

    std::optional<MacChord> m_chord;
    bool m_recording = false;
    bool m_monitoring = false;
    MacClickOutsideProbe* m_probe;
    std::function<QList<MacChordRecorderRule::MenuChord>()> m_menuChords;
    std::function<void()> m_beep;
    MacAnimatedValue m_wash;
};

} // namespace tev
