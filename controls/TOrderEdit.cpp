/*
 * Runs a single-line edit that holds either a number, rebuilt as a whole after each accepted key,
 * or a date/time mask of fixed width, overwritten one character at a time. keyPressEvent sends a
 * key through DoKeyDown and DoKeyPress, which zero the key once they have consumed it. DoKeyPress
 * then hands it to KeyPressNumber or KeyPressDateTime. The mask side shares FPoz (1-based position
 * of the next character), FTime (the text being edited) and FMark (the refusal balloon), and
 * relies on Fields and EmptyMask describing the same layout. Entering the edit stores
 * FEnteredText, and leaving it completes the text or falls back to that copy.
 */
#include "controls/TOrderEdit.h"

#include "core/tarnMath.h"
#include "core/tarnStr.h"
#include "platform/TKeyAdapter.h"
#include "platform/TMessageSink.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <vector>

namespace {

// One field of a date or time mask (1-based start). A field without limits (Max < 0) is a year.
struct TOrderField {
    int Start;
    int Width;
    int Min;
    int Max;
};

// Max doubles as the field's kind: IsDateField, LastHour and Field_Rule recognise a field by 31,
// 12, 23, 59 or a negative value. Changing a limit here therefore changes how the field is
// classified, not just its range.
constexpr TOrderField Day(int s) { return {s, 2, 1, 31}; }
constexpr TOrderField Month(int s) { return {s, 2, 1, 12}; }
// With Max at -1 no value could pass InRange, so callers test Max >= 0 before they ask FieldOk
// about a field.
constexpr TOrderField Year(int s) { return {s, 4, 0, -1}; }
constexpr TOrderField Hour(int s) { return {s, 2, 0, 23}; }
constexpr TOrderField Minute(int s) { return {s, 2, 0, 59}; }

// F is taken by value, so the caller's table keeps its own starts.
std::vector<TOrderField> Shifted(std::vector<TOrderField> F, int By)
{
    for (TOrderField& f : F)
        f.Start += By;
    return F;
}

// Builds the field list of a period from that of one of its ends. SecondStart is the 1-based
// column where the second end begins: for hh:mm with 9, the hour at 1 repeats at 9 and the minute
// at 4 repeats at 12.
std::vector<TOrderField> Joined(const std::vector<TOrderField>& A, int SecondStart)
{
    std::vector<TOrderField> r = A;
    for (const TOrderField& f : Shifted(A, SecondStart - 1))
        r.push_back(f);
    return r;
}

// Returns a reference to a function-local static, so it stays valid after the call. Formats
// without fields get the empty list, which makes the loops over it do nothing.
const std::vector<TOrderField>& Fields(TEditFormat F)
{
    static const std::vector<TOrderField> none;
    static const std::vector<TOrderField> ddmmyy{Day(1), Month(4), Year(7)};
    static const std::vector<TOrderField> mmddyy{Month(1), Day(4), Year(7)};
    static const std::vector<TOrderField> yymmdd{Year(1), Month(6), Day(9)};
    static const std::vector<TOrderField> hms{Hour(1), Minute(4), Minute(7)};
    static const std::vector<TOrderField> hmsSl{Hour(1), Minute(4), Minute(7), {10, 2, 0, 99}};
    static const std::vector<TOrderField> hm{Hour(1), Minute(4)};
    static const std::vector<TOrderField> dtHms{Day(1), Month(4), Year(7), Hour(13), Minute(16), Minute(19)};
    static const std::vector<TOrderField> dtHm{Day(1), Month(4), Year(7), Hour(13), Minute(16)};
    static const std::vector<TOrderField> mdHms{Month(1), Day(4), Year(7), Hour(13), Minute(16), Minute(19)};
    static const std::vector<TOrderField> mdHm{Month(1), Day(4), Year(7), Hour(13), Minute(16)};
    static const std::vector<TOrderField> ymHms{Year(1), Month(6), Day(9), Hour(13), Minute(16), Minute(19)};
    static const std::vector<TOrderField> ymHm{Year(1), Month(6), Day(9), Hour(13), Minute(16)};
    // The second start is the width of one end plus the three characters of " ~ " plus one: 8 + 3
    // + 1 = 12 here, and 5, 20 and 17 give 9, 24 and 21 below.
    static const std::vector<TOrderField> hms2 = Joined(hms, 12);
    static const std::vector<TOrderField> hm2 = Joined(hm, 9);
    static const std::vector<TOrderField> dtHms2 = Joined(dtHms, 24);
    static const std::vector<TOrderField> dtHm2 = Joined(dtHm, 21);
    switch (F) {
    case efDateddmmyy: return ddmmyy;
    case efDatemmddyy: return mmddyy;
    case efDateyymmdd: return yymmdd;
    case efTimeHrMinSecSl: return hmsSl;
    case efTimeHrMinSec: return hms;
    case efTimeHrMinSec2: return hms2;
    case efTimeHrMin: return hm;
    case efTimeHrMin2: return hm2;
    case efDateTimeddmmyyHrMinSec: return dtHms;
    case efDateTimeddmmyyHrMinSec2: return dtHms2;
    case efDateTimeddmmyyHrMin: return dtHm;
    case efDateTimeddmmyyHrMin2: return dtHm2;
    case efDateTimemmddyyHrMinSec: return mdHms;
    case efDateTimemmddyyHrMin: return mdHm;
    case efDateTimeyymmddHrMinSec: return ymHms;
    case efDateTimeyymmddHrMin: return ymHm;
    default: return none;
    }
}

// Index is 0-based. Outside the text it yields a null QChar, which equals no digit, blank or
// separator, so callers can probe short texts.
QChar At(const QString& S, int Index) { return Index >= 0 && Index < S.size() ? S[Index] : QChar(); }

bool IsDateField(const TOrderField& F) { return F.Max == 12 || F.Max == 31 || F.Max < 0; }

// Accepts ASCII digits only, unlike QChar::isDigit, because FieldValue and DigitOutOfLimits
// subtract u'0' to get the value.
bool IsOrderDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// Pos is 1-based, and whatever lies outside the fields counts: dots, colons, the two blanks
// between date and time (11 and 12), and positions past the end. Loops that skip separators
// therefore need their own bound.
bool IsSeparator(TEditFormat F, int Pos)
{
    for (const TOrderField& f : Fields(F))
        if (Pos >= f.Start && Pos < f.Start + f.Width)
            return false;
    return true;
}

// Two characters as a decimal conversion that accepts a leading blank reads them; 0 otherwise.
int FieldValue(const QString& S, int Start)
{
    // Start is 1-based, so the field's first character is at index Start - 1. " 7" and "07" both
    // give 7, while "7 " gives 0, which a day refuses and an hour accepts.
    const QChar a = At(S, Start - 1), b = At(S, Start);
    if (!IsOrderDigit(b))
        return 0;
    if (a == u' ')
        return b.unicode() - u'0';
    if (!IsOrderDigit(a))
        return 0;
    return (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
}

QString RemoveBlanks(const QString& S) { return tarnStr::Bosluk_At(S); }

// Blanks are dropped wherever they stand, so "7 " and " 7" both become "07". A blank field becomes
// all zeros, which then fails the range check of a day or month because their Min is 1.
QString ZeroPadField(const QString& Field, int Width)
{
    QString s = Field;
    s.remove(u' ');
    return s.rightJustified(Width, u'0');
}

bool HasDigit(const QString& S)
{
    for (QChar c : S)
        if (IsOrderDigit(c))
            return true;
    return false;
}

bool CharAt(const QString& S, int Pos, QChar C) { return At(S, Pos - 1) == C; }

// Where the mask keeps its "." and ":" (blanks and "~" are not checked).
bool LayoutOk(const QString& S, const QString& Mask)
{
    // The lengths must match before the loop, which indexes S by the mask's positions.
    if (S.size() != Mask.size())
        return false;
    for (qsizetype i = 0; i < Mask.size(); ++i)
        if ((Mask[i] == u'.' || Mask[i] == u':') && S[i] != Mask[i])
            return false;
    return true;
}

// Rebuilds a time as two-digit pieces joined by colons and cut to Target characters. "9:5" with
// Target 8 splits into "9" and "5", becomes "09:05" and is extended to "09:05:00". A blank piece
// turns into "00", so "12:  :  " gives "12:00:00". Text that cannot be read as a time comes back
// as a blank mask when Part is set; otherwise it is handed back for the caller's layout check to
// refuse.
QString NormalizeTimeTo(QString S, int Target, bool Sl, bool Part)
{
    const QString blank = QStringLiteral("  :  :  ");
    if (S.isEmpty() || !S.contains(u':'))
        return Part ? blank : S;
    // A mask without digits must not be filled with zeros here, or leaving an untouched time would
    // produce midnight.
    if (!Sl && !Part && tarnMath::Rakamlari_Al(S).isEmpty())
        return S;
    if ((Sl || Part) && S.size() > Target)
        S = RemoveBlanks(S.left(Target));
    if (S.size() == Target && (!CharAt(S, 3, u':') || !CharAt(S, 6, u':') || (Target == 11 && !CharAt(S, 9, u':'))))
        return Part ? blank : S;
    // Thirteen characters is the hh:mm ~ hh:mm period, which the split at colons below would tear
    // apart at the tilde.
    if (!Sl && !Part && S.size() == 13) {
        if (!CharAt(S, 3, u':') || !CharAt(S, 11, u':'))
            return S;
        // An empty field stays empty instead of turning into "00". The result is then shorter than
        // the mask and LayoutOk refuses it: "09:30" with a blank second half comes out as "09:30 ~
        // :", 9 characters instead of 13.
        auto f = [&](int Start) {
            const QString field = tarnStr::Trim(S.mid(Start - 1, 2));
            return field.isEmpty() ? QString() : tarnStr::Saga_Yanastir(field, 2, u'0');
        };
        return f(1) + u':' + f(4) + QStringLiteral(" ~ ") + f(9) + u':' + f(12);
    }
    QString r;
    for (const QString& piece : S.split(u':')) {
        QString p = tarnStr::Trim(piece);
        p = p.size() > 2 ? p.left(2) : p.rightJustified(2, u'0');
        r += u':' + p;
    }
    // Each piece was added with a colon in front, so the first character is dropped.
    r = RemoveBlanks(r).mid(1);
    // Adds the missing trailing units, growing 5 to 8 to 11 characters; the final cut removes any
    // surplus.
    while (r.size() < Target)
        r += QStringLiteral(":00");
    return RemoveBlanks(r.left(Target));
}

bool InRange(int V, int Min, int Max) { return V >= Min && V <= Max; }

// The last hour of a mask (the end of a period); -1 when it has none.
int LastHour(const std::vector<TOrderField>& Fields)
{
    // Searching from the back finds the second hour of a period (index 2 for hh:mm ~ hh:mm), so
    // the starting hour of a period does not qualify for 24:00.
    for (int k = int(Fields.size()) - 1; k >= 0; --k)
        if (Fields[size_t(k)].Max == 23)
            return k;
    return -1;
}

// Field K of S within its range. With Day_End the last hour may also read 24 (24:00,
// the end of the day), and the fields after it must then be 0.
bool FieldOk(const QString& S, const std::vector<TOrderField>& Fields, int K, bool Day_End)
{
    const TOrderField& f = Fields[size_t(K)];
    const int v = FieldValue(S, f.Start);
    // Without Day_End last is -1, which matches no K, so the 24 exception is off. With it, "18:00
    // ~ 24:30" is refused at the final minute: the hour at index 2 reads 24, so the field after it
    // must be 0.
    const int last = Day_End ? LastHour(Fields) : -1;
    if (last >= 0 && K > last && FieldValue(S, Fields[size_t(last)].Start) == 24)
        return v == 0;
    return InRange(v, f.Min, f.Max) || (K == last && v == 24);
}

// What field K takes, for the operator.
QString Field_Rule(const QString& S, const std::vector<TOrderField>& Fields, int K, bool Day_End)
{
    const TOrderField& f = Fields[size_t(K)];
    const int last = Day_End ? LastHour(Fields) : -1;
    if (last >= 0 && K > last && FieldValue(S, Fields[size_t(last)].Start) == 24)
        return QStringLiteral("Saat 24 ise dakika 00 olmalı.");
    QString name;
    switch (f.Max) {
    case 31: name = QStringLiteral("Gün"); break;
    case 12: name = QStringLiteral("Ay"); break;
    case 23: name = QStringLiteral("Saat"); break;
    // Minutes and seconds share the limit 59; a field is the seconds when the field before it also
    // ends at 59.
    case 59: name = K > 0 && Fields[size_t(K - 1)].Max == 59 ? QStringLiteral("Saniye") : QStringLiteral("Dakika"); break;
    default: name = QStringLiteral("Salise"); break;
    }
    // The lower limit is padded to two digits to look like the mask, as in "Gün 01 ile 31 arasında
    // olmalı."
    QString rule = QStringLiteral("%1 %2 ile %3 arasında olmalı.")
                       .arg(name, QStringLiteral("%1").arg(f.Min, 2, 10, QChar(u'0')), QString::number(f.Max));
    if (K == last)
        rule += QStringLiteral("\nBitiş saati 24:00 da olabilir.");
    return rule;
}

}  // namespace

TOrderEdit::TOrderEdit(QWidget* Parent) : QLineEdit(Parent)
{
    // textChanged fires for setText as well as for typing, so text assigned by an owner is
    // reshaped and reported too, unless SetTextSilently is at work.
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    KontrolEt();
}

// Anything but a dot counts as a comma. This keeps NumberFraction and NumberStep two different
// characters, which the formatters need because they delete one and keep the other.
QChar TOrderEdit::NumberFraction()
{
    const QChar c = tarnMath::Ondalik_Ayiraci();
    return c == u'.' ? QChar(u'.') : QChar(u',');
}

QChar TOrderEdit::NumberStep() { return NumberFraction() == u'.' ? QChar(u',') : QChar(u'.'); }

// The widths and gaps here must agree with Fields for the same format, since positions from that
// table index straight into these strings. CompleteOnExit also tells masks with seconds by their
// length of 20. Formats without a mask give an empty string.
QString TOrderEdit::EmptyMask(TEditFormat F)
{
    switch (F) {
    case efDateddmmyy:
    case efDatemmddyy: return QStringLiteral("  .  .    ");
    case efDateyymmdd: return QStringLiteral("    .  .  ");
    case efTimeHrMinSecSl: return QStringLiteral("  :  :  :  ");
    case efTimeHrMinSec: return QStringLiteral("  :  :  ");
    case efTimeHrMinSec2: return QStringLiteral("  :  :   ~   :  :  ");
    case efTimeHrMin: return QStringLiteral("  :  ");
    case efTimeHrMin2: return QStringLiteral("  :   ~   :  ");
    case efDateTimeddmmyyHrMinSec:
    case efDateTimemmddyyHrMinSec: return QStringLiteral("  .  .        :  :  ");
    case efDateTimeddmmyyHrMinSec2: return QStringLiteral("  .  .        :  :   ~   .  .        :  :  ");
    case efDateTimeddmmyyHrMin:
    case efDateTimemmddyyHrMin: return QStringLiteral("  .  .        :  ");
    case efDateTimeddmmyyHrMin2: return QStringLiteral("  .  .        :   ~   .  .        :  ");
    case efDateTimeyymmddHrMinSec: return QStringLiteral("    .  .      :  :  ");
    case efDateTimeyymmddHrMin: return QStringLiteral("    .  .      :  ");
    default: return QString();
    }
}

// Normalises sign, thousands marks and leading zeros. With a comma as fraction mark "-0012,5"
// becomes "-12,5", "000" becomes "0" and "0,5" keeps its zero. Signs further inside are dropped,
// so "12-" gives "12".
QString TOrderEdit::FormatSign(const QString& S)
{
    const QString trimmed = tarnStr::Trim(S);
    if (trimmed.isEmpty())
        return QString();
    QString s = trimmed;
    QString sign;
    if (s[0] == u'+' || s[0] == u'-') {
        sign = s[0];
        s.remove(0, 1);
        // A lone sign is kept, so that a negative number can be started by typing the minus first.
        if (s.isEmpty())
            return trimmed;
    }
    s.remove(NumberStep());
    if (s.startsWith(u'0')) {
        qsizetype i = 0;
        while (i < s.size() && s[i] == u'0')
            ++i;
        // The run of zeros shrinks to one, and that one goes as well unless the fraction mark
        // follows it or nothing is left.
        s = u'0' + s.mid(i);
        if (s.size() >= 2 && s[1] != NumberFraction())
            s.remove(0, 1);
    }
    s.remove(u'+');
    s.remove(u'-');
    return sign + s;
}

// Keeps one fraction mark and at most FractionSize digits after it. With size 2, "1,239" becomes
// "1,23". Thousands marks should already be gone, which is why callers run FormatSign first.
QString TOrderEdit::FormatFraction(const QString& S, int FractionSize)
{
    QString s = tarnStr::Trim(S);
    const QChar nf = NumberFraction();
    // A sign directly followed by the fraction mark has no integer digit, so the whole text is
    // dropped.
    if (s.contains(QString(u'-') + nf) || s.contains(QString(u'+') + nf))
        return QString();
    const qsizetype p = s.indexOf(nf);
    if (s.isEmpty() || p < 0)
        return s;
    // All marks are removed and one is put back at the place of the first: "1,2,3" becomes "123"
    // and then "1,23". No mark stood before p, so the index is still right after the removal.
    s.remove(nf);
    if (tarnStr::Trim(s).isEmpty())
        return QString();
    s.insert(p, nf);
    if (s.size() - p - 1 > FractionSize)
        s = s.left(p + 1 + qMax(FractionSize, 0));
    // Without fraction digits a trailing mark is useless. With a size of 1 or more it stays, since
    // the user is about to type the digits after it.
    if (FractionSize < 1 && s.endsWith(nf))
        s.chop(1);
    return s;
}

// Groups the integer part in threes: "1234567,5" becomes "1.234.567,5". Old marks are removed
// first, so an already grouped text can be passed again. The sign is set aside so that it does not
// count as a digit; otherwise "-123" would be grouped as four characters.
QString TOrderEdit::FormatCurrency(const QString& S)
{
    QString s = tarnStr::Trim(S);
    if (s.isEmpty())
        return s;
    QString sign;
    if (s[0] == u'+' || s[0] == u'-') {
        sign = s[0];
        s.remove(0, 1);
    }
    s.remove(NumberStep());
    const qsizetype p = s.indexOf(NumberFraction());
    const QString fraction = p < 0 ? QString() : s.mid(p);
    QString whole = p < 0 ? s : s.left(p);
    // Inserting from the right leaves the smaller indexes still to come unaffected.
    if (whole.size() >= 4)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, NumberStep());
    return sign + whole + fraction;
}

