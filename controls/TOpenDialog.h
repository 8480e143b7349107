#pragma once
// The class library's open and save dialogs: Qt's own file dialog (never the
// desktop's), with its labels in Turkish. A save dialog does not ask before
// replacing a file, as the original's did not by default.
#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

class TOpenDialog : public QObject {
public:
    explicit TOpenDialog(QObject* Owner = nullptr) : TOpenDialog(false, Owner) {}

    QString Title;
    // Appended to a name typed without a suffix.
    QString DefaultExt;
    // The original's form: description|pattern pairs joined by '|'.
    QString Filter;
    // The name shown first; the chosen one after a confirmed Execute.
    QString FileName;
    // Where the dialog starts when FileName names no folder (the home folder when this
    // is no folder either).
    QString InitialDir;

    // The filter in Qt's form ("description (pattern)" entries joined by ";;").
    static QString QtFilter(const QString& Filter);

    // Shows the dialog modally over Owner (the active window when null). True, with
    // FileName set, when a file was confirmed.
    bool Execute(QWidget* Owner = nullptr);

    // Called with the dialog once it is set up and before it is shown.
    std::function<void(QFileDialog& Dialog)> OnShow;

protected:
    TOpenDialog(bool Save, QObject* Owner) : QObject(Owner), FSave(Save) {}

private:
    bool FSave;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(QObject* Owner = nullptr) : TOpenDialog(true, Owner) {}
};
