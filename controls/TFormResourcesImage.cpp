/*
 * Paints tree, grid and menu pictures with QPainter on transparent images and keeps one shared set
 * of picture lists for the windows. Small shape functions paint into a cell of known size, and
 * composite pictures call them back to front, because later strokes cover earlier ones. The
 * constructor pairs index numbers with these functions in three tables, and Fill turns each table
 * into a run of consecutive images, so a table index is the picture number the windows ask for.
 * The weak pointer behind Alive links the static accessors to the living object: the constructor
 * sets it, the destructor clears it, and Shared makes an object when it is null.
 */
#include "controls/TFormResourcesImage.h"

#include <QCoreApplication>
#include <cmath>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <functional>
#include <map>

namespace {

// Keeps the shared pointer as a function-local static, reached by reference so that callers can
// both read and set it. A QPointer does not own its object and turns null when the object is
// deleted, so a picture set deleted by its parent leaves no dangling pointer here.
QPointer<TFormResourcesImage>& Alive()
{
    static QPointer<TFormResourcesImage> current;
    return current;
}

using TDraw = std::function<void(QPainter&)>;

// Fills the list in index order; an index nobody draws yet stays an empty picture, so
// the numbers the windows use keep their places.
void Fill(TImageList& List, const std::map<int, TDraw>& Pictures)
{
    // rbegin() on an empty map has no element to read, so an empty table leaves the list
    // untouched.
    if (Pictures.empty())
        return;
    // std::map is ordered by key, so the last entry carries the highest index. The 20x24 table
    // ends at 91 and gives 92 images, 0 to 91, with blanks in gaps such as 12. Positions match the
    // table only if List is empty on entry.
    const int last = Pictures.rbegin()->first;
    for (int i = 0; i <= last; ++i) {
        QImage image(List.Width, List.Height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with uninitialised pixels, so without this step the unpainted parts
        // would show garbage.
        image.fill(Qt::transparent);
        if (auto it = Pictures.find(i); it != Pictures.end()) {
            // A fresh painter for each picture keeps pens, brushes and shifts from leaking into
            // the next one. It ends with this block, before the image is handed to the list, so
            // nothing is still painting on the image by then.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            it->second(p);
        }
        List.Add(image);
    }
}

const QColor Outline(60, 60, 60);
const QColor Wood(150, 96, 48);
const QColor WoodLight(214, 160, 98);
const QColor FolderFill(242, 193, 78);
const QColor FolderEdge(176, 128, 30);
const QColor Blue(52, 110, 190);
const QColor Green(40, 150, 60);
const QColor Red(200, 40, 40);
const QColor Grey(150, 150, 150);

// ---- door-side shapes, in a 20 x 24 cell (picture area 2..18 x 4..20)

void Plan(QPainter& p)
{
    p.setPen(QPen(QColor(30, 80, 150), 1));
    p.setBrush(QColor(205, 225, 250));
    // Half coordinates put a one-unit pen on whole pixels: the left edge at 2.5 covers 2.0 to 3.0,
    // which is column 2, and the right edge at 17.5 covers column 17. On whole coordinates the
    // same line would be smeared over two columns by the antialiasing.
    p.drawRect(QRectF(2.5, 4.5, 15, 15));
    p.setPen(QPen(QColor(30, 80, 150), 1.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(9.5, 12));
    p.drawLine(QPointF(2.5, 12.5), QPointF(13, 12.5));
    p.drawLine(QPointF(9.5, 15), QPointF(9.5, 19.5));
}

// Draws the tab first and the body over it. The tab path stays open, so it is filled but gets no
// line along its bottom, and the body starts at the same height, 7.5, which closes the shape.
// Inside this function the parameter Fill hides the function of that name.
void Folder(QPainter& p, const QColor& Fill, const QColor& Edge)
{
    QPainterPath tab;
    tab.moveTo(2.5, 7.5);
    tab.lineTo(2.5, 5.5);
    tab.lineTo(7.5, 5.5);
    tab.lineTo(9, 7.5);
    p.setPen(QPen(Edge, 1));
    p.setBrush(Fill.darker(110));
    p.drawPath(tab);
    p.setBrush(Fill);
    p.drawRoundedRect(QRectF(2.5, 7.5, 15, 11), 1.5, 1.5);
}

// As the name is overloaded, it cannot be turned into a TDraw on its own; the picture tables
// therefore wrap the call in a lambda, while the shapes with a single signature are listed by
// name.
void Folder(QPainter& p) { Folder(p, FolderFill, FolderEdge); }

// X shifts the whole door sideways, with the frame running from X + 0.5 to X + 11.5. Callers pass
// 2 for a door alone, 1 to leave room for a sign on its right, and 0 when a tick box follows.
void Door_Shape(QPainter& p, double X, const QColor& Leaf)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(Wood);
    p.drawRect(QRectF(X + 0.5, 4.5, 11, 15));
    p.setBrush(Leaf);
    // The leaf reaches down to 19.5 like the frame, so wood shows at both sides and on top but not
    // underneath.
    p.drawRect(QRectF(X + 2.5, 6.5, 7, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPointF(X + 8, 13.5), 1.1, 1.1);
}

void Door(QPainter& p) { Door_Shape(p, 2, WoodLight); }

// An arrow at the right of a door: into the door (pointing left) or out of it.
void Arrow(QPainter& p, bool Inward, const QColor& Color)
{
    p.setPen(QPen(Color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double y = 12;
    // The two directions mirror each other around x = 15.25: the tips lie at 12.2 and 18.3, the
    // backs of the heads at 15 and 15.5. Change both branches together to keep the pair symmetric.
    if (Inward) {
        p.drawLine(QPointF(18, y), QPointF(12.5, y));
        p.drawPolyline(QPolygonF({QPointF(15, y - 2.8), QPointF(12.2, y), QPointF(15, y + 2.8)}));
    } else {
        p.drawLine(QPointF(12.5, y), QPointF(18, y));
        p.drawPolyline(QPolygonF({QPointF(15.5, y - 2.8), QPointF(18.3, y), QPointF(15.5, y + 2.8)}));
    }
}

void Door_Both(QPainter& p)
{
    Door_Shape(p, 1, WoodLight);
    p.setPen(QPen(Blue, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The upper arrow points out and the lower one in. They have shorter heads than Arrow draws,
    // so that both fit beside the door.
    p.drawLine(QPointF(13, 9), QPointF(18.5, 9));
    p.drawPolyline(QPolygonF({QPointF(16.5, 7), QPointF(18.5, 9), QPointF(16.5, 11)}));
    p.drawLine(QPointF(13, 15), QPointF(18.5, 15));
    p.drawPolyline(QPolygonF({QPointF(15, 13), QPointF(13, 15), QPointF(15, 17)}));
}

void Door_In(QPainter& p)
{
    Door_Shape(p, 1, WoodLight);
    Arrow(p, true, Green);
}

void Door_Out(QPainter& p)
{
    Door_Shape(p, 1, WoodLight);
    Arrow(p, false, Red);
}

void Region(QPainter& p)
{
    p.setPen(QPen(QColor(20, 120, 110), 1.2, Qt::DashLine));
    p.setBrush(QColor(200, 238, 230));
    p.drawRoundedRect(QRectF(1.5, 4.5, 17, 15), 3, 3);
    p.setPen(QPen(Outline, 0.8));
    p.setBrush(Wood);
    p.drawRect(QRectF(4.5, 9.5, 4, 7.5));
    p.drawRect(QRectF(11.5, 9.5, 4, 7.5));
}

void Key(QPainter& p, double X, double Y, const QColor& Color)
{
    p.setPen(QPen(Color.darker(140), 1));
    p.setBrush(Color);
    p.drawEllipse(QRectF(X, Y, 7, 7));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(X + 2.5, Y + 2.5, 2, 2));
    p.setPen(QPen(Color.darker(140), 2.2, Qt::SolidLine, Qt::FlatCap));
    // The shaft runs diagonally from the bow, and the two teeth leave it at a right angle. For
    // Access_Group, with X = 2 and Y = 4.5, it goes from (8.5, 11) to (15, 17.5).
    p.drawLine(QPointF(X + 6.5, Y + 6.5), QPointF(X + 13, Y + 13));
    p.drawLine(QPointF(X + 10.5, Y + 10.5), QPointF(X + 12.5, Y + 8.5));
    p.drawLine(QPointF(X + 12.5, Y + 12.5), QPointF(X + 14.5, Y + 10.5));
}

void Access_Group(QPainter& p) { Key(p, 2, 4.5, QColor(232, 184, 40)); }

void Star(QPainter& p, QPointF Centre, double R, const QColor& Color)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the outer radius and 0.45 of it. The
        // walk starts at -90 degrees, which is straight up because y grows downwards. For
        // Door_Manager, with centre (15, 9) and R = 4.3, corner 0 is (15, 4.7) and corner 1, at
        // radius 1.935, is about (16.14, 7.43).
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? R * 0.45 : R;
        star << QPointF(Centre.x() + r * std::cos(a), Centre.y() + r * std::sin(a));
    }
    p.setPen(QPen(Color.darker(150), 0.8));
    p.setBrush(Color);
    p.drawPolygon(star);
}

void Door_Manager(QPainter& p)
{
    Door_Shape(p, 1, WoodLight);
    Star(p, QPointF(15, 9), 4.3, QColor(245, 200, 30));
}

void Door_Free_Out(QPainter& p)
{
    Door_Shape(p, 1, WoodLight);
    Arrow(p, false, QColor(230, 120, 20));
    p.setPen(QPen(QColor(230, 120, 20), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(15.5, 17.5), 2, 2);
}

void Person_Shape(QPainter& p, QPointF Head, double Scale, const QColor& Color)
{
    p.setPen(QPen(Color.darker(150), 0.8));
    p.setBrush(Color);
    p.drawEllipse(Head, 3 * Scale, 3 * Scale);
    QPainterPath body;
    // Everything scales from the head's centre. With the head at y = 8 and Scale 1.15, the head
    // ends at 11.45, top is 12.14 and the body's base is at 20.19. The curve only climbs three
    // quarters of the way to its control points, so the shoulders peak near 14.15 and a gap stays
    // below the head.
    const double w = 6 * Scale, top = Head.y() + 3.6 * Scale, h = 7 * Scale;
    body.moveTo(Head.x() - w, top + h);
    body.cubicTo(Head.x() - w, top, Head.x() + w, top, Head.x() + w, top + h);
    body.closeSubpath();
    p.drawPath(body);
}

void Persons_Folder(QPainter& p)
{
    Folder(p, QColor(190, 214, 240), QColor(80, 120, 170));
    // The two figures overlap: the first spans x 4.4 to 11.6 and the second 8.9 to 16.1, so the
    // one drawn last stands in front.
    Person_Shape(p, QPointF(8, 10.5), 0.6, Blue);
    Person_Shape(p, QPointF(12.5, 11), 0.6, QColor(70, 150, 200));
}

void Reserved(QPainter& p)
{
    p.setPen(QPen(Grey.darker(130), 1));
    p.setBrush(QColor(225, 225, 225));
    p.drawEllipse(QRectF(3.5, 5.5, 13, 13));
    p.setPen(QPen(Grey.darker(130), 1.5));
    p.drawLine(QPointF(7, 12), QPointF(13, 12));
}

// The tick box of the choice trees, at the lower right of a picture.
void Tick_Box(QPainter& p, bool Ticked)
{
    const QRectF box(10.5, 12.5, 8, 8);
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    // The empty box is already complete here; the ticked one is the same box with a green stroke
    // on top, so both states line up when a picture is swapped.
    if (!Ticked)
        return;
    p.setPen(QPen(Green, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(12, 16.5), QPointF(14, 18.6), QPointF(17.6, 13.8)}));
}

void Door_Ticked(QPainter& p, bool Ticked)
{
    // At X = 0 the frame ends at 11.5 while the tick box begins at 10.5, so the door has to come
    // first or it would cut into the box.
    Door_Shape(p, 0, WoodLight);
    Tick_Box(p, Ticked);
}

void Door_Open(QPainter& p)
{
    p.setPen(QPen(Outline, 1));
    // The dark rectangle is the opening. The leaf is a slanted polygon, taller at its free edge
    // (4.5 to 21) than at its hinge (6.5 to 19.5), which makes it look turned towards the viewer.
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(2.5, 4.5, 11, 15));
    // the leaf swung open
    QPolygonF leaf({QPointF(4.5, 6.5), QPointF(10, 4.5), QPointF(10, 21), QPointF(4.5, 19.5)});
    p.setBrush(QColor(240, 150, 60));
    p.drawPolygon(leaf);
    p.setPen(QPen(Red, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 6), QPointF(17, 14));
    // With a round-capped pen a point is painted as a dot of the pen's width, which finishes the
    // exclamation mark.
    p.drawPoint(QPointF(17, 17.5));
}

void Door_Unbound(QPainter& p)
{
    Door_Shape(p, 1, QColor(225, 215, 205));
    p.setPen(QPen(Red, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12.5, 13), QPointF(18, 18.5));
    p.drawLine(QPointF(18, 13), QPointF(12.5, 18.5));
}

// ---- person-side shapes, in a 40 x 24 cell: the kind at 2..22, the mark at 25..37

void Organisation(QPainter& p, const QColor& Color)
{
    p.setPen(QPen(Color.darker(160), 1));
    p.setBrush(Color);
    p.drawRect(QRectF(3.5, 6.5, 10, 14));
    p.drawRect(QRectF(13.5, 10.5, 6, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 210));
    // Windows are laid out by step: the last row of the tall block starts at 8.5 + 3 * 3 = 17.5
    // and ends at 19.1, above the wall's lower edge at 20.5. Another row would run through that
    // edge.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(5.5 + col * 4.5, 8.5 + row * 3, 2, 1.6));
    for (int row = 0; row < 3; ++row)
        p.drawRect(QRectF(15.5, 12.5 + row * 2.6, 2, 1.4));
}

void Person(QPainter& p, const QColor& Color) { Person_Shape(p, QPointF(11.5, 8), 1.15, Color); }

void Car(QPainter& p, const QColor& Color)
{
    QPainterPath body;
    body.moveTo(2.5, 17);
    body.lineTo(2.5, 13);
    body.lineTo(6, 12.5);
    body.lineTo(8.5, 8.5);
    body.lineTo(15.5, 8.5);
    body.lineTo(18.5, 12.5);
    body.lineTo(21.5, 13.2);
    body.lineTo(21.5, 17);
    body.closeSubpath();
    p.setPen(QPen(Color.darker(160), 1));
    p.setBrush(Color);
    p.drawPath(body);
    p.setBrush(QColor(215, 235, 250));
    p.drawRect(QRectF(9.5, 9.8, 2.8, 2.6));
    p.drawRect(QRectF(13.2, 9.8, 2.6, 2.6));
    p.setBrush(QColor(40, 40, 40));
    // The wheels are centred at 17.5, just below the body's lower edge at 17, and are painted last
    // so that they cover it.
    p.drawEllipse(QPointF(7, 17.5), 2.2, 2.2);
    p.drawEllipse(QPointF(17, 17.5), 2.2, 2.2);
}

void Folder_Wide(QPainter& p, const QColor& Fill, const QColor& Edge)
{
    // Moves the folder from 2.5..17.5 to 4.5..19.5, the middle of the kind area. The opposite
    // shift afterwards restores the painter, so a mark drawn next would land in its own place.
    p.translate(2, 0);
    Folder(p, Fill, Edge);
    p.translate(-2, 0);
}

void Mark_Check(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawEllipse(QRectF(25, 6, 12, 12));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(27.8, 12.2), QPointF(30.3, 14.6), QPointF(34.3, 9.4)}));
}

