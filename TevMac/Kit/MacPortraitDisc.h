#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <optional>

namespace tev {

class MacProfilePhotoImage;
class MacProfilePhotoImages;

// The round picture of the person: the stored photo, else the first letter of the first name
// on a tile-coloured disc, else a heart. Hidden from assistive technology.
class MacPortraitDisc : public QWidget {
    Q_OBJECT
public:
    MacPortraitDisc(double size, MacProfilePhotoImages* images, QWidget* parent = nullptr);

    // The profile as it stands now; the disc redraws with it.
    void setProfile(const std::optional<QByteArray>& photo, const std::optional<QString>& firstName);

    // The first character of the trimmed name, upper-cased (which may give more than one
    // letter); none for an absent or blank name.
    static std::optional<QString> portraitInitial(const std::optional<QString>& firstName);

    MacProfilePhotoImage* photo() const { return m_photo; }
    std::optional<QString> initial() const { return portraitInitial(m_firstName); }
    double initialPointSize() const { return m_size * 0.5; }
    double heartPointSize() const { return m_size * 11 / 24; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
    MacProfilePhotoImages* m_images;
    std::optional<QString> m_firstName;
    MacProfilePhotoImage* m_photo = nullptr;
};

} // namespace tev
