/*
 * Implements the design-time widgets of a report: a form that lists components, a base widget with
 * bounds and top alignment, and the labels and shapes that paint themselves. Bounds changes run
 * through SetBounds or Qt's move and resize events into Bounds_Changed, where labels and shapes
 * refresh their size in inches. Report names are kept apart from object names, and TDesignCommon
 * settles clashes by searching the form's components. Names set before loading ends may be
 * unchecked, so Loaded has to run after the components are in the form's list.
 */
#include "report_engine/TRptDesign.h"

#include "core/tarnStr.h"
#include "report_engine/TRptReport.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// An equal value returns early, so OnChange fires for real changes; the TDirection setters below
// fire it for equal values too.
void RptDesign::TCorner::SetX(int Value)
{
    if (Value == FX)
        return;
    FX = Value;
    if (OnChange)
        OnChange();
}

void RptDesign::TCorner::SetY(int Value)
{
    if (Value == FY)
        return;
    FY = Value;
    if (OnChange)
        OnChange();
}

void RptDesign::TDirection::SetDirectDegree(TRptDegree Value)
{
    FDirectDegree = Value;
    if (OnChange)
        OnChange();
}

void RptDesign::TDirection::SetTop(TRptPixel Value)
{
    FTop = Value;
    if (OnChange)
        OnChange();
}

void RptDesign::TDirection::SetLeft(TRptPixel Value)
{
    FLeft = Value;
    if (OnChange)
        OnChange();
}

// ---- form and widget base

TRptForm::TRptForm(QWidget* Parent, Qt::WindowFlags Flags) : QWidget(Parent, Flags) {}

void TRptForm::AddComponent(QWidget* Component)
{
    FComponents.emplace_back(Component);
}

std::vector<QWidget*> TRptForm::Components() const
{
    std::vector<QWidget*> result;
    result.reserve(FComponents.size());
    for (const auto& c : FComponents)
        if (c)
            result.push_back(c.data());
    return result;
}

void TRptForm::Loaded()
{
    // Components returns a copy, so the loop is not upset if a component joins the form's list
    // meanwhile.
    for (QWidget* c : Components())
        if (auto* w = dynamic_cast<TRptWidget*>(c))
            w->Loaded();
}

TRptWidget::TRptWidget(QWidget* Parent) : QWidget(Parent) {}

void TRptWidget::Set_Visible(bool Value)
{
    // Qt's own visibility also depends on the parents, so the requested value is kept here.
    FVisible = Value;
    setVisible(Value);
}

void TRptWidget::SetAlign(TAlign Value)
{
    FAlign = Value;
    Realign();
}

void TRptWidget::Realign()
{
    // The width test ends the work when nothing changed; y and height stay as they are.
    if (FAlign == alTop && parentWidget() && width() != parentWidget()->width())
        SetBounds(0, y(), parentWidget()->width(), height());
    for (QObject* o : children())
        if (auto* w = dynamic_cast<TRptWidget*>(o))
            w->Realign();
}

void TRptWidget::SetName(const QString& Value)
{
    setObjectName(Value);
}

void TRptWidget::SetBounds(int Left, int Top, int Width, int Height)
{
    // For a shown widget the Qt events reach Bounds_Changed as well, so an override has to bear
    // running more than once for one change.
    setGeometry(Left, Top, Width, Height);
    // a hidden widget gets its resize event only when shown
    Bounds_Changed();
    for (QObject* o : children())
        if (auto* w = dynamic_cast<TRptWidget*>(o); w && w->Align() == alTop)
            w->Realign();
}

void TRptWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Bounds_Changed();
}

void TRptWidget::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    Bounds_Changed();
}

void TRptWidget::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}

// ---- naming and measures

QString TDesignCommon::Fold(const QString& Name)
{
    return tarnStr::Kucuk_Harfe_Cevir_Ingilizce(tarnStr::Trim(Name));
}

// Shapes are not among the kinds known here: they give false and an empty name, so labels and
// bands do not compete with them.
bool TDesignCommon::IsExitstNameRptField(QWidget* AComponent, QString& NameRpt)
{
    if (auto* b = dynamic_cast<TRptBand*>(AComponent)) {
        NameRpt = b->NameRpt();
        return true;
    }
    if (auto* l = dynamic_cast<TRptLabel*>(AComponent)) {
        NameRpt = l->NameRpt();
        return true;
    }
    NameRpt.clear();
    return false;
}

