// The check forms behind every invariant test in the engine, and the one
// reporter they call.
//
// A failed check builds its error text at compile time ("Condition \"x\" is
// true. Returning: y") and calls _err_print_error with the function, the source
// path (relative to the repository root) and the line. The reporter prints the
// two-line report through the OS logger chain, or to stderr while no OS object
// exists, then calls every registered error handler under the global lock.
// Fatal forms (CRASH_*) report with a "FATAL: " text, flush stdout and trap.
// These checks are part of every build; none depends on NDEBUG.
//
// Any thread may report. A report made from inside a report on the same thread
// (a failing logger or handler) prints a short fallback to stderr only.
#pragma once

#include "core/typedefs.h"

class String;

// Shared with the loggers' script-visible enumeration.
enum ErrorType {
	ERROR_TYPE_ERROR,
	ERROR_TYPE_WARNING,
	ERROR_TYPE_SCRIPT,
	ERROR_TYPE_SHADER,
};

// "ERROR", "WARNING", "SCRIPT ERROR", "SHADER ERROR"; "UNKNOWN ERROR" otherwise.
const char *_error_type_label(int p_type);

// One registered error handler. The record belongs to whoever registers it and
// must be removed before it is freed; texts are NUL-terminated UTF-8.
typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type);

struct ErrorHandlerList {
	ErrorHandlerFunc errfunc = nullptr;
	void *userdata = nullptr;
	ErrorHandlerList *next = nullptr;
};

// Adding a record that is already listed moves it to the head; the last added
// handler is called first. Removing an unlisted record does nothing.
void add_error_handler(ErrorHandlerList *p_handler);
void remove_error_handler(const ErrorHandlerList *p_handler);

// The reporter. The message, when non-empty, is what the error line prints.
_NO_INLINE_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
_NO_INLINE_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
// Forms taking String texts; each converts to UTF-8 once.
_NO_INLINE_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
_NO_INLINE_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
_NO_INLINE_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);
_NO_INLINE_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);

// "Index <expr> = <i> is out of bounds (<size expr> = <n>)." with "FATAL: " in
// front when p_fatal.
_NO_INLINE_ void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
_NO_INLINE_ void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);

// A report without function, file or line, for callers that must print at once.
_NO_INLINE_ void _err_print_error_message_only(const String &p_error, ErrorType p_type = ERROR_TYPE_ERROR);
_NO_INLINE_ void _err_print_error_message_only(const char *p_error, ErrorType p_type = ERROR_TYPE_ERROR);

void _err_flush_stdout();

// Stops the program at once (after a fatal report); nothing after it runs.
[[noreturn]] _FORCE_INLINE_ void _err_trap() {
	__builtin_trap();
}

#define FUNCTION_STR __FUNCTION__

#define GENERATE_TRAP() _err_trap()

// --- Index checks -----------------------------------------------------------

#define ERR_FAIL_INDEX(m_index, m_size)                                                                   \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                           \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg)                                                               \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                      \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return;                                                                                                  \
	} else                                                                                                       \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval)                                                       \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                               \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                  \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                                   \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                      \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

// For unsigned indices: only the upper bound is tested.
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                          \
	if (unlikely((m_index) >= (m_size))) {                                                                \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return;                                                                                           \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                              \
	if (unlikely((m_index) >= (m_size))) {                                                                \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                  \
	} else                                                                                                \
		((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V_MSG(m_index, m_size, m_retval, m_msg)                                          \
	if (unlikely((m_index) >= (m_size))) {                                                                       \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

#define CRASH_BAD_INDEX(m_index, m_size)                                                                                  \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                               \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		_err_flush_stdout();                                                                                              \
		GENERATE_TRAP();                                                                                                  \
	} else                                                                                                                \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg)                                                                          \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) {                                                                  \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg, false, true); \
		_err_flush_stdout();                                                                                                 \
		GENERATE_TRAP();                                                                                                     \
	} else                                                                                                                   \
		((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size)                                                                         \
	if (unlikely((m_index) >= (m_size))) {                                                                                \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		_err_flush_stdout();                                                                                              \
		GENERATE_TRAP();                                                                                                  \
	} else                                                                                                                \
		((void)0)

// --- Null checks -------------------------------------------------------------

#define ERR_FAIL_NULL(m_param)                                                                          \
	if (unlikely(m_param == nullptr)) {                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return;                                                                                         \
	} else                                                                                              \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg)                                                                      \
	if (unlikely(m_param == nullptr)) {                                                                        \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return;                                                                                                \
	} else                                                                                                     \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval)                                                              \
	if (unlikely(m_param == nullptr)) {                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                                \
	} else                                                                                              \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg)                                                          \
	if (unlikely(m_param == nullptr)) {                                                                        \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval;                                                                                       \
	} else                                                                                                     \
		((void)0)

