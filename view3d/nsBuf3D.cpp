// SPDX-License-Identifier: GPL-3.0-or-later
#include "view3d/nsBuf3D.h"

#include "base/PseudoRandom.h"
#include "base/nUtils.h"
#include "platform/Canvas.h"
#include "render/nGobFast.h"
#include "surface/nTriangle.h"
#include "vector/btypes.h"
#include "vector/nHit.h"
#include "view3d/nsMaterials.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

// Draws triangles, lines and points of a 3D scene into an RGB image, keeping a distance per pixel
// that decides which of them is seen. ClearFrame starts a frame by painting the background,
// resetting the distances and reseeding the random generator; SetImageSize runs it too. Each
// drawing call takes its corners through Project, compares distances with m_depth and writes
// colours with SetPixel. DrawTriangle hands its pixels to ShadePixel one at a time, and the two
// share the interpolated normal and cutDepth through members. Sun, haze, materials, clip object
// and Cuttings are read while drawing, so they must be set beforehand.
std::vector<CuttingRec> Cuttings;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kClipMaskSize = 800;
constexpr TColorRef kBlankGrey = platform::RgbColour(64, 64, 64);
constexpr TColorRef kWhite = platform::RgbColour(255, 255, 255);
constexpr TColorRef kBlack = 0;
// Each frame starts the shared generator from here, so that the noise, colour mixing and water
// waves of a frame depend only on what is drawn.
constexpr uint32_t kFrameSeed = 1;
// Pixel positions are kept within this range so that edge arithmetic cannot overflow.
constexpr double kPixelLimit = 1e8;

// Under the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
// The result is a whole number still held as a double, and callers cast it to int only after
// checking or clamping it against the image.
double PixelRound(double value) {
    return std::clamp(std::nearbyint(value), -kPixelLimit, kPixelLimit);
}

// The length of the difference, with each square below 1e-4 in size and a root below 1e-7
// counted as 0, as the renderer measures eye distances of line pixels.
double TrimmedDistance(double dx, double dy, double dz) {
    double sum = 0;
    for (const double d : {dx, dy, dz})
        if (std::fabs(d) >= 1e-4)
            sum += d * d;
    const double root = std::sqrt(sum);
    return root < 1e-7 ? 0 : root;
}

// A value over the pixel triangle: linear in screen space through the three pixel corners.
class PlaneValue {
public:
    // Solves v = v1 + (px - x1) * m_t + (py - y1) * m_o for the two slopes. Corners (0,0), (10,0),
    // (0,10) with values 5, 15, 25 take the second branch: m_o = 20 / 10 = 2, m_t = 10 / 10 = 1,
    // so At(3, 4) is 5 + 3 + 8 = 16.
    PlaneValue(const double (&x)[3], const double (&y)[3], double v1, double v2, double v3) : m_v1(v1) {
        m_x1 = x[0];
        m_y1 = y[0];
        const double denominator = (y[1] - y[0]) * (x[0] - x[2]) - (y[2] - y[0]) * (x[0] - x[1]);
        if (denominator == 0) {
            // A triangle of no area (only its outline is drawn): the first corner's value, which
            // keeps a depth from reading 0 and winning over everything.
            return;
        }
        // The general formula for m_t divides by x[0] - x[1], so a vertical first edge needs its
        // own branch. The denominator is not 0 here, which guarantees that the divisors of this
        // branch are not 0 either.
        if (x[0] == x[1]) {
            m_o = (v2 - v1) / (y[1] - y[0]);
            m_t = (v3 - (v1 + (y[2] - y[0]) * m_o)) / (x[2] - x[0]);
        } else if (x[0] == x[2]) {
            m_o = (v3 - v1) / (y[2] - y[0]);
            m_t = (v2 - (v1 + (y[1] - y[0]) * m_o)) / (x[1] - x[0]);
        } else {
            m_o = ((v1 - v3) * (x[0] - x[1]) - (v1 - v2) * (x[0] - x[2])) / denominator;
            m_t = (v1 - v2 + (y[1] - y[0]) * m_o) / (x[0] - x[1]);
        }
    }
    double At(double px, double py) const { return m_v1 + (px - m_x1) * m_t + (py - m_y1) * m_o; }

private:
    double m_v1 = 0, m_x1 = 0, m_y1 = 0, m_t = 0, m_o = 0;
};

