#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind.h"
#include "core/core_constants.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/hashing_context.h"
#include "core/debugger/engine_profiler.h"
#include "core/extension/orvex_instance.h"
#include "core/extension/vxextension.h"
#include "core/extension/vxextension_function_loader.h"
#include "core/extension/vxextension_manager.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/dtls_server.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/udp_server.h"
#include "core/io/pck_packer.h"
#include "core/io/resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/tcp_server.h"
#include "core/io/translation_loader_po.h"
#include "core/io/uds_server.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/indexed_property_helper.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_extension.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/weak_ref.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"

namespace {

Time *time_singleton = nullptr;
CoreBind::Geometry2D *geometry_2d = nullptr;
CoreBind::Geometry3D *geometry_3d = nullptr;
CoreBind::Marshalls *marshalls = nullptr;
CoreBind::EngineDebugger *engine_debugger_bind = nullptr;
CoreBind::Engine *engine_bind = nullptr;
CoreBind::OS *os_bind = nullptr;
CoreBind::ResourceLoader *resource_loader_bind = nullptr;
CoreBind::ResourceSaver *resource_saver_bind = nullptr;
CoreBind::Special::ClassDB *classdb_bind = nullptr;
ResourceUID *resource_uid = nullptr;
VXExtensionManager *extension_manager = nullptr;
// The platform's host-name resolver; null when the platform gave none.
IP *ip = nullptr;
bool core_extensions_initialized = false;
WorkerThreadPool *worker_thread_pool = nullptr;
Ref<ResourceFormatLoaderBinary> resource_loader_binary;
Ref<ResourceFormatSaverBinary> resource_saver_binary;
Ref<TranslationLoaderPO> resource_format_po;
Ref<ResourceFormatImporter> resource_format_importer;
Ref<ResourceFormatLoaderImage> resource_format_image;
Ref<ResourceFormatImporterSaver> resource_format_importer_saver;
Ref<ResourceFormatLoaderJSON> resource_loader_json;
Ref<ResourceFormatSaverJSON> resource_saver_json;

Ref<ResourceFormatSaverCrypto> resource_format_saver_crypto;
Ref<ResourceFormatLoaderCrypto> resource_format_loader_crypto;
Ref<VXExtensionResourceLoader> resource_loader_vxextension;

void benchmark_begin(const char *p_name) {
	OS::get_singleton()->benchmark_begin_measure("Core", p_name);
}

void benchmark_end(const char *p_name) {
	OS::get_singleton()->benchmark_end_measure("Core", p_name);
}

// A format loader or saver made here and added to its table, and its removal;
// the table order is the order of these calls.
template <typename T>
void add_loader(Ref<T> &r_loader) {
	r_loader.instantiate();
	ResourceLoader::add_resource_format_loader(r_loader);
}

template <typename T>
void remove_loader(Ref<T> &r_loader) {
	ResourceLoader::remove_resource_format_loader(r_loader);
	r_loader.unref();
}

template <typename T>
void add_saver(Ref<T> &r_saver) {
	r_saver.instantiate();
	ResourceSaver::add_resource_format_saver(r_saver);
}

template <typename T>
void remove_saver(Ref<T> &r_saver) {
	ResourceSaver::remove_resource_format_saver(r_saver);
	r_saver.unref();
}

template <typename T>
void free_singleton(T *&r_object) {
	memdelete(r_object);
	r_object = nullptr;
}

} // namespace

