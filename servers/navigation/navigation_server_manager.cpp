#include "servers/navigation/navigation_server_manager.h"

#include "core/config/project_settings.h"
#include "core/string/print_string.h"

// p_fallback_is_error: the 3D manager reports the dummy fallback as an error,
// the 2D one as a warning; both only in verbose mode.
#define NAVIGATION_SERVER_MANAGER_BODY(m_class, m_server, m_dummy, m_setting, m_fallback_message, m_fallback_type, m_var) \
	m_class *m_class::singleton = nullptr;                                                                      \
	m_server *m_class::server = nullptr;                                                                        \
	const char *const m_class::setting_property_name = m_setting;                                               \
                                                                                                                \
	void m_class::_bind_methods() {                                                                             \
		ClassDB::bind_method(D_METHOD("register_server", "name", "create_callback"), &m_class::register_server); \
		ClassDB::bind_method(D_METHOD("set_default_server", "name", "priority"), &m_class::set_default_server); \
	}                                                                                                           \
                                                                                                                \
	m_server *m_class::_create(int p_id, const char *p_caller) {                                                \
		return physics_server_cast<m_server>(registry.create(p_id, p_caller));                                  \
	}                                                                                                           \
                                                                                                                \
	m_server *m_class::new_default_server() {                                                                   \
		if (registry.get_default_id() == -1) {                                                                  \
			return nullptr;                                                                                     \
		}                                                                                                       \
		return _create(registry.get_default_id(), "new_default_server");                                        \
	}                                                                                                           \
                                                                                                                \
	m_server *m_class::new_server(const String &p_name) {                                                       \
		const int id = registry.find_server_id(p_name);                                                         \
		if (id == -1) {                                                                                         \
			return nullptr;                                                                                     \
		}                                                                                                       \
		return _create(id, "new_server");                                                                       \
	}                                                                                                           \
                                                                                                                \
	Object *m_class::create_dummy_server_callback() {                                                           \
		return memnew(m_dummy);                                                                                 \
	}                                                                                                           \
                                                                                                                \
	void m_class::initialize_server_manager() {                                                                 \
		ERR_FAIL_COND(singleton != nullptr);                                                                    \
		memnew(m_class);                                                                                        \
	}                                                                                                           \
                                                                                                                \
	void m_class::initialize_server() {                                                                         \
		if (server) {                                                                                           \
			_err_print_error("initialize_server", __FILE__, __LINE__, "Condition \"" m_var " != nullptr\" is true."); \
			return;                                                                                             \
		}                                                                                                       \
		ERR_FAIL_NULL(singleton);                                                                               \
		const String name = ProjectSettings::get_singleton()->get_setting_with_override(setting_property_name); \
		m_server *created = singleton->new_server(name);                                                        \
		if (!created) {                                                                                         \
			created = singleton->new_default_server();                                                          \
		}                                                                                                       \
		if (!created) {                                                                                         \
			if (is_print_verbose_enabled()) {                                                                   \
				_err_print_error("initialize_server", __FILE__, __LINE__, m_fallback_message, false, m_fallback_type); \
			}                                                                                                   \
			created = memnew(m_dummy);                                                                          \
		}                                                                                                       \
		server = created;                                                                                       \
		server->init();                                                                                         \
	}                                                                                                           \
                                                                                                                \
	void m_class::finalize_server() {                                                                           \
		if (!server) {                                                                                          \
			_err_print_error("finalize_server", __FILE__, __LINE__, "Parameter \"" m_var "\" is null."); \
			return;                                                                                             \
		}                                                                                                       \
		server->finish();                                                                                       \
		memdelete(server);                                                                                      \
		server = nullptr;                                                                                       \
	}                                                                                                           \
                                                                                                                \
	void m_class::finalize_server_manager() {                                                                   \
		ERR_FAIL_NULL(singleton);                                                                               \
		memdelete(singleton);                                                                                   \
	}                                                                                                           \
                                                                                                                \
	m_class::m_class() :                                                                                        \
			registry(setting_property_name) {                                                                   \
		singleton = this;                                                                                       \
	}                                                                                                           \
                                                                                                                \
	m_class::~m_class() {                                                                                       \
		if (singleton == this) {                                                                                \
			singleton = nullptr;                                                                                \
		}                                                                                                       \
	}

NAVIGATION_SERVER_MANAGER_BODY(NavigationServer2DManager, NavigationServer2D, NavigationServer2DDummy, "navigation/2d/navigation_engine",
		"Failed to initialize NavigationServer2D. Fall back to dummy server.", ERROR_TYPE_WARNING, "navigation_server_2d")
NAVIGATION_SERVER_MANAGER_BODY(NavigationServer3DManager, NavigationServer3D, NavigationServer3DDummy, "navigation/3d/navigation_engine",
		"Failed to initialize NavigationServer3D. Fall back to dummy server.", ERROR_TYPE_ERROR, "navigation_server_3d")
