#pragma once

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/CoreDataManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tev::storetest {

// A manager over a store file and a settings file of its own, in a fresh folder.
struct StoreFixture {
    QTemporaryDir dir;
    std::shared_ptr<UserDefaults> defaults = UserDefaults::atPath(dir.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<CoreDataManager> manager;

    explicit StoreFixture(std::optional<StoreFileOperations> files = std::nullopt) { open(std::move(files)); }

    void open(std::optional<StoreFileOperations> files = std::nullopt)
    {
        manager.reset();
        CoreDataManager::Options options;
        options.storeFolder = storeFolder();
        options.defaults = defaults.get();
        options.fileOperations = std::move(files);
        manager = std::make_unique<CoreDataManager>(options);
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

} // namespace tev::storetest

// Store tests name the fixture through gtest's namespace.
namespace testing {
using StoreFixture = tev::storetest::StoreFixture;
} // namespace testing
