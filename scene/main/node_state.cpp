// Node: scene instancing state, translation settings and configuration
// warnings.
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

#include "core/variant/variant_glue.h"
#include "scene/main/scene_names_internal.h"

// --- Scene instancing state ------------------------------------------------

void Node::set_scene_instance_state(const Ref<RefCounted> &p_state) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_scene_instance_state", false);
		return;
	}
	data.scene_instance_state = p_state;
}

void Node::set_scene_inherited_state(const Ref<RefCounted> &p_state) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_scene_inherited_state", false);
		return;
	}
	data.scene_inherited_state = p_state;
}

void Node::set_editable_instance(Node *p_node, bool p_editable) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_editable_instance", false);
		return;
	}
	ERR_FAIL_NULL_MSG(p_node, "Required object \"rp_node\" is null.");
	ERR_FAIL_COND(!is_ancestor_of(p_node));
	p_node->data.editable_instance = p_editable;
	if (!p_editable) {
		data.display_folded = false;
	}
}

bool Node::is_editable_instance(const Node *p_node) const {
	if (!p_node) {
		return false;
	}
	ERR_FAIL_COND_V(!is_ancestor_of(p_node), false);
	return p_node->data.editable_instance;
}

Node *Node::get_deepest_editable_node(Node *p_start) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_deepest_editable_node", false);
		return nullptr;
	}
	ERR_FAIL_NULL_V(p_start, nullptr);
	ERR_FAIL_COND_V(!is_ancestor_of(p_start), p_start);
	Node *result = p_start;
	for (Node *current = p_start; current->data.owner && current->data.owner != this; current = current->data.owner) {
		if (!is_editable_instance(current->data.owner)) {
			result = current->data.owner;
		}
	}
	return result;
}

void Node::set_display_folded(bool p_folded) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_display_folded", false);
		return;
	}
	data.display_folded = p_folded;
}

void Node::set_editor_description(const String &p_description) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_editor_description", false);
		return;
	}
	if (data.editor_description == p_description) {
		return;
	}
	data.editor_description = p_description;
	emit_signal(SCENE_SNAME("editor_description_changed"), this);
}

// --- Translation -----------------------------------------------------------

void Node::set_auto_translate_mode(AutoTranslateMode p_mode) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_auto_translate_mode", false);
		return;
	}
	if (data.auto_translate_mode == p_mode) {
		return;
	}
	ERR_FAIL_COND_MSG(p_mode == AUTO_TRANSLATE_MODE_INHERIT && data.tree && !data.parent, "The root node can't be set to Inherit auto translate mode.");
	data.auto_translate_mode = p_mode;
	data.auto_translating = p_mode != AUTO_TRANSLATE_MODE_DISABLED;
	data.auto_translate_stale = true;
	propagate_notification(NOTIFICATION_TRANSLATION_CHANGED);
}

bool Node::can_auto_translate() const {
	if (unlikely(!is_readable_from_caller_thread())) {
		_report_guard("can_auto_translate", true);
		return false;
	}
	Data &d = const_cast<Data &>(data);
	if (d.auto_translate_stale && d.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT) {
		d.auto_translate_stale = false;
		for (const Node *p = d.parent; p; p = p->data.parent) {
			if (p->data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
				d.auto_translating = p->data.auto_translate_mode == AUTO_TRANSLATE_MODE_ALWAYS;
				break;
			}
		}
	}
	return d.auto_translating;
}

StringName Node::get_translation_domain() const {
	if (unlikely(!is_readable_from_caller_thread())) {
		_report_guard("get_translation_domain", true);
		return StringName();
	}
	Node *self = const_cast<Node *>(this);
	if (data.translation_domain_inherited && data.translation_domain_stale) {
		self->Object::set_translation_domain(data.parent ? data.parent->get_translation_domain() : StringName());
		self->data.translation_domain_stale = false;
	}
	return Object::get_translation_domain();
}

