// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/TdlgRefpt.h"

#include "base/nKTdlg.h"
#include "layout/nValue.h"
#include "platform/InputQuery.h"
#include "platform/Profile.h"
#include "tests/support/ModalDialog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/vector/ObjectText.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

// Tests the fit that carries image positions to world positions, then the control point frame that
// keeps such points in a profile file. The fit is checked against generated points with a known
// scale, turn and shift, and against a least-squares solution worked out here on its own. The
// frame tests share one file path: points go in through the frame's methods or grid clicks, and
// the file is read directly to see what was stored. Angles are in radians and count clockwise.
// Input boxes are answered in advance, so an answer must be set before the click that asks for it.
constexpr double kPi = std::numbers::pi;

// A similarity from image to world: turn clockwise (as a bearing) by `rotation` about the image
// origin, scale, then shift.
struct Similarity {
    double scale, rotation, shiftX, shiftY;
    // With a rotation of pi / 2, scale 1 and no shift, the image point (0, 1) goes to (1, 0): up
    // becomes right, a clockwise quarter turn.
    void Apply(double x, double y, double& worldX, double& worldY) const {
        worldX = scale * (x * std::cos(rotation) + y * std::sin(rotation)) + shiftX;
        worldY = scale * (-x * std::sin(rotation) + y * std::cos(rotation)) + shiftY;
    }
};

// The plain least-squares similarity of the points in use (w = a z + b over complex numbers):
// its scale |a| and clockwise rotation -arg a.
void LeastSquaresFit(const std::vector<refPt>& points, double& scale, double& rotation) {
    std::complex<double> imageMean, worldMean;
    int n = 0;
    for (const refPt& point : points) {
        if (point.ignore)
            continue;
        imageMean += std::complex<double>(point.fitImageX, point.fitImageY);
        worldMean += std::complex<double>(point.worldX, point.worldY);
        ++n;
    }
    // At least one point must be in use, or this divides by zero.
    imageMean /= static_cast<double>(n);
    worldMean /= static_cast<double>(n);
    std::complex<double> cross;
    double norm = 0;
    for (const refPt& point : points) {
        if (point.ignore)
            continue;
        const std::complex<double> z = std::complex<double>(point.fitImageX, point.fitImageY) - imageMean;
        const std::complex<double> w = std::complex<double>(point.worldX, point.worldY) - worldMean;
        // Working from the means removes the shift b, so only a is left to find. Multiplying by
        // the conjugate of z subtracts its angle from that of w, which leaves the turn between
        // them.
        cross += w * std::conj(z);
        // std::norm is the squared length. The sum is zero when all points share one image
        // position, so callers must pass points that are spread out.
        norm += std::norm(z);
    }
    const std::complex<double> a = cross / norm;
    scale = std::abs(a);
    // arg counts anticlockwise, hence the sign.
    rotation = -std::arg(a);
}

