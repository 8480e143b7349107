/*
 * Checks turning bytes into text by their byte order mark, and writing, reading, copying and
 * clearing text on a stream whose position carries over from one step to the next.
 */
#include "core/tarnBaseStream.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <gtest/gtest.h>

TEST(tarnBaseStream, ConvertToUnicodeByByteOrderMark)
{
    struct Case { TBytes bytes; int count; QString text; };
    const QChar bom(0xFEFF);
    // The mark stays in the text as U+FEFF: FF FE 5E 01 is U+FEFF and then U+015E, Ş. A count of 0
    // takes all bytes, 2 the first two.
    const Case cases[] = {
        {{0xDE, 0x41}, 0, QStringLiteral("ŞA")},                              // no mark: ANSI
        {{0xEF, 0xBB, 0xBF, 0xC5, 0x9E}, 0, QString(bom) + QStringLiteral("Ş")},
        {{0xFF, 0xFE, 0x5E, 0x01}, 0, QString(bom) + QStringLiteral("Ş")},
        {{0xFE, 0xFF, 0x01, 0x5E}, 0, QString(bom) + QStringLiteral("Ş")},
        {{0x41, 0x42, 0x43}, 2, QStringLiteral("AB")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnBaseStream::ConvertToUnicode(c.bytes, c.count), c.text);
}

TEST(tarnBaseStream, WriteReadCopyClear)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    EXPECT_EQ(tarnBaseStream::WriteString(buf, QStringLiteral("Çığ")), 3);
    EXPECT_EQ(buf.data(), QByteArray("\xC7\xFD\xF0"));

    buf.seek(1);
    QString s;
    // Bytes past the end of the stream stay 0 in the buffer read.
    EXPECT_EQ(tarnBaseStream::ReadString(buf, s, 4), 4);
    EXPECT_EQ(s, QStringLiteral("ığ") + QChar(0) + QChar(0));

    buf.seek(2);
    // Copy counts from 0, takes the rest for a count of 0, and leaves the position at 2.
    EXPECT_EQ(tarnBaseStream::Copy(buf, 1, 0), QStringLiteral("ığ"));
    EXPECT_EQ(tarnBaseStream::Copy(buf, 0, 1), QStringLiteral("Ç"));
    EXPECT_EQ(tarnBaseStream::Copy(buf, 3, 1), QString());
    EXPECT_EQ(tarnBaseStream::Copy(buf, -1, 1), QString());
    EXPECT_EQ(buf.pos(), 2);

    tarnBaseStream::Clear(buf);
    EXPECT_EQ(buf.size(), 0);
    EXPECT_EQ(buf.pos(), 0);

    // A file must be cut to nothing as well, not just a memory buffer.
    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    tarnBaseStream::WriteString(f, QStringLiteral("abc"));
    tarnBaseStream::Clear(f);
    EXPECT_EQ(f.size(), 0);
}
