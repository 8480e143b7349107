#pragma once
// Stream tools: bytes and texts into memory streams, zlib compression of streams and
// files (deflate level 9, zlib format) with progress, and byte search and edits.
// A stream is any open QIODevice; sizes change through QBuffer or QFileDevice.

#include "core/TWexoMemoryStream.h"
#include "core/Types.h"

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

class tarnStream
{
public:
    // (Max, Position, Tamamlandı, Hata)
    using TCompressEvent = std::function<void(int64_t, int64_t, bool, bool)>;

    static bool Diziyi_Akintiya_Cevir(const TBytes& Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef);
    static bool Diziyi_Akintiya_Cevir(const QString& Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef);

    // Both leave Hedef null and return False for a null Kaynak; on an error they return
    // False and Hedef keeps, at position 0, what was produced before it.
    static bool Veriyi_Kompres_Yap(QIODevice* Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef);
    static bool Kompres_Veriyi_Ac(QIODevice* Kaynak, std::unique_ptr<TWexoMemoryStream>& Hedef);

    // False for a missing source; EStreamError when a file cannot be opened or created.
    static bool Dosya_Sıkıştır(const QString& Kaynak_Dosya, const QString& Hedef_Dosya,
                               const TCompressEvent& OnCompres = {});
    // The same into a device already open for writing, from its position; not flushed.
    static bool Dosya_Sıkıştır(const QString& Kaynak_Dosya, QIODevice& Hedef, const TCompressEvent& OnCompres = {});
    // A failed run leaves the part inflated so far in the target file.
    static bool Dosya_Aç(const QString& Kaynak_Dosya, const QString& Hedef_Dosya,
                         int64_t Gerçek_Uzunluk, const TCompressEvent& OnDecompres = {});

    // Case-insensitive for A-Z only; -1 when absent. The position is kept.
    static int64_t Pos(QIODevice& Stream, const QString& Sub_Str, int64_t Start_Pos);
    static void Clear(QIODevice& Stream);
    static char Get_Char(QIODevice& Stream, int64_t Index);
    static void Set_Char(QIODevice& Stream, int64_t Index, char Value);
    static void Delete(QIODevice& Stream, int64_t Index, int64_t Count);

    // Size change of a memory or file stream; False for other devices.
    static bool SetSize(QIODevice& Stream, int64_t NewSize);
};
