/*
 * Splits a multipart body into named parts once, in the constructor, and answers lookups from the
 * stored list afterwards. The constructor walks forward from boundary to boundary with IndexOf,
 * and Find compares names with SameName; both fold ASCII letters only, so other bytes must match
 * exactly. A header that is cut short ends the walk and keeps the parts already read.
 */
#include "sync/TTarnHTTPFormData.h"

#include <algorithm>

namespace {

char fold(char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; }

} // namespace

qsizetype TTarnHTTPFormData::IndexOf(const QByteArray& Hay, const QByteArray& Needle, qsizetype From)
{
    // An empty needle would match at once, and a From outside the text would form an invalid
    // iterator.
    if (Needle.isEmpty() || From < 0 || From > Hay.size())
        return -1;
    const auto at = std::search(Hay.begin() + From, Hay.end(), Needle.begin(), Needle.end(),
                                [](char A, char B) { return fold(A) == fold(B); });
    return at == Hay.end() ? -1 : at - Hay.begin();
}

bool TTarnHTTPFormData::SameName(const QByteArray& A, const QByteArray& B)
{
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return fold(X) == fold(Y); });
}

TTarnHTTPFormData::TTarnHTTPFormData(const QByteArray& Body, size_t Max_Parts)
{
    const qsizetype lineEnd = Body.indexOf("\r\n");
    const QByteArray boundary = lineEnd < 0 ? Body : Body.left(lineEnd);
    if (boundary.isEmpty())
        return;
    const QByteArray valueEnd = "\r\n" + boundary;
    qsizetype pos = 0;
    for (;;) {
        qsizetype at = IndexOf(Body, boundary, pos);
        if (at < 0)
            break;
        at = IndexOf(Body, "Content-Disposition", at + boundary.size());
        if (at < 0)
            break;
        at = IndexOf(Body, "name", at);
        if (at < 0)
            break;
        const qsizetype open = Body.indexOf('"', at + 4);
        if (open < 0)
            break;
        const qsizetype close = Body.indexOf('"', open + 1);
        if (close < 0)
            break;
        const qsizetype blank = Body.indexOf("\r\n\r\n", close + 1);
        if (blank < 0)
            break;
        const qsizetype from = blank + 4;
        // Tested only once a further header is complete, so a body of exactly Max_Parts parts is
        // not flagged.
        if (FParts.size() == Max_Parts) {
            FOver_Limit = true;
            return;
        }
        qsizetype to = IndexOf(Body, valueEnd, from);
        if (to < 0)
            to = Body.size();
        FParts.push_back({Body.mid(open + 1, close - open - 1), Body.mid(from, to - from)});
        // Stays on the CR LF before the boundary, since the boundary that ends this value also
        // opens the next part.
        pos = to;
    }
}

const TTarnHTTPFormData::TPart* TTarnHTTPFormData::Find(const QByteArray& Name) const
{
    for (const TPart& p : FParts)
        if (SameName(p.Name, Name))
            return &p;
    return nullptr;
}

QByteArray TTarnHTTPFormData::Value(const QByteArray& Name) const
{
    const TPart* p = Find(Name);
    return p ? p->Value : QByteArray();
}