void register_core_types() {
	benchmark_begin("Register Types");

	StringName::setup();
	CoreConstants::register_global_constants();

	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Time>();
	time_singleton = memnew(Time);

	Variant::register_tables();

	ClassDB::register_class<Image>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();

	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
	ClassDB::register_abstract_class<WorkerThreadPool>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<HTTPClient>();
	ClassDB::register_abstract_class<DTLSServer>();

	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<EngineProfiler>();
	register_input_event_classes();
	ClassDB::register_abstract_class<InputMap>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<Shortcut>();
	ClassDB::register_class<CoreBind::Geometry2D>();
	ClassDB::register_class<CoreBind::Geometry3D>();
	geometry_2d = memnew(CoreBind::Geometry2D);
	geometry_3d = memnew(CoreBind::Geometry3D);
	ClassDB::register_class<CoreBind::Marshalls>();
	marshalls = memnew(CoreBind::Marshalls);
	ClassDB::register_class<CoreBind::EngineDebugger>();
	engine_debugger_bind = memnew(CoreBind::EngineDebugger);
	ClassDB::register_class<CoreBind::Engine>();
	ClassDB::register_class<CoreBind::Logger>();
	ClassDB::register_class<CoreBind::OS>();
	os_bind = memnew(CoreBind::OS);
	ClassDB::register_class<CoreBind::ResourceLoader>();
	ClassDB::register_class<CoreBind::ResourceSaver>();
	resource_loader_bind = memnew(CoreBind::ResourceLoader);
	resource_saver_bind = memnew(CoreBind::ResourceSaver);
	ClassDB::register_class<CoreBind::Special::ClassDB>();
	classdb_bind = memnew(CoreBind::Special::ClassDB);
	ClassDB::register_class<CoreBind::Thread>();
	ClassDB::register_class<CoreBind::Mutex>();
	ClassDB::register_class<CoreBind::Semaphore>();
	engine_bind = memnew(CoreBind::Engine);
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<MissingResource>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	ClassDB::register_class<PacketPeerStream>();
	ClassDB::register_class<PacketPeerUDP>();
	ClassDB::register_class<UDPServer>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_class<PackedDataContainerRef>();
	ClassDB::register_abstract_class<IP>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<VXExtension>();
	ClassDB::register_abstract_class<VXExtensionManager>();
	ClassDB::register_abstract_class<OrvexInstance>();
	ClassDB::register_abstract_class<ResourceUID>();

	resource_uid = memnew(ResourceUID);
	extension_manager = memnew(VXExtensionManager);
	add_loader(resource_loader_vxextension);

	ClassDB::register_class<TranslationServer>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<ProjectSettings>();

	ip = IP::create();

	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_class<StreamPeerExtension>();
	ClassDB::register_class<StreamPeerBuffer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_abstract_class<StreamPeerSocket>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<StreamPeerUDS>();
	ClassDB::register_abstract_class<SocketServer>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_class<UDSServer>();
	ClassDB::register_abstract_class<StreamPeerTLS>();
	// Loader order: the translation loader, the binary resource loader, the
	// import-file loader, then the image loader.
	add_loader(resource_format_po);
	add_loader(resource_loader_binary);
	add_saver(resource_saver_binary);
	add_loader(resource_format_importer);
	add_saver(resource_format_importer_saver);
	add_loader(resource_format_image);
	add_loader(resource_loader_json);
	add_saver(resource_saver_json);
	// Key and certificate files: after the other formats, not before them.
	add_saver(resource_format_saver_crypto);
	add_loader(resource_format_loader_crypto);

	// Sizes are this build's own.
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguage::ProfilingInfo));

	worker_thread_pool = memnew(WorkerThreadPool(true));

	benchmark_end("Register Types");
}

void register_core_settings() {
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/tcp/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_chars_per_second", PROPERTY_HINT_RANGE, "256,4096,1,or_greater"), 32768);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_errors_per_second", PROPERTY_HINT_RANGE, "1,200,1,or_greater"), 400);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_queued_messages", PROPERTY_HINT_RANGE, "128,8192,1,or_greater"), 2048);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_warnings_per_second", PROPERTY_HINT_RANGE, "1,200,1,or_greater"), 400);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/unix/connect_timeout_seconds", PROPERTY_HINT_RANGE, "1,1800,1"), 30);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/packet_peer_stream/max_buffer_po2", PROPERTY_HINT_RANGE, "8,64,1,or_greater"), 16, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt"), "");
	_GLOBAL_DEF("threading/worker_pool/max_threads", -1);
	_GLOBAL_DEF("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void register_early_core_singletons() {
	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("Engine", CoreBind::Engine::get_singleton()));
	engine->add_singleton(Engine::Singleton("OS", CoreBind::OS::get_singleton()));
	engine->add_singleton(Engine::Singleton("ProjectSettings", ProjectSettings::get_singleton()));
	engine->add_singleton(Engine::Singleton("Time", Time::get_singleton()));
}

