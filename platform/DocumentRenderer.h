// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"

#include <memory>
#include <string>

// Renders the first page of another program's document (a word-processor file) at its natural
// size. This system has no component that embeds such documents, so the renderer in force
// answers every document with "no renderer for <file>"; another renderer (a converter, or a
// stand-in under tests) can be installed in its place.
namespace platform {

class DocumentRenderer {
public:
    virtual ~DocumentRenderer() = default;
    // The natural size of the document's first page in millimetres; false with a message when
    // the document cannot be rendered.
    virtual bool NaturalSize(const std::string& file, double& widthMm, double& heightMm,
                             std::string& message) = 0;
    // Paints the first page onto the canvas from (0, 0), one logical unit being 0.1 mm; false with
    // a message on failure.
    virtual bool Paint(const std::string& file, DeviceContext& canvas, std::string& message) = 0;
};

// The renderer in force (never null).
DocumentRenderer& CurrentDocumentRenderer();
// Installs a renderer (null puts back the one that renders nothing) and answers the old one.
std::unique_ptr<DocumentRenderer> InstallDocumentRenderer(std::unique_ptr<DocumentRenderer> renderer);

} // namespace platform
