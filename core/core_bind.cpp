#include "core/core_bind.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include <cstring>

namespace CoreBind {

const Array &default_array() {
	static const Array array;
	return array;
}

Marshalls *Marshalls::singleton = nullptr;

String Marshalls::variant_to_base64(const Variant &p_var, bool p_full_objects) {
	int len;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

	Vector<uint8_t> buff;
	buff.resize(len);
	uint8_t *w = buff.ptrw();
	err = encode_variant(p_var, &w[0], len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

	String ret = CryptoCore::b64_encode_str(&w[0], len);
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

Variant Marshalls::base64_to_variant(const String &p_str, bool p_allow_objects) {
	const int strlen = p_str.length();
	const CharString cstr = p_str.ascii();

	Vector<uint8_t> buf;
	buf.resize(strlen / 4 * 3 + 1);
	uint8_t *w = buf.ptrw();

	size_t len = 0;
	ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK, Variant());

	Variant v;
	const Error err = decode_variant(v, &w[0], int(len), nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return v;
}

String Marshalls::raw_to_base64(const Vector<uint8_t> &p_arr) {
	String ret = CryptoCore::b64_encode_str(p_arr.ptr(), p_arr.size());
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

Vector<uint8_t> Marshalls::base64_to_raw(const String &p_str) {
	const int strlen = p_str.length();
	const CharString cstr = p_str.ascii();

	size_t arr_len = 0;
	Vector<uint8_t> buf;
	{
		buf.resize(strlen / 4 * 3 + 1);
		uint8_t *w = buf.ptrw();
		ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], buf.size(), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK, Vector<uint8_t>());
	}
	buf.resize(int(arr_len));
	return buf;
}

String Marshalls::utf8_to_base64(const String &p_str) {
	if (p_str.is_empty()) {
		return String();
	}
	const CharString cstr = p_str.utf8();
	String ret = CryptoCore::b64_encode_str((const uint8_t *)cstr.get_data(), cstr.length());
	ERR_FAIL_COND_V(ret.is_empty(), ret);
	return ret;
}

String Marshalls::base64_to_utf8(const String &p_str) {
	const int strlen = p_str.length();
	const CharString cstr = p_str.ascii();

	Vector<uint8_t> buf;
	buf.resize(strlen / 4 * 3 + 1 + 1);
	uint8_t *w = buf.ptrw();

	size_t len = 0;
	ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], buf.size(), &len, (unsigned char *)cstr.get_data(), strlen) != OK, String());

	w[len] = 0;
	String ret;
	ret.append_utf8((const char *)&w[0]);
	return ret;
}

void Marshalls::_bind_methods() {
	ClassDB::bind_method(D_METHOD("variant_to_base64", "variant", "full_objects"), &Marshalls::variant_to_base64, false);
	ClassDB::bind_method(D_METHOD("base64_to_variant", "base64_str", "allow_objects"), &Marshalls::base64_to_variant, false);
	ClassDB::bind_method(D_METHOD("raw_to_base64", "array"), &Marshalls::raw_to_base64);
	ClassDB::bind_method(D_METHOD("base64_to_raw", "base64_str"), &Marshalls::base64_to_raw);
	ClassDB::bind_method(D_METHOD("utf8_to_base64", "utf8_str"), &Marshalls::utf8_to_base64);
	ClassDB::bind_method(D_METHOD("base64_to_utf8", "base64_str"), &Marshalls::base64_to_utf8);
}

} // namespace CoreBind

// ---- Engine -----------------------------------------------------------------------

#include "core/config/engine.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

