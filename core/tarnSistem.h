#pragma once
// System helpers. Safe release: the variable is cleared before the object is freed,
// and an error its destructor throws (a destructor declared noexcept(false)) never
// reaches the caller: the result is then false, the variable null all the same.

#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

// Memory status, all amounts in bytes.
struct TBellekDurumu
{
    double Kapasite = 0;   // total physical memory
    double Kullanilan = 0; // Kapasite - Bos
    double Bos = 0;        // available physical memory
    QString Kapasite_Str, Kullanilan_Str, Bos_Str;
    double Length = 0;               // size of the system's status record
    double Toplam_Sayfa_Dosyasi = 0; // physical memory plus swap
    double Bos_Sayfa_Dosyasi = 0;    // available memory plus free swap
    double Toplam_Sanal_Bellek = 0;  // address space the process may use
    double Bos_Sanal_Bellek = 0;     // of that, not yet used
};

// The system's processor times since boot, in clock ticks: waiting (idle and I/O wait)
// and working (every other state but the guest times, which the user time holds).
struct TSystemTimes
{
    uint64_t Idle = 0;
    uint64_t Busy = 0;
};

enum TSystemName { wnUnknown, wnWin95, wnWin98, wnWin98SE, wnWinME, wnWinNT, wnWin2000, wnWinXP, wnVista, wnWin7, wnWin8, wnWin10 };

class tarnSistem
{
public:
    tarnSistem() = delete;

    // Any thread, for objects the thread owns.
    template <class T>
    static bool FreeAndNilSafe(T*& Obj)
    {
        T* p = Obj;
        Obj = nullptr;
        return deleteSafe(p);
    }

    // Any deleter: a holder whose deleter lives in another library frees through it.
    template <class T, class D>
    static bool FreeAndNilSafe(std::unique_ptr<T, D>& Obj)
    {
        T* p = Obj.release();
        if (!p)
            return true;
        try {
            Obj.get_deleter()(p);
        } catch (...) {
            return false;
        }
        return true;
    }

    // Windows belong to the main thread.
    template <std::derived_from<QWidget> T>
    static bool Form_Free(T*& AForm)
    {
        return FreeAndNilSafe(AForm);
    }

    template <std::derived_from<QWidget> T>
    static bool Form_Free(QPointer<T>& AForm)
    {
        T* p = AForm.data();
        AForm.clear();
        return deleteSafe(p);
    }

    // Asks the thread to stop through QThread's interruption request, which the station's
    // workers poll; does not wait, and lets pending events run once.
    static void Thread_Safe_Terminate(QThread* AThread);
    // Focuses the control only when it can take the focus now.
    static void SetFocus(QWidget* AWinControl);
    static TBellekDurumu Bellek_Durumu();
    // The system-wide processor load in percent (0 to 100) since PrevSystemTimes, which
    // takes the times read now; 0 when they cannot be read.
    static int GetCPUUsage(TSystemTimes& PrevSystemTimes);
    // The "cpu" line of a /proc/stat text; False when it has none.
    static bool Parse_Proc_Stat(const QByteArray& Text, TSystemTimes& Times);
    // Where the /proc/stat text comes from; tests hand their own.
    static std::function<QByteArray()>& Proc_Stat_Source();
    // Amount in bytes as its size text: "8 GB", "3 MB", "2 KB", "1024 Byte(s)".
    static QString Boyut_Str(double V);
    static QString Bilgisayar_Adi();
    static bool Dizin_Olustur(const QString& Dizin);
    // Numbered names (Name_0, Name_1, ...) never name an existing file; none is created.
    static QString Dosya_Adi_Ayarla(const QString& Dosya, QString Ext, bool Numaralandir);
    static QString ExtractFilePath(const QString& FileName);
    static QString ExtractFileNameNoExt(const QString& FileName);
    // Opens the address with the desktop's handler; above 32 means success.
    static intptr_t GetWebLink(QWidget* AHandle, const QString& AURL, int ShowCmd);
    // What GetWebLink opens an address with; tests record in its place.
    static std::function<bool(const QString& AURL)>& Web_Link_Opener();
    static bool Sistem_Temp_Klasoru(QString& TempDir);
    static QString Sistem_Temp_Klasoru();
    static TSystemName SystemName(QString& Build);
    static TSystemName Sistem_Tipi();
    static QString GetOSName();

private:
    template <class T>
    static bool deleteSafe(T* p)
    {
        try {
            delete p;
        } catch (...) {
            return false;
        }
        return true;
    }
};
