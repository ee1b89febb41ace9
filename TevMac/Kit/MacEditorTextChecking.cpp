#include "TevMac/Kit/MacEditorTextChecking.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Kit/MacSpellingMarks.h"

#include <QEvent>
#include <QTextEdit>

namespace tev {

namespace {

bool storedSwitch(const UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.object(key);
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: return value.toDouble() != 0;
    default: return true;
    }
}

void rememberSwitch(const char* key, bool enabled)
{
    appDefaults().set(QString::fromLatin1(key), enabled);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationNames::TevMacProseTextCheckingDidChange));
}

} // namespace

MacEditorTextChecking loadEditorTextChecking(const UserDefaults& defaults)
{
    MacEditorTextChecking checking;
    checking.spelling = storedSwitch(defaults, QString::fromLatin1(editorSpellCheckingKey));
    checking.grammar = storedSwitch(defaults, QString::fromLatin1(editorGrammarCheckingKey));
    // Automatic correction, smart quotes and text replacement are not offered by this
    // desktop's spell checking: they read as off.
    return checking;
}

void applyEditorTextChecking(const MacEditorTextChecking& checking, MacSpellingMarks& view)
{
    view.setSpellingEnabled(checking.spelling);
    view.setGrammarEnabled(checking.grammar);
    view.setSpellingCorrectionEnabled(checking.spellingCorrection);
    view.setQuoteSubstitutionEnabled(checking.quoteSubstitution);
    view.setTextReplacementEnabled(checking.textReplacement);
}

void rememberSpellCheckingToggle(bool enabled) { rememberSwitch(editorSpellCheckingKey, enabled); }
void rememberGrammarCheckingToggle(bool enabled) { rememberSwitch(editorGrammarCheckingKey, enabled); }

void toggleContinuousSpellChecking(MacSpellingMarks& view)
{
    view.setSpellingEnabled(!view.checking().spelling);
    rememberSpellCheckingToggle(view.checking().spelling);
}

void toggleGrammarChecking(MacSpellingMarks& view)
{
    view.setGrammarEnabled(!view.checking().grammar);
    rememberGrammarCheckingToggle(view.checking().grammar);
}

MacEditorTextCheckingFollower::MacEditorTextCheckingFollower(MacSpellingMarks& view, Scope scope,
                                                             std::function<bool()> suspended)
    : QObject(&view), m_view(view), m_scope(scope), m_suspended(std::move(suspended))
{
    if (QTextEdit* widget = view.view()) {
        widget->installEventFilter(this);
        if (widget->isVisible())
            observe();
    }
}

MacEditorTextCheckingFollower::~MacEditorTextCheckingFollower()
{
    if (m_token)
        NotificationCenter::defaultCenter().removeObserver(m_token);
}

void MacEditorTextCheckingFollower::apply()
{
    if (m_suspended && m_suspended())
        return;
    const MacEditorTextChecking checking = loadEditorTextChecking(appDefaults());
    if (m_scope == Scope::all) {
        applyEditorTextChecking(checking, m_view);
    } else {
        m_view.setSpellingEnabled(checking.spelling);
        m_view.setGrammarEnabled(checking.grammar);
    }
}

void MacEditorTextCheckingFollower::observe()
{
    auto& center = NotificationCenter::defaultCenter();
    if (m_token)
        center.removeObserver(m_token);
    m_token = center.addObserver(QString::fromLatin1(NotificationNames::TevMacProseTextCheckingDidChange), this,
                                 [this](const Notification&) { apply(); });
    apply();
}

bool MacEditorTextCheckingFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.view() && event->type() == QEvent::Show)
        observe();
    return false;
}

} // namespace tev
