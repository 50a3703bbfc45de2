/* A native extension library for the extension loader tests, built as a
 * shared object. Its entry function looks up "print_warning" and reports
 * every level it is initialized and deinitialized at, so a test reads what
 * happened from the captured reports. */
#include <stdint.h>
#include <stdio.h>

typedef void (*InterfaceFunction)(void);
typedef InterfaceFunction (*InterfaceLookup)(const char *p_name);
typedef void (*PrintWarning)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_notify);

typedef struct {
	int32_t minimum_initialization_level;
	void *userdata;
	void (*initialize)(void *p_userdata, int32_t p_level);
	void (*deinitialize)(void *p_userdata, int32_t p_level);
} Initialization;

static PrintWarning print_warning = 0;

static void report(const char *p_what, int32_t p_level) {
	char text[64];
	snprintf(text, sizeof(text), "test extension %s %d", p_what, (int)p_level);
	print_warning(text, "extension_library", "extension_library.c", 1, 0);
}

static void on_initialize(void *p_userdata, int32_t p_level) {
	(void)p_userdata;
	report("initialized at level", p_level);
}

static void on_deinitialize(void *p_userdata, int32_t p_level) {
	(void)p_userdata;
	report("deinitialized at level", p_level);
}

__attribute__((visibility("default"))) uint8_t test_extension_entry(InterfaceLookup p_lookup, void *p_library, Initialization *r_initialization) {
	(void)p_library;
	print_warning = (PrintWarning)p_lookup("print_warning");
	if (!print_warning) {
		return 0;
	}
	r_initialization->minimum_initialization_level = 0;
	r_initialization->userdata = 0;
	r_initialization->initialize = &on_initialize;
	r_initialization->deinitialize = &on_deinitialize;
	return 1;
}

__attribute__((visibility("default"))) uint8_t test_extension_failing_entry(InterfaceLookup p_lookup, void *p_library, Initialization *r_initialization) {
	(void)p_lookup;
	(void)p_library;
	(void)r_initialization;
	return 0;
}

/* A second entry: a library that defines the class "NativeCounter" (parent
 * "RefCounted") at the core level with
 *   int add(int amount, int times = 1)   count += amount * times, returns count
 *   void set_count(int) / int get_count() and the property "count",
 *   the constant STEP = 5 and the signal "overflowed",
 * and lets it go again when it is deinitialized. Values cross as the engine
 * gives them: variants in general calls, payloads in pointer calls. */
#include <string.h>

typedef struct {
	void *opaque;
} StringNameSlot;
typedef struct {
	void *opaque;
} StringSlot;
typedef struct {
	uint64_t words[3];
} VariantSlot;

typedef struct {
	uint32_t type;
	StringNameSlot *name;
	StringNameSlot *class_name;
	uint32_t hint;
	StringSlot *hint_string;
	uint32_t usage;
} PropertyDesc;

typedef struct {
	int32_t error;
	int32_t argument;
	int32_t expected;
} CallErrorRecord;

typedef void (*MethodCall)(void *, void *, const VariantSlot *const *, int64_t, VariantSlot *, CallErrorRecord *);
typedef void (*MethodPtrCall)(void *, void *, const void *const *, void *);

typedef struct {
	StringNameSlot *name;
	void *method_data;
	MethodCall call_fn;
	MethodPtrCall ptrcall_fn;
	uint32_t flags;
	uint8_t has_return;
	PropertyDesc *return_info;
	int32_t return_metadata;
	uint32_t argument_count;
	PropertyDesc *argument_infos;
	int32_t *argument_metadata;
	uint32_t default_count;
	VariantSlot **default_values;
} MethodDesc;

typedef struct {
	uint8_t virtual_class;
	uint8_t abstract_class;
	uint8_t exposed_class;
	uint8_t runtime_class;
	StringSlot *icon_path;
	void *set_property_fn;
	void *get_property_fn;
	void *list_properties_fn;
	void *release_property_list_fn;
	void *can_revert_property_fn;
	void *revert_value_fn;
	void *adjust_property_fn;
	void *notify_fn;
	void *text_fn;
	void *on_reference_fn;
	void *on_unreference_fn;
	void *(*create_fn)(void *, uint8_t);
	void (*free_fn)(void *, void *);
	void *recreate_fn;
	void *find_virtual_fn;
	void *find_virtual_data_fn;
	void *call_virtual_fn;
	void *class_data;
} ClassDesc5;

enum { TYPE_NIL = 0, TYPE_INT = 2, TYPE_STRING_NAME = 21 };

