#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

// Children side by side in rows, left to right, a new row when the next child would pass the
// width, like words in a paragraph. Rows and children align to the top left.
class MacFlowLayout final : public QLayout {
public:
    struct Row {
        std::vector<int> indices;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Row&) const = default;
    };

    explicit MacFlowLayout(double horizontalSpacing = 4, double verticalSpacing = 4, QWidget* parent = nullptr);
    ~MacFlowLayout() override;

    // Breaks children of the given sizes into rows at `maxWidth` (infinite: one row).
    static std::vector<Row> rows(const std::vector<QSizeF>& sizes, double maxWidth, double horizontalSpacing,
                                 double verticalSpacing);
    // The size wanted for a proposed width (none: ideal size).
    static QSizeF sizeThatFits(const std::vector<QSizeF>& sizes, std::optional<double> width, double horizontalSpacing,
                               double verticalSpacing);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> childSizes() const;

    double m_horizontal;
    double m_vertical;
    QList<QLayoutItem*> m_items;
};

} // namespace tev
