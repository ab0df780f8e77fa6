// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <QImage>

#include <cstdint>
#include <string>

// An image draped over one surface cell as it is seen on the screen: the cell's four ground
// corners are given by two x and two y values, their screen positions by the caller, and each
// screen pixel of the cell's two triangles takes the image pixel under its ground position
// (interpolated linearly along the screen, without perspective). Pixels whose ground position
// lies off the image are white.
//
// Corners: 0 = (first x, first y), 1 = (second x, first y), 2 = (second x, second y),
// 3 = (first x, second y). The image's position is its left x, top y and ground units a pixel;
// image rows count down from the top.
class TdrapeTriangle {
public:
    TdrapeTriangle() = default;
    TdrapeTriangle(const TdrapeTriangle&) = delete;
    TdrapeTriangle& operator=(const TdrapeTriangle&) = delete;

    // Store a cell coordinate in the two corners that share it; answer the image column
    // (round((x - left x) / units per pixel)) or row (round((top y - y) / units per pixel)).
    int32_t SetFirstX(double x);
    int32_t SetFirstY(double y);
    int32_t SetSecondX(double x);
    int32_t SetSecondY(double y);

    // Loads a BMP (placed by its world file or trailer), TIFF or JPEG (placed as the image
    // reader finds it) as the drape, freeing the one before. False, with no image set, when the
    // file is of another kind or cannot be read.
    bool LoadImage(const std::string& fileName);
    // Drapes a bitmap the caller owns and keeps alive while it is used.
    void SetImage(const QImage* bitmap, double leftX, double topY, double unitsPerPixel);
    // Fills the screen triangles of corners (0, 2, 3) and (0, 1, 2); nothing without an image.
    void DrawCell(platform::DeviceContext& canvas);

    bool ImageSet() const { return m_imageSet; }
    int32_t FirstColumn() const { return m_firstColumn; }
    int32_t SecondColumn() const { return m_secondColumn; }
    int32_t FirstRow() const { return m_firstRow; }
    int32_t SecondRow() const { return m_secondRow; }
    double CornerX(int corner) const { return m_cornerX[corner & 3]; }
    double CornerY(int corner) const { return m_cornerY[corner & 3]; }

    // The screen positions of the four corners, set by the caller.
    platform::CanvasPoint screen[4];

private:
    struct Corner {
        double sx, sy; // screen
        double gx, gy; // ground
    };
    int32_t ColumnOf(double x) const;
    int32_t RowOf(double y) const;
    void FillTriangle(platform::DeviceContext& canvas, int a, int b, int c);
    platform::ColourRef GroundColour(double gx, double gy) const;

    bool m_imageSet = false;
    double m_firstX = 0, m_firstY = 0, m_secondX = 0, m_secondY = 0;
    int32_t m_firstColumn = 0, m_secondColumn = 0, m_firstRow = 0, m_secondRow = 0;
    double m_cornerX[4] = {0, 0, 0, 0};
    double m_cornerY[4] = {0, 0, 0, 0};
    QImage m_loaded;
    const QImage* m_image = nullptr;
    double m_leftX = 0, m_topY = 0, m_unitsPerPixel = 1;
};