// Pixels of a one-pixel line from (x1, y1) towards (x2, y2), the end pixel excluded (a line of
// one pixel gives its first end), limited to those that can fall inside width x height.
template <typename Visit>
void LinePixels(double x1, double y1, double x2, double y2, int width, int height, Visit visit) {
    // One pixel per step along the longer axis, the other coordinate rounded: (0,0) to (5,2) has 5
    // steps, and step 3 gives column 3 and row 1, since 3 * 2 / 5 = 1.2. The visitor must check
    // bounds itself, because the walked stretch is slightly wider than the image and a line of one
    // pixel is not limited at all.
    const double dx = x2 - x1, dy = y2 - y1;
    const double steps = std::max(std::fabs(dx), std::fabs(dy));
    if (steps == 0) {
        visit(static_cast<long long>(x1), static_cast<long long>(y1));
        return;
    }
    // Only the stretch of steps that can reach the image is walked (a far end behind the eye may
    // lie millions of pixels away).
    double first = 0, last = steps - 1;
    // Turns a coordinate range into a range of steps and narrows first and last to it, with a step
    // to spare for rounding. From column -1000 to 1000 in 2000 steps with width 100, the bounds -1
    // and 100 are met at steps 999 and 1100, so steps 998 to 1101 are walked.
    const auto limit = [&](double start, double delta, double low, double high) {
        if (delta == 0) {
            if (start < low || start > high)
                last = -1;
            // A line parallel to this border and outside it never enters the image; last = -1 lies
            // below first, which is at least 0, so the loop does not run.
            return;
        }
        double a = (low - start) / delta * steps, b = (high - start) / delta * steps;
        if (a > b)
            std::swap(a, b);
        first = std::max(first, std::floor(a) - 1);
        last = std::min(last, std::ceil(b) + 1);
    };
    limit(x1, dx, -1, width);
    limit(y1, dy, -1, height);
    for (double k = first; k <= last; ++k) {
        const double px = x1 + std::nearbyint(k * dx / steps);
        const double py = y1 + std::nearbyint(k * dy / steps);
        visit(static_cast<long long>(px), static_cast<long long>(py));
    }
}

} // namespace

Tbuf3D::Tbuf3D()
    : shadowSharpness(kPi / 10), shadowCusp(kPi / 4), m_defaultMaterial(std::make_unique<Tmaterial>()),
      m_workMaterial(std::make_unique<Tmaterial>()) {
    // Only the colours and grain of this material are replaced per pixel in ShadePixel; the kind
    // set here stays for all list materials.
    m_workMaterial->kind = Tmaterial::kGrainPatch;
    m_projection.mode = Tpersp::ModePerspective;
    m_clipMask = QImage(kClipMaskSize, kClipMaskSize, QImage::Format_RGB888);
    m_clipMask.fill(Qt::white);
    SetSun(230, 30);
    // Also allocates the image and the depth buffer through ClearFrame, so drawing has valid
    // buffers from construction on.
    SetImageSize(300, 200);
}

Tbuf3D::~Tbuf3D() = default;

// Sizes below 1 are raised to 1, which keeps the division by the height valid. The image is
// reallocated only when its size changes, but the frame is cleared either way, so picture and
// snapshot are lost even when the same size is set again.
void Tbuf3D::SetImageSize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m_image.width() != width || m_image.height() != height)
        m_image = QImage(width, height, QImage::Format_RGB888);
    // Both screen axes are scaled by the width: the vertical frame limit follows the image's shape.
    m_projection.SetScale(static_cast<long double>(width) / height);
    ClearFrame();
}

// Must follow every change of the image size, since m_depth is indexed with the image's current
// width. With blankView the depths start at 0, and as DrawLine accepts only distances strictly
// below the stored one, no line pixel is written.
void Tbuf3D::ClearFrame() {
    m_depth.assign(static_cast<size_t>(m_image.width()) * m_image.height(), blankView ? 0.0f : kSkyDepth);
    PaintBackground();
    m_snapshotValid = false;
    SetRandomSeed(kFrameSeed);
}

