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
