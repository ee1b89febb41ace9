#pragma once

#include "TevMac/RichText/RichTextDocument.h"

#include <QObject>

namespace tev {

class UserDefaults;

// The colour of the last highlight the note editor applied, which carries Ctrl+Shift+E in the
// Format menu. Kept under "macLastHighlightColor" as the colour's raw value; missing or unknown
// reads yellow. Main thread only.
class MacLastHighlight : public QObject {
    Q_OBJECT
public:
    // Reads the stored colour once; `store` must outlive it.
    explicit MacLastHighlight(UserDefaults& store, QObject* parent = nullptr);

    // The app's instance over the app's defaults, made on first use.
    static MacLastHighlight& shared();

    HighlightColor color() const { return m_color; }
    // Written by the editor's highlight operation (not by removing a highlight); the same colour
    // changes nothing.
    void setColor(HighlightColor color);

signals:
    void colorChanged(tev::HighlightColor color);

private:
    UserDefaults& m_store;
    HighlightColor m_color = HighlightColor::yellow;
};

} // namespace tev
