// SPDX-License-Identifier: GPL-3.0-or-later
#include "styles/Ttrans.h"

#include "geometry/ag_Trig.h"

// Stacks the combined world transforms of one canvas. SetCanvas must come first: it stores the
// starting transform, Transform adds the canvas's new state, and Pop writes the entry below back.
Ttrans::~Ttrans() {
    m_stack.clear();
}

void Ttrans::SetCanvas(platform::DeviceContext* canvas) {
    if (canvas == m_canvas)
        return;
    m_canvas = canvas;
    m_stack.clear();
    if (canvas)
        m_stack.push_back(canvas->WorldTransformNow());
}

void Ttrans::Transform(double scale, double angle, double centreY, double centreX) {
    if (!m_canvas)
        return;
    double sine = 0;
    double cosine = 1;
    SharedTrig().SinCos(angle, sine, cosine);
    m_canvas->SetGraphicsMode(platform::GraphicsMode::Advanced);
    // Scale 2 with a quarter turn gives 0, 2, -2, 0, then the centre as the offset, x first.
    const platform::WorldTransform step{
        static_cast<float>(scale * cosine), static_cast<float>(scale * sine),
        static_cast<float>(-scale * sine),  static_cast<float>(scale * cosine),
        static_cast<float>(centreX),        static_cast<float>(centreY)};
    // A refused step pushes nothing, so it must get no matching Pop.
    if (m_canvas->ModifyWorldTransform(step, platform::TransformCombine::LeftMultiply))
        m_stack.push_back(m_canvas->WorldTransformNow());
}

void Ttrans::Rotate(double angle, double centreY, double centreX) {
    Transform(1, angle, centreY, centreX);
}

void Ttrans::Pop() {
    if (!m_canvas || m_stack.size() <= 1)
        return;
    m_stack.pop_back();
    m_canvas->SetWorldTransform(m_stack.back());
}
