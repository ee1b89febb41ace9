#pragma once

#include "Platform/Foundation/Date.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tev {

// Gives the event occurrences found by the timeline search the keys a day list gives them.
namespace TimelineSearchIdentity {

struct Occurrence {
    QString identifier;
    Date start;
    bool isDetached = false;
};

QString key(const Occurrence& occurrence, std::int64_t ordinal);
// One key per occurrence, in order; the same occurrence listed again is numbered "#1", "#2", ….
QStringList keys(const std::vector<Occurrence>& occurrences);

} // namespace TimelineSearchIdentity
} // namespace tev
