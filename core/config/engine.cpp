#include "core/config/engine.h"

#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/variant_glue.h"
#include "core/version.h"

Engine *Engine::singleton = nullptr;

namespace {

// The build's identity tables. Their contents are build data; the keys and
// their order are fixed.
const char *const AUTHOR_KEYS[] = { "lead_developers", "project_managers", "founders", "developers" };
const char *const DONOR_KEYS[] = { "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members" };

struct CopyrightPart {
	const char *license;
	const char *const *files;
	int file_count;
	const char *const *copyright_statements;
	int copyright_count;
};

struct CopyrightComponent {
	const char *name;
	const CopyrightPart *parts;
	int part_count;
};

const char *const ENGINE_FILES[] = { "*" };
const char *const ENGINE_COPYRIGHT[] = { "Orvex contributors" };
const CopyrightPart ENGINE_PARTS[] = { { "Expat", ENGINE_FILES, 1, ENGINE_COPYRIGHT, 1 } };
const CopyrightComponent COPYRIGHT_INFO[] = { { "Orvex Engine", ENGINE_PARTS, 1 } };

const char LICENSE_TEXT[] =
		"Copyright (c) Orvex contributors.\n"
		"\n"
		"Permission is hereby granted, free of charge, to any person obtaining\n"
		"a copy of this software and associated documentation files (the\n"
		"\"Software\"), to deal in the Software without restriction, including\n"
		"without limitation the rights to use, copy, modify, merge, publish,\n"
		"distribute, sublicense, and/or sell copies of the Software, and to\n"
		"permit persons to whom the Software is furnished to do so, subject to\n"
		"the following conditions:\n"
		"\n"
		"The above copyright notice and this permission notice shall be\n"
		"included in all copies or substantial portions of the Software.\n"
		"\n"
		"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND,\n"
		"EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF\n"
		"MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.\n"
		"IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY\n"
		"CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,\n"
		"TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE\n"
		"SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n";

// Licence identifiers and, at the same index, their texts.
const char *const LICENSE_NAMES[] = { "Expat" };
const char *const LICENSE_BODIES[] = { LICENSE_TEXT };

String from_utf8(const char *p_text) {
	String text;
	text.append_utf8(p_text);
	return text;
}

Array utf8_array(const char *const *p_texts, int p_count) {
	Array result;
	for (int i = 0; i < p_count; i++) {
		result.push_back(from_utf8(p_texts[i]));
	}
	return result;
}

} // namespace

Engine::Singleton::Singleton(const StringName &p_name, Object *p_ptr, const StringName &p_class_name) :
		name(p_name), ptr(p_ptr), class_name(p_class_name) {
	RefCounted *rc = Object::cast_to<RefCounted>(p_ptr);
	if (rc && !rc->is_referenced()) {
		WARN_PRINT("You must use Ref<> to ensure the lifetime of a RefCounted object intended to be used as a singleton.");
	}
}