std::vector<QWidget*> TDesignCommon::Form_Components(QWidget* AComponent)
{
    // The nearest form above answers, the component itself included; without one, the whole
    // window's widgets do. A component that is its own window gets an empty list, so no name can
    // clash.
    for (QWidget* w = AComponent; w; w = w->parentWidget())
        if (auto* f = dynamic_cast<TRptForm*>(w))
            return f->Components();
    QWidget* window = AComponent->window();
    if (window == AComponent)
        return {};
    const auto all = window->findChildren<QWidget*>();
    return {all.begin(), all.end()};
}

// An empty result from check means the name is taken, and the loop then tries numbered names: with
// Total and Total_2 in use, Total gives Total_3. A blank name falls back to the object name.
QString TDesignCommon::Set_Name(QWidget* AComponent, const QString& ANewName)
{
    const bool isBand = dynamic_cast<TRptBand*>(AComponent) != nullptr;
    const QString ownName = AComponent->objectName();
    const auto check = [&](const QString& candidate) -> QString {
        const QString trimmed = tarnStr::Trim(candidate);
        if (trimmed.isEmpty())
            return ownName;
        const QString folded = tarnStr::Kucuk_Harfe_Cevir_Ingilizce(trimmed);
        // A component's own object name is accepted without a search.
        if (folded == Fold(ownName))
            return trimmed;
        TRptBand* band = isBand ? nullptr : Find_Parent_Band(AComponent);
        for (QWidget* x : Form_Components(AComponent)) {
            QString other;
            if (x == AComponent || !IsExitstNameRptField(x, other))
                continue;
            // A band has to differ from the bands and labels of the whole form; a label from the
            // labels under its band and from that band, since Find_Parent_Band of a band is the
            // band itself.
            if ((isBand || Find_Parent_Band(x) == band) && Fold(other) == folded)
                return {};
        }
        return trimmed;
    };
    QString result = check(ANewName);
    for (int n = 2; result.isEmpty(); ++n) {
        // Events handled here may change the form, so check fetches the component list anew.
        QCoreApplication::processEvents();
        result = check(ANewName + QLatin1Char('_') + QString::number(n));
    }
    return result;
}

// Shapes get no numbers: a name used by another shape in the same band is dropped for the object
// name, which is not searched for clashes. Labels and bands do not count here.
QString TDesignCommon::Shape_Name(QWidget* AShape, const QString& NameRpt)
{
    QString name = NameRpt;
    const QString own = AShape->objectName();
    if (!tarnStr::Trim(name).isEmpty() && name != own) {
        TRptBand* band = Find_Parent_Band(AShape);
        const QString folded = Fold(name);
        for (QWidget* x : Form_Components(AShape)) {
            auto* shape = dynamic_cast<TRptCustomDraw*>(x);
            if (!shape || x == AShape || Find_Parent_Band(x) != band)
                continue;
            if (Fold(shape->NameRpt()) == folded) {
                name.clear();
                break;
            }
        }
    }
    if (tarnStr::Trim(name).isEmpty())
        name = own;
    return name;
}

void TDesignCommon::Set_Size(QWidget* AReport_Control, TRptSize& ASize)
{
    const QRect g = AReport_Control->geometry();
    // Both axes use the horizontal screen resolution. At 96 dpi x 48 and width 96 give Left 0.5,
    // Width 1 and Right 1.5; QRect::right() would be one pixel short.
    ASize.Left = Screen_Pixel_To_Inch(g.x());
    ASize.Top = Screen_Pixel_To_Inch(g.y());
    ASize.Width = Screen_Pixel_To_Inch(g.width());
    ASize.Height = Screen_Pixel_To_Inch(g.height());
    ASize.Right = Screen_Pixel_To_Inch(g.x() + g.width());
    ASize.Bottom = Screen_Pixel_To_Inch(g.y() + g.height());
}

TRptBand* Find_Parent_Band(QWidget* Control)
{
    // Starts at the control itself, so a band finds itself; null gives null.
    for (QWidget* w = Control; w; w = w->parentWidget())
        if (auto* b = dynamic_cast<TRptBand*>(w))
            return b;
    return nullptr;
}

TRptPixel Screen_TenthMM_To_Pixel(int TenthMM)
{
    // An inch is 254 tenths: 100 at 96 dpi is 37.8, so 38 pixels. Going back gives 38 / 96 * 254 =
    // 100.54, rounded to 101, so a round trip can drift.
    return TRptPixel(std::round(TenthMM / 254.0 * TDeviceResolution::Screen().DpiX));
}

int Screen_Pixel_To_TenthMM(TRptPixel Pixels)
{
    return int(std::round(Screen_Pixel_To_Inch(Pixels) * 254.0));
}

