#pragma once

#include "TevMac/Kit/MacRowSelection.h"

#include <QString>

#include <optional>
#include <unordered_set>

namespace tev::testsupport {

// A selection of rows named by strings, spelled out: its rows, anchor and lead.
inline MacRowSelection<QString> rowSelection(std::unordered_set<QString> ids, std::optional<QString> anchor,
                                             std::optional<QString> lead)
{
    MacRowSelection<QString> s;
    s.ids = std::move(ids);
    s.anchor = std::move(anchor);
    s.lead = std::move(lead);
    return s;
}

} // namespace tev::testsupport
