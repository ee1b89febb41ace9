#pragma once

#include <QObject>
#include <functional>

namespace tev {

class MacSpellingMarks;
class UserDefaults;

// The text checking an editor does: the application's two stored switches and the three
// system-wide behaviours, which this desktop does not offer and which read as off.
// All off is what an editor applies inside code.
struct MacEditorTextChecking {
    bool spelling = false;
    bool grammar = false;
    bool spellingCorrection = false;
    bool quoteSubstitution = false;
    bool textReplacement = false;
    bool operator==(const MacEditorTextChecking&) const = default;
};

// The stored switches (application defaults): on when absent or when the value does not
// read as a Boolean (a string); off only for false or a number 0.
inline constexpr char editorSpellCheckingKey[] = "MacEditorSpellChecking";
inline constexpr char editorGrammarCheckingKey[] = "MacEditorGrammarChecking";

MacEditorTextChecking loadEditorTextChecking(const UserDefaults& defaults);
// Sets each of the view's five settings that differs from `checking`; equal ones are left
// untouched.
void applyEditorTextChecking(const MacEditorTextChecking& checking, MacSpellingMarks& view);

// Stores a switch the person turned and tells every editor ("TevMacProseTextCheckingDidChange").
void rememberSpellCheckingToggle(bool enabled);
void rememberGrammarCheckingToggle(bool enabled);

// The view's own toggles: flip the view's setting, then store and broadcast it.
void toggleContinuousSpellChecking(MacSpellingMarks& view);
void toggleGrammarChecking(MacSpellingMarks& view);

// An editor following the switches: each time its view is shown in a window it applies
// them and (again) observes the broadcast, applying them afresh on each. `all` applies the
// five settings (a journal answer); otherwise spelling and grammar only (a note, which
// applies none while `suspended` says its prose features are off, in code).
class MacEditorTextCheckingFollower : public QObject {
    Q_OBJECT
public:
    enum class Scope { all, spellingAndGrammar };
    MacEditorTextCheckingFollower(MacSpellingMarks& view, Scope scope, std::function<bool()> suspended = {});
    ~MacEditorTextCheckingFollower() override;
    // Loads the switches and applies them now (unless suspended).
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void observe();
    MacSpellingMarks& m_view;
    Scope m_scope;
    std::function<bool()> m_suspended;
    quint64 m_token = 0;
};

} // namespace tev
