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