static InterfaceLookup lookup = 0;
static void *library = 0;
static void (*string_name_new)(StringNameSlot *, const char *, uint8_t) = 0;
static void (*string_name_destroy)(void *) = 0;
static void (*int_to_variant)(VariantSlot *, void *) = 0;
static void (*variant_to_int)(void *, VariantSlot *) = 0;
static void (*variant_destroy)(VariantSlot *) = 0;
static void *(*mem_alloc)(size_t) = 0;
static void (*mem_free)(void *) = 0;
static void *(*construct_object)(const StringNameSlot *) = 0;
static void (*set_instance)(void *, const StringNameSlot *, void *) = 0;

enum { N_CLASS, N_PARENT, N_ADD, N_AMOUNT, N_TIMES, N_EMPTY, N_SET, N_GET, N_COUNT, N_VALUE, N_STEP, N_OVERFLOWED, N_MAX };
static const char *const NAME_TEXT[N_MAX] = { "NativeCounter", "RefCounted", "add", "amount", "times", "", "set_count", "get_count", "count", "value", "STEP", "overflowed" };
static StringNameSlot names[N_MAX];

typedef struct {
	int64_t count;
} Counter;

static void *create_counter(void *p_class_data, uint8_t p_postinitialize) {
	(void)p_class_data;
	(void)p_postinitialize;
	void *object = construct_object(&names[N_PARENT]);
	Counter *counter = (Counter *)mem_alloc(sizeof(Counter));
	counter->count = 0;
	set_instance(object, &names[N_CLASS], counter);
	return object;
}

static void free_counter(void *p_class_data, void *p_instance) {
	(void)p_class_data;
	mem_free(p_instance);
}

static int64_t counter_add(Counter *p_counter, int64_t p_amount, int64_t p_times) {
	p_counter->count += p_amount * p_times;
	return p_counter->count;
}

/* The general call of every method; the method data names which. */
static void general_call(void *p_data, void *p_instance, const VariantSlot *const *p_args, int64_t p_count, VariantSlot *r_ret, CallErrorRecord *r_error) {
	int64_t values[2] = { 0, 0 };
	for (int64_t i = 0; i < p_count && i < 2; i++) {
		variant_to_int(&values[i], (VariantSlot *)p_args[i]);
	}
	Counter *counter = (Counter *)p_instance;
	int64_t result = 0;
	switch ((int)(intptr_t)p_data) {
		case N_ADD:
			if (p_count != 2) {
				/* The engine fills the default; a short call is its fault. */
				r_error->error = 4;
				r_error->expected = 2;
				return;
			}
			result = counter_add(counter, values[0], values[1]);
			break;
		case N_SET:
			counter->count = values[0];
			return;
		default:
			result = counter->count;
			break;
	}
	variant_destroy(r_ret);
	int_to_variant(r_ret, &result);
}

static void add_ptrcall(void *p_data, void *p_instance, const void *const *p_args, void *r_ret) {
	(void)p_data;
	*(int64_t *)r_ret = counter_add((Counter *)p_instance, *(const int64_t *)p_args[0], *(const int64_t *)p_args[1]);
}

static void set_count_ptrcall(void *p_data, void *p_instance, const void *const *p_args, void *r_ret) {
	(void)p_data;
	(void)r_ret;
	((Counter *)p_instance)->count = *(const int64_t *)p_args[0];
}

static void get_count_ptrcall(void *p_data, void *p_instance, const void *const *p_args, void *r_ret) {
	(void)p_data;
	(void)p_args;
	*(int64_t *)r_ret = ((Counter *)p_instance)->count;
}

static PropertyDesc int_property(int p_name) {
	PropertyDesc desc = { TYPE_INT, &names[p_name], &names[N_EMPTY], 0, 0, 6 };
	return desc;
}

static void register_method(int p_name, MethodCall p_call, MethodPtrCall p_ptrcall, uint8_t p_has_return, PropertyDesc *p_args, uint32_t p_argument_count, VariantSlot **p_defaults, uint32_t p_default_count) {
	typedef void (*RegisterMethod)(void *, const StringNameSlot *, const MethodDesc *);
	PropertyDesc ret = int_property(N_EMPTY);
	int32_t metadata[2] = { 0, 0 };
	MethodDesc desc;
	memset(&desc, 0, sizeof(desc));
	desc.name = &names[p_name];
	desc.method_data = (void *)(intptr_t)p_name;
	desc.call_fn = p_call;
	desc.ptrcall_fn = p_ptrcall;
	desc.flags = 1;
	desc.has_return = p_has_return;
	desc.return_info = &ret;
	desc.argument_count = p_argument_count;
	desc.argument_infos = p_args;
	desc.argument_metadata = metadata;
	desc.default_count = p_default_count;
	desc.default_values = p_defaults;
	((RegisterMethod)lookup("classdb_register_extension_class_method"))(library, &names[N_CLASS], &desc);
}

