/*
 * Runs Qt's file dialog for opening or saving, with FSave choosing title, labels and modes.
 * Execute sets everything up, lets OnShow adjust it, and writes FileName only after a confirmed
 * choice, so a cancelled dialog leaves it as it was. QtFilter translates the filter on the way.
 */
#include "controls/TOpenDialog.h"

#include "controls/TSelectDirectory.h"

#include "core/TGlobals.h"
#include "core/tarnStr.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString TOpenDialog::QtFilter(const QString& Filter)
{
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList entries;
    // "Logs|*.log;*.txt" gives "Logs (*.log *.txt)", and "Logs (*.log)|*.log" keeps its
    // description as it is. A last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Descriptions usually name their pattern already; Qt reads it from the parentheses.
        entries << (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))
                        ? description
                        : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

bool TOpenDialog::Execute(QWidget* Owner)
{
    QFileDialog dialog(Owner ? Owner : QApplication::activeWindow(),
                       Title.isEmpty() ? (FSave ? QStringLiteral("Farklı Kaydet") : QStringLiteral("Aç")) : Title);
    // Set before the calls that relabel the dialog, so that they work on Qt's own widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    TSelectDirectory::Turkish_Columns(dialog);
    dialog.setAcceptMode(FSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(FSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (FSave)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    TSelectDirectory::Turkish_Labels(dialog, FSave ? QStringLiteral("Kaydet") : QStringLiteral("Aç"));
    if (!Filter.isEmpty())
        dialog.setNameFilter(QtFilter(Filter));
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);
    const QString current = tarnStr::Trim(FileName);
    const QFileInfo info(current);
    // A bare name would start in the working folder.
    if (!current.isEmpty() && info.isAbsolute() && info.dir().exists())
        dialog.setDirectory(info.dir());
    else
        dialog.setDirectory(TGlobals::Dialog_Folder(InitialDir));
    // Just the name is passed, since the folder has been set above, be it the name's own or the
    // starting one.
    if (!current.isEmpty())
        dialog.selectFile(info.fileName());
    // Comes after all other settings, so the handler can override any of them.
    if (OnShow)
        OnShow(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (tarnStr::Trim(chosen).isEmpty())
        return false;
    FileName = chosen;
    return true;
}
