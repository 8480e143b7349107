#pragma once
// Mouse cursor and screen placement of windows. Main thread only.
//
// On Linux a program cannot look at other programs' windows: a search for a window
// by class or title only sees this program's own top-level windows (class = the Qt
// class name), and the task bar's height is the part of the screen the desktop keeps
// for its panels (full minus available height of the screen).
#include <QPoint>
#include <QRect>

class QObject;
class QScreen;
class QWidget;

using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crIBeam = -4, crSizeWE = -9, crHourGlass = -11, crDrag = -12,
                  crNo = -18, crHandPoint = -21, crSQLWait = -17;

class tarnEkran {
public:
    tarnEkran() = delete;

    static QPoint GetCursorPos();
    template <class T>
    static bool Form_Free(T*& AForm);

    // Centres Bicim on the primary screen, the task bar's height taken off.
    static void Form_Pozisyonu(QWidget* Bicim);
    // Centres Bicim on Monitor (the first screen when null); the task bar's height is
    // taken off unless Gorev_Cubugunu_Hesaplama.
    static void Form_Ortala(QScreen* Monitor, QWidget* Bicim, bool Gorev_Cubugunu_Hesaplama);
    // The nearest window on the parent chain starting with Control itself; with
    // FirstForm the outermost one.
    static QWidget* GetParentForm(QWidget* Control, bool FirstForm);
    // Position of Control inside its window.
    static QPoint ParentOrigin(QWidget* Control);
    static QPoint Imlecin_Penceredeki_Yeri(QWidget* Pencere);
    static void Imlec_Tipi(TCursor Crs);
    static void Imlec_Yenile();
    static void Kum_Saati();
    static void Normal_Imlec();
    // The cursor shown over every window now (crDefault without an override).
    static TCursor Ekran_Imleci();
    // One of this program's top-level windows by class name, else by title; R its frame.
    static QWidget* Nesne_Pozisyonu_Bul(const char16_t* Nesne_Adi, const char16_t* Pencere_Basligi, QRect& R);
    // Height the desktop keeps for its panels on a screen (0 without any).
    static int Gorev_Cubugu_Yuksekligi(QScreen* Ekran = nullptr);

    // Frees Root and everything inside it while Owner is still whole: first nothing
    // inside signals or filters into Owner and its helpers, nor the application into
    // anything inside; then the focus leaves and Root hides; then it goes. Children
    // going one by one otherwise wake handlers that reach siblings already freed.
    static void Take_Down(QWidget* Root, const QObject* Owner);

    // Pure placement rules, for the screen sizes given.
    static QPoint Ortala_Pozisyonu(int EkranGenisligi, int EkranYuksekligi, int GorevCubugu, int Genislik,
                                   int Yukseklik);
    static QPoint Ortala_Monitor(const QRect& Monitor, int GorevCubugu, int Genislik, int Yukseklik);
};

#include "core/tarnSistem.h"

template <class T>
bool tarnEkran::Form_Free(T*& AForm)
{
    return tarnSistem::Form_Free(AForm);
}
