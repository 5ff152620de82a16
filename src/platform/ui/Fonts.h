#pragma once
// The fixed-pitch faces of Windows that settings name ("Courier New" is the
// default font's face) are missing on Linux, where asking for them gives a
// proportional font. Each stands for DejaVu Sans Mono, or the system's fixed
// font where that is missing, wherever a font of that face is made (views,
// printing, dialogs); the settings keep the face they name.

#include <QString>

namespace ui {

// The face the fixed-pitch faces stand for.
QString FixedPitchFace();
// Makes them stand for it, in the whole process; the real face wins where it is installed.
void MapFixedPitchFaces();

}  // namespace ui
