// PropertyUtils: what a property of an object reads as when nobody has set
// it on that object, so savers can store only what differs. The lookup goes
// to the object's script, then to the class database. Also keeps the
// custom-type script of an object as metadata naming the script by its
// unique resource identifier. Main thread (reads objects and loads scripts).
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

class Node;
class SceneState;

namespace PropertyUtils {

// One scene state that describes a node, with the node's record in it.
struct SceneStateNode {
	Ref<SceneState> state;
	int node = -1;
};

// r_valid: a default exists. r_is_class_default: the lookup reached the
// class database. An indexed name with no class entry ("layers/12") is a
// valid Nil. For a node, the scenes it comes from answer first: the given
// states stack, or the one build_states_stack makes for it and p_owner.
// p_update_exports has no effect.
Variant get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_valid = nullptr, const Vector<SceneStateNode> *p_states_stack_cache = nullptr, bool p_update_exports = false, const Node *p_owner = nullptr, bool *r_is_class_default = nullptr);

// The scene states that describe p_node, in lookup order: the scene the
// owner inherits from (most derived first, then its bases), then each
// instanced sub-scene containing the node, inwards. r_instantiated_by_owner
// is false when the owner's inherited scene already has the node.
Vector<SceneStateNode> build_states_stack(const Node *p_node, const Node *p_owner = nullptr, bool *r_instantiated_by_owner = nullptr);
// Appends the states of p_state's inheritance chain that have p_path, most
// basic first; whether any had it.
bool append_inheritance_chain(const Ref<SceneState> &p_state, const NodePath &p_path, Vector<SceneStateNode> &r_states_stack);

// Whether stored value a and live value b count as different: floats as
// 32-bit with a small relative tolerance; node paths (or arrays of them)
// against the nodes they lead to from p_object; null objects as Nil.
bool values_differ(const Object *p_object, const Variant &p_a, const Variant &p_b);

// Null when absent; an unusable identifier is removed from the metadata.
Ref<Script> get_custom_type_script(Object *p_object);
void assign_custom_type_script(Object *p_object, const Ref<Script> &p_script);

} // namespace PropertyUtils
