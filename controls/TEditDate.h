#pragma once
// Date input: a text box that always holds day, separator, month, separator, four-digit
// year, typed over in place; a drop-down button with a calendar; and the two joined
// into the date box of the filters and the grid.
#include "controls/TBalloonHint.h"
#include "core/Types.h"
#include "platform/Events.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <QCalendarWidget>

class TEditTarih : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditTarih(QWidget* Parent = nullptr);

    TDateTime Date() const;
    void SetDate(TDateTime Value);
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value) { FTime = Value; }
    TDateTime DateTime() const;
    void SetDateTime(TDateTime Value);
    QString Value() const;
    void SetValue(const QString& Value);
    QChar Ayirac() const { return FAyirac; }
    void SetAyirac(QChar Value);
    void Clear_Date();
    QString StrDate() const { return FStrDate; }
    // Typed text that is no date stays as typed, red with a balloon, until corrected;
    // Date reads 0 for it meanwhile.
    bool Invalid() const { return FMark.Shown(); }
    const TInvalidMark& Mark() const { return FMark; }
    // What is typed so far, read as on leaving: when it is no date the box says so again
    // and takes the focus, and the caller does nothing with it (true).
    bool Refuse_Invalid();

    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    QString EmptyShape() const;
    QString Shaped(TDateTime Value) const;  // day, month, year with this box's separator
    void ShowSilently(const QString& S);
    void Changed();
    void Check_Typed(bool Leaving);

    QString FStrDate;
    QChar FAyirac = u'.';
    TDateTime FTime;
    bool FSilent = false;
    TInvalidMark FMark{this};
};

// The drop-down button of the date box; its calendar opens as a popup.
class TEditDateTimePicker : public QToolButton {
    Q_OBJECT
public:
    explicit TEditDateTimePicker(QWidget* Parent = nullptr);
    ~TEditDateTimePicker() override;

    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime Value) { FDate = Value; }
    void DropDown();
    void CloseUp();
    QCalendarWidget* Calendar() const { return FCalendar; }  // while dropped down

    TNotifyEvent OnChange;   // a day was chosen in the calendar
    TNotifyEvent OnCloseUp;  // the calendar closed
    TNotifyEvent OnError;    // kept for owners; an empty date is never an error here

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Choose(const QDate& Day);

    TDateTime FDate = 0;
    QPointer<QCalendarWidget> FCalendar;
};

class TEditDate : public QWidget {
    Q_OBJECT
public:
    explicit TEditDate(QWidget* Parent = nullptr);

    TDateTime Date() const { return FEdit->Date(); }
    void SetDate(TDateTime Value);
    TDateTime DateTime() const { return FEdit->DateTime(); }
    void SetDateTime(TDateTime Value) { FEdit->SetDateTime(Value); }
    TDateTime Time() const { return FEdit->Time(); }
    void SetTime(TDateTime Value) { FEdit->SetTime(Value); }
    QString Value() const { return FEdit->Value(); }
    void SetValue(const QString& Value) { FEdit->SetValue(Value); }
    QChar Ayirac() const { return FEdit->Ayirac(); }
    void SetAyirac(QChar Value);
    bool Invalid() const { return FEdit->Invalid(); }
    bool Refuse_Invalid() { return FEdit->Refuse_Invalid(); }
    // The date a filter reads: the box's, or Least when it holds none as late (empty,
    // earlier, or typed wrong).
    TDateTime Date_At_Least(TDateTime Least) const;
    // On leaving: an empty or earlier date shows Least; text typed wrong stays, marked.
    void Raise_To(TDateTime Least);

    TEditTarih* Edit() const { return FEdit; }
    // The box and its picker button, nothing beside them.
    QSize sizeHint() const override;
    TEditDateTimePicker* Picker() const { return FDate; }

    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnSize;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Relayout();

    TEditTarih* FEdit;
    TEditDateTimePicker* FDate;
    bool FInLayout = false;
};
