#pragma once
// Writes tables as separated text files and reads such files row by row. The
// component knows nothing of the data: an export handler fills its columns, an
// import handler receives each row. Its two dialogs (TFormDosyaveAlanSecimi,
// TFormImport) do the interaction.
//
// Files are plain separated text without quoting: Windows-1254 bytes without a
// byte-order mark, CR LF after every line. Reading also takes UTF-8 and UTF-16 files
// that start with their byte-order mark, UTF-8 files without one when their bytes are
// valid UTF-8 beyond ASCII, and CR, LF or both as line ends.
#include "core/TList.h"
#include "platform/Events.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QProgressBar;
class QWidget;

// One field of an imported line.
class TImportData {
public:
    int Sutun_No = -1;  // the linked column index, -1 when the field is not linked
    QString Alan_Adi;   // the linked field name, empty when not linked
    QString Veri;
};

// The fields of one imported line, in line order.
class TImportRowData : public TList<TImportData> {
public:
    TImportData* Ekle(int Sutun_No, const QString& Alan_Adi, const QString& Veri);
    TImportData* Get_Cols(int Index) const { return Items(Index); }
    void Clear_Data() { Clear(); }
};

class TExportImport : public QObject {
public:
    // Fills the columns; the file is written only when the handler sets Kaydet.
    using TExportEvent = std::function<void(QObject* Sender, QProgressBar* Progress, bool& Kaydet)>;
    // One line; setting Cancel ends the import.
    using TImportEvent = std::function<void(QObject* Sender, TImportRowData& Import_Data, bool& Cancel)>;

    explicit TExportImport(QObject* Owner = nullptr);

    // All field names the owner offers.
    QStringList Fields;
    // Export: the output columns in order. Import: the names a file column can be linked to.
    QStringList SelectedFields;
    // Import: one entry per file column, "<column>-><field>" when linked, anything else when not.
    QStringList Linked_Fields;
    bool CaptionInclude = true;
    QString Separator = QStringLiteral(";");

    TExportEvent OnExport;
    TImportEvent OnImport;
    TNotifyEvent OnImportCompleted;
    TNotifyEvent OnImportCancel;

    // One empty column per selected field (headed by its name when CaptionInclude);
    // the selected names are first trimmed as one text.
    void Init();
    int Count() const { return int(FCols.size()); }
    // The values of output column Index (EListError outside 0..Count()-1).
    QStringList& Cols(int Index) { return Get_Cols(Index); }
    QStringList& Get_Cols(int Index);
    void Clear_Data() { FCols.clear(); }

    // Writes the columns; the file is replaced only once it is whole. False when it
    // could not be written.
    bool SaveToFile(const QString& FileName) const;

    void Export_Execute();
    void Import_Execute();

    // Reads link entry Satir; true when it links column Sutun_No to field Alan_Adi.
    // Otherwise Sutun_No is -1 and Alan_Adi empty (also for an entry that is not there).
    bool Sutun_ve_Alan_Adi_Al(int Satir, int& Sutun_No, QString& Alan_Adi) const;
    // Splits a line at the separator. A last field that is blank is dropped; an empty
    // separator leaves the line whole.
    void Satiri_Sutun_Yap(const QString& Satir_Verisi, QStringList& Sutunlar) const;

    // The lines of a text file; false when it cannot be read.
    static bool Dosyadan_Oku(const QString& FileName, QStringList& Satirlar);
    // The lines of a text in the file's bytes.
    static QStringList Metni_Satirlara_Bol(const QByteArray& Veri);

private:
    std::vector<QStringList> FCols;
    QWidget* DialogOwner() const;
};
