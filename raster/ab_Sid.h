// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPainter>

#include <string>

// MrSID images through the optional decoding library "sid.dll" of the plugin folder, which
// renders a region of an image into a BMP file. Its entries, by these names (C linkage):
//   void   SidOpen(const char* image);
//   int    SidWidth();   int SidHeight();
//   double SidLeft();    double SidTop();   double SidMP();
//   void   SidImage(int firstColumn, int firstRow, int columns, int rows, double zoom,
//                   const char* bitmapFile);
//   void   SidClose();
// The value of `SidTop` is taken as the image's lower edge. The rendered BMP goes into a private
// work folder of the object, removed with it.
namespace ab_Sid {

struct TsidEntries {
    void (*Open)(const char* image) = nullptr;
    int (*Width)() = nullptr;
    int (*Height)() = nullptr;
    double (*Left)() = nullptr;
    double (*Top)() = nullptr;
    double (*MetresPerPixel)() = nullptr;
    void (*Image)(int firstColumn, int firstRow, int columns, int rows, double zoom,
                  const char* bitmapFile) = nullptr;
    void (*Close)() = nullptr;
};

// The library's entries, bound once when present; nullptr while it is absent. Tests may put
// entries of their own in place (nullptr goes back to the library).
const TsidEntries* SidEntries();
void UseSidEntries(const TsidEntries* entries);
// Whether the library is there (nothing is loaded).
bool SidLibraryPresent();

class Tsid {
public:
    // Available only with the library and an existing image: opens it and reads its size and
    // edges.
    explicit Tsid(const std::string& fileName);
    ~Tsid();
    Tsid(const Tsid&) = delete;
    Tsid& operator=(const Tsid&) = delete;

    bool Available() const { return m_available; }
    // Renders the ground window centred on (centreX, centreY), canvasWidth x canvasHeight
    // pixels at `metresPerPixel` screen metres a pixel, onto the painter: the part that meets
    // the image, at the power-of-two zoom that gives at least the screen's detail, fitted into
    // its place with its aspect kept. False when the window misses the image.
    bool Draw(QPainter& canvas, int canvasWidth, double metresPerPixel, double centreY, double centreX,
              int canvasHeight);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double LeftX() const { return m_leftX; }
    double LowerY() const { return m_lowerY; }
    double RightX() const { return m_rightX; }
    double UpperY() const { return m_upperY; }
    double MetresPerPixel() const { return m_metresPerPixel; }

private:
    const TsidEntries* m_entries = nullptr;
    bool m_available = false;
    std::string m_fileName;
    std::string m_workFolder;
    std::string m_bitmapFile;
    int m_width = 0;
    int m_height = 0;
    double m_leftX = 0;
    double m_lowerY = 0;
    double m_rightX = 0;
    double m_upperY = 0;
    double m_metresPerPixel = 1;
};

} // namespace ab_Sid
