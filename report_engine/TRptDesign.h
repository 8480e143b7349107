#pragma once
// The report design elements: a text element and four shapes placed on the bands of the
// design form. Each keeps, beside its pixel bounds, its position and size in inches and
// a report name (NameRpt) under which report code finds it once compiled. They are
// ordinary widgets too: frames, separators, a prohibition cross and large captions on
// other windows.
//
// On Qt: "visible" is the element's own flag (Visible()), because the design form is
// never shown; "component order" is the creation-order list a TRptForm keeps (on other
// windows: the window's widgets depth first); "loaded" is an explicit Loaded() call once
// the whole form exists. Until then report names are stored as given.
#include "platform/Events.h"
#include "platform/TFont.h"
#include "platform/TPen.h"
#include "report_engine/TPrinterTypes.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

using TRptInch = double;
using TRptPixel = int32_t;
using TRptDegree = uint32_t;

enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TRptAlignment : int { alLeftDiagonal, alRightDiagonal, alDiagonalCross };

// Position and size in inches; Left and Top relative to the parent (the band).
class TRptSize
{
public:
    TRptInch Left = 0, Top = 0, Width = 0, Height = 0, Right = 0, Bottom = 0;
};

// The design side's persistent corner and rotation objects (the engine has records of
// the same names).
namespace RptDesign {

class TCorner
{
public:
    int X() const { return FX; }
    int Y() const { return FY; }
    // OnChange only when the value changes.
    void SetX(int Value);
    void SetY(int Value);
    std::function<void()> OnChange;

private:
    int FX = 16;
    int FY = 16;
};

class TDirection
{
public:
    TRptDegree DirectDegree() const { return FDirectDegree; }
    TRptPixel Top() const { return FTop; }
    TRptPixel Left() const { return FLeft; }
    // Every setter fires OnChange.
    void SetDirectDegree(TRptDegree Value);
    void SetTop(TRptPixel Value);
    void SetLeft(TRptPixel Value);
    std::function<void()> OnChange;

private:
    TRptDegree FDirectDegree = 0;
    TRptPixel FTop = 0;
    TRptPixel FLeft = 0;
};

} // namespace RptDesign

// A form that keeps its components in the order it created them (parents before
// children), as the layout compiler and the naming rules walk them.
class TRptForm : public QWidget
{
public:
    explicit TRptForm(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});

    // Creates a component under Parent with its component name and adds it to the list.
    template <class T, class... TArgs>
    T* Create(QWidget* Parent, const QString& Name, TArgs&&... Args);
    void AddComponent(QWidget* Component);
    std::vector<QWidget*> Components() const;
    // Runs every component's Loaded step in component order.
    void Loaded();

private:
    std::vector<QPointer<QWidget>> FComponents;
};

// What the design widgets share: the own visible flag, the tag, bounds that keep the
// size in inches in step, the component name, the align mode and the Loaded step.
class TRptWidget : public QWidget
{
public:
    explicit TRptWidget(QWidget* Parent = nullptr);

    bool Visible() const { return FVisible; }
    // Also shows or hides the widget (a child of a hidden form stays hidden with it).
    void Set_Visible(bool Value);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t Value) { FTag = Value; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    // alTop: across the parent's whole width, keeping the top and height.
    void Realign();

    // The component name (objectName).
    QString Name() const { return objectName(); }
    virtual void SetName(const QString& Value);
    void SetBounds(int Left, int Top, int Width, int Height);
    bool IsLoaded() const { return FLoaded; }
    virtual void Loaded() { FLoaded = true; }

    TNotifyEvent OnClick;

protected:
    // Pixel bounds changed.
    virtual void Bounds_Changed() {}
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool FVisible = true;
    int32_t FTag = 0;
    TAlign FAlign = alNone;
    bool FLoaded = false;
};

class TRptBand;

// Naming and measuring rules shared by the elements and the bands.
class TDesignCommon
{
public:
    TDesignCommon() = delete;

    // True with the report name for bands and text elements, false for the rest.
    static bool IsExitstNameRptField(QWidget* AComponent, QString& NameRpt);
    // The report name AComponent gets when asked for ANewName.
    static QString Set_Name(QWidget* AComponent, const QString& ANewName);
    // Empties a shape's report name when an earlier shape of its band holds it, then
    // gives a blank one the component name.
    static QString Shape_Name(QWidget* AShape, const QString& NameRpt);
    static void Set_Size(QWidget* AReport_Control, TRptSize& ASize);
    // The components of the nearest form, in component order.
    static std::vector<QWidget*> Form_Components(QWidget* AComponent);
    // Trimmed, Turkish letters as English ones, lower case.
    static QString Fold(const QString& Name);
};