TRptPixel Screen_Inch_To_Pixel(TRptInch Inches)
{
    return TRptPixel(std::nearbyint(Inches * TDeviceResolution::Screen().DpiX));
}

// ---- text element

TRptLabel::TRptLabel(QWidget* Parent) : TRptWidget(Parent)
{
    FFont.Name = QStringLiteral("Times New Roman");
    FFont.Size = 10;
    FFont.Charset = TURKISH_CHARSET;
    FFont.Color = clBlack;
    FDegree.OnChange = [this] { update(); };
    resize(75, 15);
}

void TRptLabel::SetAlignment(TQenAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    update();
}

void TRptLabel::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    update();
}

void TRptLabel::SetCaption(const QString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value.isEmpty() ? Name() : Value;
    update();
}

void TRptLabel::SetFont(const TFont& Value)
{
    FFont = Value;
    update();
}

void TRptLabel::SetFocusPenStyle(TPenStyle Value)
{
    if (Value == FFocusPenStyle)
        return;
    FFocusPenStyle = Value;
    update();
}

void TRptLabel::SetNameRpt(const QString& Value)
{
    if (Value == FNameRpt)
        return;
    // During loading the name is taken as given, since neighbours may still be to come; Loaded
    // makes it unique.
    FNameRpt = IsLoaded() ? TDesignCommon::Set_Name(this, Value) : Value;
}

void TRptLabel::SetFocusPen(const TPen& Value)
{
    FFocusPen = Value;
    update();
}

void TRptLabel::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TRptLabel::SetName(const QString& Value)
{
    // Caption and report name follow the object name while they are empty or equal to the old one:
    // from Label1 to Label2, a caption Label1 changes and a caption Total stays. The base call
    // goes before Set_Name, which reads the new object name.
    const QString old = Name();
    TRptWidget::SetName(Value);
    if (FCaption.isEmpty() || FCaption == old)
        FCaption = Value;
    const QString candidate = FNameRpt.isEmpty() || FNameRpt == old ? Value : FNameRpt;
    FNameRpt = IsLoaded() ? TDesignCommon::Set_Name(this, candidate) : candidate;
    update();
}

void TRptLabel::Loaded()
{
    TRptWidget::Loaded();
    FNameRpt = TDesignCommon::Set_Name(this, FNameRpt);
    TDesignCommon::Set_Size(this, FSize);
    if (FCaption.isEmpty())
        FCaption = Name();
    // The label grows to hold one line of its font but does not shrink; SetBounds refreshes FSize
    // through Bounds_Changed.
    const int h = QFontMetrics(FFont.ToQFont(), this).height();
    if (h > height())
        SetBounds(x(), y(), width(), h);
}

void TRptLabel::Bounds_Changed()
{
    TDesignCommon::Set_Size(this, FSize);
    if (FCaption.isEmpty())
        FCaption = Name();
}