static void on_class_initialize(void *p_userdata, int32_t p_level) {
	(void)p_userdata;
	if (p_level != 0) {
		return;
	}
	for (int i = 0; i < N_MAX; i++) {
		string_name_new(&names[i], NAME_TEXT[i], 0);
	}
	ClassDesc5 desc;
	memset(&desc, 0, sizeof(desc));
	desc.exposed_class = 1;
	desc.create_fn = &create_counter;
	desc.free_fn = &free_counter;
	typedef void (*RegisterClass)(void *, const StringNameSlot *, const StringNameSlot *, const ClassDesc5 *);
	((RegisterClass)lookup("classdb_register_extension_class5"))(library, &names[N_CLASS], &names[N_PARENT], &desc);

	PropertyDesc add_args[2] = { int_property(N_AMOUNT), int_property(N_TIMES) };
	int64_t one = 1;
	VariantSlot default_times;
	int_to_variant(&default_times, &one);
	VariantSlot *defaults[1] = { &default_times };
	register_method(N_ADD, &general_call, &add_ptrcall, 1, add_args, 2, defaults, 1);
	variant_destroy(&default_times);

	PropertyDesc value_arg = int_property(N_VALUE);
	register_method(N_SET, &general_call, &set_count_ptrcall, 0, &value_arg, 1, 0, 0);
	register_method(N_GET, &general_call, &get_count_ptrcall, 1, 0, 0, 0, 0);

	typedef void (*RegisterProperty)(void *, const StringNameSlot *, const PropertyDesc *, const StringNameSlot *, const StringNameSlot *);
	PropertyDesc count = int_property(N_COUNT);
	((RegisterProperty)lookup("classdb_register_extension_class_property"))(library, &names[N_CLASS], &count, &names[N_SET], &names[N_GET]);

	typedef void (*RegisterConstant)(void *, const StringNameSlot *, const StringNameSlot *, const StringNameSlot *, int64_t, uint8_t);
	((RegisterConstant)lookup("classdb_register_extension_class_integer_constant"))(library, &names[N_CLASS], &names[N_EMPTY], &names[N_STEP], 5, 0);

	typedef void (*RegisterSignal)(void *, const StringNameSlot *, const StringNameSlot *, const PropertyDesc *, int64_t);
	((RegisterSignal)lookup("classdb_register_extension_class_signal"))(library, &names[N_CLASS], &names[N_OVERFLOWED], &count, 1);
}

static void on_class_deinitialize(void *p_userdata, int32_t p_level) {
	(void)p_userdata;
	if (p_level != 0) {
		return;
	}
	typedef void (*UnregisterClass)(void *, const StringNameSlot *);
	((UnregisterClass)lookup("classdb_unregister_extension_class"))(library, &names[N_CLASS]);
	for (int i = 0; i < N_MAX; i++) {
		string_name_destroy(&names[i]);
	}
}

__attribute__((visibility("default"))) uint8_t test_extension_class_entry(InterfaceLookup p_lookup, void *p_library, Initialization *r_initialization) {
	typedef void *(*GetConstructor)(int32_t);
	lookup = p_lookup;
	library = p_library;
	string_name_new = (void (*)(StringNameSlot *, const char *, uint8_t))p_lookup("string_name_new_with_latin1_chars");
	string_name_destroy = (void (*)(void *))((GetConstructor)p_lookup("variant_get_ptr_destructor"))(TYPE_STRING_NAME);
	int_to_variant = (void (*)(VariantSlot *, void *))((GetConstructor)p_lookup("get_variant_from_type_constructor"))(TYPE_INT);
	variant_to_int = (void (*)(void *, VariantSlot *))((GetConstructor)p_lookup("get_variant_to_type_constructor"))(TYPE_INT);
	variant_destroy = (void (*)(VariantSlot *))p_lookup("variant_destroy");
	mem_alloc = (void *(*)(size_t))p_lookup("mem_alloc");
	mem_free = (void (*)(void *))p_lookup("mem_free");
	construct_object = (void *(*)(const StringNameSlot *))p_lookup("classdb_construct_object2");
	set_instance = (void (*)(void *, const StringNameSlot *, void *))p_lookup("object_set_instance");
	r_initialization->minimum_initialization_level = 0;
	r_initialization->userdata = 0;
	r_initialization->initialize = &on_class_initialize;
	r_initialization->deinitialize = &on_class_deinitialize;
	return 1;
}
