#pragma once
// The station's masked single-line edit. Numbers are rebuilt by the edit itself after
// every key; dates and times are fixed masks typed over field by field and completed
// (or cleared) when the edit is left. No Qt input masks or validators: the edit owns
// its key rules so refused keys vanish silently, and only a digit that breaks the
// number limits beeps.
#include "controls/TBalloonHint.h"
#include "platform/Events.h"

#include <QLineEdit>
#include <cstdint>
#include <limits>

enum TEditFormat {
    efNone,
    efRealNumber,
    efNumber,
    efCurrency,
    efDateddmmyy,
    efDatemmddyy,
    efDateyymmdd,
    efTimeHrMinSecSl,
    efTimeHrMinSec,
    efTimeHrMinSec2,
    efTimeHrMin,
    efTimeHrMin2,
    efDateTimeddmmyyHrMinSec,
    efDateTimeddmmyyHrMinSec2,
    efDateTimeddmmyyHrMin,
    efDateTimeddmmyyHrMin2,
    efDateTimemmddyyHrMinSec,
    efDateTimemmddyyHrMin,
    efDateTimeyymmddHrMinSec,
    efDateTimeyymmddHrMin
};

// Settings of one edit; plain fields that act at the next change, key, entry or exit.
class TOrderEditType {
public:
    int LengthInput = 0;  // most digits of the integer part; 0 no limit
    TEditFormat InputFormat = efNone;
    int FractionSize = 0;
    int64_t MinValue = 0;
    int64_t MaxValue = std::numeric_limits<int64_t>::max();
    // Times: the last one of the mask may also read 24:00, the end of the day.
    bool Day_End = false;
};

class TOrderEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QChar ClearCode = QChar(255);   // sent by Delete: clears the edit
    static constexpr QChar AdvanceCode = QChar(20);  // sent by Right: rewrites one mask digit

    explicit TOrderEdit(QWidget* Parent = nullptr);

    TOrderEditType& EditType() { return FEditType; }
    const TOrderEditType& EditType() const { return FEditType; }

    void KontrolEt();
    bool IsDateTime() const { return IsDateTimeFormat(FEditType.InputFormat); }
    void ClearPos();
    bool IsValidCursorPos(int& ACursorPos) const;
    int FPoz = 1;

    static QChar NumberFraction();
    static QChar NumberStep();

    // Text rules, also used by owners that shape texts without an edit.
    static bool IsDateTimeFormat(TEditFormat F) { return F >= efDateddmmyy && F <= efDateTimeyymmddHrMin; }
    static QString EmptyMask(TEditFormat F);
    static QString FormatSign(const QString& S);
    static QString FormatFraction(const QString& S, int FractionSize);
    static QString FormatCurrency(const QString& S);
    static QString NormalizeTime(const QString& S);
    static QString NormalizeTimeSl(const QString& S);
    static QString NormalizeTimePart(const QString& S);
    // The text a date or time edit holds after it is left: complete, or empty.
    static QString CompleteOnExit(const QString& S, TEditFormat F, bool Day_End = false);

    // A date or time field typed out of range is blanked for typing again and the edit
    // is marked until it is; left still marked, the edit takes back the text it was
    // entered with.
    const TInvalidMark& Mark() const { return FMark; }
    // The text the edit takes back when it is left with what it cannot take; a grid whose
    // typing emptied the cell gives the cell's text.
    void Set_Entered_Text(const QString& Text) { FEnteredText = Text; }

    // Runs the key-down and key-press rules as a typed key would (grid editors forward keys).
    void DoKeyDown(uint16_t& Key, TShiftState Shift);
    void DoKeyPress(QChar& Key);

    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnExit;
    TNotifyEvent OnEnter;
    TNotifyEvent OnChange;
    TMouseEvent OnMouseUp;
    TMouseEvent OnMouseDown;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool IsNumberFormat() const;
    void SetTextSilently(const QString& S);
    void TextChanged();
    QString AlignRight(const QString& S) const;
    void CaretToEnd();
    bool DigitOutOfLimits(QChar Digit) const;
    void KeyPressNumber(QChar& Key);
    void KeyPressDateTime(QChar& Key);
    void CompleteField();
    void MoveLeft();
    void Complete_Or_Take_Back();

    TOrderEditType FEditType;
    QString FTime;
    bool FTimeDrm = false;
    bool FChangeSuspended = false;
    bool FEntered = false;  // focus came in and has not left for another control
    QString FEnteredText;   // the text when the focus came in
    TInvalidMark FMark{this};
};