QString TOrderEdit::NormalizeTime(const QString& S) { return NormalizeTimeTo(S, 8, false, false); }
QString TOrderEdit::NormalizeTimeSl(const QString& S) { return NormalizeTimeTo(S, 11, true, false); }
QString TOrderEdit::NormalizeTimePart(const QString& S) { return NormalizeTimeTo(S, 8, false, true); }

// Returns the finished text, or an empty string when the input cannot be completed. The common
// order is layout, padding, ranges: padding works by position and would damage a text of another
// shape.
QString TOrderEdit::CompleteOnExit(const QString& Text, TEditFormat F, bool Day_End)
{
    const std::vector<TOrderField>& fields = Fields(F);
    const QString mask = EmptyMask(F);
    // Each replacement has the width of the field it replaces, so the starts of later fields stay
    // valid.
    auto padAll = [&](QString S, bool Dates, bool Times) {
        for (const TOrderField& f : fields) {
            if (IsDateField(f) ? Dates : Times)
                S.replace(f.Start - 1, f.Width, ZeroPadField(S.mid(f.Start - 1, f.Width), f.Width));
        }
        return S;
    };
    auto rangesOk = [&](const QString& S, bool Dates, bool Times) {
        for (int k = 0; k < int(fields.size()); ++k) {
            const TOrderField& f = fields[size_t(k)];
            if ((IsDateField(f) ? Dates : Times) && f.Max >= 0 && !FieldOk(S, fields, k, Day_End))
                return false;
        }
        return true;
    };
    auto separatorsOk = [&](const QString& S) { return LayoutOk(S, mask); };
    // One digit per field is enough because padAll fills the other; a field left blank fails.
    auto timeDigitsOk = [&](const QString& S) {
        for (const TOrderField& f : fields)
            if (!IsDateField(f) && !HasDigit(S.mid(f.Start - 1, f.Width)))
                return false;
        return true;
    };

    switch (F) {
    case efDateddmmyy:
    case efDatemmddyy:
    case efDateyymmdd: {
        if (!separatorsOk(Text))
            return QString();
        const QString s = padAll(Text, true, false);
        return rangesOk(s, true, false) ? s : QString();
    }
    case efTimeHrMinSecSl:
    case efTimeHrMinSec:
    case efTimeHrMin:
    case efTimeHrMin2: {
        QString s = F == efTimeHrMinSecSl ? NormalizeTimeSl(Text) : NormalizeTime(Text);
        // NormalizeTime returns hh:mm:ss, so the seconds it added are cut off again: "12:  "
        // becomes "12:00:00" and then "12:00".
        if (F == efTimeHrMin)
            s = s.left(5);
        else if (F == efTimeHrMin2)
            s = s.left(13);
        if (!separatorsOk(s) || !timeDigitsOk(s))
            return QString();
        s = padAll(s, false, true);
        return rangesOk(s, false, true) ? s : QString();
    }
    case efDateTimeddmmyyHrMinSec:
    case efDateTimeddmmyyHrMin:
    case efDateTimemmddyyHrMinSec:
    case efDateTimemmddyyHrMin:
    case efDateTimeyymmddHrMinSec:
    case efDateTimeyymmddHrMin: {
        // The fixed offsets below hold only at full length. In these six masks the hour, minute
        // and second start at indexes 12, 15 and 18, whatever the order of the date.
        if (Text.size() != mask.size())
            return QString();
        const bool seconds = mask.size() == 20;
        QString s = Text;
        QString time = s.mid(12, 2) + u':' + s.mid(15, 2);
        if (seconds)
            time += u':' + s.mid(18, 2);
        // The Part variant fills blank time fields with zeros, so a date typed without a time gets
        // 00:00, and an hour of 14 alone gets 14:00.
        time = NormalizeTimePart(time);
        // Exactly two characters are put back, so the length is unchanged. The separators of s are
        // not rewritten, which leaves them for separatorsOk to judge.
        auto part = [&](int From) { return time.mid(From, 2).leftJustified(2, u' ', true); };
        s.replace(12, 2, part(0));
        s.replace(15, 2, part(3));
        if (seconds)
            s.replace(18, 2, part(6));
        if (!separatorsOk(s) || !timeDigitsOk(s))
            return QString();
        s = padAll(s, true, true);
        return rangesOk(s, true, false) ? s : QString();
    }
    // Formats without a case above keep their text as it is.
    default: return Text;
    }
}

