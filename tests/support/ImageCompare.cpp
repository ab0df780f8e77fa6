// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ImageCompare.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// Measures how far two pictures differ, as a share of their pixels, looking at red, green and blue
// and leaving alpha out. One measure compares pixels at the same position, the other also searches
// the neighbourhood, and the golden image check at the end builds on the second. Both turn their
// inputs into 32-bit RGB first, so pictures in different formats can be compared.
double DifferingPixelShare(const QImage& a, const QImage& b, int tolerance) {
    // Once the sizes are equal, a null `a` means an empty `b` as well; returning here keeps the
    // division below from dividing by zero.
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    long differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        // Reading a scan line as QRgb is valid only because both images were converted to a format
        // with 32 bits a pixel.
        const QRgb* p = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            if (std::abs(qRed(p[x]) - qRed(q[x])) > tolerance ||
                std::abs(qGreen(p[x]) - qGreen(q[x])) > tolerance ||
                std::abs(qBlue(p[x]) - qBlue(q[x])) > tolerance)
                ++differing;
        }
    }
    // The width becomes a double before the multiplication, so a large image cannot overflow int.
    // 50 differing pixels in 200 by 100 give 0.0025.
    return static_cast<double>(differing) / (static_cast<double>(left.width()) * left.height());
}

namespace {

bool Alike(QRgb p, QRgb q, int tolerance) {
    return std::abs(qRed(p) - qRed(q)) <= tolerance && std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(q)) <= tolerance;
}

// Pixels of `a` with no pixel of `b` alike within the slack.
long Unmatched(const QImage& a, const QImage& b, int tolerance, int slack) {
    long unmatched = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            bool found = false;
            // Searches a square of 2 * slack + 1 pixels a side, 3 by 3 for a slack of 1. `found`
            // in both conditions ends both loops at the first match.
            for (int dy = -slack; dy <= slack && !found; ++dy)
                for (int dx = -slack; dx <= slack && !found; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    // The bounds come first, so pixel() is never asked for a position outside `b`.
                    found = qx >= 0 && qy >= 0 && qx < b.width() && qy < b.height() &&
                            Alike(p, b.pixel(qx, qy), tolerance);
                }
            if (!found)
                ++unmatched;
        }
    }
    return unmatched;
}

} // namespace

double DifferingPixelShareWithSlack(const QImage& a, const QImage& b, int tolerance, int slack) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    // One direction is not enough. If only `right` has a black line one pixel wide on white, each
    // white pixel of `left` still finds white beside the line and nothing is unmatched; the other
    // way round the line's pixels find no partner.
    const long worse =
        std::max(Unmatched(left, right, tolerance, slack), Unmatched(right, left, tolerance, slack));
    return static_cast<double>(worse) / (static_cast<double>(left.width()) * left.height());
}

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

int CountColour(const QImage& image, const QColor& colour, int left, int top, int right, int bottom) {
    int count = 0;
    // A rectangle wholly outside the image leaves a loop empty and counts 0.
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y) {
        for (int x = std::max(0, left); x <= std::min(right, image.width() - 1); ++x) {
            // An exact match with no tolerance; QColor's comparison includes alpha.
            if (image.pixelColor(x, y) == colour)
                ++count;
        }
    }
    return count;
}

} // namespace testsupport

namespace testsupport {

std::string GoldenMismatch(const QImage& image, const std::string& goldenPath) {
    // Being set is enough, whatever the variable's value. A successful write returns the empty
    // text that also means a match.
    if (std::getenv("KTX_UPDATE_GOLDEN"))
        return image.save(QString::fromStdString(goldenPath)) ? std::string() : "cannot write " + goldenPath;
    const QImage golden(QString::fromStdString(goldenPath));
    if (golden.isNull())
        return "no golden image " + goldenPath;
    const double share = DifferingPixelShareWithSlack(image, golden.convertToFormat(image.format()), 48, 1);
    // In a 100 by 100 picture 99 differing pixels pass and 100 fail. Images of different sizes
    // have a share of 1 and are reported as 100%.
    if (share >= 0.01)
        return goldenPath + ": " + std::to_string(share * 100) + "% of the pixels differ";
    return {};
}

} // namespace testsupport
