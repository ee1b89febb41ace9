#pragma once

#include "Platform/Store/EntityDescription.h"
#include "Platform/Store/Predicate.h"
#include "Platform/Store/StoreError.h"
#include "Platform/Store/StoreValue.h"

#include <memory>
#include <vector>

namespace tev {

class StoreConnection;

// A read-only view of a store file for one worker thread: dictionary fetches and counts of
// saved data (never the main context's unsaved changes). Create it on the thread that uses
// it, or hand it over before first use; never share one between threads at once.
class StoreReader {
public:
    static StoreOutcome<std::unique_ptr<StoreReader>> open(const QString& path, std::shared_ptr<const StoreModel> model);
    ~StoreReader();

    StoreOutcome<std::vector<FetchedValues>> fetchValues(const FetchRequest& request);
    StoreOutcome<qint64> count(const FetchRequest& request);

private:
    explicit StoreReader(std::unique_ptr<StoreConnection> connection);
    std::unique_ptr<StoreConnection> m_connection;
};

} // namespace tev