// blankView takes precedence over skyMode, and modes other than 1 and 2 give a white background.
// Only colours are written, so the background never hides anything drawn later.
void Tbuf3D::PaintBackground() {
    const int width = m_image.width(), height = m_image.height();
    if (blankView) {
        m_image.fill(platform::QColorOf(kBlankGrey));
        return;
    }
    switch (skyMode) {
    case 1:
        if (!skyGraded) {
            m_image.fill(platform::QColorOf(skyColour));
            return;
        }
        m_image.fill(platform::QColorOf(hazeColour));
        {
            // The gradient fills the top third and the haze colour the rest. A height of 200 gives
            // 66 rows whose share runs from 0 to 100; row 13 has 1300 / 65 = 20. A band of a
            // single row takes share 0 instead of dividing by 0.
            const int band = height / 3;
            for (int row = 0; row < band; ++row) {
                const double share = band > 1 ? row * 100.0 / (band - 1) : 0;
                const QColor colour = platform::QColorOf(BlendColours(skyColour, hazeColour, share));
                for (int column = 0; column < width; ++column)
                    m_image.setPixelColor(column, row, colour);
            }
        }
        return;
    case 2: {
        QImage sky;
        std::error_code error;
        if (!skyFile.empty() && std::filesystem::exists(skyFile, error))
            sky.load(QString::fromStdString(skyFile));
        if (sky.isNull() || sky.width() < 1 || sky.height() < 2) {
            m_image.fill(Qt::white);
            return;
        }
        // The middle pixel of the picture's last row but one colours the whole image first, so the
        // area below a picture that is too short continues its lower edge. This is why a picture
        // of fewer than 2 rows is refused above.
        m_image.fill(sky.pixelColor(sky.width() / 2, sky.height() - 2));
        // The picture is fitted to the image width and keeps its proportions: 600 x 200 on a width
        // of 300 becomes 100 rows, drawn from the top. Rows beyond the image height are cut off by
        // the painter.
        const int scaledHeight =
            static_cast<int>(std::nearbyint(static_cast<double>(sky.height()) * width / sky.width()));
        if (scaledHeight < 1)
            return;
        const QImage stretched =
            sky.convertToFormat(QImage::Format_RGB888)
                .scaled(width, scaledHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPainter painter(&m_image);
        painter.drawImage(0, 0, stretched);
        return;
    }
    default:
        m_image.fill(Qt::white);
        return;
    }
}

// Takes degrees and stores radians. The vector has length 1; bearing 0 points along +y and bearing
// 90 along +x, the same convention as the line bearing in DrawLine.
void Tbuf3D::SetSun(double bearing, double elevation) {
    sunBearing = bearing * kPi / 180;
    sunElevation = elevation * kPi / 180;
    sunVector[0] = std::cos(sunElevation) * std::sin(sunBearing);
    sunVector[1] = std::cos(sunElevation) * std::cos(sunBearing);
    sunVector[2] = std::sin(sunElevation);
}

// Replaces the whole list, so the material numbers of faces drawn afterwards index the entries of
// the new file.
void Tbuf3D::LoadMaterials(const std::string& file, const std::string& defaultFile) {
    m_materialsFile = file;
    m_materials = std::make_unique<TMaterialList>();
    m_materials->ReadMatFile(file);
    m_materials->defaultFile = defaultFile;
}

// The projection leaves its results in members of m_projection that the next call overwrites, so
// they are copied out at once. Screen units are thousandths of the image width on both axes: at
// 300 x 200, screenX 500 gives column 300 and screenY 100 gives row 100 - 30 = 70, as rows count
// downwards.
Tbuf3D::Projected Tbuf3D::Project(double x, double y, double z) {
    m_projection.Perspective(x, y, z);
    const double width = m_image.width(), height = m_image.height();
    Projected point;
    point.column = PixelRound(width * m_projection.screenX / 1000 + width / 2);
    point.row = PixelRound(height / 2 - width * m_projection.screenY / 1000);
    point.distance = m_projection.distance;
    point.inFrame = m_projection.visible;
    point.outsideCone = m_projection.beyond72;
    return point;
}

// Does no bounds check; the caller must have made sure that column and row lie inside the image.
// The factor 3 relies on the RGB888 format, with red first.
void Tbuf3D::SetPixel(int column, int row, TColorRef colour) {
    uchar* pixel = m_image.scanLine(row) + column * 3;
    pixel[0] = static_cast<uchar>(platform::RedOf(colour));
    pixel[1] = static_cast<uchar>(platform::GreenOf(colour));
    pixel[2] = static_cast<uchar>(platform::BlueOf(colour));
}

TColorRef Tbuf3D::PixelAt(int column, int row) const {
    const uchar* pixel = m_image.constScanLine(row) + column * 3;
    return platform::RgbColour(pixel[0], pixel[1], pixel[2]);
}

// Unlike PixelAt this accepts positions outside the image and answers 0 for them.
double Tbuf3D::DepthAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= m_image.width() || row >= m_image.height())
        return 0;
    return m_depth[static_cast<size_t>(row) * m_image.width() + column];
}

