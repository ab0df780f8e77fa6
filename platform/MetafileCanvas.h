// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"
#include "platform/Screen.h"

#include <array>
#include <cstdint>
#include <vector>

// The recording canvas: every drawing call and state change becomes a record of the metafile
// format, in call order, and the finished recording goes to the metafile when the canvas is
// closed (or destroyed). The recording is made against a reference device, whose resolution
// the mapping uses and whose size the header states; the picture frame is the metafile's page
// size when the canvas was made (or, for a metafile without a size, the bounds of what was
// drawn).
//
// Pens, brushes and fonts become objects of the metafile's handle table: selecting one records
// it, selects it and deletes the one it replaces. Selecting what is already selected records
// nothing. The graphics mode is not recorded (the format has no record for it). After `Close`
// the canvas keeps its state but records nothing more.
namespace platform {

class MetafileCanvas : public DeviceContext {
public:
    MetafileCanvas(EnhancedMetafile& target, const DeviceCapabilities& reference);
    ~MetafileCanvas() override;

    // Ends the recording and hands it to the metafile; later calls do nothing.
    void Close();
    // Makes room for a recording of about this many bytes, so that a large one grows without
    // being moved from place to place. The room kept from an earlier recording (`KeepRoom`) is
    // taken when it is large enough.
    void ReserveBytes(size_t bytes);
    // The bytes of a finished recording that nobody needs any more, kept as the room of the next
    // recording that reserves no more than they hold: a drawing recorded again and again then
    // writes into memory it already has, instead of memory the system must first clear and map.
    // One room is kept, the latest, and none of more than `kLargestKeptRoom` bytes. Any thread.
    static void KeepRoom(std::vector<uint8_t> bytes);
    static constexpr size_t kLargestKeptRoom = size_t(256) << 20;
    bool Closed() const { return m_closed; }
    // Records written so far, without the header and the end record.
    uint32_t RecordCount() const { return m_records; }
    const DeviceCapabilities& Reference() const { return m_reference; }

    PenSpec SelectPen(const PenSpec& pen) override;
    BrushSpec SelectBrush(const BrushSpec& brush) override;
    FontSpec SelectFont(const FontSpec& font) override;
    int SetMixMode(int mode) override;
    ColourRef SetTextColour(ColourRef colour) override;
    ColourRef SetBackgroundColour(ColourRef colour) override;
    BackgroundMode SetBackgroundMode(BackgroundMode mode) override;
    unsigned SetTextAlign(unsigned flags) override;
    PolyFillMode SetPolyFillMode(PolyFillMode mode) override;
    StretchMode SetStretchMode(StretchMode mode) override;
    void SetMapMode(MapMode mode) override;
    void SetWindowOrigin(int x, int y) override;
    void SetWindowExtent(int x, int y) override;
    void SetViewportOrigin(int x, int y) override;
    void SetViewportExtent(int x, int y) override;
    bool SetWorldTransform(const WorldTransform& transform) override;
    bool ModifyWorldTransform(const WorldTransform& transform, TransformCombine combine) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const CanvasPoint* points, int count) override;
    void Polygon(const CanvasPoint* points, int count) override;
    void PolyPolygon(const CanvasPoint* points, const int* counts, int rings) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    CanvasSize TextExtent(const std::string& text) override;
    void StretchImage(int x1, int y1, int x2, int y2, const QImage& image) override;
    void AlphaBlendImage(int x1, int y1, int x2, int y2, const QImage& image, int alpha) override;
    // Records the raster operation with the image; an image larger than the box on the
    // reference device is recorded stretched to the box's device size by the stretch mode, so
    // that a recording holds no more pixels than it shows.
    void StretchBits(int x1, int y1, int x2, int y2, const QImage& image, uint32_t rasterOperation) override;

    void BeginPath() override;
    void EndPath() override;
    void CloseFigure() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;
    void WidenPath() override;
    void SelectClipPath(ClipCombine combine) override;
    void IntersectClipRect(int left, int top, int right, int bottom) override;
    void RemoveClip() override;
    void SetMetaRegion() override;
    int SaveState() override;
    bool RestoreState(int which) override;
    void Comment(const uint8_t* data, size_t size) override;

    int BitsPerPixel() const override;
    int LogicalPixelsPerInchY() const override;
    void PixelsPerMillimetre(double& x, double& y) const override;

private:
    bool Recording() const { return !m_closed; }
    void Counted() { ++m_records; }
    uint32_t NewHandle();
    void ReplaceObject(uint32_t& selected, uint32_t handle);
    bool HeldBySavedState(uint32_t handle) const;
    void DeleteUnlessHeld(uint32_t handle);
    void WriteValue(uint32_t type, uint32_t value);
    // Device bounds of what a drawing call covers, widened by the pen; joined into the header.
    CanvasRect DeviceBoundsOf(const CanvasPoint* points, int count, bool withPen);
    // The box of device points, widened by the pen under the device transform when asked.
    CanvasRect BoundsWidened(double minX, double minY, double maxX, double maxY, bool withPen,
                             const QTransform& device);
    static void JoinBounds(CanvasRect& into, bool& have, const CanvasRect& bounds);
    // The figures of the path being built join the bounds once they are painted.
    void PaintPathBounds();
    void WritePoly(uint32_t type16, uint32_t type32, const CanvasPoint* points, int count);

    // The header record as the canvas writes it.
    static constexpr size_t kHeaderBytes = 108;

    EnhancedMetafile& m_target;
    DeviceCapabilities m_reference;
    int m_frameWidth; // hundredths of a millimetre, 0: from the bounds
    int m_frameHeight;
    ByteWriter m_body;
    uint32_t m_records = 0;
    std::vector<uint8_t> m_handleUsed{1}; // entry 0 is the metafile itself
    uint32_t m_penHandle = 0;             // 0: the default object is selected
    uint32_t m_brushHandle = 0;
    uint32_t m_fontHandle = 0;
    // The objects each saved state selects, and objects kept only because one of them does.
    std::vector<std::array<uint32_t, 3>> m_savedHandles;
    std::vector<uint32_t> m_heldObjects;
    bool m_haveBounds = false;
    CanvasRect m_bounds;
    bool m_havePathBounds = false;
    CanvasRect m_pathBounds;
    bool m_closed = false;
};

} // namespace platform