// remainder brings the difference into -pi to pi, so angles on either side of the half turn count
// as close. 179 and -179 degrees differ by 358, which becomes -2, and the result is 2 degrees in
// radians. The cases near 180 degrees depend on this.
double AngleBetween(double a, double b) {
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// Scatters points over 4000 units of image and carries them to the world by the given similarity.
// Noise is added to the world side only, at most `noise` in X and in Y. A given seed repeats the
// same set from run to run.
std::vector<refPt> PointsOf(const Similarity& truth, int count, double noise, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> position(0, 4000);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::vector<refPt> points(count);
    for (refPt& point : points) {
        point.fitImageX = point.imageX = position(random);
        point.fitImageY = point.imageY = position(random);
        truth.Apply(point.fitImageX, point.fitImageY, point.worldX, point.worldY);
        point.worldX += jitter(random);
        point.worldY += jitter(random);
    }
    return points;
}

TEST(SimilarityFit, RecoversShiftScaleAndRotationOfSyntheticPointSets) {
    struct Case {
        const char* label;
        Similarity truth;
        int count;
        double noise; // metres either way
    };
    const Case cases[] = {
        {"shift only", {1.0, 0, 500000, 180000}, 4, 0},
        {"scale and 30 degrees", {2.5, 30 * kPi / 180, 1000, -2000}, 6, 0},
        {"near 0 degrees", {0.5, -0.3 * kPi / 180, 321000, 654000}, 5, 0.05},
        {"90 degrees", {1.2, kPi / 2, 0, 0}, 8, 0.2},
        {"exactly 180 degrees", {1.0, kPi, 400000, 100000}, 4, 0},
        {"180 degrees with noise", {3.0, kPi, 400000, 100000}, 12, 0.5},
        {"minus 179 degrees", {0.25, -179 * kPi / 180, 10, 10}, 20, 0.01},
        {"120 degrees, 20 points", {4.0, 2 * kPi / 3, -50000, 70000}, 20, 1.0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        std::vector<refPt> points = PointsOf(each.truth, each.count, each.noise, 7);
        TsimilarityFit fit;
        ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);
        double lsScale = 0, lsRotation = 0;
        LeastSquaresFit(points, lsScale, lsRotation);
        // Only without noise can the true values be recovered; with noise the reference is the
        // least-squares result for the same points.
        if (each.noise == 0) {
            EXPECT_NEAR(fit.scale, each.truth.scale, 1e-9 * each.truth.scale);
            EXPECT_LT(AngleBetween(fit.rotation, each.truth.rotation), 1e-9);
        }
        // Noise of a metre over 4 km of image moves scale and turn by well under a thousandth.
        EXPECT_NEAR(fit.scale, lsScale, 1e-3 * lsScale);
        EXPECT_LT(AngleBetween(fit.rotation, lsRotation), 1e-3);
        // Every point lands on its world position to within the noise.
        for (const refPt& point : points) {
            double x = 0, y = 0;
            TransformByFit(points, fit, point.fitImageX, point.fitImageY, x, y);
            // The 1e-6 leaves room for rounding, as the first term is zero for a case without
            // noise.
            EXPECT_NEAR(x, point.worldX, 3 * each.noise + 1e-6);
            EXPECT_NEAR(y, point.worldY, 3 * each.noise + 1e-6);
        }
    }
}

TEST(SimilarityFit, IgnoredPointsTakeNoPartButAreTransformed) {
    const Similarity truth{2.0, 0.4, 100, 200};
    std::vector<refPt> points = PointsOf(truth, 5, 0, 3);
    points[2].worldX += 5000; // a blunder, switched off
    points[2].ignore = true;
    TsimilarityFit fit;
    ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);
    EXPECT_NEAR(fit.scale, 2.0, 1e-9);
    EXPECT_NEAR(fit.rotation, 0.4, 1e-9);
    double expectedX = 0, expectedY = 0, x = 0, y = 0;
    // The expected place comes from the similarity and not from the point's own world position,
    // which is 5000 off.
    truth.Apply(points[2].fitImageX, points[2].fitImageY, expectedX, expectedY);
    TransformByFit(points, fit, points[2].fitImageX, points[2].fitImageY, x, y);
    EXPECT_NEAR(x, expectedX, 1e-6);
    EXPECT_NEAR(y, expectedY, 1e-6);
}

TEST(SimilarityFit, RefusesPointsThatShareOneImagePositionAndKeepsTheFit) {
    std::vector<refPt> points(3);
    for (int i = 0; i < 3; ++i) {
        // 0.1 and 0.7 have no exact binary form. (0.1 + 0.1 + 0.1) / 3 comes out a little above
        // 0.1, so the distances from the mean need not be exactly zero. The lack of spread must be
        // seen all the same.
        points[i].fitImageX = 0.1;
        points[i].fitImageY = 0.7;
        points[i].worldX = 10.0 * i;
        points[i].worldY = 5.0 * i;
    }
    TsimilarityFit fit;
    fit.scale = 3;
    fit.shiftX = 42;
    EXPECT_EQ(FitSimilarity(points, fit), TfitOutcome::NoSpread);
    // A refused fit writes nothing, so the caller keeps its earlier values.
    EXPECT_EQ(fit.scale, 3);
    EXPECT_EQ(fit.shiftX, 42);

    // One point cannot fix a scale or a turn, and this is reported apart from points without
    // spread.
    points.resize(1);
    EXPECT_EQ(FitSimilarity(points, fit), TfitOutcome::TooFewPoints);
    EXPECT_EQ(fit.scale, 3);
}

