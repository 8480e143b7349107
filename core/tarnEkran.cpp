/*
 * Places windows on a screen, controls the application's override cursor, finds windows and takes
 * widget trees down. The form-placing methods read the screen and window sizes and leave the
 * arithmetic to the two pure Ortala functions. Cursor changes go through Imlec_Tipi, which keeps
 * ScreenCursor in step with Qt's override cursor.
 */
#include "core/tarnEkran.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {
Qt::CursorShape Shape(TCursor Crs)
{
    switch (Crs) {
    case crHourGlass: return Qt::WaitCursor;
    case crSQLWait: return Qt::BusyCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crDrag: return Qt::DragCopyCursor;
    case crNo: return Qt::ForbiddenCursor;
    // crDefault, crArrow and unlisted values share the arrow, so a shape cannot be turned back
    // into its TCursor.
    default: return Qt::ArrowCursor;
    }
}

// The override cursor stands for the screen cursor; a shape we set is remembered so
// that it reads back as the same TCursor.
TCursor ScreenCursor = crDefault;
}

QPoint tarnEkran::GetCursorPos()
{
    return QCursor::pos();
}

QPoint tarnEkran::Ortala_Pozisyonu(int EkranGenisligi, int EkranYuksekligi, int GorevCubugu, int Genislik,
                                    int Yukseklik)
{
    // Halves go to the even neighbour, as the original rounded.
    const double top = (EkranYuksekligi - GorevCubugu + 1 - Yukseklik) / 2.0;
    // A 1080 high screen with a 40 high bar and a 600 high window gives 441 / 2 = 220.5, so top is
    // 220. The left side uses integer division: (1920 - 800 + 1) / 2 = 560.
    return {(EkranGenisligi - Genislik + 1) / 2, int(std::nearbyint(top))};
}

QPoint tarnEkran::Ortala_Monitor(const QRect& Monitor, int GorevCubugu, int Genislik, int Yukseklik)
{
    // Each size is halved on its own, so odd sizes differ from halving the difference: 1920 and
    // 801 give 960 - 400 = 560, not 559. The monitor's origin is added because screens share one
    // coordinate space.
    return {Monitor.left() + (Monitor.width() / 2 - Genislik / 2),
            Monitor.top() + ((Monitor.height() - GorevCubugu) / 2 - Yukseklik / 2)};
}

int tarnEkran::Gorev_Cubugu_Yuksekligi(QScreen* Ekran)
{
    if (!Ekran)
        Ekran = QGuiApplication::primaryScreen();
    if (!Ekran)
        return 0;
    // Only the height counts, so a panel at the side of the screen gives 0.
    return std::max(0, Ekran->geometry().height() - Ekran->availableGeometry().height());
}

void tarnEkran::Form_Pozisyonu(QWidget* Bicim)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!Bicim || !screen)
        return;
    const QRect g = screen->geometry();
    Bicim->move(Ortala_Pozisyonu(g.width(), g.height(), Gorev_Cubugu_Yuksekligi(screen), Bicim->width(),
                                 Bicim->height()));
}

void tarnEkran::Form_Ortala(QScreen* Monitor, QWidget* Bicim, bool Gorev_Cubugunu_Hesaplama)
{
    if (!Monitor) {
        const auto screens = QGuiApplication::screens();
        Monitor = screens.isEmpty() ? nullptr : screens.first();
    }
    if (!Bicim || !Monitor)
        return;
    const int h = Gorev_Cubugunu_Hesaplama ? 0 : Gorev_Cubugu_Yuksekligi(Monitor);
    Bicim->move(Ortala_Monitor(Monitor->geometry(), h, Bicim->width(), Bicim->height()));
}

QWidget* tarnEkran::GetParentForm(QWidget* Control, bool FirstForm)
{
    QWidget* found = nullptr;
    for (QWidget* w = Control; w; w = w->parentWidget())
        if (w->isWindow()) {
            // With FirstForm the walk goes on and later windows replace this one, so the outermost
            // is left at the end.
            found = w;
            if (!FirstForm)
                break;
        }
    return found;
}