namespace CoreBind {

Engine *Engine::singleton = nullptr;

void Engine::set_physics_ticks_per_second(int p_ips) {
	::Engine::get_singleton()->set_physics_ticks_per_second(p_ips);
}

int Engine::get_physics_ticks_per_second() const {
	return ::Engine::get_singleton()->get_physics_ticks_per_second();
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
	::Engine::get_singleton()->set_max_physics_steps_per_frame(p_max_physics_steps);
}

int Engine::get_max_physics_steps_per_frame() const {
	return ::Engine::get_singleton()->get_max_physics_steps_per_frame();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
	::Engine::get_singleton()->set_physics_jitter_fix(p_threshold);
}

double Engine::get_physics_jitter_fix() const {
	return ::Engine::get_singleton()->get_physics_jitter_fix();
}

double Engine::get_physics_interpolation_fraction() const {
	return ::Engine::get_singleton()->get_physics_interpolation_fraction();
}

void Engine::set_max_fps(int p_fps) {
	::Engine::get_singleton()->set_max_fps(p_fps);
}

int Engine::get_max_fps() const {
	return ::Engine::get_singleton()->get_max_fps();
}

void Engine::set_time_scale(double p_scale) {
	::Engine::get_singleton()->set_time_scale(p_scale);
}

double Engine::get_time_scale() {
	return ::Engine::get_singleton()->get_time_scale();
}

int Engine::get_frames_drawn() {
	return int(int32_t(uint32_t(::Engine::get_singleton()->get_frames_drawn())));
}

double Engine::get_frames_per_second() const {
	return ::Engine::get_singleton()->get_frames_per_second();
}

uint64_t Engine::get_physics_frames() const {
	return ::Engine::get_singleton()->get_physics_frames();
}

uint64_t Engine::get_process_frames() const {
	return ::Engine::get_singleton()->get_process_frames();
}

MainLoop *Engine::get_main_loop() const {
	return ::OS::get_singleton()->get_main_loop();
}

Dictionary Engine::get_version_info() const {
	return ::Engine::get_singleton()->get_version_info();
}

Dictionary Engine::get_author_info() const {
	return ::Engine::get_singleton()->get_author_info();
}

Array Engine::get_copyright_info() const {
	return ::Engine::get_singleton()->get_copyright_info();
}

Dictionary Engine::get_donor_info() const {
	return ::Engine::get_singleton()->get_donor_info();
}

Dictionary Engine::get_license_info() const {
	return ::Engine::get_singleton()->get_license_info();
}

String Engine::get_license_text() const {
	return ::Engine::get_singleton()->get_license_text();
}

String Engine::get_architecture_name() const {
	return ::Engine::get_singleton()->get_architecture_name();
}

bool Engine::is_in_physics_frame() const {
	return ::Engine::get_singleton()->is_in_physics_frame();
}

bool Engine::has_singleton(const StringName &p_name) const {
	return ::Engine::get_singleton()->has_singleton(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	return ::Engine::get_singleton()->get_singleton_object(p_name);
}

void Engine::register_singleton(const StringName &p_name, Object *p_object) {
	ERR_FAIL_COND_MSG(has_singleton(p_name), vformat("Singleton already registered: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!String(p_name).is_valid_ascii_identifier(), vformat("Singleton name is not a valid identifier: '%s'.", String(p_name)));
	// A null singleton would answer every later lookup with nothing.
	ERR_FAIL_NULL_MSG(p_object, vformat("Cannot register a null singleton: '%s'.", String(p_name)));
	::Engine::Singleton s;
	s.class_name = p_name;
	s.name = p_name;
	s.ptr = p_object;
	s.user_created = true;
	::Engine::get_singleton()->add_singleton(s);
	// The registry keeps a plain pointer; the reference keeps a
	// reference-counted singleton alive while it is registered.
	RefCounted *rc = Object::cast_to<RefCounted>(p_object);
	if (rc) {
		user_singleton_refs[p_name] = Ref<RefCounted>(rc);
	}
}

void Engine::unregister_singleton(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!has_singleton(p_name), vformat("Attempt to remove unregistered singleton: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!::Engine::get_singleton()->is_singleton_user_created(p_name), vformat("Attempt to remove non-user created singleton: '%s'.", String(p_name)));
	::Engine::get_singleton()->remove_singleton(p_name);
	user_singleton_refs.erase(p_name);
}

Vector<String> Engine::get_singleton_list() const {
	List<::Engine::Singleton> singletons;
	::Engine::get_singleton()->get_singletons(&singletons);
	Vector<String> ret;
	for (const List<::Engine::Singleton>::Element *E = singletons.front(); E; E = E->next()) {
		ret.push_back(E->get().name);
	}
	return ret;
}

Error Engine::register_script_language(ScriptLanguage *p_language) {
	return ScriptRegistry::register_language(p_language);
}

Error Engine::unregister_script_language(const ScriptLanguage *p_language) {
	return ScriptRegistry::deregister_language(p_language);
}

int Engine::get_script_language_count() {
	return ScriptRegistry::get_registered_language_count();
}

ScriptLanguage *Engine::get_script_language(int p_index) const {
	return ScriptRegistry::get_language(p_index);
}

Array Engine::capture_script_backtraces(bool p_include_variables) const {
	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptRegistry::capture_script_backtraces(p_include_variables);
	Array result;
	result.set_typed(Variant::OBJECT, ScriptBacktrace::get_class_static(), Variant());
	result.resize(backtraces.size());
	for (int i = 0; i < backtraces.size(); i++) {
		result[i] = Variant(backtraces[i].ptr());
	}
	return result;
}

bool Engine::is_embedded_in_editor() const {
	return ::Engine::get_singleton()->is_embedded_in_editor();
}

String Engine::get_write_movie_path() const {
	return ::Engine::get_singleton()->get_write_movie_path();
}

void Engine::set_print_to_stdout(bool p_enabled) {
	::Engine::get_singleton()->set_print_to_stdout(p_enabled);
}

bool Engine::is_printing_to_stdout() const {
	return ::Engine::get_singleton()->is_printing_to_stdout();
}

void Engine::set_print_error_messages(bool p_enabled) {
	::Engine::get_singleton()->set_print_error_messages(p_enabled);
}

bool Engine::is_printing_error_messages() const {
	return ::Engine::get_singleton()->is_printing_error_messages();
}

Engine::Engine() {
	if (!singleton) {
		singleton = this;
	}
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::_bind_methods() {
	typedef Engine C;
	ClassDB::bind_method(D_METHOD("set_physics_ticks_per_second", "physics_ticks_per_second"), &C::set_physics_ticks_per_second);
	ClassDB::bind_method(D_METHOD("get_physics_ticks_per_second"), &C::get_physics_ticks_per_second);
	ClassDB::bind_method(D_METHOD("set_max_physics_steps_per_frame", "max_physics_steps"), &C::set_max_physics_steps_per_frame);
	ClassDB::bind_method(D_METHOD("get_max_physics_steps_per_frame"), &C::get_max_physics_steps_per_frame);
	ClassDB::bind_method(D_METHOD("set_physics_jitter_fix", "physics_jitter_fix"), &C::set_physics_jitter_fix);
	ClassDB::bind_method(D_METHOD("get_physics_jitter_fix"), &C::get_physics_jitter_fix);
	ClassDB::bind_method(D_METHOD("get_physics_interpolation_fraction"), &C::get_physics_interpolation_fraction);
	ClassDB::bind_method(D_METHOD("set_max_fps", "max_fps"), &C::set_max_fps);
	ClassDB::bind_method(D_METHOD("get_max_fps"), &C::get_max_fps);
	ClassDB::bind_method(D_METHOD("set_time_scale", "time_scale"), &C::set_time_scale);
	ClassDB::bind_method(D_METHOD("get_time_scale"), &C::get_time_scale);
	ClassDB::bind_method(D_METHOD("get_frames_drawn"), &C::get_frames_drawn);
	ClassDB::bind_method(D_METHOD("get_frames_per_second"), &C::get_frames_per_second);
	ClassDB::bind_method(D_METHOD("get_physics_frames"), &C::get_physics_frames);
	ClassDB::bind_method(D_METHOD("get_process_frames"), &C::get_process_frames);
	ClassDB::bind_method(D_METHOD("get_main_loop"), &C::get_main_loop);
	ClassDB::bind_method(D_METHOD("get_version_info"), &C::get_version_info);
	ClassDB::bind_method(D_METHOD("get_author_info"), &C::get_author_info);
	ClassDB::bind_method(D_METHOD("get_copyright_info"), &C::get_copyright_info);
	ClassDB::bind_method(D_METHOD("get_donor_info"), &C::get_donor_info);
	ClassDB::bind_method(D_METHOD("get_license_info"), &C::get_license_info);
	ClassDB::bind_method(D_METHOD("get_license_text"), &C::get_license_text);
	ClassDB::bind_method(D_METHOD("get_architecture_name"), &C::get_architecture_name);
	ClassDB::bind_method(D_METHOD("is_in_physics_frame"), &C::is_in_physics_frame);
	ClassDB::bind_method(D_METHOD("has_singleton", "name"), &C::has_singleton);
	ClassDB::bind_method(D_METHOD("get_singleton", "name"), &C::get_singleton_object);
	ClassDB::bind_method(D_METHOD("register_singleton", "name", "instance"), &C::register_singleton);
	ClassDB::bind_method(D_METHOD("unregister_singleton", "name"), &C::unregister_singleton);
	ClassDB::bind_method(D_METHOD("get_singleton_list"), &C::get_singleton_list);
	ClassDB::bind_method(D_METHOD("register_script_language", "language"), &C::register_script_language);
	ClassDB::bind_method(D_METHOD("unregister_script_language", "language"), &C::unregister_script_language);
	ClassDB::bind_method(D_METHOD("get_script_language_count"), &C::get_script_language_count);
	ClassDB::bind_method(D_METHOD("get_script_language", "index"), &C::get_script_language);
	ClassDB::bind_method(D_METHOD("capture_script_backtraces", "include_variables"), &C::capture_script_backtraces, false);
	ClassDB::bind_method(D_METHOD("is_editor_hint"), &C::is_editor_hint);
	ClassDB::bind_method(D_METHOD("is_embedded_in_editor"), &C::is_embedded_in_editor);
	ClassDB::bind_method(D_METHOD("get_write_movie_path"), &C::get_write_movie_path);
	ClassDB::bind_method(D_METHOD("set_print_to_stdout", "enabled"), &C::set_print_to_stdout);
	ClassDB::bind_method(D_METHOD("is_printing_to_stdout"), &C::is_printing_to_stdout);
	ClassDB::bind_method(D_METHOD("set_print_error_messages", "enabled"), &C::set_print_error_messages);
	ClassDB::bind_method(D_METHOD("is_printing_error_messages"), &C::is_printing_error_messages);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "print_error_messages"), "set_print_error_messages", "is_printing_error_messages");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "print_to_stdout"), "set_print_to_stdout", "is_printing_to_stdout");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "physics_ticks_per_second"), "set_physics_ticks_per_second", "get_physics_ticks_per_second");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_physics_steps_per_frame"), "set_max_physics_steps_per_frame", "get_max_physics_steps_per_frame");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "max_fps"), "set_max_fps", "get_max_fps");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "time_scale"), "set_time_scale", "get_time_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "physics_jitter_fix"), "set_physics_jitter_fix", "get_physics_jitter_fix");
}

} // namespace CoreBind

// ---- Thread, Mutex, Semaphore ---------------------------------------------------

namespace CoreBind {

void Thread::_start_func(void *ud) {
	// The reference the starting thread handed over; it keeps this object
	// alive until the call has returned.
	Ref<Thread> *holder = static_cast<Ref<Thread> *>(ud);
	Ref<Thread> self = *holder;
	memdelete(holder);
	if (self.is_null()) {
		return;
	}
	const String id_text = itos(int64_t(::Thread::get_caller_id()));

	if (!self->target.is_valid()) {
		self->running.store(false);
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", String(self->target.get_method()), id_text));
	}

	String func_name;
	set_current_thread_safe_for_nodes(true);
	func_name = self->target.is_custom() ? String(self->target) : String(self->target.get_method());
	set_current_thread_safe_for_nodes(false);
	::Thread::set_name(func_name.utf8().get_data());

	const Callable target = self->target;
	Callable::CallError ce;
	Variant result;
	target.callp(nullptr, 0, result, ce);
	self->ret = result;
	self->running.store(false);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG(vformat("Could not call function '%s' to start thread %s: %s.", func_name, id_text, Variant::get_callable_error_text(target, nullptr, 0, ce)));
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

	ret = Variant();
	target = p_callable;
	running.store(true);

	Ref<Thread> *holder = memnew(Ref<Thread>(this));
	::Thread::Settings settings;
	settings.priority = ::Thread::Priority(p_priority);
	if (thread.start(&Thread::_start_func, holder, settings) == ::Thread::UNASSIGNED_ID) {
		memdelete(holder);
		running.store(false);
		target = Callable();
		return ERR_CANT_CREATE;
	}
	return OK;
}

String Thread::get_id() const {
	return itos(int64_t(thread.get_id()));
}

Variant Thread::wait_to_finish() {
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	thread.wait_to_finish();
	Variant r = ret;
	target = Callable();
	return r;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
	set_current_thread_safe_for_nodes(!p_enabled);
}

void Thread::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "callable", "priority"), &Thread::start, PRIORITY_NORMAL);
	ClassDB::bind_method(D_METHOD("get_id"), &Thread::get_id);
	ClassDB::bind_method(D_METHOD("is_started"), &Thread::is_started);
	ClassDB::bind_method(D_METHOD("is_alive"), &Thread::is_alive);
	ClassDB::bind_method(D_METHOD("wait_to_finish"), &Thread::wait_to_finish);
	ClassDB::bind_static_method(get_class_static(), D_METHOD("set_thread_safety_checks_enabled", "enabled"), &Thread::set_thread_safety_checks_enabled);
	ClassDB::bind_static_method(get_class_static(), D_METHOD("is_main_thread"), &Thread::is_main_thread);
	ClassDB::bind_integer_constant(get_class_static(), "Priority", "PRIORITY_LOW", PRIORITY_LOW);
	ClassDB::bind_integer_constant(get_class_static(), "Priority", "PRIORITY_NORMAL", PRIORITY_NORMAL);
	ClassDB::bind_integer_constant(get_class_static(), "Priority", "PRIORITY_HIGH", PRIORITY_HIGH);
}

