// Every kind of draw unit, for the drawing surface that makes them from the chosen tool.
#pragma once

#include "draw_units/capture_scale.h"
#include "draw_units/draw_unit.h"
#include "draw_units/draw_unit_arrow.h"
#include "draw_units/draw_unit_brush.h"
#include "draw_units/draw_unit_shapes.h"
#include "draw_units/draw_unit_text.h"
#include "draw_units/unit_history.h"
