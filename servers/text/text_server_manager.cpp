#include "servers/text/text_server.h"

#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

TextServerManager::TextServerManager() {
	singleton = this;
}

TextServerManager::~TextServerManager() {
	primary_interface.unref();
	while (!interfaces.is_empty()) {
		interfaces.remove_at(0);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

void TextServerManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_interface", "interface"), &TextServerManager::add_interface);
	ClassDB::bind_method(D_METHOD("get_interface_count"), &TextServerManager::get_interface_count);
	ClassDB::bind_method(D_METHOD("remove_interface", "interface"), &TextServerManager::remove_interface);
	ClassDB::bind_method(D_METHOD("get_interface", "idx"), &TextServerManager::get_interface);
	ClassDB::bind_method(D_METHOD("get_interfaces"), &TextServerManager::get_interfaces);
	ClassDB::bind_method(D_METHOD("find_interface", "name"), &TextServerManager::find_interface);
	ClassDB::bind_method(D_METHOD("set_primary_interface", "interface"), &TextServerManager::set_primary_interface);
	ClassDB::bind_method(D_METHOD("get_primary_interface"), &TextServerManager::get_primary_interface);

	ClassDB::add_signal(get_class_static(), MethodInfo("interface_added", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ClassDB::add_signal(get_class_static(), MethodInfo("interface_removed", PropertyInfo(Variant::STRING_NAME, "interface_name")));
}

void TextServerManager::add_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (int64_t i = 0; i < interfaces.size(); i++) {
		ERR_FAIL_COND_MSG(interfaces[i] == p_interface, "TextServer: Interface was already added.");
	}
	interfaces.push_back(p_interface);
	print_verbose("TextServer: Added interface \"" + p_interface->get_name() + "\"");
	emit_signal(StringName("interface_added"), p_interface->get_name());
}

int TextServerManager::get_interface_count() const {
	return int(interfaces.size());
}

void TextServerManager::remove_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	ERR_FAIL_COND_MSG(p_interface == primary_interface, "TextServer: Can't remove primary interface.");
	int64_t idx = -1;
	for (int64_t i = 0; i < interfaces.size(); i++) {
		if (interfaces[i] == p_interface) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_MSG(idx == -1, "Interface not found.");
	print_verbose("TextServer: Removed interface \"" + p_interface->get_name() + "\"");
	emit_signal(StringName("interface_removed"), p_interface->get_name());
	interfaces.remove_at(idx);
}

Ref<TextServer> TextServerManager::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), nullptr);
	return interfaces[p_index];
}

Array TextServerManager::get_interfaces() const {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (int64_t i = 0; i < interfaces.size(); i++) {
		Dictionary iface_info;
		iface_info["id"] = int64_t(i);
		iface_info["name"] = interfaces[i]->get_name();
		ret.push_back(iface_info);
	}
	return ret;
}

Ref<TextServer> TextServerManager::find_interface(const String &p_name) const {
	int64_t idx = -1;
	for (int64_t i = 0; i < interfaces.size(); i++) {
		if (interfaces[i]->get_name() == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx == -1, nullptr, "Interface not found.");
	return interfaces[idx];
}

void TextServerManager::set_primary_interface(const Ref<TextServer> &p_primary_interface) {
	if (p_primary_interface.is_null()) {
		print_verbose("TextServer: Clearing primary interface");
		primary_interface.unref();
		return;
	}
	if (primary_interface != p_primary_interface) {
		primary_interface = p_primary_interface;
	}
	print_verbose("TextServer: Primary interface set to: \"" + primary_interface->get_name() + "\".");
	if (OS::get_singleton() != nullptr && OS::get_singleton()->get_main_loop() != nullptr) {
		OS::get_singleton()->get_main_loop()->notification(MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED);
	}
}

Ref<TextServer> TextServerManager::get_primary_interface() const {
	return primary_interface;
}