void Mutex::_bind_methods() {
	ClassDB::bind_method(D_METHOD("lock"), &Mutex::lock);
	ClassDB::bind_method(D_METHOD("try_lock"), &Mutex::try_lock);
	ClassDB::bind_method(D_METHOD("unlock"), &Mutex::unlock);
}

void Semaphore::post(int p_count) {
	ERR_FAIL_COND(p_count <= 0);
	for (int i = 0; i < p_count; i++) {
		semaphore.post();
	}
}

void Semaphore::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wait"), &Semaphore::wait);
	ClassDB::bind_method(D_METHOD("try_wait"), &Semaphore::try_wait);
	ClassDB::bind_method(D_METHOD("post", "count"), &Semaphore::post, 1);
	ClassDB::bind_compatibility_method(D_METHOD("post"), &Semaphore::_post_compat);
}

} // namespace CoreBind

// ---- Logger, OS ---------------------------------------------------------------

#include "core/object/script_instance.h"

#include <cstdarg>
#include <cstdio>

namespace CoreBind {

namespace {
// Set while this thread runs the message or the error hooks.
thread_local bool forwarding_message = false;
thread_local bool forwarding_error = false;

struct ReentryGuard {
	bool &flag;
	explicit ReentryGuard(bool &p_flag) :
			flag(p_flag) { flag = true; }
	~ReentryGuard() { flag = false; }
};
} // namespace

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, int p_type, const Array &p_script_backtraces) {
	String function, file, code, rationale;
	function.append_utf8(p_function);
	file.append_utf8(p_file);
	code.append_utf8(p_code);
	rationale.append_utf8(p_rationale);
	_vxvirtual__log_error_call(function, file, p_line, code, rationale, p_editor_notify, p_type, p_script_backtraces);
}

void Logger::log_message(const String &p_text, bool p_error) {
	_vxvirtual__log_message_call(p_text, p_error);
}

void Logger::_bind_methods() {
	VXVIRTUAL_BIND(_log_error, "function", "file", "line", "code", "rationale", "editor_notify", "error_type", "script_backtraces");
	VXVIRTUAL_BIND(_log_message, "message", "error");
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "ErrorType", "ERROR_TYPE_ERROR", ERROR_TYPE_ERROR);
	ClassDB::bind_integer_constant(cls, "ErrorType", "ERROR_TYPE_WARNING", ERROR_TYPE_WARNING);
	ClassDB::bind_integer_constant(cls, "ErrorType", "ERROR_TYPE_SCRIPT", ERROR_TYPE_SCRIPT);
	ClassDB::bind_integer_constant(cls, "ErrorType", "ERROR_TYPE_SHADER", ERROR_TYPE_SHADER);
}

LocalVector<Ref<CoreBind::Logger>> OS::LoggerBind::_snapshot() {
	MutexLock guard(lock);
	return loggers;
}

void OS::LoggerBind::log_message(const char *p_format, va_list p_list, bool p_err) {
	if (!::Logger::is_output_enabled(p_err) || forwarding_message) {
		return;
	}
	ReentryGuard reentry(forwarding_message);

	constexpr int static_buf_size = 1024;
	char static_buf[static_buf_size] = { '\0' };
	char *buf = static_buf;
	// The list may be read twice: each read gets its own copy.
	va_list list_copy;
	va_copy(list_copy, p_list);
	int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static(size_t(len) + 1);
		vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
	}
	va_end(list_copy);

	String text;
	if (len > 0) {
		text.append_utf8(buf, len);
	}
	if (buf != static_buf) {
		Memory::free_static(buf);
	}

	const LocalVector<Ref<CoreBind::Logger>> targets = _snapshot();
	for (uint32_t i = 0; i < targets.size(); i++) {
		targets[i]->log_message(text, p_err);
	}
}

void OS::LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!::Logger::is_output_enabled(true) || forwarding_error) {
		return;
	}
	ReentryGuard reentry(forwarding_error);

	Array backtraces;
	backtraces.set_typed(Variant::OBJECT, ScriptBacktrace::get_class_static(), Variant());
	backtraces.resize(p_script_backtraces.size());
	for (int i = 0; i < p_script_backtraces.size(); i++) {
		backtraces[i] = Variant(p_script_backtraces[i].ptr());
	}
	const LocalVector<Ref<CoreBind::Logger>> targets = _snapshot();
	for (uint32_t i = 0; i < targets.size(); i++) {
		targets[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, int(p_type), backtraces);
	}
}

OS *OS::singleton = nullptr;

void OS::add_logger(const Ref<CoreBind::Logger> &p_logger) {
	ERR_FAIL_COND(p_logger.is_null());
	if (!logger_bind) {
		logger_bind = memnew(LoggerBind);
		::OS::get_singleton()->add_logger(logger_bind);
	}
	MutexLock guard(logger_bind->lock);
	ERR_FAIL_COND_MSG(logger_bind->loggers.find(p_logger) != -1, "Could not add logger, as it has already been added.");
	logger_bind->loggers.push_back(p_logger);
}

void OS::remove_logger(const Ref<CoreBind::Logger> &p_logger) {
	ERR_FAIL_COND(p_logger.is_null());
	ERR_FAIL_COND_MSG(!logger_bind, "Could not remove logger, as it hasn't been added.");
	MutexLock guard(logger_bind->lock);
	const int64_t index = logger_bind->loggers.find(p_logger);
	ERR_FAIL_COND_MSG(index == -1, "Could not remove logger, as it hasn't been added.");
	logger_bind->loggers.remove_at(uint32_t(index));
}

void OS::detach_language_loggers(ScriptLanguage *p_language) {
	if (!logger_bind) {
		return;
	}
	LocalVector<Ref<CoreBind::Logger>> dropped;
	{
		MutexLock guard(logger_bind->lock);
		for (uint32_t i = 0; i < logger_bind->loggers.size();) {
			ScriptInstance *si = logger_bind->loggers[i]->get_script_instance();
			if (si && si->get_language() == p_language) {
				// Freed outside the lock, once no longer listed.
				dropped.push_back(logger_bind->loggers[i]);
				logger_bind->loggers.remove_at(i);
			} else {
				i++;
			}
		}
	}
}

