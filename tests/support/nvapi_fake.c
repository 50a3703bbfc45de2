/* A stand-in for NVIDIA's driver library ("nvapi.dll", outside the program)
 * for the tests of platform/windows: nvapi_QueryInterface hands out entry
 * points that record each call in a text log instead of changing driver
 * profiles. fake_nvapi_reset sets which profiles exist and which step fails;
 * fake_nvapi_log reads the log (one "call:argument" line per call). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

typedef int NvAPI_Status;
enum { NVAPI_OK = 0, NVAPI_ERROR = -1, NVAPI_PROFILE_NOT_FOUND = -163, NVAPI_EXECUTABLE_NOT_FOUND = -166 };

static char log_text[16384];
static int old_profile_exists;
static int profile_exists;
static int application_exists;
static char failing_call[32];

EXPORT void fake_nvapi_reset(int p_old_profile_exists, int p_profile_exists, int p_application_exists, const char *p_failing_call) {
	log_text[0] = 0;
	old_profile_exists = p_old_profile_exists;
	profile_exists = p_profile_exists;
	application_exists = p_application_exists;
	snprintf(failing_call, sizeof(failing_call), "%s", p_failing_call ? p_failing_call : "");
}

EXPORT const char *fake_nvapi_log(void) {
	return log_text;
}

static NvAPI_Status record(const char *p_call, const char *p_argument) {
	const size_t used = strlen(log_text);
	snprintf(log_text + used, sizeof(log_text) - used, "%s:%s\n", p_call, p_argument);
	return strcmp(failing_call, p_call) == 0 ? NVAPI_ERROR : NVAPI_OK;
}

static void ascii(const uint16_t *p_text, char *r_out, size_t p_size) {
	size_t i = 0;
	for (; i + 1 < p_size && p_text[i]; i++) {
		r_out[i] = p_text[i] < 128 ? (char)p_text[i] : '?';
	}
	r_out[i] = 0;
}

static int ends_with(const char *p_text, const char *p_end) {
	const size_t a = strlen(p_text), b = strlen(p_end);
	return a >= b && strcmp(p_text + a - b, p_end) == 0;
}

static NvAPI_Status initialize(void) { return record("init", ""); }
static NvAPI_Status get_error_message(NvAPI_Status p_status, char *r_text) {
	snprintf(r_text, 64, "fake failure %d", p_status);
	return NVAPI_OK;
}
static NvAPI_Status create_session(void **r_session) {
	*r_session = (void *)0x5e55;
	return record("create_session", "");
}
static NvAPI_Status destroy_session(void *p_session) { return record("destroy_session", p_session == (void *)0x5e55 ? "ok" : "bad"); }
static NvAPI_Status unload(void) { return record("unload", ""); }
static NvAPI_Status load_settings(void *p_session) { return record("load_settings", p_session == (void *)0x5e55 ? "ok" : "bad"); }
static NvAPI_Status save_settings(void *p_session) { return record("save_settings", p_session == (void *)0x5e55 ? "ok" : "bad"); }
static NvAPI_Status find_profile(void *p_session, uint16_t *p_name, void **r_profile) {
	char name[256];
	(void)p_session;
	ascii(p_name, name, sizeof(name));
	record("find_profile", name);
	const int exists = ends_with(name, " Nvidia Profile") ? old_profile_exists : profile_exists;
	*r_profile = exists ? (void *)0x9f : 0;
	return exists ? NVAPI_OK : NVAPI_PROFILE_NOT_FOUND;
}
static NvAPI_Status delete_profile(void *p_session, void *p_profile) {
	(void)p_session;
	return record("delete_profile", p_profile == (void *)0x9f ? "ok" : "bad");
}
static NvAPI_Status create_profile(void *p_session, const uint32_t *p_record, void **r_profile) {
	char text[300];
	char name[256];
	(void)p_session;
	ascii((const uint16_t *)(p_record + 1), name, sizeof(name));
	/* version, name, then gpuSupport and isPredefined */
	snprintf(text, sizeof(text), "%s version %x predefined %u", name, p_record[0], p_record[1 + 1024 + 1]);
	*r_profile = (void *)0x9f;
	return record("create_profile", text);
}
static NvAPI_Status get_application(void *p_session, void *p_profile, uint16_t *p_name, uint32_t *r_record) {
	char name[256];
	(void)p_session;
	(void)p_profile;
	(void)r_record;
	ascii(p_name, name, sizeof(name));
	record("get_application", name);
	return application_exists ? NVAPI_OK : NVAPI_EXECUTABLE_NOT_FOUND;
}
static NvAPI_Status create_application(void *p_session, void *p_profile, const uint32_t *p_record) {
	char text[300];
	char name[256];
	(void)p_session;
	(void)p_profile;
	ascii((const uint16_t *)(p_record + 2), name, sizeof(name));
	snprintf(text, sizeof(text), "%s version %x", name, p_record[0]);
	return record("create_application", text);
}
static NvAPI_Status set_setting(void *p_session, void *p_profile, const uint32_t *p_record) {
	char text[64];
	(void)p_session;
	(void)p_profile;
	/* version, 2048 name units, id, type, location, two flags, predefined
	 * value (4100 bytes), current value */
	const uint32_t id = p_record[1 + 1024];
	const uint32_t value = p_record[1 + 1024 + 5 + 1025];
	snprintf(text, sizeof(text), "%x=%u version %x", id, value, p_record[0]);
	return record("set_setting", text);
}

EXPORT void *nvapi_QueryInterface(unsigned int p_id) {
	switch (p_id) {
		case 0x0150E828: return (void *)initialize;
		case 0x6C2D048C: return (void *)get_error_message;
		case 0x0694D52E: return (void *)create_session;
		case 0xDAD9CFF8: return (void *)destroy_session;
		case 0xD22BDD7E: return (void *)unload;
		case 0x375DBD6B: return (void *)load_settings;
		case 0xCC176068: return (void *)create_profile;
		case 0x4347A9DE: return (void *)create_application;
		case 0xFCBC7E14: return (void *)save_settings;
		case 0x577DD202: return (void *)set_setting;
		case 0x7E4A9A0B: return (void *)find_profile;
		case 0xED1F8C69: return (void *)get_application;
		case 0x17093206: return (void *)delete_profile;
		default: return 0;
	}
}
