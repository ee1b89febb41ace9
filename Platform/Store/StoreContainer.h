#pragma once

#include "Platform/Store/EntityDescription.h"
#include "Platform/Store/StoreContext.h"
#include "Platform/Store/StoreError.h"
#include "Platform/Store/StoreReader.h"

#include <QString>
#include <memory>
#include <optional>

namespace tev {

// The store file, its model and the main-thread context over it. Build it, set the file
// path, then `loadStore()`; a failed load leaves the context without a store and may be
// repeated (after the files were moved aside, for instance).
class StoreContainer {
public:
    explicit StoreContainer(std::shared_ptr<const StoreModel> model);
    ~StoreContainer();

    const std::shared_ptr<const StoreModel>& model() const { return m_model; }

    // The store file; none until set.
    const std::optional<QString>& storePath() const { return m_storePath; }
    void setStorePath(std::optional<QString> path) { m_storePath = std::move(path); }

    // Opens the file at the store path (closing a store that was open) and hands it to the
    // view context. Fails without a path, or with the error that opening gave.
    StoreOutcome<void> loadStore();
    bool isLoaded() const { return m_viewContext->hasStore(); }
    // Closes the file (the view context's unsaved changes stay in memory).
    void closeStore();

    StoreContext& viewContext() { return *m_viewContext; }

    // A read-only connection for a worker thread; it sees saved data only.
    StoreOutcome<std::unique_ptr<StoreReader>> makeReader() const;

private:
    std::shared_ptr<const StoreModel> m_model;
    std::optional<QString> m_storePath;
    std::unique_ptr<StoreContext> m_viewContext;
};

} // namespace tev