void OS::_bind_methods() {
	typedef OS C;
	ClassDB::bind_method(D_METHOD("get_entropy", "size"), &C::get_entropy);
	ClassDB::bind_method(D_METHOD("get_system_ca_certificates"), &C::get_system_ca_certificates);
	ClassDB::bind_method(D_METHOD("get_connected_midi_inputs"), &C::get_connected_midi_inputs);
	ClassDB::bind_method(D_METHOD("open_midi_inputs"), &C::open_midi_inputs);
	ClassDB::bind_method(D_METHOD("close_midi_inputs"), &C::close_midi_inputs);
	ClassDB::bind_method(D_METHOD("alert", "text", "title"), &C::alert, String("Alert!"));
	ClassDB::bind_method(D_METHOD("crash", "message"), &C::crash);
	ClassDB::bind_method(D_METHOD("set_low_processor_usage_mode", "enable"), &C::set_low_processor_usage_mode);
	ClassDB::bind_method(D_METHOD("is_in_low_processor_usage_mode"), &C::is_in_low_processor_usage_mode);
	ClassDB::bind_method(D_METHOD("set_low_processor_usage_mode_sleep_usec", "usec"), &C::set_low_processor_usage_mode_sleep_usec);
	ClassDB::bind_method(D_METHOD("get_low_processor_usage_mode_sleep_usec"), &C::get_low_processor_usage_mode_sleep_usec);
	ClassDB::bind_method(D_METHOD("set_delta_smoothing", "delta_smoothing_enabled"), &C::set_delta_smoothing);
	ClassDB::bind_method(D_METHOD("is_delta_smoothing_enabled"), &C::is_delta_smoothing_enabled);
	ClassDB::bind_method(D_METHOD("get_processor_count"), &C::get_processor_count);
	ClassDB::bind_method(D_METHOD("get_processor_name"), &C::get_processor_name);
	ClassDB::bind_method(D_METHOD("get_system_fonts"), &C::get_system_fonts);
	ClassDB::bind_method(D_METHOD("get_system_font_path", "font_name", "weight", "stretch", "italic"), &C::get_system_font_path, 400, 100, false);
	ClassDB::bind_method(D_METHOD("get_system_font_path_for_text", "font_name", "text", "locale", "script", "weight", "stretch", "italic"), &C::get_system_font_path_for_text, String(), String(), 400, 100, false);
	ClassDB::bind_method(D_METHOD("has_environment", "variable"), &C::has_environment);
	ClassDB::bind_method(D_METHOD("get_environment", "variable"), &C::get_environment);
	ClassDB::bind_method(D_METHOD("set_environment", "variable", "value"), &C::set_environment);
	ClassDB::bind_method(D_METHOD("unset_environment", "variable"), &C::unset_environment);
	ClassDB::bind_method(D_METHOD("get_name"), &C::get_name);
	ClassDB::bind_method(D_METHOD("get_distribution_name"), &C::get_distribution_name);
	ClassDB::bind_method(D_METHOD("get_version"), &C::get_version);
	ClassDB::bind_method(D_METHOD("get_version_alias"), &C::get_version_alias);
	ClassDB::bind_method(D_METHOD("delay_usec", "usec"), &C::delay_usec);
	ClassDB::bind_method(D_METHOD("delay_msec", "msec"), &C::delay_msec);
	ClassDB::bind_method(D_METHOD("get_locale"), &C::get_locale);
	ClassDB::bind_method(D_METHOD("get_locale_language"), &C::get_locale_language);
	ClassDB::bind_method(D_METHOD("get_model_name"), &C::get_model_name);
	ClassDB::bind_method(D_METHOD("is_userfs_persistent"), &C::is_userfs_persistent);
	ClassDB::bind_method(D_METHOD("is_stdout_verbose"), &C::is_stdout_verbose);
	ClassDB::bind_method(D_METHOD("is_debug_build"), &C::is_debug_build);
	ClassDB::bind_method(D_METHOD("get_static_memory_usage"), &C::get_static_memory_usage);
	ClassDB::bind_method(D_METHOD("get_static_memory_peak_usage"), &C::get_static_memory_peak_usage);
	ClassDB::bind_method(D_METHOD("get_memory_info"), &C::get_memory_info);
	ClassDB::bind_method(D_METHOD("move_to_trash", "path"), &C::move_to_trash);
	ClassDB::bind_method(D_METHOD("get_user_data_dir"), &C::get_user_data_dir);
	ClassDB::bind_method(D_METHOD("get_system_dir", "dir", "shared_storage"), &C::get_system_dir, true);
	ClassDB::bind_method(D_METHOD("get_config_dir"), &C::get_config_dir);
	ClassDB::bind_method(D_METHOD("get_data_dir"), &C::get_data_dir);
	ClassDB::bind_method(D_METHOD("get_cache_dir"), &C::get_cache_dir);
	ClassDB::bind_method(D_METHOD("get_temp_dir"), &C::get_temp_dir);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &C::get_unique_id);
	ClassDB::bind_method(D_METHOD("get_keycode_string", "code"), &C::get_keycode_string);
	ClassDB::bind_method(D_METHOD("is_keycode_unicode", "code"), &C::is_keycode_unicode);
	ClassDB::bind_method(D_METHOD("find_keycode_from_string", "string"), &C::find_keycode_from_string);
	ClassDB::bind_method(D_METHOD("set_use_file_access_save_and_swap", "enabled"), &C::set_use_file_access_save_and_swap);
	ClassDB::bind_method(D_METHOD("set_thread_name", "name"), &C::set_thread_name);
	ClassDB::bind_method(D_METHOD("get_thread_caller_id"), &C::get_thread_caller_id);
	ClassDB::bind_method(D_METHOD("get_main_thread_id"), &C::get_main_thread_id);
	ClassDB::bind_method(D_METHOD("has_feature", "tag_name"), &C::has_feature);
	ClassDB::bind_method(D_METHOD("is_sandboxed"), &C::is_sandboxed);
	ClassDB::bind_method(D_METHOD("request_permission", "name"), &C::request_permission);
	ClassDB::bind_method(D_METHOD("request_permissions"), &C::request_permissions);
	ClassDB::bind_method(D_METHOD("get_granted_permissions"), &C::get_granted_permissions);
	ClassDB::bind_method(D_METHOD("revoke_granted_permissions"), &C::revoke_granted_permissions);
	ClassDB::bind_method(D_METHOD("read_string_from_stdin", "buffer_size"), &C::read_string_from_stdin, int64_t(1024));
	ClassDB::bind_method(D_METHOD("read_buffer_from_stdin", "buffer_size"), &C::read_buffer_from_stdin, int64_t(1024));
	ClassDB::bind_method(D_METHOD("get_stdin_type"), &C::get_stdin_type);
	ClassDB::bind_method(D_METHOD("get_stdout_type"), &C::get_stdout_type);
	ClassDB::bind_method(D_METHOD("get_stderr_type"), &C::get_stderr_type);
	ClassDB::bind_method(D_METHOD("execute", "path", "arguments", "output", "read_stderr", "open_console"), &C::execute, default_array(), false, false);
	ClassDB::bind_method(D_METHOD("execute_with_pipe", "path", "arguments", "blocking"), &C::execute_with_pipe, true);
	ClassDB::bind_method(D_METHOD("create_process", "path", "arguments", "open_console"), &C::create_process, false);
	ClassDB::bind_method(D_METHOD("create_instance", "arguments"), &C::create_instance);
	ClassDB::bind_method(D_METHOD("open_with_program", "program_path", "paths"), &C::open_with_program);
	ClassDB::bind_method(D_METHOD("kill", "pid"), &C::kill);
	ClassDB::bind_method(D_METHOD("shell_open", "uri"), &C::shell_open);
	ClassDB::bind_method(D_METHOD("shell_show_in_file_manager", "file_or_dir_path", "open_folder"), &C::shell_show_in_file_manager, true);
	ClassDB::bind_method(D_METHOD("is_process_running", "pid"), &C::is_process_running);
	ClassDB::bind_method(D_METHOD("get_process_exit_code", "pid"), &C::get_process_exit_code);
	ClassDB::bind_method(D_METHOD("get_process_id"), &C::get_process_id);
	ClassDB::bind_method(D_METHOD("get_executable_path"), &C::get_executable_path);
	ClassDB::bind_method(D_METHOD("get_cmdline_args"), &C::get_cmdline_args);
	ClassDB::bind_method(D_METHOD("get_cmdline_user_args"), &C::get_cmdline_user_args);
	ClassDB::bind_method(D_METHOD("get_video_adapter_driver_info"), &C::get_video_adapter_driver_info);
	ClassDB::bind_method(D_METHOD("set_restart_on_exit", "restart", "arguments"), &C::set_restart_on_exit, Vector<String>());
	ClassDB::bind_method(D_METHOD("is_restart_on_exit_set"), &C::is_restart_on_exit_set);
	ClassDB::bind_method(D_METHOD("get_restart_on_exit_arguments"), &C::get_restart_on_exit_arguments);
	ClassDB::bind_method(D_METHOD("add_logger", "logger"), &C::add_logger);
	ClassDB::bind_method(D_METHOD("remove_logger", "logger"), &C::remove_logger);

	ClassDB::bind_compatibility_method(D_METHOD("read_string_from_stdin", "buffer_size"), &C::read_string_from_stdin);
	ClassDB::bind_compatibility_method(D_METHOD("read_buffer_from_stdin", "buffer_size"), &C::read_buffer_from_stdin);
	ClassDB::bind_compatibility_method(D_METHOD("read_string_from_stdin"), &C::_read_string_from_stdin_compat);
	ClassDB::bind_compatibility_method(D_METHOD("execute_with_pipe", "path", "arguments"), &C::_execute_with_pipe_compat);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "low_processor_usage_mode"), "set_low_processor_usage_mode", "is_in_low_processor_usage_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "low_processor_usage_mode_sleep_usec"), "set_low_processor_usage_mode_sleep_usec", "get_low_processor_usage_mode_sleep_usec");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "delta_smoothing"), "set_delta_smoothing", "is_delta_smoothing_enabled");
	ClassDB::set_property_default_value(cls, "low_processor_usage_mode", false);
	ClassDB::set_property_default_value(cls, "low_processor_usage_mode_sleep_usec", 6900);

	const char *const drivers[] = { "RENDERING_DRIVER_VULKAN", "RENDERING_DRIVER_OPENGL3", "RENDERING_DRIVER_D3D12", "RENDERING_DRIVER_METAL" };
	for (int i = 0; i < 4; i++) {
		ClassDB::bind_integer_constant(cls, "RenderingDriver", drivers[i], i);
	}
	const char *const dirs[] = { "SYSTEM_DIR_DESKTOP", "SYSTEM_DIR_DCIM", "SYSTEM_DIR_DOCUMENTS", "SYSTEM_DIR_DOWNLOADS", "SYSTEM_DIR_MOVIES", "SYSTEM_DIR_MUSIC", "SYSTEM_DIR_PICTURES", "SYSTEM_DIR_RINGTONES" };
	for (int i = 0; i < 8; i++) {
		ClassDB::bind_integer_constant(cls, "SystemDir", dirs[i], i);
	}
	const char *const handles[] = { "STD_HANDLE_INVALID", "STD_HANDLE_CONSOLE", "STD_HANDLE_FILE", "STD_HANDLE_PIPE", "STD_HANDLE_UNKNOWN" };
	for (int i = 0; i < 5; i++) {
		ClassDB::bind_integer_constant(cls, "StdHandleType", handles[i], i);
	}
}

