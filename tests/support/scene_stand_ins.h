// Stands in for scene/ (nodes, the viewport and its 2D and 3D cameras) until
// the scene tree is built: just the node operations a viewport's helpers use,
// with a deletion queue the test flushes as the end of a frame would.
#pragma once

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include <vector>

class Node : public Object {
	VXCLASS(Node, Object);

public:
	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};

	String name;
	Node *parent = nullptr;
	std::vector<Node *> children;
	std::vector<InternalMode> child_modes;
	bool queued_for_deletion = false;

	static std::vector<ObjectID> &deletion_queue() {
		static std::vector<ObjectID> queue;
		return queue;
	}
	// Frees every queued node that is still alive.
	static void flush_deletion_queue() {
		for (const ObjectID id : deletion_queue()) {
			if (Object *obj = ObjectDB::get_instance(id)) {
				memdelete(obj);
			}
		}
		deletion_queue().clear();
	}

	void set_name(const String &p_name) { name = p_name; }
	void add_child(Node *p_child, bool p_force_readable_name, InternalMode p_mode) {
		(void)p_force_readable_name;
		p_child->parent = this;
		children.push_back(p_child);
		child_modes.push_back(p_mode);
	}
	void queue_free() {
		queued_for_deletion = true;
		deletion_queue().push_back(get_instance_id());
	}
	~Node() override {
		for (Node *child : children) {
			if (!child->queued_for_deletion) {
				memdelete(child);
			}
		}
		if (parent) {
			for (size_t i = 0; i < parent->children.size(); i++) {
				if (parent->children[i] == this) {
					parent->children.erase(parent->children.begin() + i);
					parent->child_modes.erase(parent->child_modes.begin() + i);
					break;
				}
			}
		}
	}
};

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
	Viewport *viewport() const { return static_cast<Viewport *>(parent); }
	void make_current() { viewport()->camera_2d = this; }
	void clear_current() {
		if (viewport()->camera_2d == this) {
			viewport()->camera_2d = nullptr;
		}
	}
	~Camera2D() override { clear_current(); }
};

class Camera3D : public Node {
	VXCLASS(Camera3D, Node);

public:
	bool cleared_with_enable_next = false;

	Viewport *viewport() const { return static_cast<Viewport *>(parent); }
	void make_current() { viewport()->camera_3d = this; }
	void clear_current(bool p_enable_next) {
		cleared_with_enable_next = p_enable_next;
		if (viewport()->camera_3d == this) {
			viewport()->camera_3d = nullptr;
		}
	}
	~Camera3D() override { clear_current(false); }
};
