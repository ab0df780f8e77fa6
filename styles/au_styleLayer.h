// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "render/au_ScreenHit.h"
#include "render/av_simple.h"
#include "styles/au_styleSet2.h"
#include "vector/av_file.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What the styled layer knows of the object it is about to draw, for its owner to pick a style:
// the ids, the kind (1 point, 2 line, 6 polygon, 20 text), the name of the style to select
// (preset to the file's feature code), the object's style number (its base number), its caption
// and its points and part counts in pixels of the drawing rectangle.
struct TstyleLayerObject {
    std::string idText;
    int32_t id = 0;
    int32_t kind = 0;
    std::string styleName;
    int32_t styleNumber = 0;
    std::string caption;
    TpixelPoints points;
    std::vector<int> partCounts;
};

// A map layer of vector files drawn with key=value styles. For each object in the view the
// owner's callback (when bound) names a style; the layer selects it in its style set, which
// loads the layer's painter, and draws the object in pixels: points as symbols, lines, polygons,
// and texts in the style's text font at the object's height (metres) and rotation. Captions of
// points, lines and polygons are collected and drawn after every object, so no object covers
// one. The set starts empty, so the styles selected are styles written out whole ("generated=")
// unless the owner loads a style file into it.
//
// Ground coordinates are the files' own; the drawing rectangle's bottom left corner is the
// ground point (left x, bottom y). With `hits` on, each drawing clears the screen hit areas,
// cuts them to the rectangle and leaves one area per point, line and polygon drawn (with the
// object's id text and caption); texts leave none. Files whose extent misses the view are not opened; their
// extents are learned when they are added or first drawn. A file that cannot be opened gives no
// objects.
class TstyleLayer {
public:
    using ObjectCallback = std::function<void(TstyleLayerObject&, av_file::TvectorFile&)>;

    TstyleLayer();
    TstyleLayer(const TstyleLayer&) = delete;
    TstyleLayer& operator=(const TstyleLayer&) = delete;

    // Appends the file and learns its extent (the layer's extent grows by it). True.
    bool AddFile(const std::string& path);
    // Forgets the files, their extents, the pending captions and the hit areas.
    void Clear();
    // Draws the layer into the rectangle of the canvas at the scale. The style manager's pixels
    // per millimetre and default colour are what they were afterwards, and so is the canvas's
    // clip; the manager's pen width override is 0 and its output rectangle the rectangle.
    void Draw(platform::DeviceContext& canvas, const platform::CanvasRect& rect, double pixelsPerMM,
              double metresPerPixel, double bottomY, double leftX);

    TstyleSet2& StyleSet() { return m_set; }
    TstyleDraw2& Painter() { return m_painter; }
    const std::vector<std::string>& Files() const { return m_files; }
    // The extent of a file, once known.
    const std::optional<av_file::Textent>& FileExtent(size_t index) const { return m_extents[index]; }
    const av_file::Textent& Extent() const { return m_extent; }

    TscreenHit& ScreenHit() { return m_hits; }

    ObjectCallback onObject;
    bool hits = false;

private:
    void DrawObject(av_file::TvectorFile& front, const platform::CanvasRect& rect, double metresPerPixel,
                    double centreX, double centreY);
    void GrowExtent(const av_file::Textent& extent);

    av_file::TvectorFile m_front;
    TstyleSet2 m_set;
    TstyleDraw2 m_painter;
    std::vector<std::string> m_files;
    std::vector<std::optional<av_file::Textent>> m_extents;
    av_file::Textent m_extent;
    bool m_extentKnown = false;
    std::vector<std::pair<std::string, Tcaptionrec>> m_captions;
    TstyleLayerObject m_object;
    TscreenHit m_hits;
};
