// RemoteDebugger: the debugger that talks to an external debugging tool over
// a RemoteDebuggerPeer. Every message either way is the record
//   [name: String, thread id: int, data: Array]
// where the thread id is the sender's on the way out and the receiving
// thread's on the way in (the main thread is 1).
//
// Outbound: printed text and reported errors are queued by any thread and
// sent once per frame by flush_pending_output(), under three per-second
// budgets (characters, errors, warnings) whose overflow is cut and replaced
// by one notice. Messages the transport refuses are counted and reported by
// the next flush.
// Inbound: poll_events() files received records into per-thread queues (the
// main thread's exists from construction; a record for a thread without a
// queue is dropped), then dispatches the calling thread's messages: a name
// without ':' goes to the "core" capture, "prefix:command" to the capture
// registered as prefix (silently dropped when there is none).
//
// A break (debug()) holds the stopping thread in a loop that answers the
// tool's stack, variable and evaluation requests until it says how to go on;
// "debug_enter" opens it and "debug_exit" closes it on every way out.
//
// Threads: one recursive lock guards the queues, counters and the flush.
// While a thread flushes, its own prints and errors are dropped rather than
// re-entering the queues.
#pragma once

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class RemoteDebugger : public EngineDebugger {
public:
	// Feeds the tool's monitor view: at most once a second, every built-in
	// and custom monitor of the engine's "Performance" singleton, reached
	// through calls by name. The custom monitors' names and types go first
	// whenever their set changed. Bound as "performance" and enabled for the
	// debugger's whole life when that singleton exists. Main thread only.
	class PerformanceProfiler : public EngineProfiler {
		Object *performance = nullptr;
		uint64_t last_send_msec = 0;
		uint64_t last_monitor_modification_time = 0;

	public:
		void toggle(bool p_enable, const Array &p_opts) override {}
		void add_frame(const Array &p_data) override {}
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

		explicit PerformanceProfiler(Object *p_performance) :
				performance(p_performance) {}
	};

	enum OutputKind {
		OUTPUT_LOG = 0,
		OUTPUT_ERROR = 1,
		OUTPUT_LOG_RICH = 2,
	};

	struct OutputLine {
		String text;
		int kind = OUTPUT_LOG;
	};

private:
	struct QueuedMessage {
		String name;
		Array data;
	};

	Ref<RemoteDebuggerPeer> peer;
	Ref<PerformanceProfiler> performance_profiler;
	List<OutputLine> pending_output;
	List<DebuggerMarshalls::OutputError> pending_errors;
	int dropped_messages = 0;
	int max_errors_per_second = 400;
	int max_chars_per_second = 32768;
	int max_warnings_per_second = 400;
	int dropped_errors = 0;
	int dropped_warnings = 0;
	std::atomic<int> chars_this_second{ 0 };
	int errors_this_second = 0;
	int warnings_this_second = 0;
	uint32_t last_reset_msec = 0;
	bool reload_all_requested = false;
	Array scripts_to_reload;
	Mutex mutex;
	std::atomic<bool> flushing{ false };
	std::atomic<Thread::ID> flush_thread{ 0 };
	HashMap<Thread::ID, List<QueuedMessage>> messages;
	PrintHandlerList print_handler;
	ErrorHandlerList error_handler;

	bool _is_flushing_caller() const { return flushing && flush_thread == Thread::get_caller_id(); }
	static constexpr int VARIABLE_SIZE_LIMIT = 1 << 20;

	bool _send_frame_vars(ScriptLanguage *p_lang, const Array &p_data);
	bool _evaluate(ScriptLanguage *p_lang, const Array &p_data);
	void _queue_error(const DebuggerMarshalls::OutputError &p_error);
	void _reload_scripts();

	static void _print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorType p_type);
	static Error _core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

public:
	// Messages from the tool: moves received records into the thread queues.
	void _poll_messages();
	bool has_thread_message();
	// The calling thread's oldest message as [name, data]; reports and
	// returns an empty Array when there is none.
	Array _get_message();
	Error _put_msg(const String &p_message, const Array &p_data);
	// Routes "prefix:command" to its capture; OK without a prefix,
	// ERR_UNAVAILABLE for a prefix no capture has.
	Error _try_capture(const String &p_msg, const Array &p_data, bool &r_captured);

	void on_print(const String &p_string, bool p_error, bool p_rich);
	DebuggerMarshalls::OutputError make_overflow_error(const String &p_code, const String &p_descr) const;
	void flush_pending_output();
	// One "stack_frame_var" per name and value, in order.
	void send_stack_variables(const List<String> &p_names, const List<Variant> &p_values, int p_type);
	bool is_peer_connected() { return peer->is_peer_connected(); }

	void poll_events(bool p_is_idle) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) override;
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;

	explicit RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer);
	~RemoteDebugger() override;
};
