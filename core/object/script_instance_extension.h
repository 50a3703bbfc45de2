// ScriptInstanceExtension: the ScriptInstance of a script whose language
// lives in a native extension library. The library hands the engine an
// opaque instance-data pointer and a table of plain callbacks; every
// ScriptInstance operation calls one entry with the instance data first and
// converts between engine types and the flat records below.
//
// The records and tables are part of the native extension interface: their
// field order and widths are fixed (natural C layout of this build). Booleans
// cross the interface as 8-bit values, nonzero meaning true.
//
// Absent (null) entries: the operation gives a neutral answer, writes false
// through any validity flag it was given, fails a call with
// CALL_METHOD_NOT_FOUND, and lets the owner die when its last reference goes.
//
// Ownership: a version-3 table stays the library's and must outlive the
// instance; the engine reads it at every call. Tables of the two older
// versions are converted on creation into an engine-owned version-3 table plus
// a record of the three older-form callbacks, both freed with the instance.
// The destructor calls release_instance once, so the library frees its data.
//
// Threads: no locks; each callback runs on the thread that called the
// ScriptInstance operation.
#pragma once

#include "core/object/script_instance.h"

#include <cstdint>

typedef uint8_t ExtensionBool;

// One method as a library describes it.
struct ExtensionMethodInfo {
	const StringName *name = nullptr;
	ExtensionPropertyInfo return_value;
	uint32_t flags = 0;
	int32_t id = 0;
	uint32_t argument_count = 0;
	const ExtensionPropertyInfo *arguments = nullptr;
	uint32_t default_argument_count = 0;
	const Variant *default_arguments = nullptr;
};

// Same fields, same order, as Callable::CallError.
struct VXExtensionCallErrorRecord {
	int32_t error = 0;
	int32_t argument = 0;
	int32_t expected = 0;
};

// Called by the library once per property from collect_property_values.
typedef void (*ScriptInstancePropertyStateAdd)(const StringName *p_name, const Variant *p_value, void *p_userdata);

typedef ExtensionBool (*ScriptInstanceSet)(void *p_instance, const StringName *p_name, const Variant *p_value);
typedef ExtensionBool (*ScriptInstanceGet)(void *p_instance, const StringName *p_name, Variant *r_ret);
typedef const ExtensionPropertyInfo *(*ScriptInstanceGetPropertyList)(void *p_instance, uint32_t *r_count);
typedef void (*ScriptInstanceReleasePropertyList)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count);
typedef void (*ScriptInstanceReleasePropertyListOld)(void *p_instance, const ExtensionPropertyInfo *p_list);
typedef ExtensionBool (*ScriptInstancePropertyCanRevert)(void *p_instance, const StringName *p_name);
typedef ExtensionBool (*ScriptInstancePropertyGetRevert)(void *p_instance, const StringName *p_name, Variant *r_ret);
typedef Object *(*ScriptInstanceGetOwner)(void *p_instance);
typedef void (*ScriptInstanceCollectPropertyValues)(void *p_instance, ScriptInstancePropertyStateAdd p_add, void *p_userdata);
typedef const ExtensionMethodInfo *(*ScriptInstanceGetMethodList)(void *p_instance, uint32_t *r_count);
typedef void (*ScriptInstanceReleaseMethodList)(void *p_instance, const ExtensionMethodInfo *p_list, uint32_t p_count);
typedef void (*ScriptInstanceReleaseMethodListOld)(void *p_instance, const ExtensionMethodInfo *p_list);
typedef uint32_t (*ScriptInstanceGetPropertyVariantType)(void *p_instance, const StringName *p_name, ExtensionBool *r_is_valid);
typedef ExtensionBool (*ScriptInstanceValidateProperty)(void *p_instance, ExtensionPropertyInfo *p_property);
typedef ExtensionBool (*ScriptInstanceHasMethod)(void *p_instance, const StringName *p_name);
typedef int64_t (*ScriptInstanceGetMethodArgumentCount)(void *p_instance, const StringName *p_name, ExtensionBool *r_is_valid);
typedef void (*ScriptInstanceCall)(void *p_instance, const StringName *p_method, const Variant *const *p_args, int64_t p_argcount, Variant *r_return, VXExtensionCallErrorRecord *r_error);
typedef void (*ScriptInstanceNotification)(void *p_instance, int32_t p_what, ExtensionBool p_reversed);
typedef void (*ScriptInstanceNotificationOld)(void *p_instance, int32_t p_what);
typedef void (*ScriptInstanceToString)(void *p_instance, ExtensionBool *r_is_valid, String *r_out);
typedef void (*ScriptInstanceReferenceAdded)(void *p_instance);
typedef ExtensionBool (*ScriptInstanceReferenceDropped)(void *p_instance);
typedef Object *(*ScriptInstanceGetScript)(void *p_instance);
typedef ExtensionBool (*ScriptInstanceIsPlaceholder)(void *p_instance);
typedef ExtensionBool (*ScriptInstanceSetUnlisted)(void *p_instance, const StringName *p_name, const Variant *p_value);
typedef ExtensionBool (*ScriptInstanceGetUnlisted)(void *p_instance, const StringName *p_name, Variant *r_ret);
typedef ScriptLanguage *(*ScriptInstanceGetLanguage)(void *p_instance);
typedef void (*ScriptInstanceRelease)(void *p_instance);

