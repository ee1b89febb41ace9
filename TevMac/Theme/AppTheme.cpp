#include "TevMac/Theme/AppTheme.h"

#include "TevMac/Theme/PaperSpec.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace tev {

namespace {

const QString kPaperPrefix = QStringLiteral("paper");
const QString kGradientPrefix = QStringLiteral("gradient");

} // namespace

AppTheme AppTheme::fromIdentifier(const QString& identifier)
{
    if (identifier == QLatin1String("default-light"))
        return light();
    if (identifier == QLatin1String("default-dark"))
        return dark();

    // Leading colons are skipped; the first colon after them separates the prefix from the
    // id, which keeps any further colons (and so names no library entry).
    qsizetype start = 0;
    while (start < identifier.size() && identifier[start] == QLatin1Char(':'))
        ++start;
    const qsizetype colon = identifier.indexOf(QLatin1Char(':'), start);
    if (colon < 0)
        return adaptive();
    const QString prefix = identifier.mid(start, colon - start);
    const QString id = identifier.mid(colon + 1);
    if (id.isEmpty())
        return adaptive();

    if (prefix == kPaperPrefix && PaperSpec::byId(id))
        return paper(id);
    if (prefix == kGradientPrefix && GradientSpec::byId(id))
        return gradient(id);
    return adaptive();
}

QString AppTheme::identifier() const
{
    switch (m_kind) {
    case Kind::paper: return kPaperPrefix + QLatin1Char(':') + m_id;
    case Kind::gradient: return kGradientPrefix + QLatin1Char(':') + m_id;
    case Kind::adaptive: return QStringLiteral("adaptive");
    case Kind::light: return QStringLiteral("default-light");
    case Kind::dark: return QStringLiteral("default-dark");
    }
    return QStringLiteral("adaptive");
}

std::optional<ColorScheme> AppTheme::colorScheme() const
{
    switch (m_kind) {
    case Kind::paper: {
        const PaperSpec* paper = PaperSpec::byId(m_id);
        return paper ? colorSchemeFor(paper->mode) : ColorScheme::light;
    }
    case Kind::gradient: {
        const GradientSpec* gradient = GradientSpec::byId(m_id);
        return gradient ? colorSchemeFor(gradient->mode) : ColorScheme::light;
    }
    case Kind::light: return ColorScheme::light;
    case Kind::dark: return ColorScheme::dark;
    case Kind::adaptive: return std::nullopt;
    }
    return std::nullopt;
}

QString AppTheme::displayName() const
{
    switch (m_kind) {
    case Kind::paper:
        if (const PaperSpec* paper = PaperSpec::byId(m_id))
            return paper->name;
        //: Fallback name for an unknown paper surface
        return QCoreApplication::translate("Theme", "Paper");
    case Kind::gradient:
        if (const GradientSpec* gradient = GradientSpec::byId(m_id))
            return gradient->name;
        //: Fallback name for an unknown gradient surface
        return QCoreApplication::translate("Theme", "Gradient");
    case Kind::adaptive:
        //: Paper picker section title: the adaptive default paper
        return QCoreApplication::translate("Theme", "Default");
    case Kind::dark:
        //: Appearance option: the Default pinned to its dark half
        return QCoreApplication::translate("Theme", "Dark");
    case Kind::light:
        //: Appearance option: the Default pinned to its light half
        return QCoreApplication::translate("Theme", "Light");
    }
    return {};
}

size_t qHash(const AppTheme& theme, size_t seed)
{
    return qHashMulti(seed, int(theme.kind()), theme.id());
}

} // namespace tev