// A hideDistance of 0 means no limit, and the sign of the distance is ignored.
bool Tbuf3D::WithinHideDistance(double distance) const {
    return !(useHide && hideDistance != 0 && hideDistance < std::fabs(distance));
}

// The share grows linearly with distance: 250 with a hazeDistance of 1000 gives 25 percent haze.
// Beyond hazeDistance the share passed on exceeds 100. A hazeDistance of 0 or less turns haze off
// and avoids the division.
TColorRef Tbuf3D::Haze(TColorRef colour, double distance) const {
    if (hazeDistance <= 0)
        return colour;
    return BlendColours(colour, hazeColour, distance / hazeDistance * 100);
}

// Leaves its second result in cutDepth, which DrawTriangle reads after ShadePixel. The first
// cutting in list order that holds the point and lies below it wins, so the order matters where
// cuttings overlap.
bool Tbuf3D::InCutting(double x, double y, double z) {
    cutDepth = 0;
    for (const CuttingRec& cutting : Cuttings) {
        if (cutting.polygon != nullptr && cutting.level < z && PointInObject(cutting.polygon, x, y)) {
            cutDepth = cutting.depth;
            return true;
        }
    }
    return false;
}

// Renders the object once, in black on white, so that the test per pixel is a single lookup. The
// mask is a copy of the shape at this moment; a later change to the object shows only after
// another call. A null object turns clipping off.
void Tbuf3D::SetClipObject(const gobRec* object) {
    m_clipOn = object != nullptr;
    if (!m_clipOn)
        return;
    m_clipLeft = static_cast<double>(object->xmin);
    m_clipTop = static_cast<double>(object->ymax);
    const double extent = std::max(static_cast<double>(object->ymax - object->ymin),
                                   static_cast<double>(object->xmax - object->xmin));
    // The longer side fills the mask: an object of 1600 x 400 gives 2 ground units per mask pixel
    // and uses 800 x 200 of it. An object without extent gets scale 1, so that InsideClip never
    // divides by 0.
    m_clipMetresPerPixel = extent > 0 ? extent / kClipMaskSize : 1;
    m_clipMask.fill(Qt::white);
    platform::PainterCanvas canvas(&m_clipMask);
    canvas.SelectPen(platform::PenSpec{.colour = kBlack});
    canvas.SelectBrush(platform::BrushSpec{.colour = kBlack});
    DrawObjectFast(canvas, *object, m_clipLeft, m_clipTop, m_clipMetresPerPixel);
}

bool Tbuf3D::InsideClip(double x, double y) const {
    const double column = std::nearbyint((x - m_clipLeft) / m_clipMetresPerPixel);
    const double row = std::nearbyint((m_clipTop - y) / m_clipMetresPerPixel);
    // Points beyond the mask count as not black, hence outside the object; with invertClip 1 they
    // become inside, so the inverted clip keeps everything around the object.
    bool black = false;
    if (column >= 0 && row >= 0 && column < kClipMaskSize && row < kClipMaskSize)
        black = m_clipMask.pixelColor(static_cast<int>(column), static_cast<int>(row)) == QColor(Qt::black);
    return invertClip == 1 ? !black : black;
}

