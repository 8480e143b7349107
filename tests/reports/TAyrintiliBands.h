#pragma once
// The bands of the detailed passage report's layout, by the names the layout file gives them.
#include <QString>

namespace TAyrintiliBands {
inline const QString Title = QStringLiteral("Rapor_Başlığı_Ayrıntılı_Personel_Geçiş_Raporu");
inline const QString Org = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu_Organizasyon");
inline const QString Header = QStringLiteral("Başlık_Ayrıntılı_Personel_Geçiş_Raporu");
inline const QString Data = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu");
inline const QString Total = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Toplam");
inline const QString Blank = QStringLiteral("Satır_Ayrıntılı_Personel_Geçiş_Raporu_Boş");
} // namespace TAyrintiliBands
