// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/bbase.h"
#include "base/nDefault.h"
#include "layout/nPrintBase2.h"
#include "platform/EnhancedMetafile.h"
#include "platform/MessageService.h"
#include "platform/MetafileCanvas.h"
#include "platform/Profile.h"
#include "tests/support/FakePrintService.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace printtest {

// A page metafile of the size in millimetres, black all over (or white with the frame only).
inline platform::EnhancedMetafile BlackPage(double widthMm, double heightMm) {
    // The size goes in twice, in hundredths of a millimetre for the metafile and in pixels for the
    // reference device: BlackPage(297, 420) gives 29700 by 42000 and 2970 by 4200.
    platform::EnhancedMetafile metafile;
    metafile.SetHundredthMmWidth(static_cast<int>(widthMm * 100));
    metafile.SetHundredthMmHeight(static_cast<int>(heightMm * 100));
    platform::DeviceCapabilities reference;
    reference.pixelWidth = static_cast<int>(widthMm * 10);
    reference.pixelHeight = static_cast<int>(heightMm * 10);
    // Only the pixel size keeps tenths of a millimetre; the size in millimetres is cut to whole
    // ones. Ten pixels per mm agree with the 254 dpi below.
    reference.mmWidth = static_cast<int>(widthMm);
    reference.mmHeight = static_cast<int>(heightMm);
    reference.logicalDpiX = reference.logicalDpiY = 254;
    platform::MetafileCanvas canvas(metafile, reference);
    canvas.SelectPen(platform::PenSpec{platform::PenStyle::Null, 0, 0});
    canvas.SelectBrush(platform::BrushSpec{platform::BrushStyle::Solid, platform::RgbColour(0, 0, 0)});
    // One pixel beyond the reference size, so that exclusive right and bottom edges still leave no
    // white strip. The null pen adds no outline.
    canvas.Rectangle(0, 0, reference.pixelWidth + 1, reference.pixelHeight + 1);
    canvas.Close();
    return metafile;
}

// A program folder, a registry and a print service of the test's own.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are saved before they are replaced, and the profile cache is emptied only
        // once both folders point at the temporary one.
        testsupport::QtTestApp();
        m_savedBase = BaseFolder;
        BaseFolder = m_folder.path();
        m_environment.set("XDG_CONFIG_HOME", m_folder.path() + "xdg");
        platform::ClearProfileCache();
        platform::ClearRecordedMessages();
        m_savedSwitches = PreferenceSwitches;
        CompositionResolution = 0;
        FreeCompositionBitmaps();
    }
    void TearDown() override {
        // The print manager goes first, while BaseFolder still names the test's folder; the cache
        // goes last, so that no value read from that folder reaches the next test.
        FreePrintManager();
        FreeCompositionBitmaps();
        CompositionResolution = 0;
        BaseFolder = m_savedBase;
        PreferenceSwitches = m_savedSwitches;
        platform::ClearProfileCache();
    }
    void Margins(const std::string& key, const std::string& value) {
        // Goes to the folder BaseFolder names at the time of the call, so call it only after
        // SetUp.
        platform::WritePrivateProfileString("margins", key, value, BaseFolder + "margins.ini");
    }

    testsupport::TempFolder m_folder;
    testsupport::ScopedEnvironment m_environment;
    std::string m_savedBase;
    TpreferenceSwitches m_savedSwitches;
};

// An A4 printer of the resolution without unprintable strips.
inline testsupport::FakePrinter A4Printer(const std::string& name, int dpi = 600) {
    // Sets only the name and the resolution, which is also the only one offered; the paper size
    // and the strips are the defaults of FakePrinter.
    testsupport::FakePrinter printer;
    printer.name = name;
    printer.dpi = dpi;
    printer.resolutions = {dpi};
    return printer;
}

} // namespace printtest