bool TOrderEdit::IsNumberFormat() const
{
    const TEditFormat f = FEditType.InputFormat;
    return f == efRealNumber || f == efNumber || f == efCurrency;
}

void TOrderEdit::SetTextSilently(const QString& S)
{
    // The earlier value is restored rather than false, so a silent change inside another one does
    // not end the outer suspension. Only TextChanged is muted; other listeners of textChanged
    // still hear it.
    const bool was = FChangeSuspended;
    FChangeSuspended = true;
    setText(S);
    FChangeSuspended = was;
}

void TOrderEdit::TextChanged()
{
    if (FChangeSuspended)
        return;
    // Reshaping comes before OnChange so that the handler reads the final text. It does not
    // recurse, because KontrolEt sets its text silently.
    KontrolEt();
    if (OnChange)
        OnChange(this);
}

// Right alignment is done with real blanks in the text, which is why number code trims text()
// before working on it. Only blanks are ever removed, so a number wider than the edit stays
// complete.
QString TOrderEdit::AlignRight(const QString& S) const
{
    const QFontMetrics fm(font());
    const int w = hasFrame() ? width() - 6 : width();
    QString s = S;
    // the guard only stops a degenerate font from looping; a blank always has a width
    for (int guard = 0; fm.horizontalAdvance(s) <= w && guard < 4096; ++guard)
        s.prepend(u' ');
    // The loop above ends one blank past the width; this takes it back, along with blanks that are
    // too many after the edit became narrower.
    while (fm.horizontalAdvance(s) > w && s.startsWith(u' '))
        s.remove(0, 1);
    return s;
}

