// Stands in for scene/resources (packed scenes) until they are built: a
// resource of the packed-scene class whose "instantiate" makes a fresh
// branch with the test's builder.
#pragma once

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"

class PackedScene : public Resource {
	VXCLASS(PackedScene, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::instantiate, 0);
	}

public:
	Node *(*builder)() = nullptr;
	Node *instantiate(int p_edit_state) const {
		(void)p_edit_state;
		return builder ? builder() : nullptr;
	}
};
