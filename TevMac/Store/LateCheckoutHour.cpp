#include "TevMac/Store/LateCheckoutHour.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <atomic>

namespace tev {

namespace {
const QString kKey = QStringLiteral("TevLateCheckoutHour");
// -1 until first read; read and replaced from any thread.
std::atomic<int> g_cachedHour{-1};

UserDefaults* groupDefaults()
{
    if (isRunningUnitTests())
        return testGroupDefaults();
    static std::shared_ptr<UserDefaults> group = UserDefaults::appGroup();
    return group.get();
}
} // namespace

int lateCheckoutHour()
{
    UserDefaults* defaults = groupDefaults();
    if (!defaults)
        return 5;
    const QVariant value = defaults->object(kKey);
    bool ok = false;
    const qlonglong hour = value.toLongLong(&ok);
    const bool isInteger = ok && (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                                  || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong);
    if (isInteger && (hour == 0 || hour == 2 || hour == 4))
        return int(hour);
    return 5;
}

int cachedLateCheckoutHour()
{
    int hour = g_cachedHour.load();
    if (hour < 0) {
        hour = lateCheckoutHour();
        g_cachedHour.store(hour);
    }
    return hour;
}

void setLateCheckoutHour(int hour)
{
    if (hour != 0 && hour != 2 && hour != 4 && hour != 5)
        return;
    if (UserDefaults* defaults = groupDefaults())
        defaults->set(kKey, QVariant(qlonglong(hour)));
    g_cachedHour.store(hour);
    NotificationCenter::defaultCenter().post(QStringLiteral("TevOpenDayBoundaryChanged"));
}

} // namespace tev