// Works in stages: reject triangles that cannot show, mark the covered pixels in a mask, then test
// depth and shade each marked pixel. The face is not const, because the facet slope and aspect go
// into it for the shading.
void Tbuf3D::DrawTriangle(Face3DRec& face) {
    // The altitude material is coloured by height, so z must be interpolated. The flag is only
    // switched on here and stays on for later triangles.
    if (m_defaultMaterial->kind == Tmaterial::kAltitude)
        needHeight = true;
    if (facetSlope)
        TriangleSlope(face.facetSlope, face.facetAspect, face.x1, face.y1, face.z1, face.x2, face.y2, face.z2,
                      face.x3, face.y3, face.z3);

    const Projected corners[3] = {Project(face.x1, face.y1, face.z1), Project(face.x2, face.y2, face.z2),
                                  Project(face.x3, face.y3, face.z3)};
    if (wallMode && (corners[0].outsideCone || corners[1].outsideCone || corners[2].outsideCone))
        return;
    if (!corners[0].inFrame && !corners[1].inFrame && !corners[2].inFrame) {
        if (corners[0].outsideCone && corners[1].outsideCone && corners[2].outsideCone)
            return;
        // A large triangle can cross the frame with all three corners outside it. It is kept when
        // the middle of at least one edge falls in the frame.
        const double midpoints[3][3] = {
            {(face.x1 + face.x2) / 2, (face.y1 + face.y2) / 2, (face.z1 + face.z2) / 2},
            {(face.x1 + face.x3) / 2, (face.y1 + face.y3) / 2, (face.z1 + face.z3) / 2},
            {(face.x2 + face.x3) / 2, (face.y2 + face.y3) / 2, (face.z2 + face.z3) / 2}};
        bool kept = false;
        for (const auto& midpoint : midpoints)
            if (Project(midpoint[0], midpoint[1], midpoint[2]).inFrame) {
                kept = true;
                break;
            }
        if (!kept)
            return;
    }
    // Drops the triangle only when even its nearest corner lies beyond the hide distance; a
    // triangle that straddles the limit is cut pixel by pixel in ShadePixel.
    const double nearest = std::min({corners[0].distance, corners[1].distance, corners[2].distance});
    if (useHide && hideDistance != 0 && nearest > hideDistance)
        return;

    const int width = m_image.width(), height = m_image.height();
    const double px[3] = {corners[0].column, corners[1].column, corners[2].column};
    const double py[3] = {corners[0].row, corners[1].row, corners[2].row};
    // The box is clamped as doubles, because corners may lie far outside the image. After the
    // rejection below it holds at least one pixel, so the casts to int and the mask size are
    // valid.
    const double left = std::max(0.0, std::min({px[0], px[1], px[2]}));
    const double top = std::max(0.0, std::min({py[0], py[1], py[2]}));
    const double right = std::max({px[0], px[1], px[2]});
    const double bottom = std::max({py[0], py[1], py[2]});
    if (right < 0 || bottom < 0 || left >= width || top >= height)
        return;

    // The sum is minus twice the signed area in pixel coordinates. Corners (0,0), (4,0), (0,4),
    // clockwise on the screen, give 0 - 16 + 0 = -16 and are drawn; the reverse order gives +16
    // and is culled, as is a triangle of no area.
    double edgeSum = 0;
    for (int i = 0; i < 3; ++i) {
        const int next = (i + 1) % 3;
        edgeSum += (px[next] - px[i]) * (py[i] + py[next]);
    }
    if (cullBackFaces && !(edgeSum < 0))
        return;

    // Coverage: pixel centres inside the triangle, those on an edge only when the edge is a top
    // or left one, so that two triangles sharing an edge cover each pixel of it once.
    const int columnFirst = static_cast<int>(left), rowFirst = static_cast<int>(top);
    const int columnLast = static_cast<int>(std::min<double>(right, width - 1));
    const int rowLast = static_cast<int>(std::min<double>(bottom, height - 1));
    const int boxWidth = columnLast - columnFirst + 1, boxHeight = rowLast - rowFirst + 1;
    // Fill and outline are gathered in one mask first, so a pixel that belongs to both is shaded
    // once; a second pass would blend transparent water twice.
    std::vector<uint8_t> mask(static_cast<size_t>(boxWidth) * boxHeight, 0);
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (area != 0) {
        // Makes the edge values positive inside for either turning direction, so back faces fill
        // correctly when culling is off.
        const double orientation = area > 0 ? 1 : -1;
        struct Edge {
            double ax, ay, dx, dy;
            bool inclusive;
        } edges[3];
        for (int i = 0; i < 3; ++i) {
            const int next = (i + 1) % 3;
            Edge& edge = edges[i];
            edge = {px[i], py[i], px[next] - px[i], py[next] - py[i], false};
            // The normal points into the triangle, so a positive x marks a left edge and a
            // downward normal on a level edge marks a top edge. For (0,0), (4,0), (0,4) the top
            // and left edges are inclusive and the slanted one is not: pixel (0,0) is covered,
            // pixel (2,2) on the slope belongs to the neighbour.
            const double normalX = -edge.dy * orientation, normalY = edge.dx * orientation;
            edge.inclusive = normalX > 0 || (normalX == 0 && normalY > 0);
        }
        for (int row = rowFirst; row <= rowLast; ++row)
            for (int column = columnFirst; column <= columnLast; ++column) {
                bool inside = true;
                for (const Edge& edge : edges) {
                    const double value =
                        (edge.dx * (row - edge.ay) - edge.dy * (column - edge.ax)) * orientation;
                    if (value < 0 || (value == 0 && !edge.inclusive)) {
                        inside = false;
                        break;
                    }
                }
                if (inside)
                    mask[static_cast<size_t>(row - rowFirst) * boxWidth + (column - columnFirst)] = 1;
            }
    }
    // The outline also gives pixels to a triangle of no area, for which the fill above is skipped.
    if (outline)
        for (int i = 0; i < 3; ++i) {
            const int next = (i + 1) % 3;
            const auto mark = [&](long long column, long long row) {
                if (column >= columnFirst && column <= columnLast && row >= rowFirst && row <= rowLast)
                    mask[static_cast<size_t>(row - rowFirst) * boxWidth + (column - columnFirst)] = 1;
            };
            LinePixels(px[i], py[i], px[next], py[next], width, height, mark);
            mark(static_cast<long long>(px[next]), static_cast<long long>(py[next]));
        }

    const PlaneValue distance(px, py, corners[0].distance, corners[1].distance, corners[2].distance);
    const PlaneValue groundX(px, py, face.x1, face.x2, face.x3);
    const PlaneValue groundY(px, py, face.y1, face.y2, face.y3);
    const PlaneValue groundZ(px, py, face.z1, face.z2, face.z3);
    const PlaneValue normalX(px, py, face.n1x, face.n2x, face.n3x);
    const PlaneValue normalY(px, py, face.n1y, face.n2y, face.n3y);
    const PlaneValue normalZ(px, py, face.n1z, face.n2z, face.n3z);

    for (int row = rowFirst; row <= rowLast; ++row)
        for (int column = columnFirst; column <= columnLast; ++column) {
            if (!mask[static_cast<size_t>(row - rowFirst) * boxWidth + (column - columnFirst)])
                continue;
            float& stored = m_depth[static_cast<size_t>(row) * width + column];
            // A quick rejection before any interpolation: inside the triangle no distance is below
            // that of the nearest corner. It comes before the tolerance test, so overlayTolerance
            // does not affect these pixels.
            if (stored <= nearest)
                continue;
            const double d = distance.At(column, row);
            // With overlayTolerance a surface up to 10 units behind the stored one still draws:
            // over a stored 100, a distance of 105 passes and 110 does not.
            if (!(d < stored || (overlayTolerance && d < stored + 10.0)))
                continue;
            // Coordinates that are not asked for stay 0, and ShadePixel passes them on to
            // InCutting and the materials. Whatever depends on the position therefore needs needXY
            // and needHeight, or a mode that implies them.
            double x = 0, y = 0, z = 0;
            if (needHeight || wallMode)
                z = groundZ.At(column, row);
            if (needXY || m_clipOn) {
                x = groundX.At(column, row);
                y = groundY.At(column, row);
            }
            if (m_clipOn && !InsideClip(x, y))
                continue;
            // The pixel shading turns normal interpolation on before each pixel's colour; turning
            // it on before the interpolation keeps a frame's first pixel from taking the normal
            // left over from the frame before, so every frame of one scene comes out the same.
            interpolateNormals = true;
            // Set before ShadePixel, since the shading reads the normal from this member. The
            // interpolated vector is not scaled back to length 1 here.
            pixelNormal[0] = normalX.At(column, row);
            pixelNormal[1] = normalY.At(column, row);
            pixelNormal[2] = normalZ.At(column, row);
            // Inside a cutting the pixel is painted but its own distance is not kept; the
            // cutting's depth goes in instead, so later drawing is compared with that. When the
            // pixel was refused, cutDepth is 0 and the stored depth stays as it was.
            if (ShadePixel(face, column, row, d, x, y, z))
                stored = static_cast<float>(d);
            else if (cutDepth != 0)
                stored = static_cast<float>(cutDepth);
        }
}