OS::OS() {
	if (!singleton) {
		singleton = this;
	}
}

OS::~OS() {
	if (logger_bind) {
		LocalVector<Ref<CoreBind::Logger>> dropped;
		{
			MutexLock guard(logger_bind->lock);
			dropped = logger_bind->loggers;
			logger_bind->loggers.clear();
		}
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

} // namespace CoreBind

// ---- ResourceLoader, ResourceSaver --------------------------------------------

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

namespace CoreBind {

namespace {
Vector<String> to_string_vector(const List<String> &p_list) {
	Vector<String> ret;
	for (const List<String>::Element *E = p_list.front(); E; E = E->next()) {
		ret.push_back(E->get());
	}
	return ret;
}
} // namespace

ResourceLoader *ResourceLoader::singleton = nullptr;


Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, CacheMode p_cache_mode) {
	return ::ResourceLoader::load_threaded_request(p_path, p_type_hint, p_use_sub_threads, ResourceFormatLoader::CacheMode(p_cache_mode));
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, Array r_progress) {
	// Compared by identity: an empty array the script passes is filled.
	if (r_progress.id() == default_array().id()) {
		return ThreadLoadStatus(::ResourceLoader::load_threaded_get_status(p_path));
	}
	float progress = 0.0f;
	const ::ResourceLoader::ThreadLoadStatus status = ::ResourceLoader::load_threaded_get_status(p_path, &progress);
	r_progress.resize(1);
	r_progress[0] = progress;
	return ThreadLoadStatus(status);
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	Error error;
	return ::ResourceLoader::load_threaded_get(p_path, &error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	Error err = OK;
	Ref<Resource> ret = ::ResourceLoader::load(p_path, p_type_hint, ResourceFormatLoader::CacheMode(p_cache_mode), &err);
	ERR_FAIL_COND_V_MSG(err != OK, ret, vformat("Error loading resource: '%s'.", p_path));
	return ret;
}

Vector<String> ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
	List<String> exts;
	::ResourceLoader::get_recognized_extensions_for_type(p_type, &exts);
	return to_string_vector(exts);
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	::ResourceLoader::add_resource_format_loader(p_format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	::ResourceLoader::remove_resource_format_loader(p_format_loader);
}

Vector<String> ResourceLoader::get_dependencies(const String &p_path) {
	List<String> deps;
	::ResourceLoader::get_dependencies(p_path, &deps);
	return to_string_vector(deps);
}

bool ResourceLoader::has_cached(const String &p_path) {
	return ResourceCache::contains(::ResourceLoader::to_local_path(p_path));
}

Ref<Resource> ResourceLoader::get_cached_ref(const String &p_path) {
	return ResourceCache::lookup(::ResourceLoader::to_local_path(p_path));
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	return ::ResourceLoader::exists(p_path, p_type_hint);
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	return ::ResourceLoader::get_resource_uid(p_path);
}

Vector<String> ResourceLoader::list_directory(const String &p_directory) {
	return ::ResourceLoader::list_directory(p_directory);
}

ResourceLoader::ResourceLoader() {
	if (!singleton) {
		singleton = this;
	}
}

ResourceLoader::~ResourceLoader() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ResourceLoader::_bind_methods() {
	typedef ResourceLoader C;
	ClassDB::bind_method(D_METHOD("load_threaded_request", "path", "type_hint", "use_sub_threads", "cache_mode"), &C::load_threaded_request, String(), false, CACHE_MODE_REUSE);
	ClassDB::bind_method(D_METHOD("load_threaded_get_status", "path", "progress"), &C::load_threaded_get_status, default_array());
	ClassDB::bind_method(D_METHOD("load_threaded_get", "path"), &C::load_threaded_get);
	ClassDB::bind_method(D_METHOD("load", "path", "type_hint", "cache_mode"), &C::load, String(), CACHE_MODE_REUSE);
	ClassDB::bind_method(D_METHOD("get_recognized_extensions_for_type", "type"), &C::get_recognized_extensions_for_type);
	ClassDB::bind_method(D_METHOD("add_resource_format_loader", "format_loader", "at_front"), &C::add_resource_format_loader, false);
	ClassDB::bind_method(D_METHOD("remove_resource_format_loader", "format_loader"), &C::remove_resource_format_loader);
	ClassDB::bind_method(D_METHOD("get_dependencies", "path"), &C::get_dependencies);
	ClassDB::bind_method(D_METHOD("has_cached", "path"), &C::has_cached);
	ClassDB::bind_method(D_METHOD("get_cached_ref", "path"), &C::get_cached_ref);
	ClassDB::bind_method(D_METHOD("exists", "path", "type_hint"), &C::exists, String());
	ClassDB::bind_method(D_METHOD("get_resource_uid", "path"), &C::get_resource_uid);
	ClassDB::bind_method(D_METHOD("list_directory", "directory_path"), &C::list_directory);

	const StringName cls = get_class_static();
	const char *const statuses[] = { "THREAD_LOAD_INVALID_RESOURCE", "THREAD_LOAD_IN_PROGRESS", "THREAD_LOAD_FAILED", "THREAD_LOAD_LOADED" };
	for (int i = 0; i < 4; i++) {
		ClassDB::bind_integer_constant(cls, "ThreadLoadStatus", statuses[i], i);
	}
	const char *const modes[] = { "CACHE_MODE_IGNORE", "CACHE_MODE_REUSE", "CACHE_MODE_REPLACE", "CACHE_MODE_IGNORE_DEEP", "CACHE_MODE_REPLACE_DEEP" };
	for (int i = 0; i < 5; i++) {
		ClassDB::bind_integer_constant(cls, "CacheMode", modes[i], i);
	}
}

ResourceSaver *ResourceSaver::singleton = nullptr;

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, int64_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	return ::ResourceSaver::save(p_resource, p_path, uint32_t(p_flags));
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	return ::ResourceSaver::set_uid(p_path, p_uid);
}

Vector<String> ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource) {
	List<String> exts;
	::ResourceSaver::get_recognized_extensions(p_resource, &exts);
	return to_string_vector(exts);
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	::ResourceSaver::add_resource_format_saver(p_format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	::ResourceSaver::remove_resource_format_saver(p_format_saver);
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	return ::ResourceSaver::get_resource_id_for_path(p_path, p_generate);
}

ResourceSaver::ResourceSaver() {
	if (!singleton) {
		singleton = this;
	}
}

ResourceSaver::~ResourceSaver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ResourceSaver::_bind_methods() {
	typedef ResourceSaver C;
	ClassDB::bind_method(D_METHOD("save", "resource", "path", "flags"), &C::save, String(), int64_t(FLAG_NONE));
	ClassDB::bind_method(D_METHOD("set_uid", "resource", "uid"), &C::set_uid);
	ClassDB::bind_method(D_METHOD("get_recognized_extensions", "type"), &C::get_recognized_extensions);
	ClassDB::bind_method(D_METHOD("add_resource_format_saver", "format_saver", "at_front"), &C::add_resource_format_saver, false);
	ClassDB::bind_method(D_METHOD("remove_resource_format_saver", "format_saver"), &C::remove_resource_format_saver);
	ClassDB::bind_method(D_METHOD("get_resource_id_for_path", "path", "generate"), &C::get_resource_id_for_path, false);

	const StringName cls = get_class_static();
	const char *const flags[] = { "FLAG_NONE", "FLAG_RELATIVE_PATHS", "FLAG_BUNDLE_RESOURCES", "FLAG_CHANGE_PATH", "FLAG_OMIT_EDITOR_PROPERTIES", "FLAG_SAVE_BIG_ENDIAN", "FLAG_COMPRESS", "FLAG_REPLACE_SUBRESOURCE_PATHS" };
	for (int i = 0; i < 8; i++) {
		ClassDB::bind_integer_constant(cls, "SaverFlags", flags[i], i == 0 ? 0 : int64_t(1) << (i - 1), true);
	}
}

} // namespace CoreBind

