#pragma once
// The drawing commands of the graphics screen, as the pictures use them:
// coordinates, colours and sizes are the program's numbers, taken to the
// nearest whole value (a half to the even neighbour). Each command
// remembers the point it referred to last; a line may start there.
#include <string_view>

namespace runa {

// Enters the 320 x 200 four-colour mode, cleared to colour 0.
void screengraphics();

// A line of pixels, both end points included; the end becomes the current
// point. The short form starts at the current point.
void drawline(float x1, float y1, float x2, float y2, float colour);
void drawline(float x2, float y2, float colour);

// The outline of an ellipse about (x, y): horizontal radius `radius`,
// vertical radius `radius` times the aspect, which is held in steps of
// 1/256 (the mode's own aspect when none is given). An aspect above 1
// makes `radius` the vertical radius instead. The centre becomes the
// current point.
void drawcircle(float x, float y, float radius, float colour);
void drawcircle(float x, float y, float radius, float colour, float aspect);

// Fills the area around the seed, up to pixels of the fill colour itself;
// the seed becomes the current point.
void paintarea(float x, float y, float colour);

// Writes `text` at a text cell (row 1..25, column 1..40).
void drawtext(float row, float column, std::string_view text);

// Starts a tone of `frequency` Hz for `ticks` clock ticks (18.2 a second)
// and returns at once; the tone sounds on by itself.
void playtone(float frequency, float ticks);

}  // namespace runa
