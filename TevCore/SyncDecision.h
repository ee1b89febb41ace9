#pragma once

namespace tev {

// Whether a pulled row is applied or skipped; the rule itself lives where the pull applies rows.
enum class SyncDecision { skip, apply };

namespace SyncConflictResolver {
} // namespace SyncConflictResolver

} // namespace tev