void TOrderEdit::CaretToEnd() { setCursorPosition(int(text().size())); }

void TOrderEdit::KontrolEt()
{
    QString s;
    switch (FEditType.InputFormat) {
    case efNumber: s = FormatSign(text()); break;
    case efRealNumber: s = FormatFraction(FormatSign(text()), FEditType.FractionSize); break;
    // The order matters: FormatSign removes the thousands marks, FormatFraction cuts the plain
    // number, and FormatCurrency groups what is left.
    case efCurrency: s = FormatCurrency(FormatFraction(FormatSign(text()), FEditType.FractionSize)); break;
    default: return;
    }
    SetTextSilently(AlignRight(s));
    CaretToEnd();
}

void TOrderEdit::ClearPos()
{
    FPoz = 1;
    setCursorPosition(0);
}

// On false ACursorPos is also changed: to the mask's length if it was beyond it, otherwise one
// position back. Formats without a mask accept every position.
bool TOrderEdit::IsValidCursorPos(int& ACursorPos) const
{
    if (!IsDateTime())
        return true;
    const int len = int(EmptyMask(FEditType.InputFormat).size());
    if (ACursorPos > len || IsSeparator(FEditType.InputFormat, FPoz)) {
        ACursorPos = ACursorPos > len ? len : ACursorPos - 1;
        return false;
    }
    return true;
}