// --- Condition checks ----------------------------------------------------------

#define ERR_FAIL_COND(m_cond)                                                                          \
	if (unlikely(m_cond)) {                                                                            \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return;                                                                                        \
	} else                                                                                             \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg)                                                                      \
	if (unlikely(m_cond)) {                                                                                   \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return;                                                                                               \
	} else                                                                                                    \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval)                                                                                            \
	if (unlikely(m_cond)) {                                                                                                          \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                                             \
	} else                                                                                                                           \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                                                        \
	if (unlikely(m_cond)) {                                                                                                                 \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                                    \
	} else                                                                                                                                  \
		((void)0)

#define ERR_CONTINUE(m_cond)                                                                                       \
	if (unlikely(m_cond)) {                                                                                        \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue;                                                                                                  \
	} else                                                                                                         \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg)                                                                                   \
	if (unlikely(m_cond)) {                                                                                               \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue;                                                                                                         \
	} else                                                                                                                \
		((void)0)

#define ERR_BREAK(m_cond)                                                                                        \
	if (unlikely(m_cond)) {                                                                                      \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break;                                                                                                   \
	} else                                                                                                       \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg)                                                                                    \
	if (unlikely(m_cond)) {                                                                                             \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break;                                                                                                          \
	} else                                                                                                              \
		((void)0)

#define CRASH_COND(m_cond)                                                                                    \
	if (unlikely(m_cond)) {                                                                                   \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		_err_flush_stdout();                                                                                  \
		GENERATE_TRAP();                                                                                      \
	} else                                                                                                    \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg)                                                                                \
	if (unlikely(m_cond)) {                                                                                          \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		_err_flush_stdout();                                                                                         \
		GENERATE_TRAP();                                                                                             \
	} else                                                                                                           \
		((void)0)

// --- Unconditional failures --------------------------------------------------

#define ERR_FAIL()                                                                     \
	if (true) {                                                                        \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return;                                                                        \
	} else                                                                             \
		((void)0)

#define ERR_FAIL_MSG(m_msg)                                                                   \
	if (true) {                                                                               \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return;                                                                               \
	} else                                                                                    \
		((void)0)

#define ERR_FAIL_V(m_retval)                                                                                      \
	if (true) {                                                                                                   \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval;                                                                                          \
	} else                                                                                                        \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg)                                                                                  \
	if (true) {                                                                                                          \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                 \
	} else                                                                                                               \
		((void)0)

#define CRASH_NOW()                                                                           \
	if (true) {                                                                               \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		_err_flush_stdout();                                                                  \
		GENERATE_TRAP();                                                                      \
	} else                                                                                    \
		((void)0)

#define CRASH_NOW_MSG(m_msg)                                                                         \
	if (true) {                                                                                      \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		_err_flush_stdout();                                                                         \
		GENERATE_TRAP();                                                                             \
	} else                                                                                           \
		((void)0)

// --- Reports that go on ---------------------------------------------------------

#define ERR_PRINT(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg)

#define ERR_PRINT_ONCE(m_msg)                                          \
	if (true) {                                                        \
		static bool _first_print = true;                               \
		if (_first_print) {                                            \
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg); \
			_first_print = false;                                      \
		}                                                              \
	} else                                                             \
		((void)0)

#define WARN_PRINT(m_msg) _err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_WARNING)

#define WARN_PRINT_ONCE(m_msg)                                                                     \
	if (true) {                                                                                    \
		static bool _first_print = true;                                                           \
		if (_first_print) {                                                                        \
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_WARNING); \
			_first_print = false;                                                                  \
		}                                                                                          \
	} else                                                                                         \
		((void)0)

#define WARN_DEPRECATED \
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", false, ERROR_TYPE_WARNING)

#define WARN_DEPRECATED_MSG(m_msg) \
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", m_msg, false, ERROR_TYPE_WARNING)

// An internal invariant that is cheap enough to keep in every build.
#define DEV_ASSERT(m_cond)                                                                                           \
	if (unlikely(!(m_cond))) {                                                                                       \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: DEV_ASSERT failed  \"" _STR(m_cond) "\" is false."); \
		_err_flush_stdout();                                                                                         \
		GENERATE_TRAP();                                                                                             \
	} else                                                                                                           \
		((void)0)
