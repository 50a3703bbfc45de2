// Field-wise assignment: copies one named scalar component of a math value
// into a copy of another value of the same type, so a tool can edit the y of a
// position or the x of an origin without rebuilding the whole value.
//
// Component names per type (first match wins, case-sensitive):
//   Vector2/2i "x" "y"; Rect2/2i "x" "y" (position) "w" "h" (size);
//   Vector3/3i "x" "y" "z"; Vector4/4i and Quaternion "x" "y" "z" "w";
//   Transform2D "xx" "xy" "yx" "yy" "ox" "oy" (columns: X axis, Y axis, origin);
//   Plane "x" "y" "z" (normal) "d"; AABB "px" "py" "pz" "sx" "sy" "sz";
//   Basis "xx" ... "zz" in storage order, row first ("xy" is row 0, column 1);
//   Transform3D the Basis names then "xo" "yo" "zo" (origin);
//   Projection "xx" "xy" "xz" "xw" ... "zw" (columns 0 to 2), "xo" "yo" "zo"
//   "wo" (column 3).
// Plain function of its arguments: any thread, no shared state.
#pragma once

class String;
class Variant;

// The target with the named component taken from the source. Different types
// or an unsupported type are reported and give the target unchanged; a name
// that is no component of the type gives the target unchanged, silently.
Variant fieldwise_assign(const Variant &p_target, const Variant &p_source, const String &p_field);
