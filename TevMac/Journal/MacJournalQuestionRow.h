#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacGhostTile;
class MacJournalField;
class MacJournalFormModel;
class MacRowSurface;
class MacTextView;
using MacJournalAnnouncer = std::function<void(const QString&)>;

// A question's tile: its number on the theme's tile, a checkmark on a dimmed tile once done, or
// an empty ghost tile for a question without a number that is not done.
class MacJournalTile : public QWidget {
    Q_OBJECT
public:
    MacJournalTile(std::optional<int> number, bool done, double size = 32, double cornerRadius = 8,
                   QWidget* parent = nullptr);

    void setState(std::optional<int> number, bool done);
    std::optional<int> number() const { return m_number; }
    bool done() const { return m_done; }
    bool showsGhost() const { return !m_number && !m_done; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> m_number;
    bool m_done;
    double m_size;
    double m_cornerRadius;
    MacGhostTile* m_ghost;
};

// Tile beside the question, the tile centred on the question's first line however many lines
// (at most two) it takes.
class MacJournalQuestionFace : public QWidget {
    Q_OBJECT
public:
    MacJournalQuestionFace(std::optional<int> number, const QString& question, bool done, QWidget* parent = nullptr);

    // The question's ink: struck when done, full when selected, else the read ink.
    enum class Ink { struck, full, read };
    void setState(bool done, Ink ink);
    MacJournalTile* tile() const { return m_tile; }
    MacTextView* question() const { return m_question; }

private:
    MacJournalTile* m_tile;
    MacTextView* m_question;
};

// One of tonight's questions in the list: its face on the kit's row surface. A click opens it,
// a right click shows the answer's menu; it reads as one button ("Question 2, …", "Done" or
// "Not done"). It shows the question and its state, never the answer's words, and changes
// nothing itself.
class MacJournalQuestionRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> onOpen;
        std::function<void(const Uuid&)> onDeleteAnswer; // unset: no delete item
        MacJournalAnnouncer announce;
    };

    MacJournalQuestionRow(MacJournalField& field, MacJournalFormModel& model, Hooks hooks, QWidget* parent = nullptr);

    // The list's selection and whether the list holds the keyboard.
    void setSelected(bool selected);
    void setKeyFocused(bool focused);
    bool isSelected() const { return m_selected; }

    // Done for tonight's five when done with words; for another kind (the margin question, a
    // retired one), words and not the question being typed.
    static bool showsDone(const MacJournalField& field, const MacJournalFormModel& model);
    bool showsDone() const;
    // "Read or keep writing" with words, else "Write your answer".
    static QString hint(const MacJournalField& field);
    QString kind() const { return m_kind; }
    MacJournalQuestionFace* face() const { return m_face; }
    MacRowSurface* surface() const { return m_surface; }
    // Reads the field and the model again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointer<MacJournalField> m_field;
    QPointer<MacJournalFormModel> m_model;
    Hooks m_hooks;
    QString m_kind;
    bool m_selected = false;
    bool m_keyFocused = false;
    bool m_hovering = false;
    MacJournalQuestionFace* m_face;
    MacRowSurface* m_surface;
};

} // namespace tev
