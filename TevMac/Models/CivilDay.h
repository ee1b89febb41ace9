#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"

#include <QDate>
#include <optional>

namespace tev {

// A day as the date pickers, stills and bursts key it: the QDate `date` falls on in `calendar`.
QDate civilDay(Date date, const Calendar& calendar = Calendar::current());

// The first moment of the civil day `day` in `calendar`; none for an invalid QDate or a day the
// calendar cannot form.
std::optional<Date> dateOfCivilDay(QDate day, const Calendar& calendar = Calendar::current());

} // namespace tev