void register_core_singletons() {
	benchmark_begin("Register Singletons");
	Engine *engine = Engine::get_singleton();
	if (ip) {
		engine->add_singleton(Engine::Singleton("IP", ip, "IP"));
	}
	engine->add_singleton(Engine::Singleton("Geometry2D", CoreBind::Geometry2D::get_singleton()));
	engine->add_singleton(Engine::Singleton("Geometry3D", CoreBind::Geometry3D::get_singleton()));
	engine->add_singleton(Engine::Singleton("TranslationServer", TranslationServer::get_singleton()));
	engine->add_singleton(Engine::Singleton("VXExtensionManager", extension_manager));
	engine->add_singleton(Engine::Singleton("ResourceUID", ResourceUID::get_singleton()));
	engine->add_singleton(Engine::Singleton("WorkerThreadPool", worker_thread_pool));
	engine->add_singleton(Engine::Singleton("ClassDB", classdb_bind));
	engine->add_singleton(Engine::Singleton("ResourceLoader", CoreBind::ResourceLoader::get_singleton()));
	engine->add_singleton(Engine::Singleton("ResourceSaver", CoreBind::ResourceSaver::get_singleton()));
	engine->add_singleton(Engine::Singleton("Marshalls", CoreBind::Marshalls::get_singleton()));
	engine->add_singleton(Engine::Singleton("EngineDebugger", CoreBind::EngineDebugger::get_singleton()));
	// Start-up creates the action map and the input singleton before this.
	if (InputMap::get_singleton()) {
		engine->add_singleton(Engine::Singleton("InputMap", InputMap::get_singleton()));
	}
	if (Input::get_singleton()) {
		engine->add_singleton(Engine::Singleton("Input", Input::get_singleton()));
	}
	benchmark_end("Register Singletons");
}

void register_core_extensions() {
	benchmark_begin("Register Extensions");
	VXExtension::initialize_interface();
	extension_manager->load_extensions();
	extension_manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	core_extensions_initialized = true;
	benchmark_end("Register Extensions");
}

void unregister_core_extensions() {
	benchmark_begin("Unregister Extensions");
	if (core_extensions_initialized) {
		extension_manager->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	}
	VXExtension::finalize_interface();
	benchmark_end("Unregister Extensions");
}

void unregister_core_types() {
	benchmark_begin("Unregister Types");

	IndexedPropertyHelper::clear_base_helpers();

	remove_saver(resource_saver_json);
	remove_loader(resource_loader_json);
	remove_saver(resource_format_importer_saver);
	remove_loader(resource_format_image);
	ImageLoader::cleanup();
	remove_loader(resource_format_importer);
	remove_saver(resource_saver_binary);
	remove_loader(resource_loader_binary);
	remove_loader(resource_format_po);

	free_singleton(worker_thread_pool);
	free_singleton(extension_manager);
	free_singleton(marshalls);
	free_singleton(engine_debugger_bind);
	free_singleton(engine_bind);
	free_singleton(os_bind);
	free_singleton(resource_loader_bind);
	free_singleton(resource_saver_bind);
	free_singleton(classdb_bind);
	free_singleton(geometry_3d);
	free_singleton(geometry_2d);
	free_singleton(resource_uid);
	if (ip) {
		free_singleton(ip);
	}

	remove_saver(resource_format_saver_crypto);
	remove_loader(resource_format_loader_crypto);
	FileAccessEncrypted::deinitialize();
	remove_loader(resource_loader_vxextension);

	ResourceCache::clear();

	ClassDB::cleanup_defaults();
	free_singleton(time_singleton);

	ObjectDB::cleanup();
	Variant::unregister_tables();
	ClassDB::cleanup();
	CoreConstants::unregister_global_constants();
	StringName::cleanup();

	benchmark_end("Unregister Types");
}