TEST(SimilarityFit, AllWorldPositionsInOnePlaceGiveScaleZeroWithoutDividingByZero) {
    std::vector<refPt> points(3);
    const double image[3][2] = {{0, 0}, {10, 0}, {0, 10}};
    for (int i = 0; i < 3; ++i) {
        points[i].fitImageX = image[i][0];
        points[i].fitImageY = image[i][1];
        points[i].worldX = 7;
        points[i].worldY = 9;
    }
    TsimilarityFit fit;
    // The image points are spread out, so the division is sound, and a scale of 0 is a proper
    // result. It shrinks the whole image onto one place, and (123, 456) lands on (7, 9) like any
    // other position.
    ASSERT_EQ(FitSimilarity(points, fit), TfitOutcome::Fitted);
    EXPECT_EQ(fit.scale, 0);
    double x = 0, y = 0;
    TransformByFit(points, fit, 123, 456, x, y);
    EXPECT_DOUBLE_EQ(x, 7);
    EXPECT_DOUBLE_EQ(y, 9);
}

TEST(SimilarityFit, NoPointIsIdentityAndOnePointIsAPureShift) {
    TsimilarityFit fit;
    fit.scale = 5; // a stale fit plays no part below two points
    double x = 0, y = 0;
    TransformByFit({}, fit, 12.5, -3, x, y);
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, -3);

    // The single point serves as the shift even when it is ignored. The shift is (1000, 5000), so
    // 15 becomes 1015; had the stale scale of 5 been used, X would be 1010 + 5 * 5 = 1035.
    for (bool ignored : {false, true}) {
        std::vector<refPt> one(1);
        one[0].fitImageX = 10;
        one[0].fitImageY = 20;
        one[0].worldX = 1010;
        one[0].worldY = 5020;
        one[0].ignore = ignored;
        TransformByFit(one, fit, 15, 25, x, y);
        EXPECT_DOUBLE_EQ(x, 1015) << ignored;
        EXPECT_DOUBLE_EQ(y, 5025) << ignored;
    }
}

TEST(SimilarityFit, RmsOfResiduals) {
    struct Case {
        const char* label;
        std::vector<double> residuals;
        std::vector<bool> ignored;
        double rms;
    };
    // Residuals of 0.001 and below add nothing to the sum of squares, but their points still count
    // in the divisor: 3 and 4 with two tiny ones give sqrt(25 / 4) = 2.5. Ignored points are left
    // out of both, so 3 and 4 alone give sqrt(25 / 2). With a single point in use the result is 0,
    // whatever its residual.
    const Case cases[] = {
        {"equal residuals 0.01", {0.01, 0.01, 0.01, 0.01}, {}, 0.01},
        {"3 and 4 with two tiny ones counted", {3, 4, 0.001, 0.0005}, {}, 2.5},
        {"ignored blunder left out", {3, 4, 1000}, {false, false, true}, std::sqrt(12.5)},
        {"one point in use", {7, 8}, {false, true}, 0},
        {"all below the threshold", {0.001, 0.0009}, {}, 0},
        {"no point", {}, {}, 0},
    };
    for (const Case& each : cases) {
        std::vector<refPt> points(each.residuals.size());
        for (size_t i = 0; i < points.size(); ++i) {
            points[i].residual = each.residuals[i];
            // A list shorter than the residuals, or an empty one, leaves the remaining points in
            // use.
            points[i].ignore = i < each.ignored.size() && each.ignored[i];
        }
        EXPECT_NEAR(RmsOfResiduals(points), each.rms, 1e-12) << each.label;
    }
}

// ---- the frame and its file

class ControlPointFrame : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::QtTestApp();
        // The record is shared by all tests, and the rename test counts its entries from the
        // first.
        platform::ClearRecordedInputs();
    }
    // Reads the file itself, so the tests see what was stored and not what the frame holds in
    // memory. A key that is not there gives "<missing>".
    std::string Stored(const std::string& section, const std::string& key) const {
        return platform::ReadProfileValue(m_clp, section, key).value_or("<missing>");
    }
    // Writes one object per pair, with the id as both its name and its identifier and the
    // coordinates as its vertex.
    std::string Drawing(const std::vector<std::pair<std::string, std::string>>& points,
                        const std::string& name = "ref.dra") const {
        const std::string path = m_folder.file(name);
        Tvector out;
        EXPECT_TRUE(out.CreateFile(path));
        for (const auto& [id, coordinates] : points) {
            gobRecPtr object = ObjectFromText(3, coordinates);
            SetObjectString(object->name, id);
            SetObjectString(object->id, id);
            RecalcObjectExtents(object.get());
            EXPECT_TRUE(out.WriteObject(object.get()));
        }
        // Closed before the path is returned, so a frame opens a finished drawing.
        out.Close();
        return path;
    }

    testsupport::TempFolder m_folder;
    // Members are initialised in the order they are declared, so m_folder has to stand above this
    // line. Only the path is made here; no file exists until something is written to it.
    std::string m_clp = m_folder.file("points.clp");
};

