// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "geodesy/nDatum.h"
#include "platform/FileHandle.h"

#include <cstdint>
#include <string>
#include <vector>

// A correction matrix (".mtx"): a transverse Mercator grid on the matrix's own ellipsoid,
// refined by easting, northing and height offsets interpolated from grids of nodes. The
// converter uses one for the British National Grid in place of the built-in shift table.
//
// File layout, little-endian, packed:
//   0   4  not used              4  int32  number of cells C
//   8   4  int32 unit code: node values in metres (0), tenths (1), hundredths (2) or
//          thousandths (3) of a metre
//   12  4  not used              16 f64    latitude of origin, radians
//   24  8  f64 longitude of origin, radians                32 f64 central scale factor k0
//   40  123 ellipsoid in the stored datum record form (nDatum.h; shift parameters unused)
//   163 4  int32 false easting, metres                     167 int32 false northing, metres
//   171 42 not used
//   213    C cell records of 50 bytes, in search order:
//          0 4 not used; 4 f64 west edge (longitude, radians); 12 f64 south edge (latitude);
//          20 f64 node spacing (radians, both ways); 28 int32 spacings west to east (1 to 40);
//          32 int32 spacings south to north; 36 int32 file offset of the node grid; 40 10 unused
// A node grid holds rows from south to north, every row 41 nodes long whatever the cell's width:
// node (column i, row j) lies at offset + (41 j + i) × 12, as three int32 values (easting,
// northing, height) in the header's unit. A height of -999999 marks a node without data.
//
// The program only reads these files. The file stays open while the matrix is loaded and
// nodes are read on demand.
class tMatrix {
public:
    tMatrix() = default;
    tMatrix(const tMatrix&) = delete;
    tMatrix& operator=(const tMatrix&) = delete;

    // Nothing happens when the file does not exist (false, no error text). Otherwise the
    // header, the cell count, every cell's spacings and every node grid's extent are checked
    // against the file before anything is kept; a file that fails is not loaded, the reason is
    // in LastError (and in the log), and the matrix stays empty. The ellipsoid is scaled by k0.
    bool Load(const std::string& fileName);
    // Empties the cell list and closes the file.
    void Close();
    bool IsLoaded() const { return m_file.IsOpen(); }
    const std::string& LastError() const { return m_error; }
    const std::string& FileName() const { return m_fileName; }
    // The header of the loaded file: origin (radians), central scale factor and false origin
    // (metres).
    double OriginLatitude() const { return m_originLatitude; }
    double OriginLongitude() const { return m_originLongitude; }
    double ScaleFactor() const { return m_scaleFactor; }
    int32_t FalseEasting() const { return m_falseEasting; }
    int32_t FalseNorthing() const { return m_falseNorthing; }

    // The first cell in file order whose box holds the point strictly inside, or -1.
    int FindCell(long double longitude, long double latitude) const;
    // Easting, northing and height corrections in metres at the point (radians) of the cell,
    // interpolated bilinearly from the four nodes round it; true when all four hold data.
    bool Interpolate(int cell, long double longitude, long double latitude, long double& easting,
                     long double& northing, long double& height) const;

    // Latitude and longitude (radians) to grid. Outside every cell, or next to a node without
    // data, the point is projected with the header's false origin and no correction; heights
    // are passed through then. Otherwise the node values (false origin plus correction; an
    // easting below 1000 stands for 400000, a northing above -1000 for -100000) are added to the
    // projection from a false origin of 0, and the height correction to the height.
    void Forward(long double& easting, long double& northing, long double longitude, long double latitude,
                 long double height, long double& heightOut) const;
    // Grid to latitude and longitude (radians): projected back once, the corrections taken at
    // that point under the same node rules as the forward, and projected back again from the
    // corrected grid point. The height out is written on every path.
    void Inverse(long double& longitude, long double& latitude, long double easting, long double northing,
                 long double height, long double& heightOut) const;

private:
    struct Cell {
        double west = 0;
        double south = 0;
        double spacing = 0;
        int32_t columns = 0; // spacings west to east
        int32_t rows = 0;    // spacings south to north
        int64_t offset = 0;  // of the node grid
    };
    bool ReadNode(const Cell& cell, int column, int row, int32_t values[3]) const;
    void ProjectForward(long double longitude, long double latitude, long double falseEasting,
                        long double falseNorthing, long double& easting, long double& northing) const;
    void ProjectInverse(long double easting, long double northing, long double& longitude,
                        long double& latitude) const;

    std::vector<Cell> m_cells;
    platform::FileHandle m_file;
    double m_unitDivisor = 0;
    std::string m_fileName;
    std::string m_error;
    // Header values.
    double m_originLatitude = 0;
    double m_originLongitude = 0;
    double m_scaleFactor = 0;
    TDatumRec m_ellipsoid; // scaled by k0
    int32_t m_falseEasting = 0;
    int32_t m_falseNorthing = 0;
};
