/*
 * Reads and edits an INI file through a list of sections, each holding its lines either as a key
 * and value or as raw text. Nothing is cached: the readers call Load and search the result, while
 * the editors call Load, change that copy and pass it whole to Save. The integer, boolean and
 * binary methods convert their values and go through ReadString or WriteString.
 */
#include "core/TIniFile.h"

#include "core/Ansi.h"
#include "core/tarnBytes.h"

#include <QFile>
#include <QSaveFile>

#include <cctype>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TIniFile::TIniFile(const QString& FileName) : FFileName(FileName) {}

TIniFile::TContent TIniFile::Load() const
{
    // This headerless element means content.back() is valid before any header has been read.
    TContent content(1); // the lines before the first section
    QFile f(FFileName);
    // A missing file reads as one without sections, so reads give their defaults and the first
    // write creates it.
    if (!f.open(QIODevice::ReadOnly))
        return content;
    const QString text = Ansi::Decode(f.readAll());
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty last piece; if it were kept, every save would add a blank
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            TSection s;
            s.Name = t.mid(1, t.indexOf(u']') - 1).trimmed();
            s.Header = true;
            content.push_back(std::move(s));
            continue;
        }
        TLine l;
        const qsizetype eq = line.indexOf(u'=');
        // Only the first equals sign splits, so "A=b=c" gives key A and value "b=c". A line
        // starting with "=" or ";" stays raw.
        if (eq > 0 && !t.startsWith(u';')) {
            l.IsEntry = true;
            l.Key = line.left(eq).trimmed();
            // Blanks around the equals sign are dropped, so "A = 1" is saved as "A=1".
            l.Value = line.mid(eq + 1).trimmed();
        } else {
            l.Raw = line;
        }
        content.back().Lines.push_back(std::move(l));
    }
    return content;
}

void TIniFile::Save(const TContent& Content) const
{
    QString text;
    for (const TSection& s : Content) {
        if (s.Header)
            text += u'[' + s.Name + QStringLiteral("]\r\n");
        for (const TLine& l : s.Lines)
            text += (l.IsEntry ? l.Key + u'=' + l.Value : l.Raw) + QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure at
    // an earlier step leaves the old file as it was. Permissions are set before the first byte
    // goes in.
    QSaveFile f(FFileName);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QByteArray bytes = Ansi::EncodeQ(text);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(owner) || f.write(bytes) != bytes.size() || !f.commit())
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FFileName));
}

// The first section of that name wins. The pointer points into Content and is good only until that
// list changes.
TIniFile::TSection* TIniFile::FindSection(TContent& Content, const QString& Section)
{
    for (TSection& s : Content)
        if (s.Header && sameName(s.Name, Section))
            return &s;
    return nullptr;
}

const TIniFile::TLine* TIniFile::FindEntry(const TContent& Content, const QString& Section, const QString& Ident)
{
    // The cast only lets the non-const search be reused; nothing is changed through it.
    TSection* s = FindSection(const_cast<TContent&>(Content), Section);
    if (!s)
        return nullptr;
    for (const TLine& l : s->Lines)
        if (l.IsEntry && sameName(l.Key, Ident))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    const TContent c = Load();
    const TLine* l = FindEntry(c, Section, Ident);
    if (!l)
        return Default;
    // Matching quotes around a value are not part of it (they stay in the file).
    const QString& v = l->Value;
    // The size test keeps a lone quote, which is both front and back, as the value.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    TContent c = Load();
    TSection* s = FindSection(c, Section);
    if (!s) {
        TSection n;
        n.Name = Section;
        n.Header = true;
        c.push_back(std::move(n));
        s = &c.back();
    }
    auto lastEntry = s->Lines.end();
    for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
        if (!it->IsEntry)
            continue;
        // Only the value is replaced: the key keeps its spelling in the file, and a later
        // duplicate is left alone.
        if (sameName(it->Key, Ident)) {
            it->Value = Value;
            Save(c);
            return;
        }
        lastEntry = it;
    }
    // A new key goes after the section's last key, before trailing blank or comment lines.
    TLine l;
    l.IsEntry = true;
    l.Key = Ident;
    l.Value = Value;
    // Here end() means the section has no keys yet, so the new one goes directly below the header.
    s->Lines.insert(lastEntry == s->Lines.end() ? s->Lines.begin() : lastEntry + 1, std::move(l));
    Save(c);
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    // A missing key gives empty text, which fails the conversion and so yields Default. "$1F"
    // gives 31; a number beyond the int range also yields Default.
    QString v = ReadString(Section, Ident, QString());
    bool ok = false;
    int r = 0;
    if (v.startsWith(u'$'))
        r = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        r = v.mid(2).toInt(&ok, 16);
    else
        r = v.toInt(&ok, 10);
    return ok ? r : Default;
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    // Default travels as 1 or 0, so text such as "yes" returns it unchanged.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TIniFile::ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) const
{
    const QString text = ReadString(Section, Name, QString());
    qsizetype n = 0;
    while (n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n].toLatin1())))
        ++n;
    // An odd last digit is dropped: "414" has n = 3, so only "41" is decoded.
    const TBytes bytes = tarnBytes::HexToBytes(text.left(n - n % 2));
    if (bytes.empty())
        return 0;
    const qint64 saved = Value.pos();
    Value.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    Value.seek(saved);
    return int(bytes.size());
}

void TIniFile::WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    // Reading starts at the current position, so a caller that has just filled the stream must
    // rewind it first.
    const QByteArray bytes = Value.read(Value.size() - Value.pos());
    WriteString(Section, Name, QString::fromLatin1(bytes.toHex().toUpper()));
}

bool TIniFile::SectionExists(const QString& Section) const
{
    TContent c = Load();
    return FindSection(c, Section) != nullptr;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
    // The loaded list lives until the end of this statement, long enough for the null test.
    return FindEntry(Load(), Section, Ident) != nullptr;
}

QStringList TIniFile::ReadSections() const
{
    QStringList r;
    for (const TSection& s : Load())
        if (s.Header)
            r << s.Name;
    return r;
}

QStringList TIniFile::ReadSection(const QString& Section) const
{
    TContent c = Load();
    QStringList r;
    if (TSection* s = FindSection(c, Section))
        for (const TLine& l : s->Lines)
            if (l.IsEntry)
                r << l.Key;
    return r;
}

void TIniFile::EraseSection(const QString& Section)
{
    TContent c = Load();
    auto it = std::find_if(c.begin(), c.end(), [&](const TSection& s) { return s.Header && sameName(s.Name, Section); });
    if (it == c.end())
        return;
    // The comments and blank lines under the header go with it; an absent section returns earlier
    // without rewriting the file.
    c.erase(it);
    Save(c);
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    TContent c = Load();
    TSection* s = FindSection(c, Section);
    if (!s)
        return;
    auto it = std::find_if(s->Lines.begin(), s->Lines.end(),
                           [&](const TLine& l) { return l.IsEntry && sameName(l.Key, Ident); });
    if (it == s->Lines.end())
        return;
    s->Lines.erase(it);
    Save(c);
}