// The number a digit would make, read with its separators and fraction so that the
// limits hold for "1.234,5" as they do for "12345".
bool TOrderEdit::DigitOutOfLimits(QChar Digit) const
{
    const QString candidate = text() + Digit;
    // 128 bits hold values past the int64_t limits, so a number that is too long compares as too
    // large instead of wrapping. Accumulation stops once 2^80 is reached, far beyond either limit.
    __int128 whole = 0;
    bool negative = false, fraction = false;
    if (IsDateTime()) {
        whole = tarnMath::Str_Int(candidate, 0);
    } else {
        QString s = tarnStr::Bosluk_At(candidate);
        s.remove(NumberStep());
        qsizetype i = 0;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            negative = s[i++] == u'-';
        bool digits = false, number = true;
        for (; i < s.size() && IsOrderDigit(s[i]); ++i, digits = true)
            if (whole < (__int128(1) << 80))
                whole = whole * 10 + (s[i].unicode() - u'0');
        if (i < s.size() && s[i] == NumberFraction())
            for (++i; i < s.size() && IsOrderDigit(s[i]); ++i) {
                digits = true;
                fraction = fraction || s[i] != u'0';
            }
        // The whole text has to be consumed and contain a digit; otherwise it counts as 0 in the
        // comparison.
        number = digits && i == s.size();
        if (!number)
            whole = 0, negative = false, fraction = false;
        if (negative)
            whole = -whole;
    }
    // The integer part alone cannot decide at the limit itself. With MaxValue 100, "100,0" passes
    // and "100,5" is above; with MinValue -5, "-5,1" is below.
    const bool below = whole < FEditType.MinValue || (negative && fraction && whole == FEditType.MinValue);
    const bool above = whole > FEditType.MaxValue || (!negative && fraction && whole == FEditType.MaxValue);
    return below || above;
}

