// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/FileHandle.h"
#include "raster/ab_ECW.h"
#include "raster/ab_MrSid.h"
#include "raster/nbRead.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// `TLargeBitmap`: an image file of any size drawn onto a canvas without loading it whole. The
// file (or its reader) stays open; a drawing reads only the rows under the view, in blocks of at
// most 1,048,575 bytes, and stretches each block onto the canvas before the next is read, so
// that the memory a drawing takes is bounded by the block and the view, never by the image.
// Raster layers of the map, previews and other subsystems draw image files through it; it also
// converts any image it reads to BMP and cuts rectangular extracts with their calibration.
//
// Bitmap files are read by the object itself; TIFF, JPEG, Idrisi and orthophoto images through a
// raster reader front (nbRead.h); ECW and JPEG 2000 images draw through the view reader of
// raster/ab_ECW.h (one view of the screen window at a time) and MrSID images through the MrSID
// facade of raster/ab_MrSid.h. ECW and MrSID images open only where their plugins are
// installed; any other kind leaves the object closed.
//
// The view is a centre on the ground and a zoom (screen pixels per image pixel). Ground lengths
// are metres of the project's grid, y northwards; image rows count from the top, canvas pixels
// from the top-left, y down.
class TLargeBitmap : public QImage {
public:
    TLargeBitmap();
    ~TLargeBitmap() override;
    TLargeBitmap(const TLargeBitmap&) = delete;
    TLargeBitmap& operator=(const TLargeBitmap&) = delete;

    // Opens the file: the drawing options take the values below, the kind, size and depth come
    // from `ImageSizeAndKind`, the edges and metres per pixel from `ImageExtent`, and the view is
    // centred on the image at zoom 1. A kind it cannot draw, or a file that does not open as its
    // kind, leaves the object closed (`ErrorText` says why).
    void Open(const std::string& fileName);
    // Releases the file, its reader, the headers and the block buffer; the object is closed.
    void Close();
    bool IsOpen() const { return m_open; }

    // Draws the part of the image under the view onto a canvas of width x height pixels (its
    // logical units, y down), moved by the left and top of `Rectangle`:
    //   - the window of image pixels under the view is read in blocks of rows and each block is
    //     stretched onto its share of the destination rows, by the stretch mode and raster
    //     operation of the image's depth (a 1-bit image by its 1-bit mode with the ink colour,
    //     deeper ones over the canvas so that white parts leave it showing, or copied opaquely);
    //   - at an opacity other than 100 each block is blended over the canvas instead;
    //   - with the background fill the whole canvas is filled first (white for 8-bit images,
    //     light grey for others), with the drop shadow grey bands follow the image's right and
    //     bottom edges.
    // Nothing for a closed object or a view beside the image. A block that cannot be read or
    // drawn ends the drawing (what was drawn stays), false then: `ErrorText` names the file and
    // why, shown once for the file as it is (`ShowImageFaultOnce`).
    bool DrawView(platform::DeviceContext& canvas, int width, int height);
    // `DrawView` onto the object's own bitmap at its own size, when it has a size.
    void Redraw();

    // Writes the image as a BMP file: a bitmap file is copied; other kinds are written row by
    // row through their reader, with their header block and palette (progress per row). The file
    // replaces the target whole; false, the old target kept, when the image is closed, the
    // progress window was aborted or a row or the file could not be written.
    bool SaveAsBmp(const std::string& target);
    // Cuts the columns first .. last and rows first .. last (both included; kept within the image)
    // into a file of the target's kind, placed on the ground where they lie, with the image's
    // own calibration kind (a trailer-calibrated image gets a trailer, a world-file image a world
    // file, others none). Progress "Making extract". False when nothing is left of the rectangle,
    // a row cannot be read or the file cannot be written.
    bool SaveExtract(const std::string& target, int firstColumn, int firstRow, int lastColumn, int lastRow);