// Cannot pass: a red no-entry sign.
void Mark_Stop(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawEllipse(QRectF(25, 6, 12, 12));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(27.3, 11, 7.4, 2));
}

// Held by another group: a grey padlock.
void Mark_Other(QPainter& p)
{
    p.setPen(QPen(QColor(110, 110, 110), 1.6));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so this is the
    // upper half of the ellipse. It ends at y = 9.5, where the two straight legs take over, and
    // the body painted last hides their lower ends.
    p.drawArc(QRectF(27.5, 5.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(27.5, 9.5), QPointF(27.5, 11));
    p.drawLine(QPointF(34.5, 9.5), QPointF(34.5, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(130, 130, 130));
    p.drawRoundedRect(QRectF(26, 10.5, 10, 8), 1.5, 1.5);
}

// Status of a panel's last reading or writing: done, failed, at work.
void Status_Done(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    p.drawEllipse(QRectF(2.5, 5.5, 15, 15));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(6, 13.2), QPointF(9, 16.2), QPointF(14, 9.6)}));
}

void Status_Failed(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawEllipse(QRectF(2.5, 5.5, 15, 15));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.8, 9.8), QPointF(13.2, 16.2));
    p.drawLine(QPointF(13.2, 9.8), QPointF(6.8, 16.2));
}

