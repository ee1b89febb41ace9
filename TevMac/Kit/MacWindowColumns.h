#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace tev {

class UserDefaults;

enum class MacSidebarStyle { full, icons, hidden };

namespace MacSidebarStyles {
QString rawValue(MacSidebarStyle style);
std::optional<MacSidebarStyle> fromRawValue(const QString& raw);
QString title(MacSidebarStyle style);
} // namespace MacSidebarStyles

// Which columns of a window are hidden, whether its sidebar shows icons only, and whether a
// hidden sidebar is peeking in over the page. Hidden columns and icons-only persist under
// "MacWindowColumns.<window>.…" as true or absent, never false. Main thread only; the
// notify signals fire only on change.
class MacWindowColumns : public QObject {
    Q_OBJECT
public:
    enum class Column { sidebar, noteList };

    // `defaults` must outlive the columns.
    MacWindowColumns(QString window, UserDefaults& defaults, QObject* parent = nullptr);

    const QString& window() const { return m_window; }
    const QSet<Column>& hidden() const { return m_hidden; }
    bool isHidden(Column column) const { return m_hidden.contains(column); }
    bool sidebarIsIconsOnly() const { return m_sidebarIsIconsOnly; }
    bool isPeekingSidebar() const { return m_isPeekingSidebar; }
    bool isLandingSidebarPeek() const { return m_isLandingSidebarPeek; }
    void setPeekingSidebar(bool peeking);
    void setLandingSidebarPeek(bool landing);

    void setHidden(Column column, bool hidden);
    void setSidebarIconsOnly(bool iconsOnly);
    // The View menu's Show/Hide Sidebar; `peeking` while the shell hides its sidebar by itself.
    void toggleSidebar(bool peeking);

    MacSidebarStyle sidebarStyle() const;
    void setSidebarStyle(MacSidebarStyle style);

    QString hiddenKey(Column column) const;
    QString iconsOnlyKey() const;

signals:
    void hiddenChanged();
    void sidebarIsIconsOnlyChanged();
    void isPeekingSidebarChanged();
    void isLandingSidebarPeekChanged();

private:
    void store(const QString& key, bool on);

    QString m_window;
    UserDefaults& m_defaults;
    QSet<Column> m_hidden;
    bool m_sidebarIsIconsOnly = false;
    bool m_isPeekingSidebar = false;
    bool m_isLandingSidebarPeek = false;
};

inline size_t qHash(MacWindowColumns::Column column, size_t seed = 0) { return ::qHash(int(column), seed); }

// What a window's content publishes for the View menu's column commands.
struct MacWindowColumnsFocus {
    MacWindowColumns* columns = nullptr;
    bool showsNotesList = false;
};

} // namespace tev
