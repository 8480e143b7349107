#include "core/Ansi.h"
#include "core/Exception.h"

#include <gtest/gtest.h>

TEST(Ansi, TurkishLettersTakeTheirCodePagePlaces)
{
    const QString text = QString::fromUtf8("ĞÜŞİÖÇğüşıöç€");
    const TBytes expected = {0xD0, 0xDC, 0xDE, 0xDD, 0xD6, 0xC7, 0xF0, 0xFC, 0xFE, 0xFD, 0xF6, 0xE7, 0x80};
    EXPECT_EQ(Ansi::Encode(text), expected);
    EXPECT_EQ(Ansi::Decode(expected), text);
}

TEST(Ansi, EveryByteSurvivesARoundTrip)
{
    TBytes all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = uint8_t(i);
    EXPECT_EQ(Ansi::Encode(Ansi::Decode(all)), all);
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Icelandic letters were replaced by Turkish ones; CJK and emoji never existed.
    EXPECT_EQ(Ansi::Encode(QString::fromUtf8("Ðý漢😀a")), (TBytes{'?', '?', '?', '?', 'a'}));
    EXPECT_FALSE(Ansi::Representable(u'Ð'));
    EXPECT_TRUE(Ansi::Representable(u'İ'));
}

// Plain runs are copied eight characters at a time: letters and surrogate pairs at every
// place around those runs, including a pair split across two of them.
TEST(Ansi, EncodeToGivesEveryCharacterItsByteWhereverItStands)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (const QString& odd : {QStringLiteral("ş"), QStringLiteral("€"), QStringLiteral("漢"), pair}) {
        for (int at = 0; at <= 20; ++at) {
            const QString text = QString(at, u'a') + odd + QString(21 - at, u'b');
            const QByteArray expected = QByteArray(at, 'a') + char(Ansi::FromChar(odd[0].unicode())) +
                                        QByteArray(21 - at, 'b');
            QByteArray out(text.size(), '\0');
            out.truncate(Ansi::EncodeTo(out.data(), text) - out.constData());
            EXPECT_EQ(out, expected) << at << " " << odd.toStdString();
        }
    }
}

TEST(Exception, CarriesTheOriginalMessage)
{
    try {
        throw EListError(QString("List index out of bounds (%1)").arg(5));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
}