// ---- ClassDB ------------------------------------------------------------------

namespace CoreBind {
namespace Special {

namespace {

template <typename L>
Vector<String> names_of(const L &p_list) {
	Vector<String> ret;
	for (const auto *E = p_list.front(); E; E = E->next()) {
		ret.push_back(String(E->get()));
	}
	return ret;
}

Array dictionary_array() {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return ret;
}

template <typename L>
Array dictionaries_of(const L &p_list) {
	Array ret = dictionary_array();
	for (const auto *E = p_list.front(); E; E = E->next()) {
		ret.push_back(E->get().to_dictionary());
	}
	return ret;
}

Vector<String> names_of_local(const LocalVector<StringName> &p_names) {
	Vector<String> ret;
	ret.resize(int(p_names.size()));
	for (uint32_t i = 0; i < p_names.size(); i++) {
		ret.write[int(i)] = p_names[i];
	}
	return ret;
}

} // namespace

Vector<String> ClassDB::get_class_list() const {
	LocalVector<StringName> classes;
	::ClassDB::get_class_list(classes);
	return names_of_local(classes);
}

Vector<String> ClassDB::get_inheriters_from_class(const StringName &p_class) const {
	LocalVector<StringName> classes;
	::ClassDB::get_inheriters_from_class(p_class, classes);
	return names_of_local(classes);
}

StringName ClassDB::get_parent_class(const StringName &p_class) const {
	return ::ClassDB::get_parent_class(p_class);
}

bool ClassDB::class_exists(const StringName &p_class) const {
	return ::ClassDB::class_exists(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) const {
	return ::ClassDB::is_parent_class(p_class, p_inherits);
}

bool ClassDB::can_instantiate(const StringName &p_class) const {
	return ::ClassDB::can_instantiate(p_class);
}

Variant ClassDB::instantiate(const StringName &p_class) const {
	Object *obj = ::ClassDB::instantiate(p_class);
	if (!obj) {
		return Variant();
	}
	RefCounted *r = Object::cast_to<RefCounted>(obj);
	if (r) {
		// The returned value ends up holding the only reference.
		const Ref<RefCounted> first(r);
		return Variant(first.ptr());
	}
	return obj;
}

ClassDB::APIType ClassDB::class_get_api_type(const StringName &p_class) const {
	return APIType(::ClassDB::get_api_type(p_class));
}

bool ClassDB::class_has_signal(const StringName &p_class, const StringName &p_signal) const {
	return ::ClassDB::has_signal(p_class, p_signal);
}

Dictionary ClassDB::class_get_signal(const StringName &p_class, const StringName &p_signal) const {
	MethodInfo signal;
	if (::ClassDB::get_signal(p_class, p_signal, &signal)) {
		return signal.to_dictionary();
	}
	return Dictionary();
}

Array ClassDB::class_get_signal_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> signals;
	::ClassDB::get_signal_list(p_class, &signals, p_no_inheritance);
	return dictionaries_of(signals);
}

Array ClassDB::class_get_property_list(const StringName &p_class, bool p_no_inheritance) const {
	List<PropertyInfo> plist;
	::ClassDB::get_property_list(p_class, &plist, p_no_inheritance);
	return dictionaries_of(plist);
}

StringName ClassDB::class_get_property_getter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::get_property_getter(p_class, p_property);
}

StringName ClassDB::class_get_property_setter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::get_property_setter(p_class, p_property);
}

Variant ClassDB::class_get_property(Object *p_object, const StringName &p_property) const {
	Variant ret;
	::ClassDB::get_property(p_object, p_property, ret);
	return ret;
}

Error ClassDB::class_set_property(Object *p_object, const StringName &p_property, const Variant &p_value) const {
	bool valid = false;
	if (!::ClassDB::set_property(p_object, p_property, p_value, &valid)) {
		return ERR_UNAVAILABLE;
	}
	return valid ? OK : ERR_INVALID_DATA;
}

Variant ClassDB::class_get_property_default_value(const StringName &p_class, const StringName &p_property) const {
	bool valid = false;
	const Variant ret = ::ClassDB::class_get_default_property_value(p_class, p_property, &valid);
	return valid ? ret : Variant();
}

bool ClassDB::class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::has_method(p_class, p_method, p_no_inheritance);
}

int ClassDB::class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::get_method_argument_count(p_class, p_method, nullptr, p_no_inheritance);
}

Array ClassDB::class_get_method_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> methods;
	::ClassDB::get_method_list(p_class, &methods, p_no_inheritance);
	return dictionaries_of(methods);
}

Variant ClassDB::class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) {
	if (p_argcount < 2) {
		r_call_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		return Variant::NIL;
	}
	if (!p_arguments[0]->is_string() || !p_arguments[1]->is_string()) {
		r_call_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		return Variant::NIL;
	}
	const StringName class_name = *p_arguments[0];
	const StringName method = *p_arguments[1];
	MethodBind *bind = ::ClassDB::get_method(class_name, method);
	ERR_FAIL_NULL_V_MSG(bind, Variant::NIL, "Cannot find static method.");
	ERR_FAIL_COND_V_MSG(!bind->is_static(), Variant::NIL, "Method is not static.");
	return bind->call(nullptr, p_arguments + 2, p_argcount - 2, r_call_error);
}

Vector<String> ClassDB::class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance) const {
	List<String> constants;
	::ClassDB::get_integer_constant_list(p_class, &constants, p_no_inheritance);
	return names_of(constants);
}

bool ClassDB::class_has_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	::ClassDB::get_integer_constant(p_class, p_name, &found);
	return found;
}

int64_t ClassDB::class_get_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	const int64_t c = ::ClassDB::get_integer_constant(p_class, p_name, &found);
	ERR_FAIL_COND_V(!found, 0);
	return c;
}

bool ClassDB::class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::has_enum(p_class, p_name, p_no_inheritance);
}

Vector<String> ClassDB::class_get_enum_list(const StringName &p_class, bool p_no_inheritance) const {
	List<StringName> enums;
	::ClassDB::get_enum_list(p_class, &enums, p_no_inheritance);
	return names_of(enums);
}

Vector<String> ClassDB::class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	List<StringName> constants;
	::ClassDB::get_enum_constants(p_class, p_enum, &constants, p_no_inheritance);
	return names_of(constants);
}

StringName ClassDB::class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::get_integer_constant_enum(p_class, p_name, p_no_inheritance);
}

bool ClassDB::is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	return ::ClassDB::is_enum_bitfield(p_class, p_enum, p_no_inheritance);
}

bool ClassDB::is_class_enabled(const StringName &p_class) const {
	return ::ClassDB::is_class_enabled(p_class);
}

