#pragma once
// The login window: a borderless painted face with the user-name and password edits,
// two picture buttons and a close box; a press elsewhere on the face drags the window.

#include <QDialog>
#include <QLineEdit>
#include <QTimer>

class TFormPasswordInput : public QDialog
{
public:
    explicit TFormPasswordInput(QWidget* Parent = nullptr);

    QLineEdit* Edit_Kullanici_Adi;
    QLineEdit* Edit_Sifre;
    QWidget* Image_BtnGiris;
    QWidget* Image_BtnIptal;
    QTimer Timer_Giris;
    QTimer Timer_Iptal;

    // The drawn close box, client pixels inclusive.
    static bool In_Close_Box(const QPoint& P) { return P.x() >= 257 && P.x() <= 271 && P.y() >= 7 && P.y() <= 21; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    QPoint FDragStart;
    bool FDragging = false;
};