bool Tbuf3D::ShadePixel(const Face3DRec& face, int column, int row, double distance, double x, double y,
                        double z) {
    // Must come before the early returns: otherwise a refused pixel would leave the cutDepth of
    // the pixel before it, and DrawTriangle would store that.
    cutDepth = 0;
    if (face.material == -3)
        return false;
    if (useHide && hideDistance > 0 && distance > hideDistance)
        return false;
    const bool store = !InCutting(x, y, z);
    int32_t material = face.material;
    const int32_t count = m_materials ? static_cast<int32_t>(m_materials->entries.size()) : 0;
    // Numbers without a list entry fall back to -1, the face's own colour. Without a loaded list
    // the count is 0, so every number from 0 up falls back and the default branch below never
    // indexes a missing entry.
    if (material >= count || material < -4)
        material = -1;

    TColorRef colour = face.colour;
    switch (material) {
    case -4:
        colour = WaterColour(column, row, face.reflectivity, distance, x, y, z);
        break;
    case -2:
        colour = m_defaultMaterial->ColourAt(x, y, z);
        break;
    case -1:
        break;
    default: {
        const MaterialRec& entry = m_materials->entries[static_cast<size_t>(material)];
        m_workMaterial->colour1 = entry.colour1;
        m_workMaterial->colour2 = entry.colour2;
        m_workMaterial->grain = entry.grain;
        // On an upright wall x and y alone do not change with height, so wall mode mixes z into
        // the second coordinate and x + y into the first, which lets the pattern vary both along
        // the wall and up it.
        colour =
            wallMode ? m_workMaterial->ColourAt(4 * (x + y), y + z, z) : m_workMaterial->ColourAt(x, y, z);
        break;
    }
    }
    // Both flags stay on after the pixel, so a line drawn later gets noise in DrawLine as well.
    interpolateNormals = true;
    noise = true;
    colour = ShadeForSun(colour, face, x, y);
    colour = AddNoise(colour, 10);
    colour = Haze(colour, distance);
    // Water is mixed over what the image already holds, so the ground below it has to be drawn
    // first. A transparency of 30 gives the water colour a share of 70. Haze is applied before,
    // because the pixel underneath already carries its own.
    if (material == -4)
        colour = BlendColours(PixelAt(column, row), colour, 100 - face.transparency);
    SetPixel(column, row, colour);
    return store;
}

