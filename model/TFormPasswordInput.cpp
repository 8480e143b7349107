/*
 * Shows a frameless login dialog that paints its own background and close box and can be dragged
 * by its surface. Giriş and Enter end it as accepted, İptal, Esc and the close box as rejected.
 * The picture buttons and keys reaching the dialog go through short timers, while Enter in a field
 * and the close box act at once. The name and password are not checked here; the caller reads them
 * from the fields.
 */
#include "model/TFormPasswordInput.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

// A captioned picture button: moves one pixel right and down while pressed.
class TPictureButton : public QWidget
{
public:
    TPictureButton(const QString& Caption, QWidget* Parent, std::function<void()> OnClick)
        : QWidget(Parent), FCaption(Caption), FOnClick(std::move(OnClick))
    {
        setCursor(Qt::PointingHandCursor);
        resize(80, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int o = FPressed ? 1 : 0;
        // The frame is kept smaller than the widget so the pressed shift fits: in an 80 pixel wide
        // button it spans 0.5 to 78.5, and 1.5 to 79.5 while pressed.
        const QRectF r = QRectF(rect()).adjusted(0.5 + o, 0.5 + o, -1.5 + o, -1.5 + o);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xFB, 0xE6, 0x94));
        g.setColorAt(1, QColor(0xEF, 0x9A, 0x1D));
        p.setBrush(g);
        p.setPen(QColor(0x80, 0x50, 0x10));
        p.drawRoundedRect(r, 5, 5);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, FCaption);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            FPressed = true;
            update();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!FPressed)
            return;
        FPressed = false;
        update();
        // Letting go outside the button cancels the click. The pressed state is cleared before the
        // callback, so the button no longer counts as held while it runs.
        if (rect().contains(e->position().toPoint()) && FOnClick)
            FOnClick();
    }

private:
    QString FCaption;
    std::function<void()> FOnClick;
    bool FPressed = false;
};

} // namespace

TFormPasswordInput::TFormPasswordInput(QWidget* Parent) : QDialog(Parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Kullanıcı Adı ve Şifre"));
    setFixedSize(300, 168);
    // Without tracking, moves arrive only while a button is held, and the hand cursor over the
    // close box would not appear.
    setMouseTracking(true);

    auto* title = new QLabel(QStringLiteral("Kullanıcı Adı ve Şifre"), this);
    title->setGeometry(16, 6, 230, 18);
    auto* l1 = new QLabel(QStringLiteral("Kullanıcı Adı"), this);
    l1->setGeometry(24, 42, 90, 20);
    auto* l2 = new QLabel(QStringLiteral("Şifre"), this);
    l2->setGeometry(24, 76, 90, 20);
    // Mouse events pass through the captions to the dialog, so it can be dragged by them too.
    for (QLabel* l : {title, l1, l2})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);

    Edit_Kullanici_Adi = new QLineEdit(this);
    Edit_Kullanici_Adi->setObjectName("Edit_Kullanici_Adi");
    Edit_Kullanici_Adi->setMaxLength(15);
    Edit_Kullanici_Adi->setGeometry(118, 40, 156, 22);
    Edit_Sifre = new QLineEdit(this);
    Edit_Sifre->setObjectName("Edit_Sifre");
    Edit_Sifre->setMaxLength(20);
    Edit_Sifre->setEchoMode(QLineEdit::Password);
    Edit_Sifre->setGeometry(118, 74, 156, 22);
    for (QLineEdit* e : {Edit_Kullanici_Adi, Edit_Sifre})
        e->installEventFilter(this);

    // The delay lets the mouse or key handler return before the dialog ends. Starting a running
    // timer just restarts its 50 ms, so quick repeated presses give one result.
    Timer_Giris.setSingleShot(true);
    Timer_Giris.setInterval(50);
    Timer_Iptal.setSingleShot(true);
    Timer_Iptal.setInterval(50);
    connect(&Timer_Giris, &QTimer::timeout, this, [this] {
        Timer_Giris.stop();
        accept();
    });
    connect(&Timer_Iptal, &QTimer::timeout, this, [this] {
        Timer_Iptal.stop();
        reject();
    });
    Image_BtnGiris = new TPictureButton(QStringLiteral("Giriş"), this, [this] { Timer_Giris.start(); });
    Image_BtnGiris->move(104, 122);
    Image_BtnIptal = new TPictureButton(QStringLiteral("İptal"), this, [this] { Timer_Iptal.start(); });
    Image_BtnIptal->move(194, 122);
}

void TFormPasswordInput::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xCB, 0xE1, 0xFC));
    g.setColorAt(1, QColor(0x82, 0xA9, 0xE2));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x00, 0x00, 0x80));
    // A one pixel outline is drawn one pixel beyond the rectangle's size, so without the reduction
    // the right and bottom edges would be cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // the close box
    p.drawRect(257, 7, 14, 14);
    // The cross keeps 3 pixels from the box drawn above. Clicks are tested by In_Close_Box, so
    // drawing and test must be moved together.
    p.drawLine(260, 10, 268, 18);
    p.drawLine(268, 10, 260, 18);
}

void TFormPasswordInput::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TFormPasswordInput::keyPressEvent(QKeyEvent* e)
{
    // Handles the keys when neither field has the focus; in the fields eventFilter takes them
    // first. Returning here keeps QDialog's own handling of Enter and Esc from running as well.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Timer_Giris.start();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        Timer_Iptal.start();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TFormPasswordInput::eventFilter(QObject* Watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Returning true stops the key here, so keyPressEvent does not start the timer for a
            // dialog already accepted.
            accept();
            return true;
        }
        // Esc in either box cancels, as the İptal picture does.
        if (k->key() == Qt::Key_Escape) {
            Timer_Iptal.start();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, e);
}

void TFormPasswordInput::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (In_Close_Box(e->position().toPoint())) {
        reject();
        return;
    }
    FDragging = true;
    // Keeps the pointer's distance from the window corner. With the window at 400,300 and the
    // pointer at 510,320 it is 110,20; moving the pointer to 530,330 then puts the window at
    // 420,310.
    FDragStart = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TFormPasswordInput::mouseMoveEvent(QMouseEvent* e)
{
    if (FDragging) {
        move(e->globalPosition().toPoint() - FDragStart);
        return;
    }
    setCursor(In_Close_Box(e->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFormPasswordInput::mouseReleaseEvent(QMouseEvent*) { FDragging = false; }