TEST_F(ControlPointFrame, PointsAreWrittenAsTheyChangeAndReadBack) {
    {
        TdlgRefpt frame;
        frame.SetControlFile(m_clp);
        frame.AddPoint("A", 10.5, 20.25, 500000.125, 180000.5);
        frame.AddPoint("B", 100, 200, 500100, 180200);
        frame.AddPoint("C", 1, 2, 3, 4);
        // Points are numbered from 0, so this moves B.
        frame.MovePoint(1, 111, 222);
        frame.Selected = 2;
        frame.DeleteSelected();
        EXPECT_EQ(frame.Selected, 1) << "the previous point takes the selection";
        // The header and the two points left.
        EXPECT_EQ(frame.GridRows(), 3);
    }
    // The frame was given no order to save: each change had already gone to the file. The section
    // of the deleted C is gone as well.
    EXPECT_EQ(Stored("ref", "points"), "2");
    EXPECT_EQ(Stored("ref", "refs"), "A,B");
    EXPECT_EQ(Stored("A", "geo x"), "500000.125000");
    EXPECT_EQ(Stored("B", "image x"), "111.000000");
    EXPECT_FALSE(platform::ProfileSectionExists(m_clp, "C"));

    TdlgRefpt again;
    again.SetControlFile(m_clp);
    ASSERT_EQ(again.Points.size(), 2u);
    EXPECT_EQ(again.Points[0].name, "A");
    EXPECT_EQ(again.Points[0].imageY, 20.25);
    // The stored image position fills both the image and the fit coordinates.
    EXPECT_EQ(again.Points[0].fitImageY, 20.25);
    EXPECT_EQ(again.Points[0].worldY, 180000.5);
    EXPECT_EQ(again.Points[1].imageY, 222);
    // Grid row 0 is the header, so row 2 is the second point. Column 4 is World X, shown with two
    // decimals although the file holds six.
    EXPECT_EQ(again.CellText(2, 4), "500100.00");
}

TEST_F(ControlPointFrame, ListNamesAreTrimmedAndUnquotedAndBadNumbersReadAsZero) {
    // The list has spaces, quotes and a trailing comma; the comma adds no third, empty name.
    platform::WritePrivateProfileString("ref", "refs", " \"P 1\" , Q,", m_clp);
    platform::WritePrivateProfileString("P 1", "image x", "12.5", m_clp);
    platform::WritePrivateProfileString("P 1", "geo x", "twelve", m_clp);
    TdlgRefpt frame;
    frame.SetControlFile(m_clp);
    frame.SizeRows();
    ASSERT_EQ(frame.Points.size(), 2u);
    EXPECT_EQ(frame.Points[0].name, "P 1");
    EXPECT_EQ(frame.Points[0].imageX, 12.5);
    EXPECT_EQ(frame.Points[0].worldX, 0);
    EXPECT_EQ(frame.Points[1].name, "Q");
    EXPECT_EQ(frame.GridRows(), 3) << "[ref] points, written by the load, sizes the grid";

    platform::WritePrivateProfileString("ref", "points", "3000000", m_clp);
    frame.SizeRows();
    EXPECT_EQ(frame.GridRows(), 3) << "a stored count beyond the points loaded adds no empty rows";
    platform::WritePrivateProfileString("ref", "points", "none", m_clp);
    // A count that is no number gives a grid of two rows, although both points stay loaded.
    frame.SizeRows();
    EXPECT_EQ(frame.GridRows(), 2);
}

TEST_F(ControlPointFrame, PointReAddedUnderAnExistingSectionKeepsTheStoredWorldPosition) {
    platform::WritePrivateProfileString("A", "geo x", "777.000000", m_clp);
    platform::WritePrivateProfileString("A", "geo y", "888.000000", m_clp);
    TdlgRefpt frame;
    // Setting the field names the file for later writes without reading it, whereas SetControlFile
    // also loads its points.
    frame.ControlFile = m_clp;
    // Sections are matched without regard to case, so "a" meets the stored "A". The image position
    // is written over, but the world position already there is kept.
    frame.AddPoint("a", 1, 2, 3, 4);
    EXPECT_EQ(Stored("A", "geo x"), "777.000000");
    EXPECT_EQ(Stored("A", "image x"), "1.000000");
    EXPECT_EQ(frame.CellText(1, 4), "3.00") << "the grid shows the given position";
}

