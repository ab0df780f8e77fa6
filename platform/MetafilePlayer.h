// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/EnhancedMetafile.h"

#include <functional>
#include <variant>
#include <vector>

class QImage;

// Plays metafiles onto any canvas, stretched into a rectangle of that canvas.
//
// The picture frame of the metafile fills the rectangle (logical units of the canvas). The
// metafile's own mapping and world transforms are composed with that placement and handed to
// the canvas as its world transform, so the records draw with their own coordinates; the
// canvas's mapping is left alone. While a metafile plays, the clip the canvas had becomes its
// meta region, so nothing the metafile clips can reach outside it. The canvas starts from the
// default objects and modes, and its whole state is restored when playing ends.
//
// Arcs, chords, pies, rounded rectangles and poly-draw figures are drawn as the polylines and
// polygons that follow their curves. Records the player does not draw (bit block transfers
// without a bitmap, palettes, colour spaces, escapes, records past the format's last type) are
// passed over.
namespace platform {

class MetafilePlayback {
public:
    MetafilePlayback(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle);
    ~MetafilePlayback();
    MetafilePlayback(const MetafilePlayback&) = delete;
    MetafilePlayback& operator=(const MetafilePlayback&) = delete;

    // False when there is nothing to play into (an empty rectangle or picture frame).
    bool Ready() const { return m_ready; }
    // False while the metafile's own transforms cannot be undone: its drawing records then
    // have no place on the canvas and are not drawn.
    bool Drawable() const { return m_drawable; }
    // Plays one record, as the enumeration gave it or as a filter rebuilt it.
    void Play(const EmfRecordView& record);
    DeviceContext& Canvas() { return m_canvas; }
    // Leaves out the drawing records whose bounds (as a recording canvas of this program
    // writes them) lie wholly outside the device rows from `top` to `bottom`: records that
    // draw and change nothing else, while no path is being built.
    void KeepToRows(int top, int bottom);
    // Whether the record, a drawing one, lies wholly outside the rows kept to.
    bool OutsideRows(const EmfRecordView& record) const;

private:
    using Object = std::variant<std::monostate, PenSpec, BrushSpec, FontSpec>;
    struct SavedState {
        CanvasMapping mapping;
        WorldTransform world;
    };
    void Retransform();
    void SelectObject(uint32_t handle);
    void StoreObject(uint32_t handle, Object object);
    void PlayPoly(const EmfRecordView& record);
    void PlayPolyPoly(const EmfRecordView& record);
    void PlayBitmap(const EmfRecordView& record);
    void PlayAlphaBlend(const EmfRecordView& record);
    void PlayRestore(int32_t which);
    void PlayClipRegion(const EmfRecordView& record);
    void PlayArc(const EmfRecordView& record);
    void PlayAngleArc(const EmfRecordView& record);
    void PlayRoundRect(const EmfRecordView& record);
    void PlayRegion(const EmfRecordView& record);
    void PlayPolyDraw(const EmfRecordView& record);

    DeviceContext& m_canvas;
    bool m_ready = false;
    int m_savedIndex = 0;       // the canvas state to restore at the end
    WorldTransform m_placement; // the metafile's device pixels to the canvas's device
    double m_pixelsPerMmX = 1;  // of the metafile's reference device
    double m_pixelsPerMmY = 1;
    CanvasMapping m_mapping;         // the metafile's own
    WorldTransform m_world;          // the metafile's own
    bool m_drawable = true;          // false while the metafile's transforms cannot be undone
    std::vector<Object> m_objects;   // the metafile's handle table
    std::vector<SavedState> m_saved; // states the metafile saved
    bool m_clockwise = false;        // the arc direction; anticlockwise at first
    // The rows kept to, and the metafile's device pixels to the canvas's device.
    bool m_keptToRows = false;
    int m_top = 0;
    int m_bottom = 0;
    double m_toDevice[6] = {1, 0, 0, 1, 0, 0};
};

// Called with every record from the header on, in order; answers false to stop.
using EmfRecordFilter = std::function<bool(MetafilePlayback& playback, const EmfRecordView& record)>;

// Enumerates the metafile into the rectangle through the filter (the filter plays what it
// wants played).
void EnumerateMetafile(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle,
                       const EmfRecordFilter& filter);

// Plays every record into the rectangle, up to the end record.
void PlayMetafile(DeviceContext& canvas, const EnhancedMetafile& metafile, const CanvasRect& rectangle);

// The metafile drawn on a white image of the size.
QImage RenderMetafile(const EnhancedMetafile& metafile, int width, int height);

} // namespace platform
