#include "servers/rendering/storage/dependency.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"

void Dependency::notify_changed(DependencyChange p_change) {
	for (const KeyValuePair<DependencyListener *, uint32_t> &E : listeners) {
		if (E.key->on_changed != nullptr) {
			E.key->on_changed(p_change, E.key);
		}
	}
}

void Dependency::notify_deleted(const RID &p_rid) {
	for (const KeyValuePair<DependencyListener *, uint32_t> &E : listeners) {
		if (E.key->on_deleted != nullptr) {
			E.key->on_deleted(p_rid, E.key);
		}
	}
	for (const KeyValuePair<DependencyListener *, uint32_t> &E : listeners) {
		E.key->declared.erase(this);
	}
	if (!listeners.is_empty()) {
		listeners.clear();
	}
}

bool Dependency::get_listener_pass(const DependencyListener *p_listener, uint32_t &r_pass) const {
	const uint32_t *pass = listeners.getptr(const_cast<DependencyListener *>(p_listener));
	if (pass == nullptr) {
		return false;
	}
	r_pass = *pass;
	return true;
}

Dependency::~Dependency() {
	if (listeners.is_empty()) {
		return;
	}
	WARN_PRINT("Leaked instance dependency: Bug - did not call instance_notify_deleted when freeing.");
	for (const KeyValuePair<DependencyListener *, uint32_t> &E : listeners) {
		E.key->declared.erase(this);
	}
}

void DependencyListener::declare(Dependency *p_dependency) {
	declared.insert(p_dependency);
	p_dependency->listeners.insert(this, pass);
}

void DependencyListener::update_end() {
	if (declared.is_empty()) {
		return;
	}
	struct Stale {
		Dependency *dependency;
		DependencyListener *listener;
	};
	LocalVector<Stale> to_clean;
	for (Dependency *dependency : declared) {
		// The report names the lookup result F, as the engine always has.
		const uint32_t *F = dependency->listeners.getptr(this);
		ERR_CONTINUE(!F);
		if (*F != pass) {
			to_clean.push_back({ dependency, this });
		}
	}
	for (uint32_t i = 0; i < to_clean.size(); i++) {
		to_clean[i].dependency->listeners.erase(to_clean[i].listener);
		to_clean[i].listener->declared.erase(to_clean[i].dependency);
	}
}
