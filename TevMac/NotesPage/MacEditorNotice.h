#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace tev {

// The transient notice over an editor. A host raises one by setting the text and counting
// it (`raise`), so the same words raised twice still show as a new notice; the view that
// shows it clears the text when it has run its course.
class MacEditorNotice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<QString>& text() const { return m_text; }
    void setText(const std::optional<QString>& text);
    int raised() const { return m_raised; }
    void setRaised(int raised);
    // The text shown afresh: `text`, then one more raised.
    void raise(const QString& text);

signals:
    void textChanged();
    void raisedChanged();

private:
    std::optional<QString> m_text;
    int m_raised = 0;
};

} // namespace tev
