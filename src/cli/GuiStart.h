#pragma once
// Qt Gui for the commands that draw (PDF pages, glyph outlines): no Qt
// Widgets, no display. Without a platform named in QT_QPA_PLATFORM the
// offscreen one is chosen; a platform the user named is kept.
#include <QGuiApplication>

#include <memory>

namespace pelorin::cli {

// Starts Qt Gui when no Qt application runs yet (nullptr when one does, as
// in tests); keep the result alive while drawing.
std::unique_ptr<QGuiApplication> StartHeadlessGui();

}  // namespace pelorin::cli
