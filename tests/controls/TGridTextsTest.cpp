#include "controls/TGridTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

TEST(TGridTextsTest, EachTextIsHeldOnceUntilItsLastHolderLetsGo)
{
    TGridTexts t;
    EXPECT_EQ(t.Add(QString()), TGridTexts::Null);
    EXPECT_TRUE(t.Text(TGridTexts::Null).isNull());
    EXPECT_EQ(t.Add(QStringLiteral("")), TGridTexts::Empty);
    EXPECT_FALSE(t.Text(TGridTexts::Empty).isNull());
    EXPECT_TRUE(t.Text(TGridTexts::Empty).isEmpty());

    const TGridTexts::TId a = t.Add(QStringLiteral("Kapı 1"));
    EXPECT_EQ(t.Add(QStringLiteral("Kapı ") + QChar(u'1')), a);
    const TGridTexts::TId b = t.Add(QStringLiteral("Kapı 2"));
    EXPECT_NE(a, b);
    EXPECT_EQ(t.Count(), 2u);
    t.Release(a);
    EXPECT_EQ(t.Text(a), "Kapı 1");
    t.Release(a);
    EXPECT_EQ(t.Count(), 1u);
    // a number given again after its text went
    const TGridTexts::TId c = t.Add(QStringLiteral("Kapı 3"));
    EXPECT_EQ(t.Text(c), "Kapı 3");
    EXPECT_EQ(t.Text(b), "Kapı 2");
    EXPECT_EQ(t.Add(QStringLiteral("Kapı 1")) == c, false);
}

// Many texts come and go (a live list that grows at the top and loses its oldest rows):
// every text held reads back as written, through the growth of the index, its marks of
// texts that went, and the blocks made anew; a very long text has a block of its own.
TEST(TGridTextsTest, TextsComingAndGoingReadBackAsWritten)
{
    TGridTexts t;
    std::map<TGridTexts::TId, std::pair<QString, int>> held;
    std::mt19937 random(7);
    const auto text = [&](int N) {
        return N % 97 == 0 ? QString(300000 + N % 5, QChar(u'a' + N % 26))
                           : QStringLiteral("Geçiş %1 %2").arg(N).arg(QString(N % 40, u'x'));
    };
    for (int round = 0; round < 60000; ++round) {
        const int n = int(random() % 20000);
        if (random() % 3 != 0 || held.empty()) {
            const QString s = text(n);
            const TGridTexts::TId id = t.Add(s);
            auto& h = held[id];
            if (h.second) {
                ASSERT_EQ(h.first, s);
            }
            h = {s, h.second + 1};
        } else {
            auto it = held.begin();
            std::advance(it, random() % held.size());
            t.Release(it->first);
            if (--it->second.second == 0)
                held.erase(it);
        }
        if (round % 5000 == 0) {
            for (const auto& [id, h] : held)
                ASSERT_EQ(t.Text(id), h.first) << round;
        }
    }
    EXPECT_EQ(t.Count(), held.size());
    for (const auto& [id, h] : held) {
        ASSERT_EQ(t.Text(id), h.first);
        for (int i = 0; i < h.second; ++i)
            t.Release(id);
    }
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.Text(t.Add(QStringLiteral("yeni"))), "yeni");
}