// OnKeyPress runs first and may replace or null the character. On return a null Key means it was
// consumed, while a character left in Key is inserted by keyPressEvent.
void TOrderEdit::DoKeyPress(QChar& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key.isNull())
        return;
    if (Key == QChar(13)) {
        Key = QChar();
        // The focus moves through the event queue, so this key press finishes before focusOutEvent
        // changes the text. Standing ahead of the read-only test, Enter also leaves a read-only
        // edit.
        QMetaObject::invokeMethod(this, [this] { focusNextChild(); }, Qt::QueuedConnection);
        return;
    }
    if (IsOrderDigit(Key) && DigitOutOfLimits(Key)) {
        Key = QChar();
        TMessageSink::Current().Beep(0);
        return;
    }
    if (isReadOnly())
        return;
    if (IsNumberFormat())
        KeyPressNumber(Key);
    else if (IsDateTime())
        KeyPressDateTime(Key);
}

void TOrderEdit::KeyPressNumber(QChar& Key)
{
    const TEditFormat f = FEditType.InputFormat;
    const QChar key = Key;
    // The key is consumed up front, so a character refused below disappears without being
    // inserted.
    Key = QChar();
    if (key == ClearCode) {
        setText(QString());
        CaretToEnd();
        return;
    }
    const bool digit = IsOrderDigit(key);
    const bool sign = key == u'+' || key == u'-';
    const bool fraction = key == NumberFraction();
    if (!(digit || (sign && f != efCurrency) || (fraction && f != efNumber)))
        return;
    // the caret of a number stays at the end: whatever is typed goes there
    QString s = tarnStr::Trim(text() + key);
    if (FEditType.LengthInput > 0) {
        // LengthInput limits the integer digits alone, so the part from the fraction mark on is
        // left out of the count.
        const qsizetype point = f == efNumber ? -1 : s.indexOf(NumberFraction());
        QString whole = point < 0 ? s : s.left(point);
        // only digits count; a sign typed after them is dropped below all the same
        whole.remove(NumberStep());
        whole.remove(u'+');
        whole.remove(u'-');
        // past the width the oldest digit rolls out, a sign staying in front
        if (whole.size() > FEditType.LengthInput && !s.isEmpty()) {
            // With a limit of 3, "123" plus 4 becomes "234" and "-123" plus 4 becomes "-234". If a
            // thousands mark ends up in front, FormatSign removes it.
            if (s[0] == u'+' || s[0] == u'-')
                s = s[0] + s.mid(2);
            else
                s.remove(0, 1);
        }
    }
    s = FormatSign(s);
    if (f != efNumber)
        s = FormatFraction(s, FEditType.FractionSize);
    if (f == efCurrency)
        s = FormatCurrency(s);
    // Plain setText is used so that a typed change reaches OnChange through TextChanged.
    setText(AlignRight(s));
    CaretToEnd();
}