TEST_F(ControlPointFrame, DrawingPointsGiveTheirVertexAsImageAndWorldPosition) {
    const std::string drawing = Drawing({{"N1", "1000 2000"}, {"N2", "1500.5 2600.25"}});
    platform::WritePrivateProfileString("ref", "dra", drawing, m_clp);
    {
        TdlgRefpt frame;
        // The file has no point list yet, so the points come from the drawing it names. Their
        // names then go into the list in the order of the drawing.
        frame.SetControlFile(m_clp);
        ASSERT_EQ(frame.Points.size(), 2u);
        EXPECT_EQ(frame.Points[1].name, "N2");
        EXPECT_EQ(frame.Points[1].imageX, 1500.5);
        EXPECT_EQ(frame.Points[1].imageY, 2600.25);
        EXPECT_EQ(frame.Points[1].worldX, 1500.5);
        EXPECT_EQ(frame.Points[1].worldY, 2600.25);
        EXPECT_EQ(Stored("ref", "refs"), "N1,N2");
        // The user corrects a world position; the file keeps it.
        platform::WritePrivateProfileString("N2", "geo x", "1499.000000", m_clp);
    }
    TdlgRefpt reopened;
    reopened.SetControlFile(m_clp);
    ASSERT_EQ(reopened.Points.size(), 2u);
    // On reopening, the stored world position wins over the drawing's vertex, while the image
    // position is still 1500.5.
    EXPECT_EQ(reopened.Points[1].worldX, 1499) << "an edited world position is shown when reopened";
    EXPECT_EQ(reopened.Points[1].imageX, 1500.5);
}

TEST_F(ControlPointFrame, RenameMovesTheSectionAndRefusesANameTakenInOtherCase) {
    TdlgRefpt frame;
    frame.ControlFile = m_clp;
    frame.AddPoint("A", 1, 2, 3, 4);
    frame.AddPoint("B", 5, 6, 7, 8);
    int changes = 0;
    frame.OnPointsChanged = [&changes](TdlgRefpt&) { ++changes; };

    // The row comes first, then the column; row 2 is Points[1].
    frame.GridSelectCell(2, 1); // B's name
    platform::SetNextInputAnswer("a");
    frame.GridClick();
    // "a" clashes with A when case is disregarded, so the name, the file and the change callback
    // are all left alone.
    EXPECT_EQ(frame.Points[1].name, "B");
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(platform::RecordedInputs().size(), 1u);
    EXPECT_EQ(platform::RecordedInputs()[0].caption, "Control point name");
    // The box offers the present name as its starting value.
    EXPECT_EQ(platform::RecordedInputs()[0].value, "B");

    platform::SetNextInputAnswer("Bridge");
    frame.GridClick();
    EXPECT_EQ(frame.Points[1].name, "Bridge");
    EXPECT_EQ(changes, 1);
    // The values move to a section under the new name and the old section is removed, so the file
    // holds no leftover point.
    EXPECT_FALSE(platform::ProfileSectionExists(m_clp, "B"));
    EXPECT_EQ(Stored("Bridge", "geo y"), "8.000000");
    EXPECT_EQ(Stored("ref", "refs"), "A,Bridge");

    // Old and new name mean the same section here, so a removal of the old one after the copy
    // would take the values with it.
    platform::SetNextInputAnswer("BRIDGE"); // a change of case alone keeps the section's values
    frame.GridClick();
    EXPECT_EQ(frame.Points[1].name, "BRIDGE");
    EXPECT_EQ(Stored("BRIDGE", "geo x"), "7.000000");
    EXPECT_EQ(Stored("ref", "refs"), "A,BRIDGE");
}

