// The main window's placement as stored in section TMainForm of userSettings.ini: plain data,
// toolkit-free. The window layer reads its geometry into WindowPlacement when closing and
// applies a PlacementRestore right after creating the window.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace duetto::workbook {

// Show states as stored in ShowCmd.
enum class ShowState { kNormal = 1, kMinimized = 2, kMaximized = 3 };

// A rectangle as stored in NormalPos: right = left + width, bottom = top + height.
struct PlacementRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // A hand-edited file may hold any numbers: the differences are taken in 64 bits and
  // clamped, so extreme corners give an extreme size instead of overflowing.
  int width() const { return Span(left, right); }
  int height() const { return Span(top, bottom); }
  friend bool operator==(const PlacementRect&, const PlacementRect&) = default;

 private:
  static int Span(int from, int to) {
    const std::int64_t span = std::int64_t{to} - from;
    return static_cast<int>(
        std::clamp<std::int64_t>(span, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
};

// What is written when the main window closes.
struct WindowPlacement {
  int flags = 0;                             // 0 on this platform
  ShowState showState = ShowState::kNormal;  // kMinimized when the window is minimised
  PlacementRect normalRect;                  // outer frame, normal (not max/min) state
  int pixelsPerInch = 96;                    // the window's logical dots per inch
  unsigned color = 16777215;                 // background 0x00BBGGRR; written, never read
};

// The window as it is right before the restore (after its 800 x 600 creation size).
struct CurrentWindow {
  int left = 0;
  int top = 0;
  int width = 800;
  int height = 600;
  int pixelsPerInch = 96;
  int flags = 0;
  bool resizable = true;
};

// What the window must do to restore the stored placement.
struct PlacementRestore {
  // False: leave the window alone (centred, 800 x 600, normal). The fields below only
  // count when this is true.
  bool restore = false;
  // The window is no longer centred on the screen (always true when restore is true).
  bool stopCentring = false;
  // Apply `normalRect` (with `flags`) as the window's normal geometry.
  bool applyRect = false;
  PlacementRect normalRect;
  int flags = 0;
  // Normal: set the normal state; maximised: maximise; minimised: minimise the application.
  ShowState showState = ShowState::kNormal;
};

}  // namespace duetto::workbook
