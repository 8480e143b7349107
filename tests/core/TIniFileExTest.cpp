/*
 * Checks ini reading and writing against real files in a temporary folder. Writes reach the file
 * at once, and reads see content that was replaced behind the object, so the tests can mix calls
 * and raw bytes on one path. They cover hex-coded values, the lines a write must leave alone,
 * defaults, file permissions and binary data.
 */
#include "core/TIniFileEx.h"
#include "core/TWexoMemoryStream.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <filesystem>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeRaw(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A fatal assertion needs a function returning void, and it leaves only this helper, not the
    // test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(TIniFileEx, HexFormBytesAndRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    TIniFileEx ini(path);
    ini.WriteHex("Settings", "prm3", "AB");
    ini.WriteHex("Settings", "prm4", "");
    ini.WriteHex("Settings", "prm5", "Şifre İğ");
    // The value is hex-coded twice: AB becomes the text 4142, whose characters are then written as
    // 34 31 34 32. Turkish letters take one byte each before coding, so the leading 4445 stands
    // for DE, the letter Ş.
    EXPECT_EQ(readAll(path), "[Settings]\r\nprm3=34313432\r\nprm4=\r\nprm5=44453639363637323635323044444630\r\n");
    EXPECT_EQ(ini.ReadHex("Settings", "prm3", "d"), "AB");
    // An empty value counts as missing and gives the default.
    EXPECT_EQ(ini.ReadHex("Settings", "prm4", "d"), "d");
    EXPECT_EQ(ini.ReadHex("Settings", "prm5", "d"), "Şifre İğ");
    EXPECT_EQ(ini.ReadHex("Settings", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadHex("Other", "prm3", "d"), "d");

    // Inner text that is not hex reads as byte 0 for that pair.
    writeRaw(path, "[S]\r\nk=34314732\r\n"); // "41G2"
    EXPECT_EQ(ini.ReadHex("S", "k", ""), QString("A") + QChar(0));
}

TEST(TIniFile, WritesKeepFileOrderBooleansAndForeignLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    writeRaw(path, "; station settings\n[SettingsPrg]\nLang=TR\n\n[Settings]\nprm2=1\n");
    TIniFileEx ini(path);
    ini.WriteBool("Settings", "prm15", false);
    ini.WriteBool("settings", "PRM2", false); // names compare case-insensitively
    ini.WriteString("SettingsPrg", "Theme", "2");
    ini.WriteInteger("New", "Count", -3);
    // Line ends become CRLF, while the comment and the blank line survive. Theme goes after the
    // last key of its section, ahead of the blank line, and the new section goes to the end. The
    // key prm2 keeps its spelling although the write used capitals.
    EXPECT_EQ(readAll(path), "; station settings\r\n[SettingsPrg]\r\nLang=TR\r\nTheme=2\r\n\r\n"
                             "[Settings]\r\nprm2=0\r\nprm15=0\r\n[New]\r\nCount=-3\r\n");

    EXPECT_FALSE(ini.ReadBool("Settings", "prm2", true));
    EXPECT_TRUE(ini.ReadBool("Settings", "missing", true));
    writeRaw(path, "[S]\r\na=7\r\nb=x\r\nc=0x1F\r\nd= 12 \r\ne=\"q\"\r\n");
    EXPECT_EQ(ini.ReadString("S", "e", ""), "q");
    ini.WriteString("S", "a", "8");
    // Quotes are stripped only when reading; rewriting another key leaves them in the file.
    EXPECT_TRUE(readAll(path).endsWith("e=\"q\"\r\n"));
    // The value is 8 by now: a number other than 0 and 1 also reads as true.
    EXPECT_TRUE(ini.ReadBool("S", "a", false));
    EXPECT_TRUE(ini.ReadBool("S", "b", true));   // not a number: the default
    EXPECT_FALSE(ini.ReadBool("S", "b", false));
    EXPECT_EQ(ini.ReadInteger("S", "c", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "d", 0), 12);

    EXPECT_EQ(ini.ReadSections(), QStringList{"S"});
    EXPECT_EQ(ini.ReadSection("s"), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(ini.SectionExists("S"));
    ini.DeleteKey("S", "b");
    ini.WriteString("T", "x", "1");
    ini.EraseSection("S");
    EXPECT_EQ(readAll(path), "[T]\r\nx=1\r\n");
}

TEST(TIniFile, FileIsOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Settings.ini");
    namespace fs = std::filesystem;
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // Asks the file system again at each call, so every check sees the state after the latest
    // write.
    auto perms = [&] { return fs::status(path.toStdString()).permissions(); };
    TIniFile ini(path);
    ini.WriteString("Settings", "prm6", "secret");
    EXPECT_EQ(perms(), ownerOnly);

    // A file that was readable by others is rewritten owner-only.
    fs::permissions(path.toStdString(), ownerOnly | fs::perms::group_read | fs::perms::others_read);
    ini.WriteString("Settings", "prm6", "other");
    EXPECT_EQ(perms(), ownerOnly);

    TIniFile bad(dir.filePath("no/such/folder/x.ini"));
    // A write that cannot reach its file throws, while a read from the same path falls back to the
    // default.
    EXPECT_THROW(bad.WriteString("a", "b", "c"), EIniFileException);
    EXPECT_EQ(bad.ReadString("a", "b", "def"), "def");
}

TEST(TIniFile, BinaryStreamsFromThePosition)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("b.ini"));
    TWexoMemoryStream out(TBytes{0x00, 0x1F, 0xAB, 0xFF});
    // Only the bytes from the current position on are written, so the leading 00 is left out.
    out.seek(1);
    ini.WriteBinaryStream("B", "v", out);
    EXPECT_EQ(ini.ReadString("B", "v", ""), "1FABFF");

    TWexoMemoryStream in(TBytes{9});
    in.seek(1);
    // The three bytes land after the 9, and the position returns to where the write began, ready
    // for reading them.
    EXPECT_EQ(ini.ReadBinaryStream("B", "v", in), 3);
    EXPECT_EQ(in.pos(), 1);
    EXPECT_EQ(in.Bytes(), (TBytes{9, 0x1F, 0xAB, 0xFF}));
    EXPECT_EQ(ini.ReadBinaryStream("B", "none", in), 0);

    // Decoding stops at the first pair that is not hex.
    ini.WriteString("B", "w", "1Fz0AB");
    TWexoMemoryStream part;
    // Only 1F is decoded. The pair z0 ends the work, so the valid AB behind it is not reached.
    EXPECT_EQ(ini.ReadBinaryStream("B", "w", part), 1);
    EXPECT_EQ(part.Bytes(), TBytes{0x1F});
}