// The first callback table, taken by script_instance_create.
struct VXExtensionScriptInstanceDesc {
	ScriptInstanceSet set;
	ScriptInstanceGet get;
	ScriptInstanceGetPropertyList get_property_list;
	ScriptInstanceReleasePropertyListOld release_property_list;
	ScriptInstancePropertyCanRevert property_can_revert;
	ScriptInstancePropertyGetRevert property_get_revert;
	ScriptInstanceGetOwner get_owner;
	ScriptInstanceCollectPropertyValues collect_property_values;
	ScriptInstanceGetMethodList get_method_list;
	ScriptInstanceReleaseMethodListOld release_method_list;
	ScriptInstanceGetPropertyVariantType get_property_variant_type;
	ScriptInstanceHasMethod has_method;
	ScriptInstanceCall call;
	ScriptInstanceNotificationOld notification;
	ScriptInstanceToString to_string;
	ScriptInstanceReferenceAdded reference_added;
	ScriptInstanceReferenceDropped reference_dropped;
	ScriptInstanceGetScript get_script;
	ScriptInstanceIsPlaceholder is_placeholder_instance;
	ScriptInstanceSetUnlisted set_unlisted_property;
	ScriptInstanceGetUnlisted get_unlisted_property;
	ScriptInstanceGetLanguage get_language;
	ScriptInstanceRelease release_instance;
};

// The second table, taken by script_instance_create2. The two reserved
// entries are never read.
struct VXExtensionScriptInstanceDesc2 {
	ScriptInstanceSet set;
	ScriptInstanceGet get;
	ScriptInstanceGetPropertyList get_property_list;
	ScriptInstanceReleasePropertyListOld release_property_list;
	void *reserved;
	ScriptInstancePropertyCanRevert property_can_revert;
	ScriptInstancePropertyGetRevert property_get_revert;
	ScriptInstanceGetOwner get_owner;
	ScriptInstanceCollectPropertyValues collect_property_values;
	ScriptInstanceGetMethodList get_method_list;
	ScriptInstanceReleaseMethodListOld release_method_list;
	ScriptInstanceGetPropertyVariantType get_property_variant_type;
	void *reserved2;
	ScriptInstanceHasMethod has_method;
	ScriptInstanceCall call;
	ScriptInstanceNotification notification;
	ScriptInstanceToString to_string;
	ScriptInstanceReferenceAdded reference_added;
	ScriptInstanceReferenceDropped reference_dropped;
	ScriptInstanceGetScript get_script;
	ScriptInstanceIsPlaceholder is_placeholder_instance;
	ScriptInstanceSetUnlisted set_unlisted_property;
	ScriptInstanceGetUnlisted get_unlisted_property;
	ScriptInstanceGetLanguage get_language;
	ScriptInstanceRelease release_instance;
};

