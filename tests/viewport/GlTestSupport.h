#pragma once
// One offscreen OpenGL target per test program, current on the test thread,
// and a QGuiApplication on the offscreen platform for the glyph outlines.
#include <memory>

#include "OffscreenTarget.h"

namespace pelorin::test {

inline constexpr int kTestWidth = 640;
inline constexpr int kTestHeight = 480;

// The shared target (kTestWidth x kTestHeight), made current; nullptr when no
// context can be made (the test then fails with the reason).
OffscreenTarget* SharedTarget();

}  // namespace pelorin::test
