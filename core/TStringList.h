/*
 * Keeps pairs of a text and an untyped pointer in a vector, addressed from 0. Access by index goes
 * through check, which throws EListError, while the searches scan from the front and return -1
 * when nothing matches.
 */
#pragma once
// Texts with one object each, the original's string list with Objects: the list never
// owns its objects (a control or a manager does), as with the grid's row objects.

#include "core/Exception.h"

#include <QString>
#include <QStringList>
#include <vector>

class TStringList
{
public:
    int Count() const { return int(FLines.size()); }
    void Clear() { FLines.clear(); }
    int Add(const QString& S) { return AddObject(S, nullptr); }
    int AddObject(const QString& S, void* AObject)
    {
        FLines.push_back({S, AObject});
        return Count() - 1;
    }
    void Delete(int Index)
    {
        check(Index);
        // Later lines move down by one, so an index returned by an earlier Add may no longer fit.
        FLines.erase(FLines.begin() + Index);
    }

    const QString& Strings(int Index) const
    {
        check(Index);
        return FLines[size_t(Index)].Text;
    }
    void* Objects(int Index) const
    {
        check(Index);
        return FLines[size_t(Index)].Object;
    }
    template <class T>
    T* ObjectAs(int Index) const
    {
        // The cast is unchecked: T must be the pointer type that was added, not a base or derived
        // class of it.
        return static_cast<T*>(Objects(Index));
    }
    int IndexOf(const QString& S) const
    {
        for (int i = 0; i < Count(); ++i)
            if (FLines[size_t(i)].Text == S)
                return i;
        return -1;
    }
    int IndexOfObject(const void* AObject) const
    {
        // A null AObject finds the first line added without an object.
        for (int i = 0; i < Count(); ++i)
            if (FLines[size_t(i)].Object == AObject)
                return i;
        return -1;
    }
    QStringList Texts() const
    {
        QStringList r;
        for (const auto& l : FLines)
            r << l.Text;
        return r;
    }

private:
    struct TLine
    {
        QString Text;
        void* Object = nullptr;
    };

    void check(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    }

    std::vector<TLine> FLines;
};
