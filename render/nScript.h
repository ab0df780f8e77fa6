// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Canvas.h"
#include "platform/MessageService.h"
#include "render/dPaint.h"

#include <string>

// The entries through which the program turns a project file (".geo", a page template ".ptp" or
// a bare drawing file ".dra") into a picture. Each reads the project's keys and hands the drawing
// to `DrawProject`; none keeps state between calls except the queue of `ScriptDraw` below.
// User-interface thread only.

// Draws the project onto the canvas in the pixel rectangle (left, top, left + width, top +
// height) for the view of its [map] keys ("centre x", "centre y", "metres per pixel", "pixels
// per mm"): its [map-background i] projects first, then the project with its [Map] "furniture
// mode". Without a canvas the picture goes to the file of [map] "image": ".emf" names get a page
// metafile; ".bmp", ".jpg" and ".tif" names get a picture of Width x Height pixels in that
// format with a calibration trailer of the view (a message box says so when it cannot be
// written).
//
// The line file, when named, is deleted and filled anew with the line work of every vector
// layer and the outline of the view box; vector layers of drawing, location, shape, DXF and NTF
// files leave their hit records in "layer<N>.dat" of the temporary folder. `afterLayer` is
// called after every layer. Queued window messages are let through before and after the main
// project is drawn; a drawing of the same canvas (or image file) asked for meanwhile is queued
// and drawn once the first is done, never inside it.
void ScriptDraw(platform::DeviceContext* canvas, int left, int top, int width, int height,
                const std::string& projectFile, platform::WindowId ownerWindow, const std::string& lineFile,
                bool drawDirect, const TafterLayer& afterLayer);

// Renders the project into an enhanced metafile at paper size: the box (x1, y1)-(x2, y2) across
// `width` pixels of 1 / pixelsPerMM millimetre; its height follows from the box's shape. A page
// project takes its paper size (millimetres as metres of the box) at 10 pixels per millimetre.
// Failures show "nScript GeoToEMF error: " and the step reached.
void GeoToEMF(const std::string& projectFile, const std::string& emfFile, int width, int height,
              bool withLabels, double x1, double y1, double x2, double y2, double pixelsPerMM);

// Renders the view into the target through "image.emf" of the temporary folder. An ".emf"
// target takes the metafile; bitmap, TIFF and JPEG targets take it drawn on a picture of
// Width x Height pixels with the view's position by the calibration word: "mm" a calibration
// trailer, "world" a world file, "geotiff" the GeoTIFF position of a TIFF, anything else none.
// Each is written beside the target and renamed over it, so that a failed render leaves the old
// file. Other types answer false and write nothing; false also when the image or its position
// could not be stored.
bool RenderProjectToImage(const std::string& projectFile, const std::string& targetFile, int width,
                          double centreX, double centreY, double metresPerPixel, int height,
                          double pixelsPerMM, bool withLabels, const std::string& calibration);

// The page template with the map project in its last empty "geo" map box, rendered into the
// metafile through the working copy "tempgeo.geo" of the temporary folder.
void PreviewPageEmf(const std::string& mapProject, const std::string& pageTemplate,
                    const std::string& emfFile, double previewScale);

// Points the last "geo" map box of the page copy whose "filename" is empty at the map project
// (box 0 when there is none): its centre and scale as the map project stores them, then the
// preview scale. Answers the box number.
int SetPreviewMapBox(const std::string& pageCopy, const std::string& mapProject, double previewScale);

// Hands the process file ("process.ini" and its [process] request, base/ProcessRequest.h) to the
// file-information service and answers false whatever it found: the caller reads the answer from
// the process file.
bool RunFileInfoRequest(const std::string& processFile);

// A metafile of the paper size for a map frame definition, saved to the file: the map of the
// definition's project inside the plain border of the style word ("none", "double",
// "asymetric", any other word one line) at the margin, and the decorations of its [Frame] when
// it defines a frame type.
void FrameToEmf(const std::string& frameFile, const std::string& emfFile, const std::string& borderStyle,
                double paperWidth, double paperHeight, double margin, double centreX, double centreY,
                double scale, double borderWidth);
