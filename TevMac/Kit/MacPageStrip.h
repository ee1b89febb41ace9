#pragma once

#include <QDate>

#include <optional>
#include <vector>

namespace tev {

// The pages a carousel shows: the live page (`shown`, unit 0), up to three stills placed
// before or after it, the page it travels to and, after a landing, the still that covers
// the swap until the live page has drawn.
struct MacPageStrip {
    struct Still {
        QDate page;
        int unit = 0;
        int side = 1; // the side of the shown page it was drawn for; its drawing never changes
        bool operator==(const Still&) const = default;
    };
    struct Landing {
        enum class Kind { on, back };
        Kind kind = Kind::back;
        QDate page;
        static Landing on(QDate p) { return {Kind::on, p}; }
        static Landing back() { return {Kind::back, {}}; }
        bool operator==(const Landing& o) const { return kind == o.kind && (kind == Kind::back || page == o.page); }
    };

    QDate shown;
    std::vector<Still> stills;
    std::optional<QDate> target;
    std::optional<Still> cover;

    bool operator==(const MacPageStrip&) const = default;

    bool isSettled() const { return stills.empty() && !target && !cover; }
    std::optional<int> unitOf(QDate page) const;
    int loneUnit() const;

    void peek(int step, std::optional<QDate> page);
    bool returnHome();
    bool aim(QDate page);
    std::optional<Landing> land();
    void uncover(QDate page);
};

} // namespace tev
