// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "tests/support/ImageCompare.h"
#include "view3d/nsBuf3D.h"
#include "view3d/nsObserve.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>

// Colours in failure messages as their channels.
inline void PrintTo(const QColor& colour, std::ostream* out) {
    *out << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

namespace view3dtest {

// Points the renderer's projection along the observer: eye, target and half the field of view.
inline void LookFrom(Tbuf3D& buffer, const TsObserve& observer) {
    Tpersp& projection = buffer.Projection();
    projection.viewer = {observer.fromX, observer.fromY, observer.fromZ};
    projection.target = {observer.toX, observer.toY, observer.toZ};
    projection.up = {observer.fromX, observer.fromY, observer.fromZ + 1};
    projection.SetViewAngle(observer.fieldOfView / 2 * std::numbers::pi / 180);
    projection.UpdateView();
}

// Eye at the origin looking north with a 90-degree field of view: on a 100-pixel-wide image a
// point (x, y, z) lands on column 50 + 50 x / y and row 50 - 50 z / y.
inline void LookNorthFromOrigin(Tbuf3D& buffer) {
    TsObserve observer;
    observer.SetFieldOfView(90);
    LookFrom(buffer, observer);
}

inline Face3DRec Face(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                      double z3, TColorRef colour = platform::RgbColour(200, 0, 0), int32_t material = -1) {
    Face3DRec face;
    face.x1 = x1;
    face.y1 = y1;
    face.z1 = z1;
    face.x2 = x2;
    face.y2 = y2;
    face.z2 = z2;
    face.x3 = x3;
    face.y3 = y3;
    face.z3 = z3;
    face.colour = colour;
    face.material = material;
    return face;
}

// An upright wall square to the view at distance y, x and z from -half to half, as two
// triangles sharing the diagonal from the top right to the bottom left corner.
inline void DrawWall(Tbuf3D& buffer, double y, double half, TColorRef colour, int32_t material = -1) {
    Face3DRec upperLeft = Face(-half, y, half, half, y, half, -half, y, -half, colour, material);
    Face3DRec lowerRight = Face(half, y, half, half, y, -half, -half, y, -half, colour, material);
    for (Face3DRec* face : {&upperLeft, &lowerRight}) {
        face->n1x = face->n2x = face->n3x = 0;
        face->n1y = face->n2y = face->n3y = -1;
        face->n1z = face->n2z = face->n3z = 0;
        buffer.DrawTriangle(*face);
    }
}

inline QColor PixelOf(const Tbuf3D& buffer, int column, int row) {
    return buffer.Image().pixelColor(column, row);
}

inline int Drawn(const Tbuf3D& buffer) {
    int count = 0;
    for (int row = 0; row < buffer.Height(); ++row)
        for (int column = 0; column < buffer.Width(); ++column)
            count += buffer.DepthAt(column, row) != Tbuf3D::kSkyDepth;
    return count;
}

// The picture against the golden image of that name under tests/view3d/golden: at most 2 per
// channel in all but 0.5% of the pixels. With KTX_UPDATE_GOLDEN set the picture is written there.
inline void ExpectGolden(const QImage& image, const std::string& name) {
    const std::string path = std::string(KTX_VIEW3D_GOLDEN) + "/" + name + ".png";
    if (std::getenv("KTX_UPDATE_GOLDEN") != nullptr) {
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return;
    }
    const QImage golden = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(golden.isNull()) << path;
    EXPECT_LE(testsupport::DifferingPixelShare(image.convertToFormat(QImage::Format_RGB888), golden, 2),
              0.005)
        << name;
}

} // namespace view3dtest
