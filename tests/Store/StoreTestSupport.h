#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tev::storetest {

// The app's services over a store file and a settings file of their own, in a fresh folder:
// the same root the app builds, with every hook installed.
struct StoreFixture {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<AppServices> services;
    CoreDataManager* manager = nullptr; // the services' store manager

    explicit StoreFixture(std::optional<StoreFileOperations> files = std::nullopt) { open(std::move(files)); }

    // Builds the services again over the same folder (closing the open ones first).
    void open(std::optional<StoreFileOperations> files = std::nullopt)
    {
        close();
        AppServices::Options options;
        options.store.storeFolder = storeFolder();
        options.store.defaults = defaults.get();
        options.store.fileOperations = std::move(files);
        services = std::make_unique<AppServices>(std::move(options));
        manager = &services->store();
    }
    void close()
    {
        manager = nullptr;
        services.reset();
    }

    QString storeFolder() const { return dir.filePath(QStringLiteral("store")); }
    QString storePath() const { return storeFolder() + QStringLiteral("/Tev.sqlite"); }
    QString quarantineRoot() const { return storeFolder() + QStringLiteral("/StoreQuarantine"); }
    StoreContext& context() { return manager->viewContext(); }

    void writeFile(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
};

// A new to-do row (unsaved), dirty unless told otherwise.
inline Row<CDTodo> insertTodo(StoreContext& context, const QString& title, bool needsSync = true)
{
    auto todo = context.insert<CDTodo>();
    todo->setId(Uuid::create());
    todo->setTitle(title);
    todo->setNeedsSync(needsSync);
    todo->setLastModified(Clock::current().now()); // a test that pins the clock stamps with it
    return todo;
}

} // namespace tev::storetest

// Store tests name the fixture through gtest's namespace.
namespace testing {
using StoreFixture = tev::storetest::StoreFixture;
} // namespace testing
