// Shared numeric definitions of the math types: the real number type and the
// tolerances every value type compares with.
//
// Real numbers are 32-bit floats throughout the engine. The tolerances are the
// float values nearest to the decimal constants; a vector compares its
// components with CMP_EPSILON and its squared length with UNIT_EPSILON.
#pragma once

typedef float real_t;

// Approximate equality and approximately-zero tolerance (1e-5).
#define CMP_EPSILON 0.00001
// Tolerance on squared lengths of geometry tests (1e-10).
#define CMP_EPSILON2 (CMP_EPSILON * CMP_EPSILON)
// Tolerance of the unit-length test, applied to the squared length.
#define UNIT_EPSILON 0.001

#define Math_PI 3.1415926535897932384626433833
#define Math_TAU 6.2831853071795864769252867666


// Winding of a triangle's corners as seen from the side its normal points to.
enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};

// Where content sits across its box: also the text alignment of accessible
// elements.
enum HorizontalAlignment {
	HORIZONTAL_ALIGNMENT_LEFT,
	HORIZONTAL_ALIGNMENT_CENTER,
	HORIZONTAL_ALIGNMENT_RIGHT,
	HORIZONTAL_ALIGNMENT_FILL,
};

// How an inline object sits in its line: bits 0-1 pick the object's own edge,
// bits 2-3 the line position it is aligned to. The short forms combine one of
// each; the values are also the global script constants.
enum InlineAlignment {
	INLINE_ALIGNMENT_TOP_TO = 0,
	INLINE_ALIGNMENT_CENTER_TO = 1,
	INLINE_ALIGNMENT_BASELINE_TO = 3,
	INLINE_ALIGNMENT_BOTTOM_TO = 2,
	INLINE_ALIGNMENT_TO_TOP = 0,
	INLINE_ALIGNMENT_TO_CENTER = 4,
	INLINE_ALIGNMENT_TO_BASELINE = 8,
	INLINE_ALIGNMENT_TO_BOTTOM = 12,
	INLINE_ALIGNMENT_TOP = INLINE_ALIGNMENT_TOP_TO | INLINE_ALIGNMENT_TO_TOP,
	INLINE_ALIGNMENT_CENTER = INLINE_ALIGNMENT_CENTER_TO | INLINE_ALIGNMENT_TO_CENTER,
	INLINE_ALIGNMENT_BOTTOM = INLINE_ALIGNMENT_BOTTOM_TO | INLINE_ALIGNMENT_TO_BOTTOM,
	INLINE_ALIGNMENT_IMAGE_MASK = 3,
	INLINE_ALIGNMENT_TEXT_MASK = 12,
};
