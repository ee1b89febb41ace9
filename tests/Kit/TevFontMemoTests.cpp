// The font cache: one font per size, weight and design, shared by every thread that asks.

#include "TevMac/Kit/TevFontMemo.h"

#include <QThread>
#include <gtest/gtest.h>

namespace TevFontMemoTests {
using namespace tev;

TEST(TevFontMemo, SerifAndSystemAreCachedApartAndThreadsGetTheSameFonts)
{
    const QFont serif = TevFontMemo::serif(17, TevFontMemo::Weight::semibold);
    const QFont system = TevFontMemo::system(17, TevFontMemo::Weight::semibold);
    EXPECT_EQ(TevFontMemo::serif(17, TevFontMemo::Weight::semibold), serif);
    EXPECT_NE(serif, system);

    // Many threads missing and hitting the same keys at once.
    std::vector<std::vector<QFont>> seen(6);
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back(QThread::create([&seen, t] {
            for (int i = 0; i < 200; ++i)
                seen[t].push_back(TevFontMemo::system(40 + i % 20, TevFontMemo::Weight::bold));
        }));
    for (auto& thread : threads)
        thread->start();
    for (auto& thread : threads)
        thread->wait();
    for (const auto& fonts : seen)
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(fonts[size_t(i)], TevFontMemo::system(40 + i % 20, TevFontMemo::Weight::bold));
}

} // namespace TevFontMemoTests
