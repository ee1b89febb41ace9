#include "BackendClient/SyncEntityKind.h"

#include "Platform/Foundation/Json.h"

#include <array>
#include <utility>

namespace tev {

namespace {
struct KindText {
    SyncEntityKind::Case kind;
    const char16_t* text;
};
constexpr std::array<KindText, 6> syncKindTexts{{
    {SyncEntityKind::Case::todo, u"todo"},
    {SyncEntityKind::Case::habit, u"habit"},
    {SyncEntityKind::Case::goal, u"goal"},
    {SyncEntityKind::Case::note, u"note"},
    {SyncEntityKind::Case::journalEntry, u"journal_entry"},
    {SyncEntityKind::Case::noteFolder, u"note_folder"},
}};
} // namespace

SyncEntityKind SyncEntityKind::unknown(QString text)
{
    SyncEntityKind kind(Case::unknown);
    kind.m_unknownText = std::move(text);
    return kind;
}

SyncEntityKind SyncEntityKind::fromRawValue(const QString& text)
{
    for (const auto& entry : syncKindTexts)
        if (text == QStringView(entry.text))
            return SyncEntityKind(entry.kind);
    return unknown(text);
}

QString SyncEntityKind::rawValue() const
{
    for (const auto& entry : syncKindTexts)
        if (entry.kind == m_case)
            return QString::fromUtf16(entry.text);
    return m_unknownText;
}

qint64 SyncEntityKind::blobCeiling() const
{
    switch (m_case) {
    case Case::note:
    case Case::journalEntry:
    case Case::goal:
        return 10485760;
    case Case::todo:
    case Case::habit:
        return 1048576;
    case Case::noteFolder:
        return 8192;
    case Case::unknown:
        break;
    }
    return 0;
}

Result<SyncEntityKind> SyncEntityKind::fromJson(const QJsonValue& value)
{
    auto text = Json::as<QString>(value);
    if (!text)
        return text.error();
    return fromRawValue(text.value());
}

} // namespace tev
