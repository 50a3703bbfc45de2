// The resource saver: the format saver interface (ResourceFormatSaver) and the
// static front end (ResourceSaver) that writes resources through the first
// format saver that recognizes the resource and the target path.
//
// The saver table holds at most MAX_SAVERS savers in priority order (slot 0
// is asked first). Savers are added at start-up and removed at shut-down; the
// table has no lock, so save, set_uid and get_recognized_extensions may run on
// any thread only while it is not being changed.
#pragma once

#include "core/io/resource.h"
#include "core/io/resource_uid.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/list.h"

class ResourceFormatSaver : public RefCounted {
	VXCLASS(ResourceFormatSaver, RefCounted);

protected:
	static void _bind_methods();

	VXVIRTUAL(int64_t, _save, Ref<Resource>, String, uint32_t)
	VXVIRTUAL(int64_t, _set_uid, String, int64_t)
	VXVIRTUAL_CONST(bool, _recognize, Ref<Resource>)
	VXVIRTUAL_CONST(PackedStringArray, _get_recognized_extensions, Ref<Resource>)
	VXVIRTUAL_CONST(bool, _recognize_path, Ref<Resource>, String)

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	virtual Error set_uid(const String &p_path, ResourceUID::ID p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	// Default: the path's extension is one of the recognized ones, without case.
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;

	~ResourceFormatSaver() override {}
};

typedef void (*ResourceSavedNotifier)(Ref<Resource> p_resource, const String &p_path);
typedef ResourceUID::ID (*ResourceIdProvider)(const String &p_path, bool p_generate);

class ResourceSaver {
	friend class ResourceSaverTestAccess;

public:
	static constexpr int MAX_SAVERS = 64;

	enum SaverFlags {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

private:
	static Ref<ResourceFormatSaver> saver[MAX_SAVERS];
	static int saver_count;
	static ResourceSavedNotifier save_callback;
	static ResourceIdProvider save_get_id_for_path;

	static bool _add_script_saver(const String &p_script_path);

public:
	// ERR_FILE_UNRECOGNIZED when no saver takes the resource and path; the
	// last recognizing saver's error when all of them fail.
	static Error save(const Ref<Resource> &p_resource, const String &p_path = String(), uint32_t p_flags = FLAG_NONE);
	static Error set_uid(const String &p_path, ResourceUID::ID p_uid);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);
	static void add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver);
	static int get_saver_count() { return saver_count; }
	static Ref<ResourceFormatSaver> get_saver(int p_index);

	static bool add_custom_resource_format_saver(const String &p_script_path);
	static Ref<ResourceFormatSaver> find_script_saver(const String &p_script_path);
	static void register_script_savers();
	static void unregister_script_savers();

	static ResourceUID::ID get_resource_id_for_path(const String &p_path, bool p_generate = false);
	static void set_saved_notifier(ResourceSavedNotifier p_notifier) { save_callback = p_notifier; }
	static void set_id_provider(ResourceIdProvider p_provider) { save_get_id_for_path = p_provider; }
};
