// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ProcessRequest.h"

#include "base/bPolyIni.h"
#include "tests/support/TempFolder.h"
#include "vector/bPoly.h"
#include "vector/nVector.h"

#include <gtest/gtest.h>

namespace {

std::string ProcessKey(const std::string& file, const std::string& key) {
    std::string value;
    IniText(file, "process", key, value);
    return value;
}

void WriteLine(const std::string& file) {
    Tvector out;
    ASSERT_TRUE(out.CreateFile(file));
    gobRecPtr line = NewObjectRecord();
    line->kind = ObjectLine;
    AddObjectNode(line.get(), -12.5, 100);
    AddObjectNode(line.get(), 2000, 1000.25);
    RecalcObjectExtents(line.get());
    ASSERT_TRUE(out.WriteObject(line.get()));
}

TEST(RunProcessRequest, FileExtentIsWrittenAsFourCommaSeparatedNumbers) {
    testsupport::TempFolder folder;
    const std::string processIni = folder.file("process.ini");
    const std::string drawing = folder.file("line.dra");
    WriteLine(drawing);
    IniWriteText(processIni, "process", "type", "8");
    IniWriteText(processIni, "process", "file name", drawing);
    RunProcessRequest(processIni);
    EXPECT_EQ(ProcessKey(processIni, "extent"), ExtentText(-12.5, 100, 2000, 1000.25));
    EXPECT_EQ(ExtentText(-12.5, 100, 2000, 1000.25),
              "-12.500000000,100.000000000,2000.000000000,1000.250000000");
}

TEST(RunProcessRequest, FileWithoutExtentLeavesNoAnswerOfAnEarlierRequest) {
    testsupport::TempFolder folder;
    const std::string processIni = folder.file("process.ini");
    IniWriteText(processIni, "process", "type", "8");
    IniWriteText(processIni, "process", "extent", "1,2,3,4");
    IniWriteText(processIni, "process", "metres per pixel", "0.5");
    IniWriteText(processIni, "process", "file name", folder.file("missing.dra"));
    RunProcessRequest(processIni);
    EXPECT_EQ(ProcessKey(processIni, "extent"), "none");
    EXPECT_EQ(ProcessKey(processIni, "metres per pixel"), "none");
}

TEST(RunProcessRequest, OtherTypesLeaveTheProcessFileAlone) {
    testsupport::TempFolder folder;
    const std::string processIni = folder.file("process.ini");
    IniWriteText(processIni, "process", "type", "3");
    IniWriteText(processIni, "process", "extent", "1,2,3,4");
    RunProcessRequest(processIni);
    EXPECT_EQ(ProcessKey(processIni, "extent"), "1,2,3,4");
}

} // namespace
