// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Attribute tables made and filled from drawing files: one record per object, its id first,
// columns filled from each object's geometry (label, area, length, style, seed point). Tables
// are reached only through the table reader; drawings through the older vector front. Areas
// are square metres and lengths metres before they are turned into the asked unit.

// A column definition of name, type letter, width and decimals as a field-list line of name,
// width, letter and decimals: B ",1,L,0", D ",8,D,0", N the width, "N" and the decimals, T the
// width and ",C,0"; any other letter gives an empty line.
void ColumnSpecToFieldLine(const std::string& definition, std::string& line);

// A keyword of an automatic column ("area_ha", any case, without its angle brackets): the field
// it takes ("N,15,6"), or empty when the word is no keyword.
std::string KeywordField(const std::string& keyword);

// The area unit of an update's unit word (0 square metres, 1 hectares, 2 square kilometres,
// 3 square yards, 4 acres, 5 square miles) and the linear unit (0 metres, 1 kilometres,
// 2 yards, 3 feet, 4 miles); an unknown word gives 0.
int AreaUnitOfWord(const std::string& word);
int LengthUnitOfWord(const std::string& word);

// "Generate data file": a new dBase table as the target, its columns the ID column and the step's
// "column N" definitions (1 to "columns"; a missing one reads "COL" N ",N,10,2"), one record per
// line, polygon and point symbol of the drawing, keyword columns filled, others blank. False when
// the drawing or the table cannot be opened or made.
bool GenerateDataFile(const std::string& sourceDrawing, const std::string& targetFile, const std::string& scriptFile,
                      const std::string& stepSection);

// "Update database areas" and "... lengths": for each polygon (areas) or line and polygon
// (lengths), the record whose link column holds the object's id gets its area or length in the
// unit of the word. Nothing happens (false) when either column is missing or the value column is
// not a decimal number; objects without a record are skipped.
bool UpdateAreaColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                      const std::string& unitWord, const std::string& areaColumn, const std::string& linkColumn);
bool UpdateLengthColumn(const std::string& drawing, const std::string& dataFile, const std::string& table,
                        const std::string& unitWord, const std::string& lengthColumn,
                        const std::string& linkColumn);
