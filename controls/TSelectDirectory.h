#pragma once
// Lets the operator pick a folder in a modal folder browser (QFileDialog).
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

enum TSelectDirectoryFlag {
    sd_Prefer_Internet_Shortcut,
    sd_ReturnOnlyFSDirs,
    sd_DontGoBelowDomain,
    sd_StatusText,
    sd_ReturnFSancestors,
    sd_EditBox,
    sd_Validate,
    sd_NewDialogStyle,
    sd_UseNewUI,
    sd_BrowseIncludeUrls,
    sd_UAHINT,
    sd_NoneWFolderButton,
    sd_NoTranslateTargets,
    sd_BrowseForComputer,
    sd_BrowseForPrinter,
    sd_BrowseIncludeFiles,
    sd_Shareable,
    sd_BrowseFileJunctions
};
// A set of flags, bit n for the flag of ordinal n (as the stored forms keep it).
using TSelectDirectoryFlags = uint32_t;
constexpr TSelectDirectoryFlags SelectDirectoryFlag(TSelectDirectoryFlag F) { return 1u << F; }

class QFileDialog;
class QWidget;

class TSelectDirectory : public QObject {
public:
    explicit TSelectDirectory(QObject* Owner = nullptr);

    QString Title = QStringLiteral("Klasör Seçiniz");
    TSelectDirectoryFlags Flags = SelectDirectoryFlag(sd_EditBox) | SelectDirectoryFlag(sd_NewDialogStyle);
    // The folder shown first; the chosen one after a confirmed Execute.
    QString SelDir;

    // The browser's option word: the OR of the flags' option bits.
    static unsigned OptionWord(TSelectDirectoryFlags Flags);

    // Shows the browser modally over Owner (the active window when null). True, with
    // SelDir set, when a folder was confirmed; False and SelDir kept otherwise.
    bool Execute(QWidget* Owner = nullptr);

    // Sets up one of Qt's own file dialogs as the station shows them: the title, and a
    // size and columns that leave no caption or date cut.
    static void Prepare(QFileDialog& Dialog, const QString& Title);
    // Column captions, kinds and dates of the dialog's file list in Turkish
    // ("Klasör", "15.12.2026 10:30"), which Qt's own texts leave English.
    static void Turkish_Columns(QFileDialog& Dialog);
    // The labels and buttons, Accept naming the confirming one; set after the dialog's
    // modes, which put Qt's own texts back.
    static void Turkish_Labels(QFileDialog& Dialog, const QString& Accept);
    // A file to open, picked in such a dialog; empty when none was chosen.
    static QString OpenFileName(QWidget* Owner, const QString& Title, const QString& Folder, const QString& Filter);

    // Called with the browser once it is set up and before it is shown.
    std::function<void(QFileDialog& Browser)> OnShow;
};
