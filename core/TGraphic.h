#pragma once
// Pictures of the kinds the station stores: bitmap, icon, metafile, PNG, GIF, JPEG.
// Each holds its pixels as a QImage and saves itself as its file format. What Qt
// cannot write is kept as the bytes it was loaded from: metafiles (never rendered
// here) and GIF files.
#include "core/Exception.h"
#include "core/Types.h"

#include <QImage>
#include <QPainter>
#include <memory>

PORTAVO_EXCEPTION(EInvalidGraphic, Exception);

enum TGoruntuTipi { gtYok = 0, gtBmp = 1, gtIcon = 2, gtMetaFile = 3, gtPng = 4, gtGif = 5, gtJpeg = 6 };

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual TGoruntuTipi Kind() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    virtual int Width() const { return FImage.width(); }
    virtual int Height() const { return FImage.height(); }
    virtual bool Empty() const { return FImage.isNull(); }
    const QImage& Image() const { return FImage; }
    // New pixels; kept original bytes are dropped.
    virtual void SetImage(const QImage& Image);

    // Loads a file's bytes; EInvalidGraphic when they are not a picture of this kind.
    virtual void LoadFromBytes(const TBytes& Data) = 0;
    // The file's bytes (empty for an empty picture).
    virtual TBytes SaveToBytes() const = 0;
    // Takes another picture's pixels (the same kind takes its bytes too).
    virtual void Assign(const TGraphic& Source);
    virtual void Draw(QPainter& Canvas, const QRect& Rect) const;

protected:
    void LoadWith(const TBytes& Data, const char* Format);
    TBytes SaveWith(const char* Format, int Quality = -1) const;
    QImage FImage;
    TBytes FOriginal;  // the loaded bytes, where they are what the picture saves
};

enum TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int AWidth, int AHeight) { SetSize(AWidth, AHeight); }
    TGoruntuTipi Kind() const override { return gtBmp; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    // New pixels are white; existing ones are kept where the sizes overlap.
    void SetSize(int AWidth, int AHeight);
    QImage& Canvas() { return FImage; }
    void LoadFromBytes(const TBytes& Data) override { LoadWith(Data, "BMP"); }
    TBytes SaveToBytes() const override { return SaveWith("BMP"); }
    void Draw(QPainter& Canvas, const QRect& Rect) const override;

    bool Transparent = false;
    TTransparentMode TransparentMode = tmAuto;
    QRgb TransparentColor = 0;
};

class TIcon : public TGraphic {
public:
    TGoruntuTipi Kind() const override { return gtIcon; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
    void LoadFromBytes(const TBytes& Data) override { LoadWith(Data, "ICO"); }
    // Qt's writer leaves the mask rows' bits past the width as whatever memory held;
    // they are cleared so that one picture always gives the same bytes.
    TBytes SaveToBytes() const override;
};

// Windows metafiles (EMF or placeable WMF): their size is read from the header, their
// bytes are kept and saved unchanged; nothing on this platform can draw them.
class TMetafile : public TGraphic {
public:
    TGoruntuTipi Kind() const override { return gtMetaFile; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Empty() const override { return FOriginal.empty(); }
    void SetImage(const QImage& Image) override;
    void LoadFromBytes(const TBytes& Data) override;
    TBytes SaveToBytes() const override { return FOriginal; }
    void Assign(const TGraphic& Source) override;
    void Draw(QPainter&, const QRect&) const override {}

private:
    int FWidth = 0, FHeight = 0;
};

class TPngImage : public TGraphic {
public:
    TGoruntuTipi Kind() const override { return gtPng; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TPngImage>(*this); }
    void LoadFromBytes(const TBytes& Data) override { LoadWith(Data, "PNG"); }
    TBytes SaveToBytes() const override { return SaveWith("PNG"); }
};

// Qt reads GIF files but cannot write them: a GIF saves the bytes it was loaded from
// (animation included); one made from other pixels is written by our own encoder as a
// single frame of at most 256 colours.
class TGIFImage : public TGraphic {
public:
    TGoruntuTipi Kind() const override { return gtGif; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }
    void LoadFromBytes(const TBytes& Data) override;
    TBytes SaveToBytes() const override;
    // The pixels as a GIF file (colours reduced to a palette of at most 256).
    static TBytes Encode(const QImage& Image);
};

enum TJPEGPixelFormat { jf24Bit, jf8Bit };

class TJPEGImage : public TGraphic {
public:
    TGoruntuTipi Kind() const override { return gtJpeg; }
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    void LoadFromBytes(const TBytes& Data) override;
    // The loaded bytes while nothing changed; else the pixels compressed anew.
    TBytes SaveToBytes() const override;
    void SetImage(const QImage& Image) override;

    TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TJPEGPixelFormat Value);
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool Value);
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int Value);

private:
    TJPEGPixelFormat FPixelFormat = jf24Bit;
    bool FGrayscale = false;
    int FQuality = 90;
};

// Images of one size, drawn by index.
class TImageList {
public:
    explicit TImageList(int AWidth = 16, int AHeight = 16) : Width(AWidth), Height(AHeight) {}
    int Width, Height;
    // Takes the top-left Width x Height part of the picture.
    int Add(const QImage& Image);
    int Count() const { return int(FImages.size()); }
    const QImage& Get(int Index) const { return FImages.at(size_t(Index)); }
    void Draw(QPainter& Canvas, int X, int Y, int Index) const;

private:
    std::vector<QImage> FImages;
};