Engine::Engine() {
	singleton = this;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::update_effective_values() {
	effective_time_scale = time_scale * speed_multiplier;
	effective_physics_ticks_per_second = int32_t(MAX(1.0, double(physics_ticks_per_second) * speed_multiplier));
	effective_max_physics_steps_per_frame = int32_t(MAX(double(max_physics_steps_per_frame), double(max_physics_steps_per_frame) * speed_multiplier));
}

void Engine::set_physics_ticks_per_second(int32_t p_ips) {
	ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ips;
	update_effective_values();
}

void Engine::set_max_physics_steps_per_frame(int32_t p_max_physics_steps) {
	ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
	max_physics_steps_per_frame = p_max_physics_steps;
	update_effective_values();
}

void Engine::set_time_scale(double p_scale) {
	time_scale = p_scale;
	update_effective_values();
}

void Engine::set_speed_multiplier(double p_multiplier) {
	speed_multiplier = p_multiplier;
	update_effective_values();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	physics_jitter_fix = p_threshold < 0 ? 0.0 : p_threshold;
}

void Engine::set_max_fps(int32_t p_fps) {
	max_fps = p_fps > 0 ? p_fps : 0;
	// The rendering device takes the cap too once it exists.
}

void Engine::set_audio_output_latency(int32_t p_msec) {
	audio_output_latency = p_msec > 1 ? p_msec : 1;
}

void Engine::increment_frames_drawn() {
	server_syncs = frame_server_synced ? server_syncs + 1 : 0;
	frame_server_synced = false;
	frames_drawn++;
}

bool Engine::notify_frame_server_synced() {
	frame_server_synced = true;
	return server_syncs > 5;
}

void Engine::set_print_to_stdout(bool p_enabled) {
	_print_line_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return _print_line_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	_print_error_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return _print_error_enabled;
}

void Engine::print_header(const String &p_string) const {
	if (print_header_enabled) {
		print_line(p_string);
	}
}

void Engine::print_header_rich(const String &p_string) const {
	if (print_header_enabled) {
		__print_line_rich(p_string);
	}
}

// --- Singleton registry -------------------------------------------------------

void Engine::add_singleton(const Singleton &p_singleton) {
	ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name), vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
	singletons.push_back(p_singleton);
	singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

void Engine::remove_singleton(const StringName &p_name) {
	ERR_FAIL_COND(!singleton_ptrs.has(p_name));
	for (List<Singleton>::Element *e = singletons.front(); e; e = e->next()) {
		if (e->get().name == p_name) {
			singletons.erase(e);
			singleton_ptrs.erase(p_name);
			return;
		}
	}
}

bool Engine::has_singleton(const StringName &p_name) const {
	return singleton_ptrs.has(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	const HashMap<StringName, Object *>::ConstIterator E = singleton_ptrs.find(p_name);
	ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
	return E->value;
}

bool Engine::_singleton_flag(const StringName &p_name, bool Singleton::*p_flag) const {
	for (const List<Singleton>::Element *e = singletons.front(); e; e = e->next()) {
		if (e->get().name == p_name && e->get().*p_flag) {
			return true;
		}
	}
	return false;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	return _singleton_flag(p_name, &Singleton::user_created);
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
	ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
	return _singleton_flag(p_name, &Singleton::editor_only);
}

void Engine::get_singletons(List<Singleton> *p_singletons) {
	for (const List<Singleton>::Element *e = singletons.front(); e; e = e->next()) {
		p_singletons->push_back(e->get());
	}
}

// --- Identity -------------------------------------------------------------------

Dictionary Engine::get_version_info() const {
	Dictionary dict;
	dict["major"] = ORVEX_VERSION_MAJOR;
	dict["minor"] = ORVEX_VERSION_MINOR;
	dict["patch"] = ORVEX_VERSION_PATCH;
	dict["hex"] = ORVEX_VERSION_HEX;
	dict["status"] = ORVEX_VERSION_STATUS;
	dict["build"] = ORVEX_VERSION_BUILD;
	const String hash = ORVEX_VERSION_HASH;
	dict["hash"] = hash.is_empty() ? String("unknown") : hash;
	dict["timestamp"] = uint64_t(ORVEX_VERSION_TIMESTAMP);

	String text = itos(int64_t(dict["major"])) + "." + itos(int64_t(dict["minor"]));
	if (int64_t(dict["patch"]) != 0) {
		text += "." + itos(int64_t(dict["patch"]));
	}
	text += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
	dict["string"] = text;
	return dict;
}

Dictionary Engine::get_author_info() const {
	Dictionary dict;
	for (const char *key : AUTHOR_KEYS) {
		dict[String(key)] = Array();
	}
	return dict;
}

Dictionary Engine::get_donor_info() const {
	Dictionary dict;
	for (const char *key : DONOR_KEYS) {
		dict[String(key)] = Array();
	}
	return dict;
}

Array Engine::get_copyright_info() const {
	Array components;
	for (const CopyrightComponent &cp : COPYRIGHT_INFO) {
		Dictionary component;
		component["name"] = from_utf8(cp.name);
		Array parts;
		for (int i = 0; i < cp.part_count; i++) {
			const CopyrightPart &cpp = cp.parts[i];
			Dictionary part;
			part["files"] = utf8_array(cpp.files, cpp.file_count);
			part["copyright"] = utf8_array(cpp.copyright_statements, cpp.copyright_count);
			part["license"] = String(cpp.license);
			parts.push_back(part);
		}
		component["parts"] = parts;
		components.push_back(component);
	}
	return components;
}

Dictionary Engine::get_license_info() const {
	Dictionary licenses;
	for (size_t i = 0; i < std::size(LICENSE_NAMES); i++) {
		licenses[String(LICENSE_NAMES[i])] = String(LICENSE_BODIES[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String(LICENSE_TEXT);
}

String Engine::get_architecture_name() const {
#if defined(__x86_64__)
	return "x86_64";
#elif defined(__i386__)
	return "x86_32";
#elif defined(__aarch64__)
	return "arm64";
#else
	return "unknown";
#endif
}
