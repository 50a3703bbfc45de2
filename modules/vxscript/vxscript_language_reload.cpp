// Bulk reload of changed scripts while the game runs: the named scripts and
// every script extending one of them are recompiled, bases first. A hard
// reload detaches each script from its objects, keeping their stored
// properties, and attaches it again afterwards; an object that gets no
// instance back keeps its properties on the script for the next reload.
//
// Runs on the main thread (the debugger's requests arrive there). The
// language lock is held only while the live scripts are listed.
#include "modules/vxscript/vxscript.h"

#include "core/io/resource_loader.h"
#include "core/string/print_string.h"
#include "core/object/object.h"
#include "modules/vxscript/vxscript_internal.h"
#include "scene/resources/packed_scene.h"

namespace {

typedef List<ScriptInstance::PropertyValue> PropertyState;
typedef HashMap<ObjectID, PropertyState> ReloadStates;

// Keeps states the script does not hold yet (earlier saved ones win).
void keep_states(VXScript *p_script, const ReloadStates &p_states) {
	for (const KeyValuePair<ObjectID, PropertyState> &state : p_states) {
		if (!p_script->saved_reload_state.has(state.key)) {
			p_script->saved_reload_state.insert(state.key, state.value);
		}
	}
}

// The new text of a script saved inside a scene file; false (reported) when
// the scene or the script in it is gone.
bool refresh_from_scene(VXScript *p_script) {
	const String path = p_script->get_path();
	const Ref<PackedScene> scene = ResourceLoader::load(path.get_slice("::", 0), "", ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	if (scene.is_null()) {
		_err_print_error("reload_scripts", vxscript_internal::REPORT_FILE, 2500, "Condition \"scene.is_null()\" is true. Continuing.");
		return false;
	}
	Ref<VXScript> fresh;
	const Ref<SceneState> state = scene->get_state();
	if (state.is_valid()) {
		const Vector<Variant> &variants = state->get_variants();
		for (int i = 0; i < variants.size() && fresh.is_null(); i++) {
			const Ref<Resource> resource = variants[i];
			if (resource.is_valid() && resource->get_path() == path) {
				fresh = resource;
			}
		}
	}
	if (fresh.is_null()) {
		_err_print_error("reload_scripts", vxscript_internal::REPORT_FILE, 2504, "Condition \"fresh.is_null()\" is true. Continuing.");
		return false;
	}
	const String source = fresh->get_source_code();
	if (source != p_script->get_source_code()) {
		p_script->set_source_code(source);
	}
	return true;
}

} // namespace

void VXScriptLanguage::reload_all_scripts() {
	print_verbose("VXScript: Reloading all scripts");
	Array scripts;
	{
		MutexLock lock(language_lock);
		for (SelfList<VXScript> *element = live_scripts.first(); element; element = element->next()) {
			VXScript *script = element->self();
			if (!script->get_path().is_resource_file()) {
				continue;
			}
			print_verbose("VXScript: Found: " + script->get_path());
			scripts.push_back(script->destroying ? Variant() : Variant(script));
		}
	}
	reload_scripts(scripts, true);
}

void VXScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Array scripts;
	scripts.push_back(p_script.is_valid() ? Variant(p_script.ptr()) : Variant());
	reload_scripts(scripts, p_soft_reload);
}

void VXScriptLanguage::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	List<Ref<VXScript>> candidates;
	{
		MutexLock lock(language_lock);
		for (SelfList<VXScript> *element = live_scripts.first(); element; element = element->next()) {
			VXScript *script = element->self();
			if (script->outer_script != nullptr || script->get_path().is_empty() || script->destroying) {
				continue;
			}
			candidates.push_back(Ref<VXScript>(script));
		}
	}
	if (candidates.is_empty()) {
		return;
	}
	VXScript::sort_bases_first(candidates);

	// Selection: the named scripts and, through the sorted order, everything
	// that extends one of them.
	// Keys stay alive through the candidate list.
	HashMap<VXScript *, ReloadStates> to_reload;
	for (const List<Ref<VXScript>>::Element *element = candidates.front(); element; element = element->next()) {
		const Ref<VXScript> &script = element->get();
		const bool named = p_scripts.has(Variant(script.ptr()));
		const bool base_selected = script->base_script.is_valid() && to_reload.has(script->base_script.ptr());
		if (!named && !base_selected) {
			continue;
		}
		ReloadStates &states = to_reload.insert(script.ptr(), ReloadStates())->value;
		if (p_soft_reload) {
			continue;
		}
		while (!script->instance_owners.is_empty()) {
			Object *owner = script->instance_owners.front()->get();
			PropertyState state;
			if (owner->get_script_instance() != nullptr) {
				owner->get_script_instance()->collect_property_values(state);
			}
			states[owner->get_instance_id()] = state;
			// Destroying the instance takes the owner off instance_owners.
			owner->set_script(Variant());
		}
		for (const KeyValuePair<ObjectID, PropertyState> &saved : script->saved_reload_state) {
			states[saved.key] = saved.value;
		}
	}

	for (KeyValuePair<VXScript *, ReloadStates> &entry : to_reload) {
		VXScript *script = entry.key;
		const String path = script->get_path();
		print_verbose("VXScript: Reloading: " + path);
		if (!path.is_empty() && !path.contains("::") && !path.begins_with("local://")) {
			script->load_source_code(path);
		} else if (!refresh_from_scene(script)) {
			// The objects stay without the script; their properties wait on
			// it for the next reload rather than being lost.
			keep_states(script, entry.value);
			continue;
		}
		script->reload(p_soft_reload);

		for (const KeyValuePair<ObjectID, PropertyState> &state : entry.value) {
			Object *object = ObjectDB::get_instance(state.key);
			if (object == nullptr) {
				continue;
			}
			if (!p_soft_reload) {
				object->set_script(Variant());
			}
			object->set_script(Variant(script));
			ScriptInstance *instance = object->get_script_instance();
			if (instance == nullptr) {
				if (!script->saved_reload_state.has(state.key)) {
					script->saved_reload_state.insert(state.key, state.value);
				}
				continue;
			}
			const bool fallback = instance->is_placeholder_instance() && script->is_placeholder_fallback_enabled();
			for (const PropertyState::Element *property = state.value.front(); property; property = property->next()) {
				if (fallback) {
					instance->set_unlisted_property(property->get().name, property->get().value);
				} else {
					instance->set(property->get().name, property->get().value);
				}
			}
			script->saved_reload_state.erase(state.key);
		}
	}
}