    // Colour adjustment, applied while drawing when natural colours is off: each of red, green
    // and blue whose percentage is not 100 is scaled by it (at most 255); then an intensity below
    // 100 washes the colour towards white; greyscale makes each channel the mean of the three.
    bool HasColourChanges() const { return !NaturalColours; }
    platform::ColourRef AdjustColour(platform::ColourRef colour) const;
    // The pixels first .. last (both included) of a row of 24- or 32-bit pixels (blue, green,
    // red, and a fourth byte that is kept); other depths are left alone.
    void AdjustRow(uint8_t* row, int first, int last, int bitsPerPixel) const;

    // The view.
    double CentreX = 0;
    double CentreY = 0;
    double Zoom = 1.0; // screen pixels per image pixel

    // Drawing options, reset by `Open`.
    double Opacity = 100; // percent
    double Intensity = 100;
    double RedPercent = 100;
    double GreenPercent = 100;
    double BluePercent = 100;
    bool NaturalColours = true;
    bool Greyscale = false;
    // 1-bit images: 0 ink on white (black-on-white stretching), 1 ink, stretched white-on-black,
    // both so that white leaves the canvas showing; 2 a plain copy.
    int OneBitMode = 2;
    platform::ColourRef InkColour = 0;
    bool OpaqueCopy = false;
    bool BackgroundFill = false;
    bool DropShadow = false;
    // Where the drawing lands on the canvas: its left and top are added to every position.
    platform::CanvasRect Rectangle;
    // The palette file an Idrisi image loads before it opens (768 bytes of red, green and blue
    // at offset 18); empty for its own grey ramp.
    std::string PaletteFile;

    const std::string& FileName() const { return m_fileName; }
    int32_t Kind() const { return m_kind; }
    int32_t ImageWidth() const { return m_width; }
    int32_t ImageHeight() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    int Dpi() const { return m_dpi; }
    // Bytes of a row as bitmap files store it: padded to a multiple of 4.
    int64_t RowLength() const { return m_rowLength; }
    int32_t CalibrationSource() const { return m_calibrationSource; }
    double XMin() const { return m_xmin; }
    double YMax() const { return m_ymax; }
    double MetresPerPixel() const { return m_metresPerPixel; }
    // Rows stored from the top (a bitmap file of negative height).
    bool TopDown() const { return m_topDown; }
    int RowsPerBlock() const { return m_rowsPerBlock; }
    // Bytes of the block buffer: what a drawing holds of the image at most.
    size_t BlockBufferBytes() const { return m_block.size(); }
    // Rows read from the file since it was opened, and the blocks drawn.
    int64_t RowsRead() const { return m_rowsRead; }
    int64_t BlocksDrawn() const { return m_blocksDrawn; }
    const std::string& ErrorText() const { return m_error; }

    // The largest block buffer a drawing uses.
    static constexpr int64_t kBlockBytes = 1048575;

