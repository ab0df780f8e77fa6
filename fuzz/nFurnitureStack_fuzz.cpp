// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the furniture of a map view: the input is a project file whose box sections
// the furniture stack loads onto a panel, then follows a view and a scale, paints, and deletes
// its first box. Document boxes are made titles first (their rendering starts another program).
// A bad file must load as what it holds, never crash, hang or make more boxes than it has
// sections.
#include "base/bbase.h"
#include "layout/nFurnitureStack.h"
#include "platform/Canvas.h"
#include "platform/Profile.h"

#include "FuzzScratch.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& Folder() {
    static const std::string folder = fuzzscratch::Folder("furniture").string() + "/";
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    BaseFolder = Folder();
    ConfigFolder = Folder();
    TempDataFolder = Folder();
    SetTempFolder(Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = Folder() + "view.geo";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::ClearProfileCache();
    for (const std::string& section : platform::GetPrivateProfileSectionNames(file)) {
        const std::string type = platform::GetPrivateProfileString(section, "type", "", file);
        if (type.find("doc") != std::string::npos)
            platform::WritePrivateProfileString(section, "type", "title", file);
    }
    QWidget panel;
    panel.resize(320, 240);
    {
        TfurnitureStack stack;
        stack.panel = &panel;
        stack.currentTool = [] { return 9; };
        stack.Load(file);
        stack.SetView(1000, 1000, 2);
        stack.SetScale(8000);
        stack.ScaleZoomBoxes(0.5);
        stack.SetHidden(false);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            platform::PainterCanvas canvas(&picture);
            stack.Paint(canvas, &picture);
            stack.DrawDragFrames(canvas, 3, 4);
        }
        if (!stack.Boxes().empty() && stack.Boxes()[0]->onDelete)
            stack.Boxes()[0]->onDelete();
    }
    QCoreApplication::processEvents();
    return 0;
}