void ClassDB::_bind_methods() {
	typedef ClassDB C;
	::ClassDB::bind_method(D_METHOD("get_class_list"), &C::get_class_list);
	::ClassDB::bind_method(D_METHOD("get_inheriters_from_class", "class"), &C::get_inheriters_from_class);
	::ClassDB::bind_method(D_METHOD("get_parent_class", "class"), &C::get_parent_class);
	::ClassDB::bind_method(D_METHOD("class_exists", "class"), &C::class_exists);
	::ClassDB::bind_method(D_METHOD("is_parent_class", "class", "inherits"), &C::is_parent_class);
	::ClassDB::bind_method(D_METHOD("can_instantiate", "class"), &C::can_instantiate);
	::ClassDB::bind_method(D_METHOD("instantiate", "class"), &C::instantiate);
	::ClassDB::bind_method(D_METHOD("class_get_api_type", "class"), &C::class_get_api_type);
	::ClassDB::bind_method(D_METHOD("class_has_signal", "class", "signal"), &C::class_has_signal);
	::ClassDB::bind_method(D_METHOD("class_get_signal", "class", "signal"), &C::class_get_signal);
	::ClassDB::bind_method(D_METHOD("class_get_signal_list", "class", "no_inheritance"), &C::class_get_signal_list, false);
	::ClassDB::bind_method(D_METHOD("class_get_property_list", "class", "no_inheritance"), &C::class_get_property_list, false);
	::ClassDB::bind_method(D_METHOD("class_get_property_getter", "class", "property"), &C::class_get_property_getter);
	::ClassDB::bind_method(D_METHOD("class_get_property_setter", "class", "property"), &C::class_get_property_setter);
	::ClassDB::bind_method(D_METHOD("class_get_property", "object", "property"), &C::class_get_property);
	::ClassDB::bind_method(D_METHOD("class_set_property", "object", "property", "value"), &C::class_set_property);
	::ClassDB::bind_method(D_METHOD("class_get_property_default_value", "class", "property"), &C::class_get_property_default_value);
	::ClassDB::bind_method(D_METHOD("class_has_method", "class", "method", "no_inheritance"), &C::class_has_method, false);
	::ClassDB::bind_method(D_METHOD("class_get_method_argument_count", "class", "method", "no_inheritance"), &C::class_get_method_argument_count, false);
	::ClassDB::bind_method(D_METHOD("class_get_method_list", "class", "no_inheritance"), &C::class_get_method_list, false);
	{
		MethodInfo mi("class_call_static", PropertyInfo(Variant::STRING_NAME, "class"), PropertyInfo(Variant::STRING_NAME, "method"));
		::ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "class_call_static", &C::class_call_static, mi);
	}
	::ClassDB::bind_method(D_METHOD("class_get_integer_constant_list", "class", "no_inheritance"), &C::class_get_integer_constant_list, false);
	::ClassDB::bind_method(D_METHOD("class_has_integer_constant", "class", "name"), &C::class_has_integer_constant);
	::ClassDB::bind_method(D_METHOD("class_get_integer_constant", "class", "name"), &C::class_get_integer_constant);
	::ClassDB::bind_method(D_METHOD("class_has_enum", "class", "name", "no_inheritance"), &C::class_has_enum, false);
	::ClassDB::bind_method(D_METHOD("class_get_enum_list", "class", "no_inheritance"), &C::class_get_enum_list, false);
	::ClassDB::bind_method(D_METHOD("class_get_enum_constants", "class", "enum", "no_inheritance"), &C::class_get_enum_constants, false);
	::ClassDB::bind_method(D_METHOD("class_get_integer_constant_enum", "class", "name", "no_inheritance"), &C::class_get_integer_constant_enum, false);
	::ClassDB::bind_method(D_METHOD("is_class_enum_bitfield", "class", "enum", "no_inheritance"), &C::is_class_enum_bitfield, false);
	::ClassDB::bind_method(D_METHOD("is_class_enabled", "class"), &C::is_class_enabled);

	const StringName cls = get_class_static();
	const char *const apis[] = { "API_CORE", "API_EDITOR", "API_EXTENSION", "API_EDITOR_EXTENSION", "API_NONE" };
	for (int i = 0; i < 5; i++) {
		::ClassDB::bind_integer_constant(cls, "APIType", apis[i], i);
	}
}

} // namespace Special
} // namespace CoreBind

// ---- OS forwarders ---------------------------------------------------------------

