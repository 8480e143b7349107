#pragma once
// A small settings file in the Windows INI form: "[Section]" lines and "Key=Value" lines,
// CR LF line ends, ANSI bytes. Every read looks at the file as it is now and every
// write rewrites it at once; sections, keys, comments and blank lines stay in file order.
// The file is always written with mode 0600 (it may hold database passwords).
// Section and key names compare case-insensitively, as the Windows profile functions do.

#include "core/Exception.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

PORTAVO_EXCEPTION(EIniFileException, Exception);

class TIniFile
{
public:
    explicit TIniFile(const QString& FileName);
    virtual ~TIniFile() = default;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    // Raises EIniFileException when the file cannot be written.
    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    // Decimal, or hex with a "0x" or "$" prefix; Default when missing or not a number.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    // Any non-zero whole number is True; Default when missing or not a number.
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    // "1" or "0".
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    // Hex digit pairs of the value into Value at its position (the position is kept);
    // returns the count of bytes. Decoding stops at the first pair that is not hex.
    int ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) const;
    // The bytes from Value's position to its end, two upper-case hex digits each.
    void WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& Section) const;
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

private:
    struct TLine
    {
        bool IsEntry = false;
        QString Key;
        QString Value;
        QString Raw; // the text of a line that is not an entry
    };
    struct TSection
    {
        QString Name; // empty for the lines before the first section
        bool Header = false;
        std::vector<TLine> Lines;
    };
    using TContent = std::vector<TSection>;

    TContent Load() const;
    void Save(const TContent& Content) const;
    static TSection* FindSection(TContent& Content, const QString& Section);
    static const TLine* FindEntry(const TContent& Content, const QString& Section, const QString& Ident);

    QString FFileName;
};
