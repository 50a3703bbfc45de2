// The 2D and 3D navigation server managers: servers register under a name
// with a creator callable, one may be made the default by priority, and the
// project setting "navigation/<2d|3d>/navigation_engine" names the one the
// project wants. initialize_server creates the chosen server, else the
// default, else the do-nothing dummy, and calls its init; finalize_server
// calls finish and deletes it. Everything runs on the main thread.
//
// A creator whose result is an object of another class has it freed and
// reported, so nothing leaks.
#pragma once

#include "servers/navigation/navigation_server_2d.h"
#include "servers/navigation/navigation_server_3d.h"
#include "servers/physics_server_registry.h"

#define NAVIGATION_SERVER_MANAGER_CLASS(m_class, m_server)                                      \
	class m_class : public Object {                                                             \
		VXCLASS(m_class, Object);                                                               \
                                                                                                \
		static m_class *singleton;                                                              \
		static m_server *server;                                                                \
		PhysicsServerRegistry registry;                                                         \
                                                                                                \
		m_server *_create(int p_id, const char *p_caller);                                      \
                                                                                                \
	protected:                                                                                  \
		static void _bind_methods();                                                            \
                                                                                                \
	public:                                                                                     \
		static const char *const setting_property_name;                                         \
		static m_class *get_singleton() { return singleton; }                                   \
		/* The server initialize_server created, or null. */                                    \
		static m_server *get_server() { return server; }                                        \
                                                                                                \
		void register_server(const String &p_name, const Callable &p_create_callback) {         \
			registry.register_server(p_name, p_create_callback);                                \
		}                                                                                       \
		void set_default_server(const String &p_name, int p_priority) {                         \
			registry.set_default_server(p_name, p_priority);                                    \
		}                                                                                       \
		int find_server_id(const String &p_name) const { return registry.find_server_id(p_name); } \
		int get_servers_count() const { return registry.get_servers_count(); }                  \
		String get_server_name(int p_id) const { return registry.get_server_name(p_id); }      \
		void on_servers_changed() { registry.refresh_setting_hint(); }                          \
		/* Null without a report when there is no default or no such name. */                   \
		m_server *new_default_server();                                                         \
		m_server *new_server(const String &p_name);                                             \
                                                                                                \
		static Object *create_dummy_server_callback();                                          \
		static void initialize_server_manager();                                                \
		static void initialize_server();                                                        \
		static void finalize_server();                                                          \
		static void finalize_server_manager();                                                  \
                                                                                                \
		m_class();                                                                              \
		~m_class() override;                                                                    \
	};

NAVIGATION_SERVER_MANAGER_CLASS(NavigationServer2DManager, NavigationServer2D)
NAVIGATION_SERVER_MANAGER_CLASS(NavigationServer3DManager, NavigationServer3D)

#undef NAVIGATION_SERVER_MANAGER_CLASS