void Node::set_translation_domain(const StringName &p_domain) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_translation_domain", false);
		return;
	}
	if (!data.translation_domain_inherited && Object::get_translation_domain() == p_domain) {
		return;
	}
	Object::set_translation_domain(p_domain);
	data.translation_domain_inherited = false;
	data.translation_domain_stale = false;
	_mark_translation_domain_stale_walk();
}

void Node::set_translation_domain_inherited() {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_translation_domain_inherited", false);
		return;
	}
	if (data.translation_domain_inherited) {
		return;
	}
	data.translation_domain_inherited = true;
	data.translation_domain_stale = true;
	_mark_translation_domain_stale_walk();
}

void Node::_mark_translation_domain_stale_walk() {
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		Node *child = kv.value;
		if (child->data.translation_domain_inherited) {
			child->data.translation_domain_stale = true;
			child->_mark_translation_domain_stale_walk();
		}
	}
	if (data.tree && data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
		notification(NOTIFICATION_TRANSLATION_CHANGED);
	}
}

String Node::atr(const String &p_message, const StringName &p_context) const {
	return can_auto_translate() ? tr(p_message, p_context) : p_message;
}

String Node::atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr_n(p_message, p_message_plural, p_n, p_context);
	}
	return p_n == 1 ? p_message : String(p_message_plural);
}

// --- Configuration warnings ------------------------------------------------

PackedStringArray Node::get_configuration_warnings() const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_configuration_warnings", false);
		return PackedStringArray();
	}
	PackedStringArray warnings;
	_vxvirtual__get_configuration_warnings_call(warnings);
	return warnings;
}

PackedStringArray Node::get_accessibility_configuration_warnings() const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_accessibility_configuration_warnings", false);
		return PackedStringArray();
	}
	PackedStringArray warnings;
	_vxvirtual__get_accessibility_configuration_warnings_call(warnings);
	return warnings;
}

void Node::update_configuration_warnings() {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("update_configuration_warnings", false);
	}
}

// --- Multiplayer authority and remote calls ---------------------------------

void Node::set_multiplayer_authority(int p_peer_id, bool p_recursive) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_multiplayer_authority", false);
		return;
	}
	data.multiplayer_authority = p_peer_id;
	if (p_recursive) {
		for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
			kv.value->set_multiplayer_authority(p_peer_id, true);
		}
	}
}

void Node::rpc_config(const StringName &p_method, const Variant &p_config) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("rpc_config", false);
		return;
	}
	if (data.rpc_config.get_type() != Variant::DICTIONARY) {
		data.rpc_config = Dictionary();
	}
	Dictionary table = data.rpc_config;
	if (p_config.get_type() == Variant::NIL) {
		table.erase(p_method);
		return;
	}
	ERR_FAIL_COND(p_config.get_type() != Variant::DICTIONARY);
	table[p_method] = p_config;
}

Ref<MultiplayerAPI> Node::get_multiplayer() const {
	if (!is_inside_tree()) {
		return Ref<MultiplayerAPI>();
	}
	return get_tree()->get_multiplayer(get_path());
}

bool Node::is_multiplayer_authority() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	Ref<MultiplayerAPI> api = get_multiplayer();
	return api.is_valid() && api->get_unique_id() == data.multiplayer_authority;
}

Error Node::rpcp(int p_peer_id, const StringName &p_method, const Variant **p_args, int p_argcount) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	Ref<MultiplayerAPI> api = get_multiplayer();
	if (api.is_null()) {
		return ERR_UNCONFIGURED;
	}
	return api->rpcp(this, p_peer_id, p_method, p_args, p_argcount);
}

Variant Node::_rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_check_vararg_head(p_args, p_argcount, 1, 0, r_error)) {
		return ERR_INVALID_PARAMETER;
	}
	return rpcp(0, *p_args[0], p_args + 1, p_argcount - 1);
}

Variant Node::_rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (!_check_vararg_head(p_args, p_argcount, 2, 1, r_error)) {
		return ERR_INVALID_PARAMETER;
	}
	return rpcp(int(*p_args[0]), *p_args[1], p_args + 2, p_argcount - 2);
}
