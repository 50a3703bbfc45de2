// Node: the object operations that nodes put behind the write guard. Each
// refuses a thread that may not touch the node (reported) with a neutral
// result, and otherwise does exactly what Object does.
#include "scene/main/node.h"

#define NODE_GUARD(m_function, m_result)                 \
	if (unlikely(!is_accessible_from_caller_thread())) { \
		_report_guard(m_function, false);                \
		return m_result;                                 \
	}

String Node::_to_string() {
	NODE_GUARD("_to_string", String());
	const String base = Object::_to_string();
	return data.name.is_empty() ? base : String(data.name) + ":" + base;
}

void Node::set_script(const Variant &p_script) {
	NODE_GUARD("set_script", );
	Object::set_script(p_script);
}

Variant Node::get_script() const {
	NODE_GUARD("get_script", Variant());
	return Object::get_script();
}

bool Node::has_meta(const StringName &p_name) const {
	NODE_GUARD("has_meta", false);
	return Object::has_meta(p_name);
}

void Node::set_meta(const StringName &p_name, const Variant &p_value) {
	NODE_GUARD("set_meta", );
	Object::set_meta(p_name, p_value);
}

void Node::remove_meta(const StringName &p_name) {
	NODE_GUARD("remove_meta", );
	Object::remove_meta(p_name);
}

Variant Node::get_meta(const StringName &p_name, const Variant &p_default) const {
	NODE_GUARD("get_meta", Variant());
	return Object::get_meta(p_name, p_default);
}

void Node::get_meta_list(List<StringName> *p_list) const {
	NODE_GUARD("get_meta_list", );
	Object::get_meta_list(p_list);
}

Error Node::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	NODE_GUARD("emit_signalp", ERR_INVALID_PARAMETER);
	return Object::emit_signalp(p_name, p_args, p_argcount);
}

bool Node::has_signal(const StringName &p_name) const {
	NODE_GUARD("has_signal", false);
	return Object::has_signal(p_name);
}

void Node::get_signal_list(List<MethodInfo> *p_signals) const {
	NODE_GUARD("get_signal_list", );
	Object::get_signal_list(p_signals);
}

void Node::get_signal_connection_list(const StringName &p_signal, List<SignalConnection> *p_connections) const {
	NODE_GUARD("get_signal_connection_list", );
	Object::get_signal_connection_list(p_signal, p_connections);
}

void Node::get_all_signal_connections(List<SignalConnection> *p_connections) const {
	NODE_GUARD("get_all_signal_connections", );
	Object::get_all_signal_connections(p_connections);
}

int Node::get_persistent_signal_connection_count() const {
	NODE_GUARD("get_persistent_signal_connection_count", 0);
	return Object::get_persistent_signal_connection_count();
}

uint32_t Node::get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const {
	NODE_GUARD("get_signal_connection_flags", 0);
	return Object::get_signal_connection_flags(p_name, p_callable);
}

void Node::get_signals_connected_to_this(List<SignalConnection> *p_connections) const {
	NODE_GUARD("get_signals_connected_to_this", );
	Object::get_signals_connected_to_this(p_connections);
}

Error Node::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	NODE_GUARD("connect", ERR_INVALID_PARAMETER);
	return Object::connect(p_signal, p_callable, p_flags);
}

void Node::disconnect(const StringName &p_signal, const Callable &p_callable) {
	NODE_GUARD("disconnect", );
	Object::disconnect(p_signal, p_callable);
}

bool Node::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	NODE_GUARD("is_connected", false);
	return Object::is_connected(p_signal, p_callable);
}

bool Node::has_connections(const StringName &p_signal) const {
	NODE_GUARD("has_connections", false);
	return Object::has_connections(p_signal);
}
