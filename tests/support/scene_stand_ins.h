// Stands in for scene/main (the viewport and its 2D and 3D cameras) until the
// viewport classes are built: just what a viewport's camera helpers use, on
// top of the real Node. Nodes queued for deletion go to the SceneTree the
// test makes; the test flushes its queue as the end of a frame would.
#pragma once

#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

class Camera2D;
class Camera3D;

class Viewport : public Node {
	VXCLASS(Viewport, Node);

public:
	Camera2D *camera_2d = nullptr;
	Camera3D *camera_3d = nullptr;
};

class Camera2D : public Node {
	VXCLASS(Camera2D, Node);

public:
	Viewport *viewport() const { return static_cast<Viewport *>(get_parent()); }
	void make_current() { viewport()->camera_2d = this; }
	void clear_current() {
		if (get_parent() && viewport()->camera_2d == this) {
			viewport()->camera_2d = nullptr;
		}
	}
	~Camera2D() override { clear_current(); }
};

class Camera3D : public Node {
	VXCLASS(Camera3D, Node);

public:
	bool cleared_with_enable_next = false;

	Viewport *viewport() const { return static_cast<Viewport *>(get_parent()); }
	void make_current() { viewport()->camera_3d = this; }
	void clear_current(bool p_enable_next) {
		cleared_with_enable_next = p_enable_next;
		if (get_parent() && viewport()->camera_3d == this) {
			viewport()->camera_3d = nullptr;
		}
	}
	~Camera3D() override { clear_current(false); }
};
