#pragma once

#include "TevMac/Kit/MacAnnounce.h"

#include <QStringList>

namespace tev::test {

// Records the announcements made while it lives.
class AnnouncementSpy {
public:
    AnnouncementSpy()
    {
        m_previous = setMacAnnouncementObserver([this](QObject*, const QString& text) { heard << text; });
    }
    ~AnnouncementSpy() { setMacAnnouncementObserver(std::move(m_previous)); }
    AnnouncementSpy(const AnnouncementSpy&) = delete;
    AnnouncementSpy& operator=(const AnnouncementSpy&) = delete;

    QStringList heard;

private:
    MacAnnouncementObserver m_previous;
};

} // namespace tev::test
