/*
 * Sends beeps and message boxes to one current sink that can be swapped at run time. The
 * file-level pointer starts at a sink that shows real Qt boxes, and Install changes it and hands
 * back the one before. A recording sink installs itself when built and puts its predecessor back
 * when destroyed, so nested recorders have to end in reverse order. Both sinks fall back on
 * DefaultAnswer when there is no answer to take.
 */
#include "platform/TMessageSink.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
class TStationSink : public TMessageSink {
public:
    void Beep(unsigned) override { QApplication::beep(); }

    int Message(QWidget* Owner, const QString& Text, const QString& Caption, unsigned Style) override
    {
        // Without a screen nobody could close a modal box.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            qWarning("message box without a screen: %s: %s", qPrintable(Caption), qPrintable(Text));
            return DefaultAnswer(Style);
        }
        QMessageBox box(Owner);
        box.setWindowTitle(Caption);
        box.setText(Text);
        // The style word holds the icon in bits 4 to 7 and the button set in bits 0 to 3: 0x24
        // gives 0x20, the question icon, and 4, Yes and No.
        switch (Style & 0xF0) {
        case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        struct B { QMessageBox::StandardButton Button; int Id; };
        std::vector<B> buttons;
        switch (Style & 0x0F) {
        case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        for (const B& b : buttons)
            box.addButton(b.Button);
        // The default case fills the list too, so front() has an element. The first button matches
        // what DefaultAnswer returns for the same style.
        box.setDefaultButton(buttons.front().Button);
        const auto pressed = QMessageBox::StandardButton(box.exec());
        for (const B& b : buttons)
            if (b.Button == pressed)
                return b.Id;
        // Reached when exec returned none of the buttons offered; a Yes/No caller then gets
        // IDCANCEL, which it did not offer.
        return buttons.size() == 1 ? IDOK : IDCANCEL;
    }
};

TStationSink StationSink;
TMessageSink* CurrentSink = &StationSink;
}

TMessageSink& TMessageSink::Current()
{
    return *CurrentSink;
}

TMessageSink* TMessageSink::Install(TMessageSink* Sink)
{
    TMessageSink* previous = CurrentSink;
    // Null selects the station's sink, so CurrentSink is never null and Current needs no test.
    CurrentSink = Sink ? Sink : &StationSink;
    return previous;
}

int TMessageSink::DefaultAnswer(unsigned Style)
{
    switch (Style & 0x0F) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

// FPrevious is declared last, so the lists already exist when this object becomes the current
// sink.
TRecordingSink::TRecordingSink() : FPrevious(TMessageSink::Install(this)) {}

TRecordingSink::~TRecordingSink()
{
    TMessageSink::Install(FPrevious);
}

void TRecordingSink::Beep(unsigned Type)
{
    Beeps.push_back(Type);
}

int TRecordingSink::Message(QWidget* Owner, const QString& Text, const QString& Caption, unsigned Style)
{
    Messages.push_back({Text, Caption, Style, Owner});
    // Queued answers are returned unchecked, even one that Style has no button for.
    if (Answers.empty())
        return DefaultAnswer(Style);
    const int a = Answers.front();
    Answers.pop_front();
    return a;
}