void Status_Working(QPainter& p)
{
    p.setPen(QPen(Blue, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(4, 7, 12, 12);
    // Two arcs of 150 degrees, from 30 to 180 and from 210 to 360, leave gaps of 30 degrees at the
    // left and right. The triangles sit at the ends of the arcs, the left one pointing down and
    // the right one up, so the ring reads as turning anticlockwise.
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPolygon(QPolygonF({QPointF(2.2, 12.2), QPointF(6.8, 12.2), QPointF(4.5, 15.4)}));
    p.drawPolygon(QPolygonF({QPointF(13.2, 13.8), QPointF(17.8, 13.8), QPointF(15.5, 10.6)}));
}

const QColor PersonBlue(60, 120, 200);
const QColor PersonPale(170, 185, 205);
const QColor CarBlue(70, 140, 210);
const QColor BuildingBlue(90, 110, 150);

// ---- passage events of the live monitor, in a 20 x 24 cell

void Event_Badge(QPainter& p, const QColor& Fill)
{
    p.setPen(QPen(Fill.darker(140), 1));
    p.setBrush(Fill);
    p.drawEllipse(QRectF(2.5, 4.5, 15, 15));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Event_Alarm(QPainter& p)
{
    Event_Badge(p, QColor(230, 140, 20));
    p.drawLine(QPointF(10, 7.5), QPointF(10, 13));
    p.drawPoint(QPointF(10, 16.5));
}

void Event_Fire(QPainter& p)
{
    QPainterPath flame;
    // Three curves lead from the tip at (10, 4.5) round the base and back to the same point, so
    // the outline closes without closeSubpath.
    flame.moveTo(10, 4.5);
    flame.cubicTo(16, 10, 17, 14, 14.5, 18);
    flame.cubicTo(12.5, 20.5, 7.5, 20.5, 5.5, 18);
    flame.cubicTo(3, 14, 6, 10, 10, 4.5);
    p.setPen(QPen(QColor(170, 30, 10), 1));
    p.setBrush(QColor(235, 70, 20));
    p.drawPath(flame);
    p.setBrush(QColor(250, 200, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(7.5, 13, 5, 6));
}

void Event_Device(QPainter& p)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(QRectF(3.5, 5.5, 13, 13), 1.5, 1.5);
    p.setBrush(Green);
    p.drawEllipse(QRectF(6, 8, 3, 3));
    p.setBrush(Grey);
    p.drawRect(QRectF(6, 13, 8, 2));
}

// ---- panel states of the devices grid, in a 16 x 16 cell
void Status_Ok_16(QPainter& p)
{
    p.setPen(QPen(QColor(30, 120, 40), 1));
    p.setBrush(QColor(70, 180, 80));
    // The circle reaches from 1.5 to 14.5, so with its outline it fills pixels 1 to 14 and leaves
    // a clear pixel all round in the 16 x 16 cell.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
}

void Status_Failed_16(QPainter& p)
{
    p.setPen(QPen(QColor(150, 30, 30), 1));
    p.setBrush(QColor(215, 60, 50));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

// Expand (minus) and collapse (plus) marks of the tree expand buttons.
void Tree_Mark_16(QPainter& p, bool Expanded)
{
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.setPen(QPen(QColor(30, 60, 120), 2));
    // The horizontal bar belongs to both marks, and a collapsed node gets the vertical one as
    // well. Both are two units wide around 8, the centre of the box, and so fill pixels 7 and 8
    // exactly.
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
    if (!Expanded)
        p.drawLine(QPointF(8, 5), QPointF(8, 11));
}

// ---- edit menu pictures, in a 20 x 24 cell
void Cut(QPainter& p)
{
    p.setPen(QPen(Outline, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 14, 5, 5));
    p.drawEllipse(QRectF(12, 14, 5, 5));
    p.drawLine(QPointF(7, 14), QPointF(14, 4));
    p.drawLine(QPointF(13, 14), QPointF(6, 4));
}

void Page_Shape(QPainter& p, double X, double Y)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(X, Y, 9, 11));
    p.setPen(QPen(Grey, 1));
    // The offsets 3, 5.5 and 8 pass the test and 10.5 does not, which gives three text lines on a
    // page 11 units high.
    for (double y = Y + 3; y < Y + 10; y += 2.5)
        p.drawLine(QPointF(X + 2, y), QPointF(X + 7, y));
}

void Copy(QPainter& p)
{
    // The back page goes first; the white fill of the second one hides the part that it covers.
    Page_Shape(p, 3, 5);
    Page_Shape(p, 8, 9);
}

void Paste(QPainter& p)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(WoodLight);
    p.drawRect(QRectF(3, 5, 12, 14));
    p.setBrush(Grey);
    p.drawRect(QRectF(6, 3.5, 6, 3));
    Page_Shape(p, 8, 9);
}

void Paste_Times(QPainter& p)
{
    Paste(p);
    p.setPen(QPen(Blue, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(10, 13, 8, 8));
    // The hands meet at (14, 17), the centre of the clock face, one pointing up and the other
    // right.
    p.drawLine(QPointF(14, 17), QPointF(14, 14.5));
    p.drawLine(QPointF(14, 17), QPointF(16, 17));
}

// A panel with an arrow into it.
void Go_To_Panel(QPainter& p)
{
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(8, 5, 9, 14));
    p.setBrush(Green);
    p.drawEllipse(QRectF(11, 7, 3, 3));
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 12), QPointF(7, 12));
    p.drawLine(QPointF(5, 9.5), QPointF(7, 12));
    p.drawLine(QPointF(5, 14.5), QPointF(7, 12));
}

} // namespace

