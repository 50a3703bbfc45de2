// What the 2D and 3D navigation server classes share: defining their project
// settings, moving the older shared debug settings into the per-dimension
// keys, and the debug switches with their deferred change signals.
//
// The debug state is main-thread state and takes no lock. A view's change
// signal is emitted by a deferred emitter that first checks the view's dirty
// flag, so any number of changes before one message-queue flush give one
// emission.
#pragma once

#include "core/object/callable_method_pointer.h"
#include "core/variant/variant_glue.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

namespace navigation_server_detail {

// Defines a setting with its default (created when absent) and returns its
// value with feature overrides applied. p_range_hint, when given, attaches a
// float range description with that hint text.
Variant define_setting(const String &p_key, const Variant &p_default, const char *p_range_hint = nullptr, bool p_basic = false);

// Moves the value of an older shared debug setting (a key under
// "debug/shapes/") into those of the target keys that do not exist yet and
// removes it; does nothing when every target exists or the older key is
// absent.
void migrate_setting(const String &p_old_key, const char *const *p_targets, int p_target_count);

// Runs every step of the migration of the older shared debug settings, once,
// before either server registers its own defaults.
void migrate_shared_debug_settings();

// The three signals every navigation server class registers, in order.
void bind_signals(const StringName &p_class);
// The ProcessInfo constants, in value order.
void bind_process_info_constants(const StringName &p_class);

} // namespace navigation_server_detail

// The master switch and the two views, with their deferred emitters. Used
// inside the class body of NavigationServer2D and NavigationServer3D.
#define NAVIGATION_SERVER_DEBUG_SWITCHES(m_class)                                                        \
private:                                                                                                 \
	bool debug_enabled = false;                                                                          \
	bool debug_navigation_enabled = false;                                                               \
	bool debug_navigation_dirty = true;                                                                  \
	bool debug_avoidance_enabled = false;                                                                \
	bool debug_avoidance_dirty = true;                                                                   \
                                                                                                         \
	void _queue_navigation_debug_changed() {                                                             \
		debug_navigation_dirty = true;                                                                   \
		callable_mp(this, &m_class::_emit_navigation_debug_changed_signal).call_deferred();              \
	}                                                                                                    \
	void _queue_avoidance_debug_changed() {                                                              \
		debug_avoidance_dirty = true;                                                                    \
		callable_mp(this, &m_class::_emit_avoidance_debug_changed_signal).call_deferred();               \
	}                                                                                                    \
                                                                                                         \
public:                                                                                                  \
	void _emit_navigation_debug_changed_signal() {                                                       \
		if (debug_navigation_dirty) {                                                                    \
			debug_navigation_dirty = false;                                                              \
			static const LazyStringName signal_name("navigation_debug_changed");                             \
			emit_signal(signal_name);                                                                    \
		}                                                                                                \
	}                                                                                                    \
	void _emit_avoidance_debug_changed_signal() {                                                        \
		if (debug_avoidance_dirty) {                                                                     \
			debug_avoidance_dirty = false;                                                               \
			static const LazyStringName signal_name("avoidance_debug_changed");                              \
			emit_signal(signal_name);                                                                    \
		}                                                                                                \
	}                                                                                                    \
	/* Queues both emitters on every call, also when the value is unchanged. */                          \
	void set_debug_enabled(bool p_enabled) {                                                             \
		debug_enabled = p_enabled;                                                                       \
		_queue_navigation_debug_changed();                                                               \
		_queue_avoidance_debug_changed();                                                                \
	}                                                                                                    \
	bool get_debug_enabled() const { return debug_enabled; }                                             \
	void set_debug_navigation_enabled(bool p_enabled) {                                                  \
		debug_navigation_enabled = p_enabled;                                                            \
		_queue_navigation_debug_changed();                                                               \
	}                                                                                                    \
	bool get_debug_navigation_enabled() const { return debug_navigation_enabled; }                       \
	void set_debug_avoidance_enabled(bool p_enabled) {                                                   \
		debug_avoidance_enabled = p_enabled;                                                             \
		_queue_avoidance_debug_changed();                                                                \
	}                                                                                                    \
	bool get_debug_avoidance_enabled() const { return debug_avoidance_enabled; }

// One debug value: member, setter and getter; p_after runs after the store.
#define NAVIGATION_DEBUG_VALUE(m_type, m_name, m_default, m_after) \
private:                                                           \
	m_type debug_##m_name = m_default;                             \
                                                                   \
public:                                                            \
	void set_debug_##m_name(m_type p_value) {                      \
		debug_##m_name = p_value;                                  \
		m_after;                                                   \
	}                                                              \
	m_type get_debug_##m_name() const { return debug_##m_name; }
