#pragma once
// The selection conditions the passage reports share: one place writes them into a
// report's statement, in one order, with their parameters. Code lists are never pasted
// as they come: every entry must be a whole number and the list is written again from
// the numbers, so a hand-edited list cannot change the statement.

#include "core/Exception.h"
#include "core/Types.h"

#include <cstdint>

#include <QString>

class TADOQuery;
class TReportFilter;

// A report that cannot run as asked (a code list that is not a list of numbers).
PORTAVO_EXCEPTION(EReportError, Exception);

class TReportQuery
{
public:
    // The conditions, in the order their lines are added.
    enum TKosul : unsigned {
        kZaman = 1,        // the parameters of ":Begin_Time" and ":End_Time" of the caller's lines
        kAd_Soyad = 2,
        kKart_No = 4,
        kPlaka_No = 8,
        kKapilar = 16,     // the filter's doors, else the operator's door rights
        kOrganizasyon = 32,
        kOzel_Gruplar = 64,
        kGecis = 128,      // direction and permitted or refused events
    };
    using TKosullar = unsigned;
    static constexpr TKosullar kHepsi = 0xFF;

    TReportQuery() = delete;

    // Codes as "1,2,3" from the integers of the entries (blanks around an entry are
    // dropped); raises EReportError naming What when an entry is no whole 64-bit number.
    static QString Kod_Listesi(const QString& Codes, const QString& What);
    // The passage index of a moment: seconds from 1 Jan 2000, negative before it, so a
    // range that starts before 2000 takes every passage from its start.
    static int64_t Zaman_Indeksi(TDateTime Value);
    // The door codes of the logged-in operator's rights, trimmed; empty for an
    // administrator, who sees every door.
    static QString Operator_Door_Codes();
    // True when the logged-in operator may see no door at all (a non-administrator with
    // an empty list, or no operator): door-filtered listings then give no row.
    static bool Kapisiz_Operator();
    // The door condition for the operator and the doors a filter chose (empty: none
    // chosen): the chosen doors the operator may see, his own doors when none was chosen,
    // nothing for an administrator without chosen doors. False when no door is left.
    static bool Kapi_Listesi(const QString& Secilen, QString& Liste);
    // Adds the lines of the chosen conditions that apply, then their parameters in the
    // order of their markers (the first clears the query's parameters). Every list is
    // checked before anything is added.
    static void Kosul_Ekle(TADOQuery& Query, const TReportFilter& Filter, TKosullar Kosullar);
};

// One report pass (listing, print, export) at a time, on the main thread: the passes let
// window messages run through their progress bars, and a second pass started from one of
// them would change the rows the first one walks. A pass that finds another running does
// nothing.
class TReportPass
{
public:
    TReportPass() : FEntered(!FRunning) { FRunning = true; }
    ~TReportPass()
    {
        if (FEntered)
            FRunning = false;
    }
    TReportPass(const TReportPass&) = delete;
    TReportPass& operator=(const TReportPass&) = delete;
    bool Entered() const { return FEntered; }
    static bool Running() { return FRunning; }

private:
    static inline bool FRunning = false;
    bool FEntered;
};
