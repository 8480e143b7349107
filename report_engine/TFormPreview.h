#pragma once
// The preview: a page of the report as an image at screen resolution, shown with a drop
// shadow at a zoom of 25 to 400 percent, in a maximised window with the print buttons,
// page navigation and the zoom choice.
#include "platform/TColor.h"
#include "report_engine/TPrinterTypes.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QLineEdit;
class QSlider;
class QToolButton;
class TGradPanel;
class TPrinterReportControl;
class TTarnScrollBox;
class TWexoComboBox;

class TPrinterReportPreview : public QWidget
{
public:
    explicit TPrinterReportPreview(QWidget* AOwner = nullptr);
    ~TPrinterReportPreview() override;

    TPrinterReportControl* RptControl() const { return FRptControl; }
    void Set_RptControl(TPrinterReportControl* Value) { FRptControl = Value; }
    const QImage& GraphPage() const { return FGraphPage; }
    int Zoom() const { return FZoom; }
    void Set_Zoom(int Value);
    TPageIndex ActivePage() const { return FDrawPage; }
    int ShadowSize() const { return FShadowSize; }
    void Set_ShadowSize(int Value);
    TColor ShadowPenColor() const { return FShadowPenColor; }
    void Set_ShadowPenColor(TColor Value);
    int PageLeftMarginPX() const { return FPageLeftMarginPX; }
    int PageTopMarginPX() const { return FPageTopMarginPX; }

    // Page width W and length L in screen pixels.
    void SetSize(int W, int L);
    void SetDrawSize();
    int Calc_Zoom(int Value) const;
    bool FirstPage();
    bool LastPage();
    bool NextPage();
    bool PriorPage();
    // Draws the page into the image; a request while a page is drawing is dropped.
    void DrawPage(TPageIndex Page_No);

    std::function<void(QObject* Sender)> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    int Margin() const;

    TPrinterReportControl* FRptControl = nullptr;
    QImage FGraphPage;
    int FZoom = 100;
    TPageIndex FDrawPage = -1;
    int FPageLenghtPX = 0, FPageWidthPX = 0;
    int FPageLeftMarginPX = 0, FPageTopMarginPX = 0;
    bool FDraw = true;
    int FShadowSize = 2;
    TColor FShadowPenColor = 0;
};

class TFormPreview : public QDialog
{
public:
    explicit TFormPreview(QWidget* AOwner = nullptr);
    ~TFormPreview() override;

    void SetReportControl(TPrinterReportControl* PrinterRptControl);
    // The page number text and the page list's choice follow the active page.
    void Show_Page_Number();
    void Scroll_Up();
    void Scroll_Down();

    TGradPanel* Panel_Button;
    QToolButton* BtnYaziciAyarlari;
    QToolButton* BtnYazdir;
    QWidget* Panel_Kapat;
    QToolButton* BtnKapat;
    TTarnScrollBox* ScrollBox;
    TPrinterReportPreview* RptPreview;
    QSlider* TrackBar1;
    TWexoComboBox* Combo_Zoom;
    QLineEdit* Edit_Sayfa;
    QToolButton* BtnFirst;
    QToolButton* BtnPrior;
    QToolButton* BtnNext;
    QToolButton* BtnLast;
    TWexoComboBox* Combo_Page;

    TPrinterReportControl* RptControl = nullptr;

    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Apply_Zoom();
    void Place_Page();
    void Navigate(bool (TPrinterReportPreview::*Step)());
    void FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers);

    QWidget* FPageHolder;
    bool FShown = false;
    bool FChanging = false;
};

// The text a page is listed by: its name, and " - " and its number from 1 when the name
// is "Sayfa No" (blanks and letter case aside).
QString Page_List_Text(const QString& Page_Name, int Page_Number);
