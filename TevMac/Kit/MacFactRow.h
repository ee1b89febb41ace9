#pragma once

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacTextView.h"

#include <QLabel>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace tev {

class MacSpinner;

enum class MacRowDetailRole { meaning, fact, error };
enum class MacFactRowDensity { regular, compact };

// The sizes of a row's texts and room in a text-size register.
struct MacRowRegisterMetrics {
    double labelSize;
    double trailingSize;
    double detailSize;
    double verticalPadding;
    double minimumHeight;
    static MacRowRegisterMetrics of(MacRowRegister reg, MacFactRowDensity density = MacFactRowDensity::regular);
};

// The detail under a row's label: reading ink, 13 points (13.5 on a page), lines of even
// length within 420 points.
class MacRowDetailText : public MacTextView {
    Q_OBJECT
public:
    explicit MacRowDetailText(const QString& text, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();
};

// A rich detail (links, tinted runs) in the row's ink. Links go to the caller through
// linkActivated; nothing is ever opened by the label itself.
class MacRowDetailRichText : public QLabel {
    Q_OBJECT
public:
    explicit MacRowDetailRichText(const QString& html, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();
};

// Reads a row as one element (its texts joined) or leaves its parts to be read one by one.
void macFactRowSpeech(QWidget* row, bool readsAsOne);

// One line of a settings-style list: a label with an optional detail under it, and the
// caller's trailing element (a value, a switch, a button).
class MacFactRow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> detail;
        // Rich text (HTML); wins over `detail` when it has at least one character.
        std::optional<QString> attributedDetail;
        MacRowDetailRole detailRole = MacRowDetailRole::meaning;
        Qt::Alignment trailingAlignment = Qt::AlignVCenter;
        MacFactRowDensity density = MacFactRowDensity::regular;
        bool readsAsOne = false;
        bool isWorking = false;
    };

    MacFactRow(const QString& label, Options options, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    void setWorking(bool working);
    MacTextView* labelView() const { return m_label; }
    QWidget* detailView() const { return m_detail; }
    MacSpinner* spinner() const { return m_spinner; }
    QWidget* trailing() const { return m_trailing; }
    const Options& options() const { return m_options; }

signals:
    void linkActivated(const QString& link);

protected:
    bool event(QEvent* event) override;

private:
    void applyRegister();
    void placeSpinner();

    QString m_labelText;
    Options m_options;
    MacTextView* m_label = nullptr;
    MacSpinner* m_spinner = nullptr;
    QWidget* m_spinnerHolder = nullptr;
    QWidget* m_detail = nullptr;
    QWidget* m_trailing;
    QWidget* m_trailingBox = nullptr;
    QHBoxLayout* m_row = nullptr;
};

} // namespace tev
