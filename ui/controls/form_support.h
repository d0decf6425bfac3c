// SPDX-License-Identifier: MIT
// What every form of the program needs before it is built, and the scaling of
// a form's design pixels to the screen.
#pragma once

class QWidget;

namespace vz {

/// Registers the program's pictures and the substitutes for the design font
/// "MS Sans Serif", and gives every window of the program (the forms, the
/// boxes, the dialogs) the program's icon. Every form calls it before it
/// builds its controls; calls after the first do nothing.
void PrepareForms();

/// The factor from a design at `designDpi` pixels per inch to the screen of
/// `widget` (the primary screen before the widget is shown): 1 on a screen of
/// that resolution.
double DesignScale(const QWidget* widget, int designDpi);

/// Rounds a design length to screen pixels.
int Scaled(int designPixels, double scale);

/// Moves and resizes every control that `container` places itself (children
/// of widgets without a layout, nested), and scales their fixed heights and
/// the item heights of those with an int property "ItemHeight". Does nothing
/// at scale 1.
void ScaleControls(QWidget* container, double scale);

}  // namespace vz
