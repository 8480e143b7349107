#pragma once
// One collapsible group of the side menu: a 28-pixel header with the caption, the
// group's list panels below it.

#include <QVBoxLayout>
#include <QWidget>
#include <functional>

class TCategoryPanel : public QWidget
{
public:
    TCategoryPanel(const QString& Caption, QWidget* Parent);

    static constexpr int HeaderHeight = 28;
    QString Caption() const { return FCaption; }
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool Value);
    void Add(QWidget* Panel);
    // Fired after an expand or a collapse.
    std::function<void(TCategoryPanel*)> OnExpandCollapse;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QString FCaption;
    bool FCollapsed = false;
    QWidget* FBody;
    QVBoxLayout* FBodyLayout;
};