QPoint tarnEkran::ParentOrigin(QWidget* Control)
{
    if (!Control)
        return {0, 0};
    QPoint p = Control->pos();
    if (!GetParentForm(Control, false) || Control->isWindow())
        return p;
    // Sums the offsets up to the window but leaves out the window's own position: a control at
    // (10, 5) in a panel at (20, 30) gives (30, 35).
    for (QWidget* w = Control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        p += w->pos();
    return p;
}

QPoint tarnEkran::Imlecin_Penceredeki_Yeri(QWidget* Pencere)
{
    const QPoint p = GetCursorPos();
    return Pencere ? Pencere->mapFromGlobal(p) : p;
}

TCursor tarnEkran::Ekran_Imleci()
{
    // ScreenCursor counts only while an override is active; without one its old value is ignored.
    return QGuiApplication::overrideCursor() ? ScreenCursor : crDefault;
}

void tarnEkran::Imlec_Tipi(TCursor Crs)
{
    if (Ekran_Imleci() == Crs)
        return;
    // Qt stacks override cursors. Emptying the stack first leaves at most one, so a single
    // crDefault call ends the override however many were set before.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    ScreenCursor = Crs;
    if (Crs != crDefault)
        QGuiApplication::setOverrideCursor(QCursor(Shape(Crs)));
    Imlec_Yenile();
}

void tarnEkran::Imlec_Yenile()
{
    QCursor::setPos(QCursor::pos());
}

void tarnEkran::Kum_Saati()
{
    Imlec_Tipi(crHourGlass);
    // Pending events are handled here, so other handlers can run before this returns.
    QCoreApplication::processEvents();
}

void tarnEkran::Normal_Imlec()
{
    Imlec_Tipi(crDefault);
    QCoreApplication::processEvents();
}

QWidget* tarnEkran::Nesne_Pozisyonu_Bul(const char16_t* Nesne_Adi, const char16_t* Pencere_Basligi, QRect& R)
{
    // Cleared first, so a failed search leaves an empty rectangle.
    R = QRect(0, 0, 0, 0);
    if (!Nesne_Adi && !Pencere_Basligi)
        return nullptr;
    const QString cls = Nesne_Adi ? QString::fromUtf16(Nesne_Adi) : QString();
    const QString title = Pencere_Basligi ? QString::fromUtf16(Pencere_Basligi) : QString();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The title is compared only when no class name is given. Both comparisons are exact, and
        // the first match wins.
        const bool hit = Nesne_Adi ? QLatin1String(w->metaObject()->className()) == cls : w->windowTitle() == title;
        if (hit) {
            R = w->frameGeometry();
            return w;
        }
    }
    return nullptr;
}

void tarnEkran::Take_Down(QWidget* Root, const QObject* Owner)
{
    if (!Root)
        return;
    QList<QObject*> inside = Root->findChildren<QObject*>();
    inside.prepend(Root);
    // The filters that may run Owner's code: Owner itself and the plain objects (filters,
    // helpers) it or Root holds. Controls' own filters stay: they go with their controls.
    QList<QObject*> filters;
    if (Owner) {
        filters << const_cast<QObject*>(Owner);
        for (QObject* o : Owner->findChildren<QObject*>())
            if (!o->isWidgetType())
                filters << o;
    }
    for (QObject* o : inside)
        if (!o->isWidgetType())
            filters << o;
    for (QObject* o : inside) {
        // Filters are removed before signals are blocked and before anything is hidden, because
        // hiding and deleting send events that a filter would still see. Removing a filter that
        // was not installed does nothing.
        for (QObject* f : filters)
            if (f != o)
                o->removeEventFilter(f);
        o->blockSignals(true);
        if (qApp)
            QObject::disconnect(qApp, nullptr, o, nullptr);
    }
    // Focus is cleared only when it lies inside Root; a focused widget elsewhere keeps it.
    if (QWidget* f = QApplication::focusWidget(); f && (f == Root || Root->isAncestorOf(f)))
        f->clearFocus();
    Root->hide();
    delete Root;
}
