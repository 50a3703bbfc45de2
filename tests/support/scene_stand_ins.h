// Stands in for scene/2d and scene/3d (the 2D and 3D cameras) until the
// camera classes are built: just what a viewport's camera helpers use, on
// top of the real Node and Viewport. Nodes queued for deletion go to the
// SceneTree the test makes; the test flushes its queue as the end of a frame
// would.
#pragma once

#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

class Camera2D : public Node {
	VXCLASS(Camera2D, Node);

public:
	Viewport *viewport() const { return static_cast<Viewport *>(get_parent()); }
	void make_current() { viewport()->_camera_2d_set(this); }
	void clear_current() {
		if (get_parent() && viewport()->get_camera_2d() == this) {
			viewport()->_camera_2d_set(nullptr);
		}
	}
	~Camera2D() override { clear_current(); }
};

class Camera3D : public Node {
	VXCLASS(Camera3D, Node);

public:
	bool cleared_with_enable_next = false;

	Viewport *viewport() const { return static_cast<Viewport *>(get_parent()); }
	void make_current() { viewport()->_camera_3d_set(this); }
	void clear_current(bool p_enable_next) {
		cleared_with_enable_next = p_enable_next;
		if (get_parent() && viewport()->get_camera_3d() == this) {
			viewport()->_camera_3d_set(nullptr);
		}
	}
	~Camera3D() override { clear_current(false); }
};
