// Key-to-repaint time of a text field on a real X display, from outside the program: each
// character is sent as an XTest key press and release, and the time runs until the field's
// region of the screen (read back from the X server) changes. Two modes:
//   bench_key_to_paint field                      a bare QLineEdit window to compare with
//   bench_key_to_paint measure X Y W H TEXT       types TEXT into whatever has focus, watching
//                                                 the screen rectangle X,Y,W,H
// Prints one line per key ("key <n> <ms>") and "median <ms> p90 <ms>". Used by
// bench/typing.sh; run without arguments it prints its usage and ends.

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int showBareField(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare field"));
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    window.resize(520, 80);
    window.show();
    field->setFocus();
    return app.exec();
}

std::vector<uint8_t> grabRegion(xcb_connection_t* c, xcb_window_t root, int x, int y, int w, int h)
{
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(x), int16_t(y), uint16_t(w), uint16_t(h), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
    if (!reply)
        return {};
    const uint8_t* data = xcb_get_image_data(reply);
    std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(reply));
    free(reply);
    return pixels;
}

// Whether the field was drawn anew: a few pixels changed strongly (a glyph, the caret moving),
// not a caret fading a step.
bool repainted(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now)
{
    if (before.size() != now.size())
        return true;
    int strong = 0;
    for (size_t i = 0; i + 3 < before.size(); i += 4) {
        int most = 0;
        for (size_t k = 0; k < 3; ++k)
            most = std::max(most, std::abs(int(before[i + k]) - int(now[i + k])));
        if (most > 40 && ++strong >= 3)
            return true;
    }
    return false;
}

// The keycode (and whether Shift is needed) of a printable ASCII character.
std::optional<std::pair<xcb_keycode_t, bool>> keyFor(xcb_key_symbols_t* symbols, char ch)
{
    const xcb_keysym_t sym = ch == ' ' ? 0x20 : xcb_keysym_t(uint8_t(ch));
    for (int column : {0, 1}) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
        if (!codes)
            return std::nullopt;
        for (xcb_keycode_t* code = codes; *code; ++code)
            if (xcb_key_symbols_get_keysym(symbols, *code, column) == sym) {
                const xcb_keycode_t found = *code;
                free(codes);
                return std::make_pair(found, column == 1);
            }
        free(codes);
    }
    return std::nullopt;
}

void fake(xcb_connection_t* c, xcb_window_t root, uint8_t type, xcb_keycode_t code)
{
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
}

int measure(int x, int y, int w, int h, const std::string& text)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t* shiftCodes = xcb_key_symbols_get_keycode(symbols, 0xffe1); // Shift_L
    const xcb_keycode_t shiftCode = shiftCodes ? shiftCodes[0] : 0;
    free(shiftCodes);

    std::vector<double> times;
    int index = 0;
    for (char ch : text) {
        const auto key = keyFor(symbols, ch);
        if (!key) {
            std::fprintf(stderr, "no key for '%c'\n", ch);
            continue;
        }
        // The reference picture is taken once the previous key's painting has reached the
        // screen: the region must stay the same for 100 ms (at most 3 s).
        std::vector<uint8_t> before = grabRegion(c, root, x, y, w, h);
        const auto settleBy = Clock::now() + std::chrono::seconds(3);
        for (int still = 0; still < 5 && Clock::now() < settleBy;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::vector<uint8_t> now = grabRegion(c, root, x, y, w, h);
            still = now == before ? still + 1 : 0;
            before = std::move(now);
        }
        if (key->second && shiftCode)
            fake(c, root, XCB_KEY_PRESS, shiftCode);
        fake(c, root, XCB_KEY_PRESS, key->first);
        fake(c, root, XCB_KEY_RELEASE, key->first);
        if (key->second && shiftCode)
            fake(c, root, XCB_KEY_RELEASE, shiftCode);
        xcb_flush(c);
        const auto sent = Clock::now();
        std::optional<double> took;
        while (Clock::now() - sent < std::chrono::seconds(3)) {
            if (repainted(before, grabRegion(c, root, x, y, w, h))) {
                took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                break;
            }
        }
        ++index;
        if (!took) {
            std::printf("key %d none\n", index);
            continue;
        }
        std::printf("key %d %.2f\n", index, *took);
        times.push_back(*took);
    }
    xcb_key_symbols_free(symbols);
    xcb_disconnect(c);
    if (times.empty()) {
        std::printf("median none p90 none\n");
        return 1;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double q) { return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size() - 1) + 0.5))]; };
    std::printf("median %.2f p90 %.2f\n", at(0.5), at(0.9));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "field") == 0)
        return showBareField(argc, argv);
    if (argc == 7 && std::strcmp(argv[1], "measure") == 0)
        return measure(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
    std::printf("usage: %s field | measure X Y W H TEXT\n", argv[0]);
    return 0;
}
