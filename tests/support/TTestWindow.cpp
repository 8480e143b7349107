/*
 * Gives widget tests a shown, active window, waits for focus and images of what a widget paints.
 * The waits run on QTest with a bound of 5000 ms each, and Pump settles what they leave queued.
 */
#include "tests/support/TTestWindow.h"

#include <QApplication>
#include <QDir>
#include <QSaveFile>
#include <QTest>

TTestWindow::TTestWindow(QSize Size)
{
    resize(Size);
    move(0, 0);
}

bool TTestWindow::ShowActive()
{
    show();
    activateWindow();
    if (!QTest::qWaitForWindowExposed(this, 5000))
        return false;
    if (!QTest::qWaitForWindowActive(this, 5000))
        return false;
    Pump();
    return true;
}

bool TTestWindow::Focus(QWidget* Widget)
{
    // A widget reports focus only while its window is active, so ShowActive has to succeed first.
    Widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([Widget] { return Widget->hasFocus(); }, 5000);
}

void TTestWindow::Pump()
{
    // Events posted while one round runs are handled by the next; deferred deletes are asked for
    // by type because the plain call can leave them waiting.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

QImage TTestWindow::Grab(QWidget* Widget)
{
    QImage image(Widget->size(), QImage::Format_RGB32);
    // Magenta remains wherever nothing is painted.
    image.fill(Qt::magenta);
    Widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage TTestWindow::Shot(QWidget* Widget)
{
    QImage image(Widget->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    Widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QString TTestWindow::SavePng(QWidget* Widget, const QString& Name) { return SavePng(Shot(Widget), Name); }

QString TTestWindow::SavePng(const QImage& Image, const QString& Name)
{
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(Name + QStringLiteral(".png"));
    // QSaveFile replaces the target only on commit, so a failed encode leaves an earlier picture
    // intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !Image.save(&file, "PNG"))
        return QString();
    return file.commit() ? path : QString();
}
