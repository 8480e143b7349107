#pragma once
// The compression component the backup keeps: its settings and events only. The
// archive operations were never used by the station.

#include <QString>
#include <functional>

class TCompressFile
{
public:
    enum TCompressError { ceOk, ceDestError, ceSourceError, ceCompressError, ceMemoryError, ceBadFormat };
    using TProgressEvent = std::function<void(TCompressFile* Sender, int Progress)>;
    using TCompressStartEvent = std::function<void(TCompressFile* Sender, int MaxProgress, const QString& CompressFile)>;
    using TNotifyEvent = std::function<void(TCompressFile* Sender)>;

    QString Kaynak;
    QString Hedef;
    TCompressError Error = ceOk;

    TProgressEvent OnCompressProgress;
    TCompressStartEvent OnCompressStart;
    TNotifyEvent OnCompressStop;
    TNotifyEvent OnEndCompress;
    TProgressEvent OnDeCompressProgress;
    TCompressStartEvent OnDeCompressStart;
    TNotifyEvent OnDeCompressStop;
    TNotifyEvent OnEndDeCompress;

    int64_t Limit() const { return FLimit; }
    // 0 or less is 0; 1 to 49999 is raised to 50000.
    void SetLimit(int64_t Value) { FLimit = Value <= 0 ? 0 : Value < 50000 ? 50000 : Value; }

private:
    int64_t FLimit = 0;
};
