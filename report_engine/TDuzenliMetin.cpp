/*
 * Breaks paragraphs into lines by measured width, all within the constructor. Wrap appends the
 * lines of one paragraph to Duzenli, and a second pass widens them with Spread. The two passes
 * share a mark character that Wrap puts after a closing full stop and the second pass removes.
 */
#include "report_engine/TDuzenliMetin.h"

#include <cmath>

namespace {

// Keeps the last line of a paragraph that ends with a full stop from being spread.
const QChar EndMark(27);

} // namespace

TDuzenliMetin::TDuzenliMetin(const QStringList& Metin, tarnStr::TTextWidth Width, int Uzunluk, bool Metni_Yay)
    : FWidth(std::move(Width)), FUzunluk(Uzunluk)
{
    if (Metin.isEmpty() || !FWidth)
        return;
    const QString whole = Metin.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QString paragraph;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar c = whole[i];
        if (c.unicode() < 32) {
            // The line break added at the end flushes the last paragraph. An empty input line
            // reaches Wrap as an empty text and stays an empty line.
            if (c.unicode() == 13 && i < whole.size() - 1) {
                Wrap(paragraph);
                paragraph.clear();
            }
            // Other control characters are dropped, so a character 27 in a line can only be the
            // mark from Wrap.
            continue;
        }
        paragraph += c;
    }
    if (!paragraph.isEmpty())
        Wrap(paragraph);

    for (qsizetype i = 0; i < Duzenli.size(); ++i) {
        QString& line = Duzenli[i];
        bool spread = false;
        // Only lines at least 75 percent full are spread: with a width of 400, a line of 300 is
        // and one of 296 is not. The very last line is left alone.
        if (Metni_Yay && !line.isEmpty() && !line.endsWith(EndMark) && i != Duzenli.size() - 1 && FUzunluk > 0)
            spread = std::nearbyint(double(FWidth(line)) / FUzunluk * 100.0) >= 75;
        if (spread)
            Spread(line);
        line.remove(EndMark);
    }
}

void TDuzenliMetin::Wrap(QString P)
{
    QString L;
    while (!P.isEmpty()) {
        if (FWidth(L + P[0]) <= FUzunluk) {
            L += P[0];
            P.remove(0, 1);
            continue;
        }
        if (L.isEmpty()) {
            // Not even one character fits.
            Duzenli.clear();
            return;
        }
        // Goes back to the last blank and returns the cut word to P: "one two th" with "ree" left
        // gives the line "one two" and P "three". Without a blank the word is split where it stops
        // fitting.
        qsizetype p = L.size() - 1;
        while (p >= 0 && L[p].unicode() >= 33)
            --p;
        if (p >= 0) {
            QString line = tarnStr::Trim(L.left(p + 1));
            P.prepend(L.mid(p + 1));
            if (P.isEmpty() && line.endsWith(QLatin1Char('.')))
                line += EndMark;
            Duzenli << line;
        } else
            Duzenli << L;
        L.clear();
    }
    L = tarnStr::Trim(L);
    if (!L.isEmpty() && L.endsWith(QLatin1Char('.')))
        L += EndMark;
    Duzenli << L;
}

void TDuzenliMetin::Spread(QString& Line) const
{
    const QString blank(QLatin1Char(' '));
    for (;;) {
        const int before = FWidth(Line);
        if (FWidth(Line + blank) > FUzunluk)
            return;
        // The blanks between the first and the last character that is no blank.
        qsizetype first = 0, last = Line.size() - 1;
        while (first < Line.size() && Line[first].unicode() <= 32)
            ++first;
        while (last >= 0 && Line[last].unicode() <= 32)
            --last;
        std::vector<qsizetype> blanks;
        for (qsizetype i = first + 1; i < last; ++i)
            if (Line[i] == QLatin1Char(' '))
                blanks.push_back(i);
        if (blanks.empty())
            return;
        // Inserting from right to left keeps the stored positions valid: in "a b c" a blank added
        // at 3 leaves the one at 1 in place.
        for (auto it = blanks.rbegin(); it != blanks.rend(); ++it) {
            if (FWidth(Line + blank) > FUzunluk)
                break;
            Line.insert(*it, blank);
        }
        // A font whose blank has no width would spread for ever.
        if (FWidth(Line) <= before)
            return;
    }
}