// The current table, taken by script_instance_create3 and used in place.
struct VXExtensionScriptInstanceDesc3 {
	ScriptInstanceSet set;
	ScriptInstanceGet get;
	ScriptInstanceGetPropertyList get_property_list;
	ScriptInstanceReleasePropertyList release_property_list;
	void *reserved; // never read
	ScriptInstancePropertyCanRevert property_can_revert;
	ScriptInstancePropertyGetRevert property_get_revert;
	ScriptInstanceGetOwner get_owner;
	ScriptInstanceCollectPropertyValues collect_property_values;
	ScriptInstanceGetMethodList get_method_list;
	ScriptInstanceReleaseMethodList release_method_list;
	ScriptInstanceGetPropertyVariantType get_property_variant_type;
	ScriptInstanceValidateProperty validate_property;
	ScriptInstanceHasMethod has_method;
	ScriptInstanceGetMethodArgumentCount get_method_argument_count;
	ScriptInstanceCall call;
	ScriptInstanceNotification notification;
	ScriptInstanceToString to_string;
	ScriptInstanceReferenceAdded reference_added;
	ScriptInstanceReferenceDropped reference_dropped;
	ScriptInstanceGetScript get_script;
	ScriptInstanceIsPlaceholder is_placeholder_instance;
	ScriptInstanceSetUnlisted set_unlisted_property;
	ScriptInstanceGetUnlisted get_unlisted_property;
	ScriptInstanceGetLanguage get_language;
	ScriptInstanceRelease release_instance;
};

static_assert(sizeof(VXExtensionScriptInstanceDesc) == 23 * sizeof(void *));
static_assert(sizeof(VXExtensionScriptInstanceDesc2) == 25 * sizeof(void *));
static_assert(sizeof(VXExtensionScriptInstanceDesc3) == 26 * sizeof(void *));
static_assert(sizeof(VXExtensionCallErrorRecord) == 12);

class ScriptInstanceExtension : public ScriptInstance {
public:
	// The callbacks of an older table that the current one has in another form.
	struct LegacyCallbacks {
		ScriptInstanceNotificationOld notification = nullptr;
		ScriptInstanceReleasePropertyListOld release_property_list = nullptr;
		ScriptInstanceReleaseMethodListOld release_method_list = nullptr;
	};

	const VXExtensionScriptInstanceDesc3 *native_info = nullptr;
	bool free_native_info = false;
	LegacyCallbacks *deprecated_native_info = nullptr;
	void *instance = nullptr;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_variant_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;
	Object *get_owner() override;
	void collect_property_values(List<PropertyValue> &r_values) override;
	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;
	void reference_added() override;
	bool reference_dropped() override;
	Ref<Script> get_script() const override;
	bool is_placeholder_instance() const override;
	void set_unlisted_property(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant get_unlisted_property(const StringName &p_name, bool *r_valid = nullptr) override;
	ScriptLanguage *get_language() override;

	ScriptInstanceExtension() = default;
	ScriptInstanceExtension(const ScriptInstanceExtension &) = delete;
	ScriptInstanceExtension &operator=(const ScriptInstanceExtension &) = delete;
	~ScriptInstanceExtension() override;
};

// Entry points of the extension interface. Each returns the new instance as
// an opaque pointer (a ScriptInstance *), which the library installs on its
// object. The table pointer must not be null.
void *script_instance_create(const VXExtensionScriptInstanceDesc *p_info, void *p_instance_data);
void *script_instance_create2(const VXExtensionScriptInstanceDesc2 *p_info, void *p_instance_data);
void *script_instance_create3(const VXExtensionScriptInstanceDesc3 *p_info, void *p_instance_data);