    // The marker file in the program folder that makes blocks stretch straight onto the canvas in
    // the stretch mode of the image's depth (a shrunk colour image then shows the pixel under
    // each canvas pixel's centre) instead of averaging what a canvas pixel covers.
    static constexpr const char* kStraightStretchMarker = "bitmap option.txt";

private:
    struct Window;
    // The whole window of image columns first .. end column - 1 and rows first .. end row - 1
    // and where it lands on the canvas.
    struct Plan {
        int firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
        platform::CanvasRect destination;
        uint32_t rasterOperation = 0;
    };
    // A shrunk view averaged: every row of the window adds into its canvas row, whatever block it
    // is read in, and the averaged canvas rows are drawn a strip at a time.
    bool DrawAveraged(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette);
    template <typename Sum>
    bool DrawAveragedWith(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette);
    // 1-bit ink shrunk in black-on-white (keep black) or white-on-black mode: every row of the
    // window is combined into the canvas row it lies under.
    bool DrawCombined(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette,
                      bool keepBlack);
    // The rows of the window, from the TIFF's decoded blocks as stored when a TIFF reader is
    // given, else as delivered, through the accumulator; its canvas rows drawn a strip at a time.
    template <typename Accumulator>
    bool DrawThroughRows(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette,
                         Accumulator& accumulator, af_Tiff::TreadTiff* tiff);
    // Bitmap files: the canvas rows are averaged into a bitmap of the destination's size, a large
    // window in bands of rows at once (each band reading its own blocks), and drawn whole.
    template <typename Sum>
    bool DrawAveragedBitmap(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette);
    // Canvas rows first line .. end line - 1 of the window averaged into `lines`; false when a
    // row could not be read. Safe to run for several bands at once.
    template <typename Sum>
    bool AverageBitmapRows(const Plan& plan, int firstLine, int endLine, uint8_t* lines,
                           qsizetype bytesPerLine, const QList<QRgb>& palette, int64_t& rowsRead) const;
    // A shrunk view stretched straight in colour-on-colour mode: only the rows under the canvas
    // rows' centres are read.
    bool DrawSampled(platform::DeviceContext& canvas, const Plan& plan, const QList<QRgb>& palette);
    // The message of a block that could not be read or drawn.
    void ReportBlockFailure(const Plan& plan, int rows);
    void ResetOptions();
    bool OpenBitmapFile();
    // The run-length rows of the bitmap file decoded into a plain bitmap file in the temporary
    // folder; its name, empty (with `m_error`) when they cannot be decoded or written.
    std::string DecodeRunLengthFile();
    bool OpenReader();
    // ECW and JPEG 2000 images draw through the view reader, MrSID images through the MrSID
    // facade; their rows for saving come through the raster reader front (ECW, JPEG 2000).
    bool OpenViewReader();
    bool DrawThroughViewReader(platform::DeviceContext& canvas, int width, int height);
    // Reads rows first .. of the columns of the window into the block buffer, bottom row first;
    // the rows read (0 after a failure).
    int ReadRowBlock(int firstRow, int endRow, int firstColumn, int lastColumn);
    bool ReadFileRow(int row, uint8_t* into);
    // The header's palette entries; for drawing, adjusted when colour changes are on.
    QList<QRgb> FilePalette() const;
    QList<QRgb> DrawingPalette() const;
    // The block's rows as a bitmap of the window's columns, top row first.
    QImage BlockImage(int rows, int firstColumn, int lastColumn, const QList<QRgb>& palette) const;
    bool DrawBlock(platform::DeviceContext& canvas, const QImage& block,
                   const platform::CanvasRect& destination, uint32_t rasterOperation);

    std::string m_fileName;
    bool m_open = false;
    int32_t m_kind = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bitsPerPixel = 0;
    int m_dpi = 300;
    int64_t m_rowLength = 0;
    int32_t m_calibrationSource = 0;
    double m_xmin = 0;
    double m_ymax = 0;
    double m_metresPerPixel = 1;
    bool m_topDown = false;
    QImage::Format m_format = QImage::Format_RGB32;

    // A bitmap file: its handle, where its rows start, its header block (information header and
    // palette) as read.
    platform::FileHandle m_file;
    uint32_t m_pixelOffset = 0;
    int64_t m_fileSize = 0;
    std::vector<uint8_t> m_header;
    // Other kinds.
    std::unique_ptr<TbmRead> m_reader;
    std::unique_ptr<ab_ECW::Tecw> m_ecw;
    std::unique_ptr<TMrSid> m_mrSid;

    int m_rowsPerBlock = 0;
    std::vector<uint8_t> m_block;
    // Whether the drawing in hand stretches its blocks straight (the marker file exists).
    bool m_stretchStraight = false;
    int64_t m_rowsRead = 0;
    int64_t m_blocksDrawn = 0;
    std::string m_error;
};

