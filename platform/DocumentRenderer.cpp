// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DocumentRenderer.h"

namespace platform {
namespace {

// Keeps a single renderer slot for the program: it starts with a fallback that turns each document
// down with a message, and installing a renderer swaps the slot and gives the previous one to the
// caller.
class NoDocumentRenderer : public DocumentRenderer {
public:
    bool NaturalSize(const std::string& file, double&, double&, std::string& message) override {
        message = "no renderer for " + file;
        return false;
    }
    bool Paint(const std::string& file, DeviceContext&, std::string& message) override {
        message = "no renderer for " + file;
        return false;
    }
};

std::unique_ptr<DocumentRenderer>& Installed() {
    static std::unique_ptr<DocumentRenderer> renderer = std::make_unique<NoDocumentRenderer>();
    return renderer;
}

} // namespace

DocumentRenderer& CurrentDocumentRenderer() {
    return *Installed();
}

std::unique_ptr<DocumentRenderer> InstallDocumentRenderer(std::unique_ptr<DocumentRenderer> renderer) {
    std::unique_ptr<DocumentRenderer> old = std::move(Installed());
    // A null argument becomes a fresh fallback, so the slot keeps an object for
    // CurrentDocumentRenderer to dereference.
    Installed() = renderer ? std::move(renderer) : std::make_unique<NoDocumentRenderer>();
    return old;
}

} // namespace platform
