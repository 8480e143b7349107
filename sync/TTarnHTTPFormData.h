#pragma once
// A multipart form-data body as the access terminals send it: the boundary is the
// body's first line; each part is the text between the double quotes after
// "Content-Disposition" ... "name", and its value the bytes after the next blank line
// up to CR LF and the boundary. Searches and part names ignore letter case; a part
// that is not there reads as empty. Nothing here trusts the body: any bytes give some
// (possibly empty) list of parts. A body of more parts than Max_Parts is split no
// further than the first part past the limit: Over_Limit then tells the form is refused.

#include <QByteArray>
#include <cstdint>
#include <vector>

class TTarnHTTPFormData
{
public:
    struct TPart
    {
        QByteArray Name;
        QByteArray Value;
    };

    explicit TTarnHTTPFormData(const QByteArray& Body, size_t Max_Parts = SIZE_MAX);

    bool Has(const QByteArray& Name) const { return Find(Name) != nullptr; }
    // The first part of that name; empty when there is none.
    QByteArray Value(const QByteArray& Name) const;
    const std::vector<TPart>& Parts() const { return FParts; }
    // The body has more parts than Max_Parts; Parts holds only the first Max_Parts.
    bool Over_Limit() const { return FOver_Limit; }

    // Position of Needle in Hay at or after From, ignoring ASCII letter case; -1 when absent.
    static qsizetype IndexOf(const QByteArray& Hay, const QByteArray& Needle, qsizetype From);
    static bool SameName(const QByteArray& A, const QByteArray& B);

private:
    const TPart* Find(const QByteArray& Name) const;

    std::vector<TPart> FParts;
    bool FOver_Limit = false;
};
