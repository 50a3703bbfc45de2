#include "modules/vxscript/register_types.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_loader.h"
#include "modules/vxscript/vxscript_parser.h"

namespace {
// The servers level of the module initialisation order.
constexpr int32_t LEVEL_SERVERS = 1;

VXScriptLanguage *language = nullptr;
Ref<ResourceFormatLoaderVXScript> loader;
Ref<ResourceFormatSaverVXScript> saver;
} // namespace

void initialize_vxscript_module(int32_t p_level) {
	if (p_level != LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<VXScript>();
	ClassDB::register_class<VXScriptNativeClass>();
	ClassDB::register_class<VXScriptFunctionState>();

	language = memnew(VXScriptLanguage);
	ScriptRegistry::register_language(language);

	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);
	saver.instantiate();
	ResourceSaver::add_resource_format_saver(saver);

	vxscript_internal::create_script_cache();
	vxscript_internal::register_utility_functions();
}

void uninitialize_vxscript_module(int32_t p_level) {
	if (p_level != LEVEL_SERVERS) {
		return;
	}
	if (language) {
		ScriptRegistry::deregister_language(language);
	}
	vxscript_internal::destroy_script_cache();
	if (language) {
		memdelete(language);
		language = nullptr;
	}
	if (loader.is_valid()) {
		ResourceLoader::remove_resource_format_loader(loader);
		loader.unref();
	}
	if (saver.is_valid()) {
		ResourceSaver::remove_resource_format_saver(saver);
		saver.unref();
	}
	VXScriptParser::cleanup();
	vxscript_internal::unregister_utility_functions();
}
