// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EnhancedMetafile.h"
#include "platform/MetafileCanvas.h"

#include <memory>
#include <string>

// The metafile canvas a "doc" furniture box records its document into: a page of width by
// height millimetres at `scale` logical units per millimetre, y growing downwards, recorded
// against the screen.
class TdocMeta {
public:
    TdocMeta();
    // The recording canvas: the one in use, or (the metafile cleared) a new one for the page.
    platform::MetafileCanvas& Canvas();
    // Closes the recording; the metafile keeps the drawing.
    void EndCanvas();
    platform::EnhancedMetafile& Metafile() { return m_metafile; }

    bool ScreenReference = true;
    double Scale = 100; // logical units per millimetre
    double Width = 0;   // millimetres
    double Height = 0;
    int MappingKind = 0;

private:
    std::unique_ptr<platform::MetafileCanvas> m_canvas;
    platform::EnhancedMetafile m_metafile;
};

// Records the first page of a document at its natural size (0.1 mm units) through the
// platform's document renderer.
class TwordImage {
public:
    // False with a message naming the document when it cannot be rendered; the metafile is then
    // empty.
    bool Render(const std::string& file, std::string& message);
    platform::EnhancedMetafile& Metafile() { return m_meta.Metafile(); }

private:
    TdocMeta m_meta;
    std::string m_file;
};

// Renders the document into the metafile file and gives its width / height ratio. False with a
// message when the document cannot be rendered or the file cannot be written; the caller reports
// it (a "doc" box then draws its border only).
bool DocumentToEmf(const std::string& documentFile, const std::string& metafileFile, double& ratio,
                   std::string& message);
