// The physics part of the server type registration, 2D then 3D: the
// manager (published as an engine singleton when start-up made it), the
// interface and extension classes, the native structures extensions share,
// the query objects, the engine-choice setting and the "Dummy" engine.
#pragma once

void register_physics_server_2d_types();
void register_physics_server_3d_types();