namespace CoreBind {

Vector<uint8_t> OS::get_entropy(int p_size) {
	ERR_FAIL_COND_V_MSG(p_size < 0, Vector<uint8_t>(), vformat("Can't read %d bytes of entropy: the size must be 0 or more.", p_size));
	Vector<uint8_t> buf;
	buf.resize(p_size);
	const Error err = ::OS::get_singleton()->get_entropy(buf.ptrw(), p_size);
	ERR_FAIL_COND_V(err != OK, Vector<uint8_t>());
	return buf;
}

String OS::get_system_ca_certificates() {
	return ::OS::get_singleton()->get_system_ca_certificates();
}

int OS::get_processor_count() const {
	return ::OS::get_singleton()->get_processor_count();
}

String OS::get_processor_name() const {
	return ::OS::get_singleton()->get_processor_name();
}

String OS::get_name() const {
	return ::OS::get_singleton()->get_name();
}

String OS::get_distribution_name() const {
	return ::OS::get_singleton()->get_distribution_name();
}

String OS::get_version() const {
	return ::OS::get_singleton()->get_version();
}

String OS::get_version_alias() const {
	return ::OS::get_singleton()->get_version_alias();
}

String OS::get_model_name() const {
	return ::OS::get_singleton()->get_model_name();
}

String OS::get_unique_id() const {
	return ::OS::get_singleton()->get_unique_id();
}

bool OS::is_sandboxed() const {
	return ::OS::get_singleton()->is_sandboxed();
}

bool OS::is_stdout_verbose() const {
	return ::OS::get_singleton()->is_stdout_verbose();
}

bool OS::is_userfs_persistent() const {
	return ::OS::get_singleton()->is_userfs_persistent();
}

bool OS::has_feature(const String &p_feature) const {
	{
		MutexLock guard(feature_cache_lock);
		HashMap<String, bool>::ConstIterator E = feature_answer_cache.find(p_feature);
		if (E) {
			return E->value;
		}
	}
	const bool answer = ::OS::get_singleton()->has_feature(p_feature);
	MutexLock guard(feature_cache_lock);
	feature_answer_cache[p_feature] = answer;
	return answer;
}

Vector<String> OS::get_connected_midi_inputs() {
	return ::OS::get_singleton()->get_connected_midi_inputs();
}

void OS::open_midi_inputs() {
	::OS::get_singleton()->open_midi_inputs();
}

void OS::close_midi_inputs() {
	::OS::get_singleton()->close_midi_inputs();
}

void OS::alert(const String &p_alert, const String &p_title) {
	::OS::get_singleton()->alert(p_alert, p_title);
}

void OS::set_low_processor_usage_mode(bool p_enabled) {
	::OS::get_singleton()->set_low_processor_usage_mode(p_enabled);
}

bool OS::is_in_low_processor_usage_mode() const {
	return ::OS::get_singleton()->is_in_low_processor_usage_mode();
}

void OS::set_low_processor_usage_mode_sleep_usec(int p_usec) {
	::OS::get_singleton()->set_low_processor_usage_mode_sleep_usec(p_usec);
}

int OS::get_low_processor_usage_mode_sleep_usec() const {
	return ::OS::get_singleton()->get_low_processor_usage_mode_sleep_usec();
}

void OS::set_delta_smoothing(bool p_enabled) {
	::OS::get_singleton()->set_delta_smoothing(p_enabled);
}

bool OS::is_delta_smoothing_enabled() const {
	return ::OS::get_singleton()->is_delta_smoothing_enabled();
}

void OS::delay_usec(int p_usec) const {
	ERR_FAIL_COND_MSG(p_usec < 0, vformat("Can't sleep for %d microseconds. The delay provided must be greater than or equal to 0 microseconds.", p_usec));
	::OS::get_singleton()->delay_usec(uint32_t(p_usec));
}

void OS::delay_msec(int p_msec) const {
	ERR_FAIL_COND_MSG(p_msec < 0, vformat("Can't sleep for %d milliseconds. The delay provided must be greater than or equal to 0 milliseconds.", p_msec));
	// In 64 bits: more than 4294967 ms does not fit the OS layer's 32-bit
	// microsecond count, so such a delay is slept in pieces.
	uint64_t remaining = uint64_t(p_msec) * 1000;
	do {
		const uint32_t piece = uint32_t(MIN(remaining, uint64_t(UINT32_MAX)));
		::OS::get_singleton()->delay_usec(piece);
		remaining -= piece;
	} while (remaining > 0);
}

Vector<String> OS::get_system_fonts() const {
	return ::OS::get_singleton()->get_system_fonts();
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
	return ::OS::get_singleton()->get_system_font_path(p_font_name, p_weight, p_stretch, p_italic);
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const {
	return ::OS::get_singleton()->get_system_font_path_for_text(p_font_name, p_text, p_locale, p_script, p_weight, p_stretch, p_italic);
}

bool OS::has_environment(const String &p_var) const {
	return ::OS::get_singleton()->has_environment(p_var);
}

String OS::get_environment(const String &p_var) const {
	return ::OS::get_singleton()->get_environment(p_var);
}

void OS::set_environment(const String &p_var, const String &p_value) const {
	::OS::get_singleton()->set_environment(p_var, p_value);
}

void OS::unset_environment(const String &p_var) const {
	::OS::get_singleton()->unset_environment(p_var);
}

String OS::get_locale() const {
	return ::OS::get_singleton()->get_locale();
}

String OS::get_locale_language() const {
	return ::OS::get_singleton()->get_locale_language();
}

uint64_t OS::get_static_memory_usage() const {
	return ::OS::get_singleton()->get_static_memory_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
	return ::OS::get_singleton()->get_static_memory_peak_usage();
}

Dictionary OS::get_memory_info() const {
	return ::OS::get_singleton()->get_memory_info();
}

Error OS::move_to_trash(const String &p_path) const {
	return ::OS::get_singleton()->move_to_trash(p_path);
}

String OS::get_user_data_dir() const {
	return ::OS::get_singleton()->get_user_data_dir();
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
	return ::OS::get_singleton()->get_system_dir(int(p_dir), p_shared_storage);
}

String OS::get_config_dir() const {
	return ::OS::get_singleton()->get_config_dir();
}

String OS::get_data_dir() const {
	return ::OS::get_singleton()->get_data_dir();
}

String OS::get_cache_dir() const {
	return ::OS::get_singleton()->get_cache_dir();
}

String OS::get_temp_dir() const {
	return ::OS::get_singleton()->get_temp_dir();
}

String OS::get_keycode_string(Key p_code) const {
	return keycode_to_string(p_code);
}

bool OS::is_keycode_unicode(char32_t p_unicode) const {
	return keycode_is_unicode(Key(p_unicode));
}

Key OS::find_keycode_from_string(const String &p_code) const {
	return keycode_from_string(p_code);
}

void OS::set_use_file_access_save_and_swap(bool p_enable) {
	FileAccess::set_backup_save(p_enable);
}

Error OS::set_thread_name(const String &p_name) {
	return ::Thread::set_name(p_name.utf8().get_data());
}

::Thread::ID OS::get_thread_caller_id() const {
	return ::Thread::get_caller_id();
}

::Thread::ID OS::get_main_thread_id() const {
	return ::Thread::get_main_id();
}

bool OS::request_permission(const String &p_name) {
	return ::OS::get_singleton()->request_permission(p_name);
}

bool OS::request_permissions() {
	return ::OS::get_singleton()->request_permissions();
}

Vector<String> OS::get_granted_permissions() const {
	return ::OS::get_singleton()->get_granted_permissions();
}

void OS::revoke_granted_permissions() {
	::OS::get_singleton()->revoke_granted_permissions();
}

} // namespace CoreBind

// ---- OS processes, shell and console ---------------------------------------------

namespace CoreBind {

namespace {

List<String> to_list(const Vector<String> &p_strings) {
	List<String> list;
	for (int i = 0; i < p_strings.size(); i++) {
		list.push_back(p_strings[i]);
	}
	return list;
}

Vector<String> to_vector(const List<String> &p_list) {
	Vector<String> ret;
	for (const List<String>::Element *E = p_list.front(); E; E = E->next()) {
		ret.push_back(E->get());
	}
	return ret;
}

void warn_engine_path(const String &p_path, const char *p_res_warning, const char *p_user_warning) {
	if (p_path.begins_with("res://")) {
		WARN_PRINT(p_res_warning);
	} else if (p_path.begins_with("user://")) {
		WARN_PRINT(p_user_warning);
	}
}

} // namespace

String OS::get_executable_path() const {
	return ::OS::get_singleton()->get_executable_path();
}

int OS::execute(const String &p_path, const Vector<String> &p_arguments, Array r_output, bool p_read_stderr, bool p_open_console) {
	const List<String> args = to_list(p_arguments);
	String pipe;
	int exitcode = 0;
	const Error err = ::OS::get_singleton()->execute(p_path, args, &pipe, &exitcode, p_read_stderr, nullptr, p_open_console);
	if (r_output.id() != default_array().id()) {
		r_output.push_back(pipe);
	}
	return err != OK ? -1 : exitcode;
}

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	return ::OS::get_singleton()->execute_with_pipe(p_path, to_list(p_arguments), p_blocking);
}

int OS::create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console) {
	::OS::ProcessID pid = 0;
	const Error err = ::OS::get_singleton()->create_process(p_path, to_list(p_arguments), &pid, p_open_console);
	return err != OK ? -1 : int(pid);
}

int OS::create_instance(const Vector<String> &p_arguments) {
	::OS::ProcessID pid = 0;
	const Error err = ::OS::get_singleton()->create_instance(to_list(p_arguments), &pid);
	return err != OK ? -1 : int(pid);
}

Error OS::open_with_program(const String &p_program_path, const Vector<String> &p_paths) {
	return ::OS::get_singleton()->open_with_program(p_program_path, to_list(p_paths));
}

Error OS::kill(int p_pid) {
	return ::OS::get_singleton()->kill(::OS::ProcessID(p_pid));
}

bool OS::is_process_running(int p_pid) const {
	return ::OS::get_singleton()->is_process_running(::OS::ProcessID(p_pid));
}

int OS::get_process_exit_code(int p_pid) const {
	return ::OS::get_singleton()->get_process_exit_code(::OS::ProcessID(p_pid));
}

int OS::get_process_id() const {
	return ::OS::get_singleton()->get_process_id();
}

Error OS::shell_open(const String &p_uri) {
	warn_engine_path(p_uri,
			"Attempting to open an URL with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Orvex-specific path to a system path before opening it with `OS.shell_open()`.",
			"Attempting to open an URL with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Orvex-specific path to a system path before opening it with `OS.shell_open()`.");
	return ::OS::get_singleton()->shell_open(p_uri);
}

Error OS::shell_show_in_file_manager(const String &p_path, bool p_open_folder) {
	warn_engine_path(p_path,
			"Attempting to explore file path with the \"res://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Orvex-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.",
			"Attempting to explore file path with the \"user://\" protocol. Use `ProjectSettings.globalize_path()` to convert a Orvex-specific path to a system path before opening it with `OS.shell_show_in_file_manager()`.");
	return ::OS::get_singleton()->shell_show_in_file_manager(p_path, p_open_folder);
}

String OS::read_string_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_string_from_stdin(p_buffer_size);
}

Vector<uint8_t> OS::read_buffer_from_stdin(int64_t p_buffer_size) {
	return ::OS::get_singleton()->read_buffer_from_stdin(p_buffer_size);
}

OS::StdHandleType OS::get_stdin_type() const {
	return StdHandleType(::OS::get_singleton()->get_stdin_type());
}

OS::StdHandleType OS::get_stdout_type() const {
	return StdHandleType(::OS::get_singleton()->get_stdout_type());
}

OS::StdHandleType OS::get_stderr_type() const {
	return StdHandleType(::OS::get_singleton()->get_stderr_type());
}

Vector<String> OS::get_cmdline_args() {
	return to_vector(::OS::get_singleton()->get_cmdline_args());
}

Vector<String> OS::get_cmdline_user_args() {
	return to_vector(::OS::get_singleton()->get_cmdline_user_args());
}

Vector<String> OS::get_video_adapter_driver_info() const {
	return ::OS::get_singleton()->get_video_adapter_driver_info();
}

void OS::crash(const String &p_message) {
	CRASH_NOW_MSG(p_message);
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
	::OS::get_singleton()->set_restart_on_exit(p_restart, to_list(p_restart_arguments));
}

bool OS::is_restart_on_exit_set() const {
	return ::OS::get_singleton()->is_restart_on_exit_set();
}

Vector<String> OS::get_restart_on_exit_arguments() const {
	return to_vector(::OS::get_singleton()->get_restart_on_exit_arguments());
}

} // namespace CoreBind