// Returns true only if at least one pixel was written. A line with both ends outside the frame is
// not drawn, even if its middle would cross it.
bool Tbuf3D::DrawLine(TColorRef colour1, TColorRef colour2, double x1, double y1, double z1, double x2,
                      double y2, double z2, bool shade) {
    const Projected first = Project(x1, y1, z1);
    const Projected second = Project(x2, y2, z2);
    if (!first.inFrame && !second.inFrame)
        return false;
    double shadeValue = 0;
    if (shade) {
        const double bearing = std::atan2(x2 - x1, y2 - y1);
        // The remainder brings the angle into -pi to pi, so bearings on either side of north
        // compare correctly. A line running along the sun's bearing gets 60, one at 45 degrees to
        // it 30, at right angles 0, and the opposite way -60.
        const double difference = std::remainder(bearing - sunBearing, 2 * kPi);
        shadeValue = (kPi / 2 - std::fabs(difference)) * 60 / (kPi / 2);
    }
    const int width = m_image.width(), height = m_image.height();
    const double left = std::max(0.0, std::min(first.column, second.column));
    const double top = std::max(0.0, std::min(first.row, second.row));
    const double right = std::max(first.column, second.column);
    const double bottom = std::max(first.row, second.row);
    if (right < 0 || bottom < 0 || left >= width || top >= height)
        return false;
    const double length = std::hypot(second.column - first.column, second.row - first.row);
    const Tpersp::Point& eye = m_projection.viewer;
    bool written = false;
    LinePixels(first.column, first.row, second.column, second.row, width, height,
               [&](long long column, long long row) {
                   if (column < 0 || row < 0 || column >= width || row >= height)
                       return;
                   // The share of the line covered, measured in pixels; the ground point is
                   // interpolated with it, and the distance is then taken from the eye to that
                   // point instead of between the two projected distances.
                   const double f =
                       length > 0 ? std::hypot(column - first.column, row - first.row) / length : 0;
                   const double x = x1 + f * (x2 - x1), y = y1 + f * (y2 - y1), z = z1 + f * (z2 - z1);
                   const double e =
                       TrimmedDistance(x - static_cast<double>(eye.x), y - static_cast<double>(eye.y),
                                       z - static_cast<double>(eye.z));
                   float& stored = m_depth[static_cast<size_t>(row) * width + column];
                   if (!(e < stored))
                       return;
                   stored = static_cast<float>(e);
                   TColorRef colour = colour1;
                   // The generator advances only for lines of two colours and only for pixels that
                   // pass the depth test, so whatever is drawn earlier influences the random
                   // values of everything after it.
                   if (colour2 != colour1)
                       colour = BlendColours(colour1, colour2, RandomBelow(100));
                   // The shading reverses along the line: a shadeValue of 60 gives 60 at the first
                   // end, 0 in the middle and -60 at the far end, thus a 72 percent blend to black
                   // at one end and 40 percent to white at the other. Without shading the share is
                   // 0.
                   const double h = shadeValue * (1 - 2 * f);
                   if (shade && h > 0)
                       colour = BlendColours(colour, kBlack, std::fabs(h) * 1.2);
                   else
                       colour = BlendColours(colour, kWhite, std::fabs(h) / 1.5);
                   if (noise)
                       colour = AddNoise(colour, 10);
                   colour = Haze(colour, e);
                   SetPixel(static_cast<int>(column), static_cast<int>(row), colour);
                   lastLineDepth = e;
                   written = true;
               });
    return written;
}