// The control itself when it is a band, else the nearest band among its parents.
TRptBand* Find_Parent_Band(QWidget* Control);
// Horizontal screen resolution; halves away from zero.
TRptPixel Screen_TenthMM_To_Pixel(int TenthMM);
int Screen_Pixel_To_TenthMM(TRptPixel Pixels);
// Halves to even.
TRptPixel Screen_Inch_To_Pixel(TRptInch Inches);

// The text element.
class TRptLabel : public TRptWidget
{
public:
    explicit TRptLabel(QWidget* Parent = nullptr);

    TQenAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TQenAlignment Value);
    RptDesign::TDirection& Degree() { return FDegree; }
    const RptDesign::TDirection& Degree() const { return FDegree; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    QString Caption() const { return FCaption; }
    // An empty text shows the component name.
    void SetCaption(const QString& Value);
    const TRptSize& Size() const { return FSize; }
    TRptSize& Size() { return FSize; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& Value);
    TPenStyle FocusPenStyle() const { return FFocusPenStyle; }
    void SetFocusPenStyle(TPenStyle Value);
    QString NameRpt() const { return FNameRpt; }
    // A different text runs the naming rule once loaded.
    void SetNameRpt(const QString& Value);
    const TPen& FocusPen() const { return FFocusPen; }
    void SetFocusPen(const TPen& Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    void SetName(const QString& Value) override;
    void Loaded() override;

protected:
    void Bounds_Changed() override;
    void paintEvent(QPaintEvent* e) override;

private:
    TQenAlignment FAlignment = itaLeft;
    RptDesign::TDirection FDegree;
    bool FTransparent = true;
    QString FCaption;
    TRptSize FSize;
    TFont FFont;
    TPenStyle FFocusPenStyle = psClear;
    QString FNameRpt;
    TPen FFocusPen;
    TColor FColor = clWindow;
};

// Base of the shapes.
class TRptCustomDraw : public TRptWidget
{
public:
    explicit TRptCustomDraw(QWidget* Parent = nullptr);

    const TPen& Pen() const { return FPen; }
    void SetPen(const TPen& Value);
    const TBrush& Brush() const { return FBrush; }
    void SetBrush(const TBrush& Value);
    const TRptSize& Size() const { return FSize; }
    TRptSize& Size() { return FSize; }
    TPenStyle FocusPenStyle() const { return FFocusPenStyle; }
    void SetFocusPenStyle(TPenStyle Value) { FFocusPenStyle = Value; }
    QString NameRpt() const { return FNameRpt; }
    // Stored as given: shapes check their names only when loaded or renamed.
    void SetNameRpt(const QString& Value) { FNameRpt = Value; }

    void SetName(const QString& Value) override;
    void Loaded() override;

protected:
    void Bounds_Changed() override;
    void paintEvent(QPaintEvent* e) override;
    virtual void Paint(QPainter& Canvas) = 0;
    virtual void Pen_Changed() { update(); }

private:
    TPen FPen;
    TBrush FBrush;
    TRptSize FSize;
    TPenStyle FFocusPenStyle = psClear;
    QString FNameRpt;
};

class TRptRectangle : public TRptCustomDraw
{
public:
    using TRptCustomDraw::TRptCustomDraw;

protected:
    void Paint(QPainter& Canvas) override;
};

class TRptRoundRectangle : public TRptCustomDraw
{
public:
    explicit TRptRoundRectangle(QWidget* Parent = nullptr);
    RptDesign::TCorner& Corner() { return FCorner; }
    const RptDesign::TCorner& Corner() const { return FCorner; }

protected:
    void Paint(QPainter& Canvas) override;

private:
    RptDesign::TCorner FCorner;
};

// Always as wide as its pen needs: half the pen width plus 3 pixels.
class TRptVertLine : public TRptCustomDraw
{
public:
    explicit TRptVertLine(QWidget* Parent = nullptr);

protected:
    void Paint(QPainter& Canvas) override;
    void Pen_Changed() override;

private:
    void Fit_Width();
};

class TRptDiagonal : public TRptCustomDraw
{
public:
    using TRptCustomDraw::TRptCustomDraw;
    TRptAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TRptAlignment Value);

protected:
    void Paint(QPainter& Canvas) override;

private:
    TRptAlignment FAlignment = alLeftDiagonal;
};

template <class T, class... TArgs>
T* TRptForm::Create(QWidget* Parent, const QString& Name, TArgs&&... Args)
{
    auto* c = new T(Parent, std::forward<TArgs>(Args)...);
    if constexpr (std::is_base_of_v<TRptWidget, T>)
        c->SetName(Name);
    else
        c->setObjectName(Name);
    AddComponent(c);
    return c;
}