// Builds the pictures once, at construction, so later lookups do no drawing. It needs a running
// QGuiApplication environment no more than QImage painting does, but the lists must be filled
// before the object is published through Alive at the end.
TFormResourcesImage::TFormResourcesImage(QObject* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("FormResourcesImage"));
    // Doors: 0 plan, 1 region, 3 folder, 6..8 doors by direction, 13..17 the choice
    // trees' ticked and unticked kinds, 24 a door held open, 87 a door bound to no
    // reader. Access groups: 2 group, 4 a door, 5..9 entries by door use, 10 the persons
    // folder, 11 the reserved kind. Panel rows and passages: 19 done, 20 failed, 22 at
    // work; passage events: 48 device, 49 alarm, 82 fire. Edit menus: 40 cut, 41 copy,
    // 42 paste, 28 paste opening times, 91 go to the panel.
    Fill(ImageList_20x24,
         {
             {0, Plan},
             {1, Region},
             {2, Access_Group},
             {3, [](QPainter& p) { Folder(p); }},
             {4, Door},
             {5, Door_Manager},
             {6, Door_Both},
             {7, Door_In},
             {8, Door_Out},
             {9, Door_Free_Out},
             {10, Persons_Folder},
             {11, Reserved},
             {13, [](QPainter& p) { Plan(p); Tick_Box(p, true); }},
             {14, [](QPainter& p) { Region(p); Tick_Box(p, true); }},
             {15, [](QPainter& p) { Folder(p); Tick_Box(p, true); }},
             {16, [](QPainter& p) { Door_Ticked(p, false); }},
             {17, [](QPainter& p) { Door_Ticked(p, true); }},
             {19, Status_Done},
             {20, Status_Failed},
             {22, Status_Working},
             {24, Door_Open},
             {28, Paste_Times},
             {40, Cut},
             {41, Copy},
             {42, Paste},
             {48, Event_Device},
             {49, Event_Alarm},
             {82, Event_Fire},
             {87, Door_Unbound},
             {91, Go_To_Panel},
         });
    // Persons: the kind, and whether it is in the access group looked at.
    Fill(ImageList_40x24,
         {
             {0, [](QPainter& p) { Organisation(p, BuildingBlue); }},
             {1, [](QPainter& p) { Organisation(p, BuildingBlue); Mark_Check(p); }},
             {2, [](QPainter& p) { Folder_Wide(p, QColor(215, 215, 215), QColor(140, 140, 140)); }},
             {3, [](QPainter& p) { Folder_Wide(p, FolderFill, FolderEdge); }},
             {4, [](QPainter& p) { Person(p, PersonPale); }},
             {5, [](QPainter& p) { Person(p, PersonBlue); Mark_Check(p); }},
             {6, [](QPainter& p) { Person(p, PersonPale); Mark_Other(p); }},
             {7, [](QPainter& p) { Car(p, PersonPale); }},
             {8, [](QPainter& p) { Car(p, CarBlue); Mark_Check(p); }},
             {9, [](QPainter& p) { Car(p, PersonPale); Mark_Other(p); }},
             {11, [](QPainter& p) { Person(p, PersonBlue); }},
             {12, [](QPainter& p) { Car(p, CarBlue); }},
             {70, [](QPainter& p) { Person(p, PersonBlue); Mark_Stop(p); }},
             {71, [](QPainter& p) { Car(p, CarBlue); Mark_Stop(p); }},
         });
    // Panel states: 19 connected or logs rolled back, 20 every other state.
    // Tree expand buttons: 10 expanded, 11 collapsed.
    Fill(ImageList_Search_16x16, {{10, [](QPainter& p) { Tree_Mark_16(p, true); }},
                                  {11, [](QPainter& p) { Tree_Mark_16(p, false); }},
                                  {19, Status_Ok_16},
                                  {20, Status_Failed_16}});
    // The latest object wins: Current and Shared answer with it from now on, while an earlier one
    // lives on without being reachable through them.
    Alive() = this;
}

TFormResourcesImage::~TFormResourcesImage()
{
    // The QPointer would clear itself only in the QObject destructor, after the picture lists of
    // this class are gone, so it is cleared here first. The comparison keeps an older object from
    // wiping out a newer one that has taken its place.
    if (Alive() == this)
        Alive() = nullptr;
}

TFormResourcesImage* TFormResourcesImage::Current() { return Alive(); }

TFormResourcesImage& TFormResourcesImage::Shared()
{
    // The result of new is not stored because the constructor registers the object in Alive, which
    // the return below relies on. The application object is its parent and deletes it.
    if (!Alive())
        new TFormResourcesImage(QCoreApplication::instance());
    return *Alive();
}