// A point inside a cutting is left out altogether, whereas a triangle pixel there is still
// painted. Returns true only when the pixel was written.
bool Tbuf3D::PlotPoint(TColorRef colour, double x, double y, double z) {
    if (InCutting(x, y, z))
        return false;
    const Projected point = Project(x, y, z);
    if (hideDistance > 0 && point.distance > hideDistance)
        return false;
    if (!point.inFrame)
        return false;
    if (point.column < 0 || point.row < 0 || point.column >= m_image.width() || point.row >= m_image.height())
        return false;
    const int column = static_cast<int>(point.column), row = static_cast<int>(point.row);
    float& stored = m_depth[static_cast<size_t>(row) * m_image.width() + column];
    const double e = point.distance;
    if (!(e < stored) && !(overlayTolerance && e < stored + 10.0))
        return false;
    // With overlayTolerance this can move the stored depth back: a point at 209 passes over a
    // stored 200 and leaves 209.
    stored = static_cast<float>(e);
    if (shadowDot)
        colour = kBlack;
    colour = Haze(colour, e);
    // A shadow dot only darkens: black, after haze, is mixed at 20 percent over the present pixel,
    // which must be read before SetPixel replaces it.
    if (shadowDot)
        colour = BlendColours(PixelAt(column, row), colour, 20);
    SetPixel(column, row, colour);
    return true;
}

void Tbuf3D::TakeSnapshot() {
    m_snapshotImage = m_image.copy();
    m_snapshotDepth = m_depth;
    m_snapshotValid = true;
}

// Refuses after ClearFrame or a size change, since the depths would no longer fit the image. It
// copies rather than moves, so one snapshot can be restored repeatedly. The random generator is
// not set back, so noise drawn afterwards differs from one restore to the next.
bool Tbuf3D::RestoreSnapshot() {
    if (!m_snapshotValid || m_snapshotImage.size() != m_image.size() ||
        m_snapshotDepth.size() != m_depth.size())
        return false;
    m_image = m_snapshotImage.copy();
    m_depth = m_snapshotDepth;
    return true;
}

void Tbuf3D::FreeSnapshot() {
    m_snapshotImage = QImage();
    m_snapshotDepth.clear();
    // Clearing a vector keeps its capacity; the shrink asks for the memory to be given back.
    m_snapshotDepth.shrink_to_fit();
    m_snapshotValid = false;
}
