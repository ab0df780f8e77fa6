// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Attribute trees shared by the tests of the attribute units and by the fuzz seeds, so that the
// fuzzers start from the documents the tests check.

#include "base/DateTime.h"
#include "vector/af_Att.h"

#include <QColor>
#include <QImage>

#include <string>

namespace attsample {

// A 2 x 2 picture with four distinct pixels.
inline QImage SamplePicture() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(10, 20, 30));
    return image;
}

inline std::string DoubleBytes(double value) {
    platform::ByteWriter writer;
    writer.F64(value);
    return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

// One node of every type code under a root, plus a branch with children and an empty branch.
inline void BuildEveryTypeTree(Tatt& root) {
    root.Clear();
    auto add = [&root](const std::string& name) -> Tatt& { return root.Child(root.AddNamed(name)); };
    add("caption").SetText("North field");
    add("count").SetInteger(-42);
    add("flags").SetWord(65535);
    add("surveyed").SetBoolean(true);
    add("area").SetDouble(1234.5);
    add("planted").SetBytes(AttType::Date, DoubleBytes(EncodeDate(2027, 7, 25)));
    add("noon").SetBytes(AttType::Time, DoubleBytes(0.5));
    add("checked").SetDateTime(EncodeDate(2021, 3, 14) + EncodeTime(15, 9, 26));
    add("blob").SetBytes(AttType::Bytes, std::string("\x01\x00\xff", 3));
    add("label").SetWideText(u"Stra\u00dfe \u0416");
    add("notes").SetBytes(AttType::LongText, "long text");
    add("picture").SetBitmap(SamplePicture());
    add("xy").SetXyList({{1.5, 2.5}, {3, 4}, {-5, 6.25}});
    add("chains").SetIntList({7, -8, 9});
    add("extent").SetDoubleList({0, 1, 100.5, 200.25});
    add("xyz").SetXyzList({{1, 2, 3}, {4, 5, 6}});
    Tatt& branch = add("private");
    branch.WriteText("id", "P 7");
    branch.WriteInteger("hjustify", 2);
    branch.WriteDouble("label.x", 10.125);
    add("empty");
}

} // namespace attsample
