#pragma once
// Imports persons and vehicles from a separated text file into the persons tree. The
// persons page makes one for the organisation or folder chosen in its tree, sets the
// target below, hooks the component's completion events and calls Import_Execute.
// Every file line becomes a person, or a vehicle of a vehicle group found or made by
// name; a line whose card belongs to a stored person updates that person.

#include "controls/TExportImport.h"
#include "model/TPersoneller.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

class QObject;
class QWidget;
class TImportData;
class TImportRowData;
class TMainClass;

class TPersonelEI
{
public:
    // The fields a file column can be linked to, in the order they are offered.
    enum TAlan : int {
        alOzel_Grup1, alOzel_Grup2, alOzel_Grup3, alOzel_Grup4,
        alArac_Grubu, alArac_Plakasi, alArac_Kart_No, alArac_Kart_No_Hex, alAraci_Kullanan, alPark_Kapasitesi,
        alMarka_Model, alRenk, alYakit_Turu, alAciklama,
        alAd, alSoyad, alAd_Soyad, alSifre, alEPosta, alKart_No_Hex, alKart_No, alKart_No2, alKart_No2_Hex,
        alTelefon1, alTelefon2,
        Alan_Sayisi
    };

    // One file line.
    class TPersonIE : public TPersoneller::TPersonel
    {
    public:
        TPersoneller::TAracBilgisi Arac;
        QString Arac_Grubu;
        // The fields the line gave a value; only these go over a stored person.
        std::bitset<Alan_Sayisi> Dolu;

        // Lays the person fields the line filled over a stored person.
        void Uzerine_Yaz(TPersoneller::TPersonel& Kayitli) const;
    };

    explicit TPersonelEI(TMainClass& Main, QWidget* Owner = nullptr);
    ~TPersonelEI();
    TPersonelEI(const TPersonelEI&) = delete;
    TPersonelEI& operator=(const TPersonelEI&) = delete;

    // Where new nodes go: the organisation and the organisation or folder below it.
    int64_t Code_Parent_Organizasyon = 0;
    QString Organizasyon_Text;
    int64_t Code_Parent = 0;

    // The component; the persons page sets its OnImportCompleted and OnImportCancel.
    TExportImport& Export_Import() const { return *FExport_Import; }
    // The titles in offer order, the special-group titles as they were at creation.
    const std::array<QString, Alan_Sayisi>& Basliklar() const { return FBasliklar; }

    // Offers the fields and runs the import dialog; once lines were imported, one message
    // tells how many persons were added and updated (and lines that could not be stored).
    void Import_Execute();
    // Lines of the last import that were skipped or could not be stored.
    int Aktarilamayan() const { return FAktarilamayan; }
    // Persons the last import added and updated, vehicles it added.
    int Aktarilan() const { return FAktarilan; }
    int Guncellenen() const { return FGuncellenen; }
    int Arac_Aktarilan() const { return FArac_Aktarilan; }

private:
    TMainClass& FMain;
    QWidget* FOwner;
    QPointer<TExportImport> FExport_Import;
    std::array<QString, Alan_Sayisi> FBasliklar;
    std::array<QString, Alan_Sayisi> FKucuk_Basliklar;
    int FAktarilamayan = 0;
    int FAktarilan = 0;
    int FGuncellenen = 0;
    int FArac_Aktarilan = 0;

    void Satir_Aktar(TImportRowData& Satir);
    // False when the line was skipped or not stored.
    bool Satiri_Kaydet(TImportRowData& Satir);
    void Alan_Uygula(TPersonIE& Kayit, const TImportData& Alan);
    void Ozel_Grup_Uygula(TPersonIE& Kayit, int N, const QString& Deger);
    bool Arac_Kaydet(TPersonIE& Kayit);
    bool Kisi_Kaydet(TPersonIE& Kayit, TPersoneller::TPersonel& Node);
    // The stored row of a code, null when there is none.
    std::unique_ptr<TPersoneller::TPersonel> Kayitli_Kisi(int64_t Code);
    void Hedefe_Koy(TPersoneller::TPersonel& Node) const;
};
