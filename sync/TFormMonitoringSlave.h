#pragma once
// The full-screen displays of the live monitor for a second monitor: the person display
// (picture, name and a status strip) and the door-zone screen (a region's counters, or a
// "full" sign). Besides being visible each has an active state: a display hidden by the
// close timer on a single monitor stays active, so the next passage shows it again.

#include <QWidget>

class QLabel;
class QSplitter;

class TMonitoringScreen : public QWidget
{
public:
    explicit TMonitoringScreen(QWidget* Parent = nullptr);

    void Show_Screen();
    // The active state goes when asked or when the computer has two or more monitors.
    void Hide_Screen(bool Clear_Active);
    bool Is_Active() const { return isVisible() || FActive; }

protected:
    // Hides for good; Esc also closes.
    void Close_By_Key();

private:
    bool FActive = false;
};

class TFormMonitoringSlave : public TMonitoringScreen
{
public:
    explicit TFormMonitoringSlave(QWidget* Parent = nullptr);

    QWidget* Panel_Picture;
    QLabel* Image_Picture;
    QSplitter* Splitter;
    QWidget* Panel_Text;
    QLabel* Label_Name;
    QWidget* Panel_Status;
    QLabel* Image_Status;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
};

class TFormMonitoringDoorZones : public TMonitoringScreen
{
public:
    explicit TFormMonitoringDoorZones(QWidget* Parent = nullptr);

    QWidget* Panel_Normal;
    QLabel* Label_Capacity;
    QLabel* Label_Full;
    QLabel* Label_Free;
    QLabel* Label_Capacity_Value;
    QLabel* Label_Full_Value;
    QLabel* Label_Free_Value;
    QLabel* Label_Welcome;
    QWidget* Panel_Full;
    QLabel* Image_Cross;
    QWidget* Shape_Cross;
    QLabel* Label_Full_Text1;
    QLabel* Label_Full_Text2;

    // The captions and values on the normal panel, the cross and its texts on the full one.
    void Layout_Screen();

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
};