TEST_F(ControlPointFrame, TickColumnIgnoresAPointWhichKeepsItsRow) {
    TdlgRefpt frame;
    frame.ControlFile = m_clp;
    frame.AddPoint("A", 0, 0, 0, 0);
    frame.AddPoint("B", 10, 0, 10, 0);
    frame.AddPoint("C", 0, 10, 0, 10);
    frame.Points[2].residual = 0.5;
    // Column 0 holds the tick, and row 3 is C.
    frame.GridSelectCell(3, 0);
    frame.GridClick();
    EXPECT_TRUE(frame.Points[2].ignore);
    EXPECT_EQ(Stored("C", "ignore"), "yes");
    // Header and three points: ignoring a point does not take it out of the grid.
    EXPECT_EQ(frame.GridRows(), 4);
    EXPECT_EQ(frame.CellText(3, 1), "C");
    EXPECT_EQ(frame.CellText(3, 6), "") << "an ignored point shows no residual";
    EXPECT_EQ(frame.CellText(2, 6), "0.00");
    frame.GridClick();
    // The second click switches back and stores "no"; the key is not removed.
    EXPECT_EQ(Stored("C", "ignore"), "no");
}

TEST_F(ControlPointFrame, EditingAWorldValueAsksAndWritesIt) {
    TdlgRefpt frame;
    frame.ControlFile = m_clp;
    frame.AddPoint("A", 1, 2, 3, 4);
    bool changed = false;
    frame.OnPointsChanged = [&changed](TdlgRefpt&) { changed = true; };
    std::string caption;
    // The handler is set before the click, because GridClick waits until the value dialogue is
    // closed.
    testsupport::WhenModalShows([&caption](QWidget* modal) {
        auto* dialog = static_cast<TKTdlg*>(modal);
        caption = dialog->windowTitle().toStdString();
        auto* value = dynamic_cast<TValue*>(dialog->HostedFrame);
        ASSERT_NE(value, nullptr);
        value->Edit1->setText("654321.5");
        dialog->OKBut->click();
    });
    // Column 5 is World Y, and the dialogue's caption is made from the column heading.
    frame.GridSelectCell(1, 5);
    frame.GridClick();
    EXPECT_EQ(caption, "Edit World Y");
    EXPECT_EQ(frame.Points[0].worldY, 654321.5);
    EXPECT_EQ(Stored("A", "geo y"), "654321.500000");
    EXPECT_TRUE(changed);
}

TEST_F(ControlPointFrame, LayoutsMapVisibleToLogicalColumns) {
    TdlgRefpt full;
    EXPECT_EQ(full.VisibleColumnCount(), 7);
    // The column widths add up to 506. One more for the edge and 2 for each of the 7 columns give
    // 521.
    EXPECT_EQ(full.LayoutWidth(), 1 + 24 + 120 + 59 + 59 + 92 + 88 + 64 + 7 * 2);

    TdlgRefpt five;
    five.SetColumns(false);
    EXPECT_EQ(five.VisibleColumnCount(), 5);
    // The tick column 0 and the residual column 6 are dropped, so visible columns 0 to 4 stand for
    // logical columns 1 to 5.
    EXPECT_EQ(five.LogicalColumn(0), 1);
    EXPECT_EQ(five.LogicalColumn(4), 5);
    five.SetColumns(true);
    EXPECT_EQ(five.VisibleColumnCount(), 5) << "the layout is chosen once";

    TdlgRefpt three;
    // Must be set before SetColumns, since the layout is fixed by the first call.
    three.ImageColumnsShown = false;
    three.SetColumns(false);
    EXPECT_EQ(three.VisibleColumnCount(), 3);
    // The image columns 2 and 3 are skipped, so World X follows the name directly.
    EXPECT_EQ(three.LogicalColumn(1), 4);
    EXPECT_EQ(three.LogicalColumn(2), 5);
    // The same columns as in the full layout, each with its 2 included: 120 + 2, 92 + 2 and 88 +
    // 2, plus 1, make 307.
    EXPECT_EQ(three.LayoutWidth(), 1 + 122 + 94 + 90);
    EXPECT_EQ(three.width(), three.LayoutWidth());
    EXPECT_EQ(three.CellText(0, three.LogicalColumn(1)), "World X");
}

TEST_F(ControlPointFrame, WithoutAFileNothingIsWritten) {
    TdlgRefpt frame;
    frame.AddPoint("A", 1, 2, 3, 4);
    // Selecting a cell in row 1 also makes A the selected point, which DeleteSelected then
    // removes.
    frame.GridSelectCell(1, 0);
    frame.GridClick();
    frame.DeleteSelected();
    EXPECT_TRUE(frame.Points.empty());
    EXPECT_FALSE(std::filesystem::exists(m_clp));
}

} // namespace