// Overwrites the character at FPoz and lets CompleteField judge the field once it is full. The
// steps before that guarantee a text of the mask's shape and a position on a digit.
void TOrderEdit::KeyPressDateTime(QChar& Key)
{
    const TEditFormat f = FEditType.InputFormat;
    const QString mask = EmptyMask(f);
    const int len = int(mask.size());
    if (FPoz < 1)
        FPoz = 1;
    if (!LayoutOk(text(), mask))
        setText(QString());
    // Clearing continues into the next block, which puts the blank mask back and sets FPoz to 1;
    // the nulled Key then ends the method at the digit test.
    if (Key == ClearCode) {
        FMark.Clear();
        setText(QString());
        Key = QChar();
    }
    if (tarnStr::Trim(text()).isEmpty()) {
        setText(mask);
        ClearPos();
    }
    // a digit typed over selected digits replaces them from the selection's start, as
    // typing over a selection does anywhere
    if (IsOrderDigit(Key) && hasSelectedText()) {
        QString t = text();
        const int from = selectionStart();
        for (int i = from; i < from + int(selectedText().size()) && i < len; ++i)
            if (!IsSeparator(f, i + 1))
                t[i] = u' ';
        setText(t);
        FPoz = from + 1;
    }
    if (!IsOrderDigit(Key) && Key != AdvanceCode) {
        Key = QChar();
        return;
    }
    // a digit is never written past the mask nor onto a separator
    if (FPoz > len)
        FPoz = 1;
    while (IsSeparator(f, FPoz) && FPoz < len)
        ++FPoz;
    // Set while FTime is worked on and shown. DoKeyDown checks it, so a Right key sent from an
    // OnChange handler does not start a second edit on the same buffer.
    FTimeDrm = true;
    FTime = text();
    // Right rewrites the character already there, so moving forward passes the same field check as
    // typing.
    const QChar c = Key == AdvanceCode ? FTime[FPoz - 1] : Key;
    FTime[FPoz - 1] = c;
    ++FPoz;
    CompleteField();
    setText(FTime);
    Key = QChar();
    // setText leaves the caret at the end, so it has to be placed afterwards.
    setCursorPosition(FPoz - 1);
    FTimeDrm = false;
}

// Expects FPoz just past the character written and acts only when that is the end of a field.
// Typing 32 as a day brings FPoz to 3 = 1 + 2: the field is blanked and FPoz returns to 1. An
// accepted day moves FPoz to 4, past the separator.
void TOrderEdit::CompleteField()
{
    const std::vector<TOrderField>& fields = Fields(FEditType.InputFormat);
    for (size_t k = 0; k < fields.size(); ++k) {
        const TOrderField& f = fields[k];
        if (f.Start + f.Width != FPoz)
            continue;
        if (f.Max >= 0 && !FieldOk(FTime, fields, int(k), FEditType.Day_End)) {
            // Shown before the field is blanked, because the message quotes the refused digits.
            FMark.Show(QStringLiteral("Geçersiz değer: ") + FTime.mid(f.Start - 1, f.Width),
                       Field_Rule(FTime, fields, int(k), FEditType.Day_End));
            FTime.replace(f.Start - 1, f.Width, QString(f.Width, u' '));
            FPoz = f.Start;
            return;
        }
        // corrected: the balloon stays a while to say why the digits went
        FMark.Clear(true);
        // 24 as the end's hour is 24:00: what follows it is 0.
        if (FEditType.Day_End && int(k) == LastHour(fields) && FieldValue(FTime, f.Start) == 24)
            for (size_t j = k + 1; j < fields.size(); ++j)
                FTime.replace(fields[j].Start - 1, fields[j].Width, QString(fields[j].Width, u'0'));
        // After the last field the position wraps to the start of the mask.
        FPoz = k + 1 < fields.size() ? fields[k + 1].Start : 1;
        return;
    }
}

// Left goes to the previous digit of the mask, over any separators in between.
void TOrderEdit::MoveLeft()
{
    if (FPoz >= 2)
        --FPoz;
    // From position 4 of hh:mm the step lands on the colon at 3 and continues to 2. The bound at 1
    // keeps the caret inside the text.
    while (FPoz > 1 && IsSeparator(FEditType.InputFormat, FPoz))
        --FPoz;
    setCursorPosition(FPoz - 1);
}

// OnKeyDown comes first and can cancel the key by setting it to 0; the rules here use the same 0
// to keep the edit's default handling away.
void TOrderEdit::DoKeyDown(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    if (Key == VK_UP || Key == VK_DOWN) {
        Key = 0;
        if (IsNumberFormat())
            CaretToEnd();
        return;
    }
    if (IsNumberFormat()) {
        switch (Key) {
        case VK_HOME:
        case VK_LEFT:
            Key = 0;
            CaretToEnd();
            break;
        case VK_BACK:
            Key = 0;
            if (!isReadOnly()) {
                // Deletes the last character wherever the caret was. Currency is grouped again,
                // since "1.234" loses its 4 and must become "123", not "1.23".
                QString s = tarnStr::Trim(text());
                s.chop(1);
                if (FEditType.InputFormat == efCurrency)
                    s = FormatCurrency(s);
                setText(AlignRight(s));
            }
            CaretToEnd();
            break;
        case VK_DELETE: {
            Key = 0;
            // Delete goes through DoKeyPress, so OnKeyPress sees it and a read-only edit ignores
            // it.
            QChar c = ClearCode;
            DoKeyPress(c);
            break;
        }
        default: break;
        }
        return;
    }
    if (!IsDateTime())
        return;
    switch (Key) {
    case VK_RIGHT:
        if (!FTimeDrm) {
            Key = 0;
            // Calls KeyPressDateTime directly, so OnKeyPress is not raised for a mere caret move.
            QChar c = AdvanceCode;
            KeyPressDateTime(c);
        }
        break;
    case VK_HOME:
        if (!FTimeDrm)
            Key = 0;
        break;
    case VK_END:
    case VK_BACK: Key = 0; break;
    case VK_LEFT:
        Key = 0;
        MoveLeft();
        break;
    case VK_DELETE: {
        // the edit then performs Delete on the mask; the next key's layout check restores it
        QChar c = ClearCode;
        DoKeyPress(c);
        break;
    }
    default: break;
    }
}

void TOrderEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    // Ctrl+A marks the whole date or time, so what is typed next replaces it
    if (IsDateTime() && Event->matches(QKeySequence::SelectAll)) {
        selectAll();
        Event->accept();
        return;
    }
    QChar typed;
    const TKeyAdapter::TResult r = TKeyAdapter::Dispatch(
        *Event, [this](uint16_t& Key, TShiftState Shift) { DoKeyDown(Key, Shift); },
        [this, &typed](QChar& Key) {
            DoKeyPress(Key);
            typed = Key;
        });
    // A printable character ends here, so QLineEdit cannot insert it a second time. What gets
    // inserted is typed, the character as DoKeyPress left it, so a replacement made by OnKeyPress
    // takes effect.
    const QChar original = TKeyAdapter::KeyChar(*Event);
    Event->accept();
    if (!original.isNull() && original.unicode() >= 32) {
        if (!r.KeyPressHandled && !isReadOnly())
            insert(QString(typed));
        return;
    }
    if (!r.KeyDownHandled && !r.KeyPressHandled)
        QLineEdit::keyPressEvent(Event);
}

void TOrderEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    // Focus by Tab selects the whole text, and in a mask the first digit would then blank every
    // field.
    deselect();
    if (FEntered)  // back from another window or a popup: not a new entry
        return;
    FEntered = true;
    // Taken before the reshaping below and before OnEnter, so it is the text as the edit was
    // found.
    FEnteredText = text();
    FMark.Clear();
    if (IsNumberFormat())
        KontrolEt();
    else if (IsDateTime() && text().size() != EmptyMask(FEditType.InputFormat).size())
        SetTextSilently(EmptyMask(FEditType.InputFormat));
    if (OnEnter)
        OnEnter(this);
    // OnEnter may have changed the text, so alignment and caret are set once more after it.
    if (IsNumberFormat()) {
        SetTextSilently(AlignRight(tarnStr::Trim(text())));
        CaretToEnd();
    } else if (IsDateTime()) {
        ClearPos();
    }
}

void TOrderEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    // FEntered stays true here, so coming back keeps FEnteredText and does not raise OnEnter
    // again.
    if (Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason)
        return;
    FEntered = false;
    if (FMark.Shown()) {
        // what was refused is not completed into something else: the last taken text stays
        SetTextSilently(FEnteredText);
        FMark.Clear(true);
    }
    // Runs after a refused text has been taken back, so the completion works on the restored one.
    // OnExit follows last and sees the final text.
    if (IsDateTime())
        Complete_Or_Take_Back();
    if (OnExit)
        OnExit(this);
}

// Digits that make no date or time are not completed into nothing: the text the edit was
// entered with stays, and the balloon says why.
void TOrderEdit::Complete_Or_Take_Back()
{
    const TEditFormat f = FEditType.InputFormat;
    const QString typed = text();
    const QString done = CompleteOnExit(typed, f, FEditType.Day_End);
    // An empty result is fine if no digit was typed: the edit was left blank on purpose and
    // becomes empty.
    if (!done.isEmpty() || !HasDigit(typed)) {
        SetTextSilently(done);
        return;
    }
    // The entry text goes through the same completion, because it may itself be a blank or
    // unfinished mask; kept is then empty and the message leaves out the second line.
    const QString kept = CompleteOnExit(FEnteredText, f, FEditType.Day_End);
    SetTextSilently(kept);
    // Blanks inside fields become underscores so the gap is visible: a date without its month
    // reads "12.__.2024".
    QString shown = typed;
    for (const TOrderField& field : Fields(f))
        for (int i = field.Start - 1; i < field.Start - 1 + field.Width && i < shown.size(); ++i)
            if (shown[i] == u' ')
                shown[i] = u'_';
    FMark.Show(QStringLiteral("Eksik değer: ") + shown,
               kept.isEmpty() ? QStringLiteral("Tüm alanlar doldurulmalı.")
                              : QStringLiteral("Tüm alanlar doldurulmalı.\nÖnceki değer korundu: ") + kept);
    FMark.Clear(true);
}

void TOrderEdit::mousePressEvent(QMouseEvent* Event)
{
    // The base class places the caret first, and FPoz is derived from it. A click in front of a
    // separator, such as the colon of "12:30", sends the caret to the start of the mask.
    QLineEdit::mousePressEvent(Event);
    if (IsDateTime()) {
        FPoz = cursorPosition() + 1;
        if (!IsValidCursorPos(FPoz))
            ClearPos();
    }
    if (OnMouseDown)
        OnMouseDown(this, Event->button() == Qt::RightButton ? mbRight : Event->button() == Qt::MiddleButton ? mbMiddle : mbLeft,
                    TKeyAdapter::ShiftState(Event->modifiers(), Event->buttons()), int(Event->position().x()),
                    int(Event->position().y()));
}

void TOrderEdit::mouseReleaseEvent(QMouseEvent* Event)
{
    QLineEdit::mouseReleaseEvent(Event);
    // Setting the text again drops a selection made by dragging and returns the caret to the end,
    // where number keys are applied.
    if (IsNumberFormat()) {
        SetTextSilently(AlignRight(tarnStr::Trim(text())));
        CaretToEnd();
    }
    if (OnMouseUp)
        OnMouseUp(this, Event->button() == Qt::RightButton ? mbRight : Event->button() == Qt::MiddleButton ? mbMiddle : mbLeft,
                  TKeyAdapter::ShiftState(Event->modifiers(), Event->buttons()), int(Event->position().x()),
                  int(Event->position().y()));
}
