#pragma once
// The start-up splash: a borderless picture with a thin progress bar, shown while the
// long-lived windows are created. It refuses to be closed by the operator.

#include <QWidget>

class TFormAcilisFormu : public QWidget
{
public:
    explicit TFormAcilisFormu(QWidget* Parent = nullptr);

    // The bar "Gosterge".
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int FPosition = 0;
    int FMax = 100;
};
