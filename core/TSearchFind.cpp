/*
 * Attaches result objects to list lines through the items' UserRole data and reads them back by
 * line number.
 */
#include "core/TSearchFind.h"

#include <QLabel>
#include <QListWidget>

void TSearchFind::Add(QListWidget* List, const QString& Text, int ADeviceIndex, int AReaderIndex)
{
    auto* item = new QListWidgetItem(Text, List);
    auto* hit = new TSearchFind(ADeviceIndex, AReaderIndex);
    hit->setParent(List);
    item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(hit));
}

TSearchFind* TSearchFind::Of(const QListWidget* List, int Index)
{
    const QListWidgetItem* item = List ? List->item(Index) : nullptr;
    // A line without a result also gives null. The class has no Q_OBJECT, so dynamic_cast is what
    // identifies it.
    return item ? dynamic_cast<TSearchFind*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

void TSearchFind::Show_Count(const QListWidget* List, QLabel* Label)
{
    Label->setText(QStringLiteral(" ") + QString::number(List->count()) + QStringLiteral(" sonuç bulundu"));
}
