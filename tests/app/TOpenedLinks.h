#pragma once
// Records the addresses the station hands to the desktop, in place of opening them.
#include "core/tarnSistem.h"

#include <QStringList>

class TOpenedLinks
{
public:
    TOpenedLinks() : FBefore(tarnSistem::Web_Link_Opener())
    {
        tarnSistem::Web_Link_Opener() = [this](const QString& Url) {
            Urls << Url;
            return true;
        };
    }
    ~TOpenedLinks() { tarnSistem::Web_Link_Opener() = FBefore; }
    TOpenedLinks(const TOpenedLinks&) = delete;
    TOpenedLinks& operator=(const TOpenedLinks&) = delete;

    QStringList Urls;

private:
    std::function<bool(const QString&)> FBefore;
};