// The view of an image in a rectangle of a device context, for the raster layers of the map:
// `BeginImageView` opens the image centred on the view box at the zoom of its metres per pixel
// to the view's, saves the state of the context and selects a white brush; the caller may set the
// drawing options; `EndImageView` draws it into the rectangle, restores the context and frees the
// view. The context's logical units are pixels of the view, y down from the rectangle's top-left
// corner (the rectangle is in those units).
//
// None when the image lies wholly beside the view box (strict comparisons) or does not open;
// when its extent cannot be found, "Prepare bitmap view:", a line break, the file name and the
// four edges are shown and none is answered.
std::unique_ptr<TLargeBitmap> BeginImageView(platform::DeviceContext& dc, const std::string& file,
                                             const platform::CanvasRect& rectangle, double viewXMin,
                                             double viewYMin, double viewXMax, double viewYMax,
                                             double viewMetresPerPixel);
// A failed drawing that gave no reason of its own shows "Bitmap refresh failed" (once for the
// file as it is); the context is restored in every case. False
// when the drawing failed; nothing for no view.
bool EndImageView(platform::DeviceContext& dc, std::unique_ptr<TLargeBitmap>& view);
// Both, with the opacity in between.
void DrawImageView(platform::DeviceContext& dc, const std::string& file,
                   const platform::CanvasRect& rectangle, double viewXMin, double viewYMin, double viewXMax,
                   double viewYMax, double viewMetresPerPixel, double opacityPercent);

// A raster layer of the map: `BeginImageView` of the file onto the rectangle for the view box
// (left, bottom, right, top) at the view's metres per pixel; the caller sets the layer's display
// options. `DrawBitmapLayer` draws it (`EndImageView`) and frees it; false when the drawing failed.
// Nothing is shown here: none with `fault` empty for an image beside the view box (nothing to
// draw), none with `fault` naming the file and what is wrong for an image that cannot be read.
std::unique_ptr<TLargeBitmap> OpenBitmapLayer(platform::DeviceContext& dc, const std::string& file,
                                              const platform::CanvasRect& rectangle, double leftX,
                                              double bottomY, double rightX, double topY,
                                              double metresPerPixel, std::string& fault);

// Shows the text of a fault of an image file once for the file as it is on disk (its size and
// modification time): later faults of the same file are not shown, so that a drawing repeated on
// every pan reports a broken image once. True when it was shown.
bool ShowImageFaultOnce(const std::string& file, const std::string& text);
bool DrawBitmapLayer(platform::DeviceContext& dc, std::unique_ptr<TLargeBitmap>& view);

// The whole image fitted into a canvas of width x height pixels, centred on its extent (metres
// per pixel of the view: the larger of the extent's height / height and width / width); the
// second with the opaque copy.
void DrawImageFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height);
void DrawImageFittedOpaque(platform::DeviceContext& canvas, const std::string& file, int width, int height);
// A BMP file loaded whole and stretched into the canvas with its aspect ratio kept, centred:
// margins of round((width - height x aspect) / 2) left and right when the canvas is at least as
// wide for its height as the image, else round((height - width / aspect) / 2) above and below.
void DrawBmpFitted(platform::DeviceContext& canvas, const std::string& file, int width, int height);

// Columns first .. first + count - 1 of a row of device-independent pixels of the bit count
// (1, 4, 8 palette indices; 15 and 16 the 16-bit layouts; 24 blue, green, red; 32 with a fourth
// byte) as one line of a bitmap of the format: monochrome or one byte a pixel for indices, the
// 16-bit formats, BGR888 or RGB888 for 24 bits, and otherwise 32-bit colour made opaque (from 24-
// or 32-bit rows).
void ColumnsToLine(const uint8_t* row, int bitsPerPixel, int firstColumn, int count, uint8_t* out,
                   QImage::Format format);

// Any image this unit reads written as a BMP file (`TLargeBitmap::SaveAsBmp`).
bool ConvertImageToBmp(const std::string& source, const std::string& target);