void TRptLabel::paintEvent(QPaintEvent*)
{
    TDesignCommon::Set_Size(this, FSize);
    QPainter p(this);
    const QFont font = FFont.ToQFont();
    p.setFont(font);
    const QFontMetrics fm(font, this);
    const QRect r(0, 0, width() - 1, height() - 1);
    const int right = r.width(), bottom = r.height();  // the original's exclusive right and bottom
    const int h = fm.height();
    const int w = fm.horizontalAdvance(FCaption);
    if (!FTransparent)
        p.fillRect(r, ColorToQColor(FColor));
    p.setPen(ColorToQColor(FFont.Color));
    // The saved state ends the clip before the focus frame is drawn.
    p.save();
    p.setClipRect(r);
    // Turned text ignores the alignment: it starts one text height above the bottom, moved by the
    // direction's Left and Top.
    if (FDegree.DirectDegree() != 0) {
        TFontHandle oldFont, newFont;
        tarnGoruntu::New_Font(&p, int(FDegree.DirectDegree()), oldFont, newFont);
        tarnGoruntu::Rotated_TextOut(p, FDegree.Left(), height() - h + FDegree.Top(), FCaption, newFont);
        tarnGoruntu::Delete_Font(&p, oldFont, newFont);
    } else {
        // Text larger than the label gives negative offsets and is cut by the clip: with width 75
        // right is 74, and a text 100 wide starts at -26 right-aligned and -13 centred.
        int x = 0, y = 0;
        switch (FAlignment) {
        case itaLeft: break;
        case itaRight: x = right - w; break;
        case itaCenter: x = (right - w) / 2; y = (bottom - h) / 2; break;
        case itaLeftCenter: y = (bottom - h) / 2; break;
        case itaRightCenter: x = right - w; y = (bottom - h) / 2; break;
        case itaTopCenter: x = (right - w) / 2; break;
        case itaBottomLeft: y = bottom - h; break;
        case itaBottomCenter: x = (right - w) / 2; y = bottom - h; break;
        case itaBottomRight: x = right - w; y = bottom - h; break;
        }
        p.drawText(x, y + fm.ascent(), FCaption);
    }
    p.restore();
    if (FFocusPenStyle != psClear) {
        TPen pen = FFocusPen;
        pen.Style = FFocusPenStyle;
        p.setPen(pen.ToQPen());
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}

// ---- shapes

TRptCustomDraw::TRptCustomDraw(QWidget* Parent) : TRptWidget(Parent)
{
    resize(99, 50);
}

void TRptCustomDraw::SetPen(const TPen& Value)
{
    if (Value == FPen)
        return;
    FPen = Value;
    Pen_Changed();
}

void TRptCustomDraw::SetBrush(const TBrush& Value)
{
    if (Value == FBrush)
        return;
    FBrush = Value;
    update();
}

void TRptCustomDraw::SetName(const QString& Value)
{
    const QString old = Name();
    TRptWidget::SetName(Value);
    // A report name that merely repeated the old object name is cleared, so Shape_Name hands back
    // the new one.
    if (FNameRpt == old)
        FNameRpt.clear();
    if (IsLoaded() || FNameRpt.isEmpty())
        FNameRpt = TDesignCommon::Shape_Name(this, FNameRpt);
}

void TRptCustomDraw::Loaded()
{
    TRptWidget::Loaded();
    FNameRpt = TDesignCommon::Shape_Name(this, FNameRpt);
    TDesignCommon::Set_Size(this, FSize);
}

void TRptCustomDraw::Bounds_Changed()
{
    TDesignCommon::Set_Size(this, FSize);
}

void TRptCustomDraw::paintEvent(QPaintEvent*)
{
    TDesignCommon::Set_Size(this, FSize);
    QPainter p(this);
    p.setPen(FPen.ToQPen());
    p.setBrush(FBrush.ToQBrush());
    Paint(p);
}

void TRptRectangle::Paint(QPainter& Canvas)
{
    const int w = width(), h = height();
    if (Brush().Style != bsClear)
        Canvas.drawRect(0, 0, w - 1, h - 1);
    Canvas.setBrush(Qt::NoBrush);
    const QPoint outline[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
    Canvas.drawPolyline(outline, 4);
}

TRptRoundRectangle::TRptRoundRectangle(QWidget* Parent) : TRptCustomDraw(Parent)
{
    FCorner.OnChange = [this] { update(); };
}

void TRptRoundRectangle::Paint(QPainter& Canvas)
{
    Canvas.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), FCorner.X() / 2.0, FCorner.Y() / 2.0);
}

TRptVertLine::TRptVertLine(QWidget* Parent) : TRptCustomDraw(Parent) {}

void TRptVertLine::Paint(QPainter& Canvas)
{
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawLine(0, 0, 0, height() - 1);
    Fit_Width();
}

void TRptVertLine::Pen_Changed()
{
    Fit_Width();
    update();
}

void TRptVertLine::Fit_Width()
{
    // Pen width 1 gives 0 + 3 = 3 pixels, width 4 gives 5. Painting calls this too, and the test
    // below stops it from resizing, and so repainting, without end.
    const int w = Pen().Width / 2 + 3;
    if (width() != w)
        SetBounds(x(), y(), w, height());
}

void TRptDiagonal::SetAlignment(TRptAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    update();
}

void TRptDiagonal::Paint(QPainter& Canvas)
{
    const int w = width(), h = height();
    if (Brush().Style != bsClear) {
        // Drawing the box in the brush colour hides its outline; the real pen returns before the
        // diagonals are drawn.
        TPen fill = Pen();
        fill.Color = Brush().Color;
        Canvas.setPen(fill.ToQPen());
        Canvas.drawRect(0, 0, w - 1, h - 1);
        Canvas.setPen(Pen().ToQPen());
    }
    if (FAlignment == alLeftDiagonal || FAlignment == alDiagonalCross)
        Canvas.drawLine(0, 0, w - 1, h - 1);
    if (FAlignment == alRightDiagonal || FAlignment == alDiagonalCross)
        Canvas.drawLine(w - 1, 0, 0, h - 1);
}
