#include "core/io/logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"

#include <cstdio>
#include <ctime>

bool Logger::flush_on_print = false;

bool Logger::is_output_enabled(bool p_is_error) {
	return p_is_error ? _print_error_enabled : _print_line_enabled;
}

void Logger::log_printf(const char *p_format, ...) {
	if (!is_output_enabled(false)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	log_message(p_format, argp, false);
	va_end(argp);
}

void Logger::log_printf_error(const char *p_format, ...) {
	if (!is_output_enabled(true)) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	log_message(p_format, argp, true);
	va_end(argp);
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	(void)p_editor_notify;
	if (!is_output_enabled(true)) {
		return;
	}
	const char *text = (p_rationale && p_rationale[0]) ? p_rationale : (p_code ? p_code : "");
	log_printf_error("%s: %s\n", _error_type_label(p_type), text);
	log_printf_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
	for (int i = 0; i < p_script_backtraces.size(); i++) {
		const Ref<ScriptBacktrace> &backtrace = p_script_backtraces[i];
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			log_printf_error("%s\n", backtrace->format(3, 4).utf8().get_data());
		}
	}
}

void StdLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	// Normal output is gated by the print functions themselves: print_raw
	// writes even while the print-line switch is off.
	if (p_err) {
		if (!is_output_enabled(true)) {
			return;
		}
		vfprintf(stderr, p_format, p_list);
		return;
	}
	vfprintf(stdout, p_format, p_list);
	if (flush_on_print) {
		fflush(stdout);
	}
}

// --- RotatedFileLogger --------------------------------------------------------

namespace {

// Local time as "YYYY-MM-DDTHH.MM.SS" (the ':' of the ISO form would not be
// valid in every file system).
String backup_timestamp() {
	const time_t now = time(nullptr);
	struct tm local = {};
	localtime_r(&now, &local);
	char buf[96];
	snprintf(buf, sizeof(buf), "%04d-%02d-%02dT%02d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
	return String(buf);
}

} // namespace

void RotatedFileLogger::clear_old_backups() {
	const int max_backups = max_files - 1; // the current file counts as one
	const String basename = base_path.get_file().get_basename();
	const String extension = base_path.get_extension();

	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}
	da->list_dir_begin();
	RBSet<String> backups;
	for (String f = da->get_next(); !f.is_empty(); f = da->get_next()) {
		if (!da->current_is_dir() && f.begins_with(basename) && f.get_extension() == extension && f != base_path.get_file()) {
			backups.insert(f);
		}
	}
	da->list_dir_end();

	// The timestamps sort in time order: the oldest come first.
	int surplus = backups.size() - max_backups;
	for (RBSet<String>::Element *E = backups.front(); E && surplus > 0; E = E->next(), surplus--) {
		da->remove(E->get());
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();

	if (FileAccess::exists(base_path)) {
		if (max_files > 1) {
			const String extension = base_path.get_extension();
			const String stem = base_path.get_basename() + backup_timestamp();
			String backup_name = stem + (extension.is_empty() ? String() : "." + extension);
			// Two runs within one second would otherwise share a backup
			// name, and the second copy would replace the first.
			for (int n = 1; FileAccess::exists(backup_name); n++) {
				backup_name = stem + "-" + itos(n) + (extension.is_empty() ? String() : "." + extension);
			}
			Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
			if (da.is_valid()) {
				da->copy(base_path, backup_name);
			}
			clear_old_backups();
		}
	} else {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	}

	file = FileAccess::open(base_path, FileAccess::WRITE);
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files) :
		base_path(p_base_path.simplify_path()),
		max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();

	// Terminal control sequences (ESC '[' parameters letter) are kept out of
	// the file through the pattern class when the engine has one.
	if (ClassDB::class_exists("RegEx") && ClassDB::can_instantiate("RegEx")) {
		Object *regex = ClassDB::instantiate("RegEx");
		strip_regex = Ref<RefCounted>(Object::cast_to<RefCounted>(regex));
		if (strip_regex.is_valid()) {
			String pattern;
			pattern += char32_t(27);
			pattern += "\\[((?:\\d|;)*)([a-zA-Z])";
			strip_regex->call("compile", pattern, true);
		} else if (regex) {
			memdelete(regex);
		}
	}
}

RotatedFileLogger::~RotatedFileLogger() {}

void RotatedFileLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	if (!is_output_enabled(p_err)) {
		return;
	}
	MutexLock lock(file_lock);
	if (file.is_null()) {
		return;
	}

	constexpr int static_buf_size = 512;
	char static_buf[static_buf_size];
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(static_buf, static_buf_size, p_format, p_list);
	String text;
	if (len >= static_buf_size) {
		char *buf = static_cast<char *>(Memory::alloc_static(size_t(len) + 1));
		vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
		text.append_utf8(buf, len);
		Memory::free_static(buf);
	} else if (len > 0) {
		text.append_utf8(static_buf, len);
	}
	va_end(list_copy);

	if (strip_regex.is_valid()) {
		text = strip_regex->call("sub", text, "", true);
	}
	file->store_string(text);
	if (p_err || flush_on_print) {
		file->flush();
	}
}

// --- CompositeLogger ------------------------------------------------------------

CompositeLogger::CompositeLogger(Logger *const *p_loggers, uint32_t p_count) {
	for (uint32_t i = 0; i < p_count; i++) {
		add_logger(p_loggers[i]);
	}
}

CompositeLogger::~CompositeLogger() {
	for (uint32_t i = 0; i < count; i++) {
		memdelete(loggers[i]);
	}
	Memory::free_static(loggers);
}

void CompositeLogger::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	Logger **grown = static_cast<Logger **>(Memory::realloc_static(loggers, sizeof(Logger *) * (count + 1)));
	if (grown == nullptr) {
		// Still the owner: the logger would leak otherwise.
		memdelete(p_logger);
		ERR_FAIL_MSG("Out of memory while adding a logger.");
	}
	loggers = grown;
	loggers[count++] = p_logger;
}

void CompositeLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	if (p_err && !is_output_enabled(true)) {
		return;
	}
	for (uint32_t i = 0; i < count; i++) {
		// Each logger consumes its own copy of the arguments.
		va_list copy;
		va_copy(copy, p_list);
		loggers[i]->log_message(p_format, copy, p_err);
		va_end(copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!is_output_enabled(true)) {
		return;
	}
	for (uint32_t i = 0; i < count; i++) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}
