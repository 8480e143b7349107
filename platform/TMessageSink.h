#pragma once
// Where beeps and message boxes go. The station shows real boxes; tests install a
// TRecordingSink that keeps the texts and answers with queued buttons.
// Main thread only.
#include <QString>
#include <deque>
#include <vector>

class QWidget;

// Message-box style words and answers, as the original passed them around.
constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
                   MB_RETRYCANCEL = 5, MB_ICONHAND = 16, MB_ICONERROR = 16, MB_ICONQUESTION = 32,
                   MB_ICONEXCLAMATION = 48, MB_ICONWARNING = 48, MB_ICONASTERISK = 64, MB_ICONINFORMATION = 64;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    // A system beep of a message type (0 the default beep, else the icon bits of a style word).
    virtual void Beep(unsigned Type) = 0;
    // A modal message box; returns the button pressed (IDOK, IDYES, ...).
    virtual int Message(QWidget* Owner, const QString& Text, const QString& Caption, unsigned Style) = 0;

    static TMessageSink& Current();
    // Installs a sink (nullptr: the station's own) and returns the one it replaces.
    static TMessageSink* Install(TMessageSink* Sink);
    // The answer a box gives when nobody can press a button: its first button.
    static int DefaultAnswer(unsigned Style);
};

// Keeps everything it is given; installed for its lifetime.
class TRecordingSink : public TMessageSink {
public:
    struct TEntry {
        QString Text;
        QString Caption;
        unsigned Style = 0;
        QWidget* Owner = nullptr;
    };
    std::vector<unsigned> Beeps;
    std::vector<TEntry> Messages;
    std::deque<int> Answers;  // taken in order; when empty, the box's first button

    TRecordingSink();
    ~TRecordingSink() override;
    TRecordingSink(const TRecordingSink&) = delete;
    TRecordingSink& operator=(const TRecordingSink&) = delete;

    void Beep(unsigned Type) override;
    int Message(QWidget* Owner, const QString& Text, const QString& Caption, unsigned Style) override;

private:
    TMessageSink* FPrevious;
};
