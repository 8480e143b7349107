#pragma once
// A header bar of resizable sections painted with a vertical gradient, a separator
// line and captions that break into lines at a separator character. Bound to a list
// view that shows no column headers of its own, it gives that list its column widths
// whenever the operator drags a section edge.
#include "platform/Events.h"
#include "platform/TAlignment.h"
#include "platform/TColor.h"
#include "platform/TFont.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

class QPainter;
class TTarnHeaderControl;
class TWexoListView;

enum THeaderSectionStyle { hsText, hsOwnerDraw };

class THeaderSection {
public:
    QString Text;
    TAlignment Alignment = taLeftJustify;
    THeaderSectionStyle Style = hsText;
    int MinWidth = 0;
    int MaxWidth = 10000;

    int Width() const { return FWidth; }
    // A program's change; it does not count as the operator resizing the section.
    void SetWidth(int Value);
    int Index() const;
    int Left() const;
    int Right() const { return Left() + FWidth; }

private:
    friend class THeaderSections;
    TTarnHeaderControl* FOwner = nullptr;
    int FWidth = 50;
};

class THeaderSections {
public:
    explicit THeaderSections(TTarnHeaderControl* Owner) : FOwner(Owner) {}
    int Count() const { return int(FItems.size()); }
    THeaderSection* Items(int Index) const;
    THeaderSection* operator[](int Index) const { return Items(Index); }
    THeaderSection* Add();
    void Delete(int Index);
    void Clear();
    int IndexOf(const THeaderSection* Section) const;

private:
    TTarnHeaderControl* FOwner;
    std::vector<std::unique_ptr<THeaderSection>> FItems;
};

class TTarnHeaderControl : public QWidget {
public:
    using TDrawSectionEvent =
        std::function<void(QObject* HeaderControl, THeaderSection* Section, const QRect& Rect, bool Pressed)>;
    using TSectionNotifyEvent = std::function<void(QObject* HeaderControl, THeaderSection* Section)>;

    explicit TTarnHeaderControl(QWidget* AOwner = nullptr);
    ~TTarnHeaderControl() override;

    // Ends building: sections become owner-drawn, resizing drives the bound list view
    // and the list's refresh timer is made. A header made in code calls it once.
    void Loaded();

    THeaderSections& Sections() { return FSections; }
    TColor GradientBeginColor() const { return FGradientBeginColor; }
    void SetGradientBeginColor(TColor Value);
    TColor GradientEndColor() const { return FGradientEndColor; }
    void SetGradientEndColor(TColor Value);
    TColor SeperatorColor() const { return FSeperatorColor; }
    void SetSeperatorColor(TColor Value);
    QChar CaptionSeperatorChar() const { return FCaptionSeperatorChar; }
    void SetCaptionSeperatorChar(QChar Value);
    // The bound list view (not owned; forgotten when it goes).
    TWexoListView* ListView() const { return FListView; }
    void SetListView(TWexoListView* Value) { FListView = Value; }
    TFont Font;

    // The painter while sections are drawn (for OnDrawSection), else null.
    QPainter* Canvas() const { return FCanvas; }
    // Null until Loaded.
    const QTimer* RefreshTimer() const { return FTimerRefreshList.get(); }
    // The section whose right edge is under x (the one a drag there resizes), or null.
    THeaderSection* EdgeAt(int X) const;

    TDrawSectionEvent OnDrawSection;
    TSectionNotifyEvent OnSectionResize;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    friend class THeaderSection;
    friend class THeaderSections;
    void DrawSection(QPainter& Canvas, THeaderSection* Section, const QRect& Rect, bool Pressed);
    // The operator changed a section's width (bound by Loaded).
    void SectionResize(THeaderSection* Section);
    void TimerRefreshListTimer();

    THeaderSections FSections;
    TColor FGradientBeginColor = 0xFFFFFF;
    TColor FGradientEndColor = 0xD6D6D6;
    TColor FSeperatorColor = 0xC0C0C0;
    QChar FCaptionSeperatorChar = u'|';
    QPointer<TWexoListView> FListView;
    std::unique_ptr<QTimer> FTimerRefreshList;
    bool FLoaded = false;
    QPainter* FCanvas = nullptr;
    THeaderSection* FTracking = nullptr;
    int FTrackStartX = 0;
    int FTrackStartWidth = 0;
    THeaderSection* FPressed = nullptr;
};
