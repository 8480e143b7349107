/*
 * Runs Qt's file dialog with Turkish texts, to pick a folder or a file. Execute and OpenFileName
 * take the same path: build the dialog, Prepare it, set its modes, then its labels, run it modally
 * and read the first selected path. Prepare has to come first because it switches to Qt's own
 * widgets, which the column and header settings then work on. Cancelling leaves the caller with an
 * empty name or with the old SelDir.
 */
#include "controls/TSelectDirectory.h"

#include "core/TGlobals.h"
#include "core/tarnStr.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QHeaderView>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <iterator>

namespace {
constexpr unsigned OptionBits[] = {0x0008, 0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0050,
                                   0x0080, 0x0100, 0x0200, 0x0400, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000};
// Of the whole option word, Execute tests just this bit; it decides between picking a file and
// picking a folder.
constexpr unsigned BIF_BROWSEINCLUDEFILES = 0x4000;
}  // namespace

TSelectDirectory::TSelectDirectory(QObject* Owner) : QObject(Owner) {}

unsigned TSelectDirectory::OptionWord(TSelectDirectoryFlags Flags)
{
    unsigned word = 0;
    // The flag's ordinal is the index into the table. The default flags, ordinals 5 and 7, give
    // 0x0010 | 0x0040 = 0x0050. Bits beyond the table have no entry and are ignored.
    for (unsigned f = 0; f < std::size(OptionBits); ++f)
        if (Flags & (1u << f))
            word |= OptionBits[f];
    return word;
}

namespace {

class TTurkishIconProvider : public QFileIconProvider
{
public:
    QString type(const QFileInfo& Info) const override
    {
        // Folders are sorted out first, so a dot in a folder's name is not taken for a suffix. For
        // files the last suffix counts: "rapor.pdf" becomes "PDF Dosyası".
        if (Info.isDir())
            return QStringLiteral("Klasör");
        const QString suffix = Info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Dosya") : suffix.toUpper() + QStringLiteral(" Dosyası");
    }
};

// The file list's dates in the station's form rather than the system's.
class TTurkishDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // Column 3 is the modification date in QFileSystemModel. Just its display text is
        // replaced, and the index has to be mapped to the source model before the file can be
        // asked for.
        if (Role == Qt::DisplayRole && Index.column() == 3)
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return QLocale(QLocale::Turkish, QLocale::Turkey)
                    .toString(files->lastModified(mapToSource(Index)), QStringLiteral("dd.MM.yyyy HH:mm"));
        return QIdentityProxyModel::data(Index, Role);
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        static const char* const captions[] = {"Ad", "Boyut", "Tür", "Değiştirilme Tarihi"};
        if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < 4)
            return QString::fromUtf8(captions[Section]);
        return QIdentityProxyModel::headerData(Section, Orientation, Role);
    }
};

} // namespace

void TSelectDirectory::Turkish_Columns(QFileDialog& Dialog)
{
    // The dialog does not take ownership of the provider, so it is static and outlives each dialog
    // that uses it.
    static TTurkishIconProvider provider;
    Dialog.setIconProvider(&provider);
    // Being a child of the dialog, the proxy is deleted with it.
    Dialog.setProxyModel(new TTurkishDates(&Dialog));
    // Qt names the list of drives "Computer"; the home and root folders stand for it.
    Dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(QDir::rootPath())});
}

void TSelectDirectory::Turkish_Labels(QFileDialog& Dialog, const QString& Accept)
{
    Dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Konum:"));
    Dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dosya adı:"));
    Dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dosya türü:"));
    Dialog.setLabelText(QFileDialog::Accept, Accept);
    Dialog.setLabelText(QFileDialog::Reject, QStringLiteral("İptal"));
}

void TSelectDirectory::Prepare(QFileDialog& Dialog, const QString& Title)
{
    // Qt's own dialog, so it looks and behaves the same on every desktop.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setWindowTitle(Title);
    Dialog.setViewMode(QFileDialog::Detail);
    Turkish_Columns(Dialog);
    const QFontMetrics fm(Dialog.font());
    // The size follows the font, about 110 characters by 28 lines, and does not go below the
    // dialog's own. With characters 7 pixels wide that is at least 770 pixels.
    Dialog.resize(std::max(Dialog.width(), fm.averageCharWidth() * 110), std::max(Dialog.height(), fm.height() * 28));
    for (QTreeView* view : Dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        // The name takes what is left; size, kind and date are as wide as they need.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        // This has to follow the call for all sections, which would set column 0 back to its
        // contents' width.
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setMinimumSectionSize(fm.averageCharWidth() * 8);
    }
}

QString TSelectDirectory::OpenFileName(QWidget* Owner, const QString& Title, const QString& Folder, const QString& Filter)
{
    QFileDialog dialog(Owner ? Owner : QApplication::activeWindow(), Title, TGlobals::Dialog_Folder(Folder), Filter);
    Prepare(dialog, Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    Turkish_Labels(dialog, QStringLiteral("Aç"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool TSelectDirectory::Execute(QWidget* Owner)
{
    const unsigned options = OptionWord(Flags);
    QFileDialog browser(Owner ? Owner : QApplication::activeWindow(), Title);
    Prepare(browser, Title);
    browser.setAcceptMode(QFileDialog::AcceptOpen);
    if (options & BIF_BROWSEINCLUDEFILES) {
        browser.setFileMode(QFileDialog::ExistingFile);
        Turkish_Labels(browser, QStringLiteral("Aç"));
    } else {
        browser.setFileMode(QFileDialog::Directory);
        browser.setOption(QFileDialog::ShowDirsOnly);
        Turkish_Labels(browser, QStringLiteral("Seç"));
    }
    browser.setDirectory(TGlobals::Dialog_Folder(SelDir));
    if (OnShow)
        OnShow(browser);
    if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty())
        return false;
    const QString path = browser.selectedFiles().constFirst();
    // A blank path counts as a cancel. SelDir is written after both checks, so it keeps its old
    // folder on each way out with false.
    if (tarnStr::Trim(path).isEmpty())
        return false;
    SelDir = path;
    return true;
}
